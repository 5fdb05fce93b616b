#pragma once
// The machine's network interfaces, as the system lists them: name, kind,
// driver, first IPv4 address and mask, hardware address and default
// gateway. Only local facts are read; nothing is sent anywhere.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sysinfo {

// Hardware kinds of /sys/class/net/<name>/type that the callers tell apart.
inline constexpr int kArpEther = 1;
inline constexpr int kArpPpp = 512;
inline constexpr int kArpLoopback = 772;

// No more interfaces than this are listed.
inline constexpr std::size_t kMaxInterfaces = 64;

struct NetworkInterface {
    std::string name;
    std::string driver; // the kernel driver bound to the device; empty for virtual ones
    int arpType = -1;   // hardware kind; -1 when unknown
    bool wireless = false;
    std::string ipv4; // dotted; empty when the interface has none
    std::string ipv4Mask;
    std::string gateway; // default gateway through this interface; empty when none
    std::array<uint8_t, 6> hardware{};
    bool hasHardware = false;
};

// The default gateway of each interface from the text of /proc/net/route
// (destination 0 with the gateway flag), dotted. Lines cut off by the size
// cap are ignored.
std::map<std::string, std::string> ParseDefaultGateways(std::string_view routeText, bool cut = false);

// Dotted text of an IPv4 address held in network byte order.
std::string DottedIpv4(uint32_t networkOrder);

// The interfaces in the system's order. The addresses come from the system
// call; kind, driver, wireless flag and gateways are read under the root.
std::vector<NetworkInterface> ListNetworkInterfaces(const std::string& root);

} // namespace sysinfo
