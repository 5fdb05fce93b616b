// The default gateways of the route table and the dotted address text.
#include "platform/sysinfo/NetworkInterfaces.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace {

TEST(SysInfoNetwork, DottedAddressesFollowNetworkByteOrder) {
    EXPECT_EQ(sysinfo::DottedIpv4(htonl(0xC0A80101u)), "192.168.1.1");
    EXPECT_EQ(sysinfo::DottedIpv4(0), "0.0.0.0");
    EXPECT_EQ(sysinfo::DottedIpv4(0xFFFFFFFFu), "255.255.255.255");
}

TEST(SysInfoNetwork, DefaultGatewaysComeFromDefaultRoutesWithTheGatewayFlag) {
    const char* table = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
                        "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                        "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
                        "wlan0\t00000000\t00000000\t0001\t0\t0\t600\t00000000\t0\t0\t0\n"
                        "tun0\t00000000\t010A0A0A\t0003\t0\t0\t50\t00000000\t0\t0\t0\n"
                        "bad\t0000000G\t01010101\t0003\n"
                        "short\t00000000\n";
    const auto gateways = sysinfo::ParseDefaultGateways(table);
    EXPECT_EQ(gateways, (std::map<std::string, std::string>{{"eth0", "192.168.1.1"}, {"tun0", "10.10.10.1"}}));

    // The last line of a cut table may be half a line, even one that looks
    // whole up to where it stops: it is not believed.
    const auto cut = sysinfo::ParseDefaultGateways(
        "Iface\tDestination\tGateway\tFlags\neth0\t00000000\t0101A8C0\t0003\nppp0\t00000000\t0201A8C0\t0003", true);
    EXPECT_EQ(cut, (std::map<std::string, std::string>{{"eth0", "192.168.1.1"}}));
}

} // namespace
