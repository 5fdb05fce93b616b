/*
 * Lists network interfaces by merging three sources under the interface name.
 * ListNetworkInterfaces first folds the address records of getifaddrs into one entry per name,
 * then adds the gateways that ParseDefaultGateways takes from the route table, and last the kind,
 * wireless flag and driver from /sys. The addresses always describe the running machine, whatever
 * root is passed; the root affects just the later steps. If getifaddrs fails the list is empty,
 * while a failed file read only leaves its own field at the default.
 */
#include "platform/sysinfo/NetworkInterfaces.h"

#include "platform/sysinfo/MachineFacts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sysinfo {

namespace {

constexpr std::size_t kRouteCap = 64 * 1024;
constexpr unsigned kRouteFlagGateway = 0x2;

// Splits a line on blanks and tabs.
std::vector<std::string_view> Fields(std::string_view line) {
    // Runs of blanks act as one separator and give no empty fields. The views point into the
    // line's text.
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool ParseHex32(std::string_view s, uint32_t& out) {
    // The whole text must be hex digits without a "0x" prefix. An empty text or a value beyond 32
    // bits fails.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return ec == std::errc() && end == s.data() + s.size();
}

// A name that can safely be put into a /sys path.
bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// The driver is the last part of the link's target: "../../bus/pci/drivers/e1000e" gives "e1000e".
// Without such a link the name is empty.
std::string ReadDriverName(const std::string& root, const std::string& name) {
    const std::string link = UnderRoot(root, "/sys/class/net/" + name + "/device/driver");
    char target[256];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the length must come from its result.
    std::string_view path(target, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool PathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

struct IfAddrsDeleter {
    void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

} // namespace

std::string DottedIpv4(uint32_t networkOrder) {
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

std::map<std::string, std::string> ParseDefaultGateways(std::string_view routeText, bool cut) {
    std::map<std::string, std::string> gateways;
    const std::vector<std::string_view> lines = CompleteLines(routeText, cut);
    // The first line names the columns.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> f = Fields(lines[i]);
        // The fields used are interface, destination, gateway and flags, in that order.
        if (f.size() < 4) continue;
        uint32_t destination = 0, gateway = 0, flags = 0;
        if (!ParseHex32(f[1], destination) || !ParseHex32(f[2], gateway) || !ParseHex32(f[3], flags)) continue;
        if (destination != 0 || !(flags & kRouteFlagGateway)) continue;
        // The file shows the address as the machine stores it: a 32-bit
        // number in network byte order printed in hex.
        gateways.emplace(std::string(f[0]), DottedIpv4(gateway));
    }
    return gateways;
}

std::vector<NetworkInterface> ListNetworkInterfaces(const std::string& root) {
    std::vector<NetworkInterface> out;
    ifaddrs* raw = nullptr;
    if (::getifaddrs(&raw) != 0) return out;
    // Takes ownership at once, so the list is freed on every way out. The names and addresses read
    // below point into it.
    const std::unique_ptr<ifaddrs, IfAddrsDeleter> list(raw);

    // getifaddrs reports one record per address, so a name can come up several times and must lead
    // back to the same entry. At the limit new names get null, while known ones are still found.
    auto entryFor = [&out](const char* name) -> NetworkInterface* {
        for (NetworkInterface& e : out)
            if (e.name == name) return &e;
        if (out.size() >= kMaxInterfaces) return nullptr;
        out.emplace_back().name = name;
        return &out.back();
    };
    for (const ifaddrs* a = list.get(); a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        // The pointer is good for this turn only, because adding another entry may move the
        // vector's contents.
        NetworkInterface* e = entryFor(a->ifa_name);
        // An interface without an address is still listed, since its entry was made just before
        // this test.
        if (!e || !a->ifa_addr) continue;
        if (a->ifa_addr->sa_family == AF_INET && e->ipv4.empty()) {
            e->ipv4 = DottedIpv4(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
            if (a->ifa_netmask && a->ifa_netmask->sa_family == AF_INET)
                e->ipv4Mask = DottedIpv4(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
        } else if (a->ifa_addr->sa_family == AF_PACKET && !e->hasHardware) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            // Some link types have addresses longer than six bytes; these are cut to the array's
            // size, and shorter ones leave zeros at the end.
            const std::size_t n = std::min<std::size_t>(link->sll_halen, e->hardware.size());
            std::copy_n(link->sll_addr, n, e->hardware.begin());
            e->hasHardware = true;
        }
    }

    bool cut = false;
    const std::string routes = ReadBoundedFile(UnderRoot(root, "/proc/net/route"), kRouteCap, &cut);
    const std::map<std::string, std::string> gateways = ParseDefaultGateways(routes, cut);
    for (NetworkInterface& e : out) {
        if (const auto it = gateways.find(e.name); it != gateways.end()) e.gateway = it->second;
        // The name becomes part of a path, so one such as ".." must not reach the lines below. The
        // entry stays in the list with its addresses and gateway.
        if (!PlainName(e.name)) continue;
        const std::string base = "/sys/class/net/" + e.name;
        const std::string type = ReadValueFile(UnderRoot(root, base + "/type"));
        int kind = 0;
        const auto [end, ec] = std::from_chars(type.data(), type.data() + type.size(), kind);
        // arpType changes only if the whole text is a number; otherwise it stays -1, which means
        // unknown.
        if (ec == std::errc() && end == type.data() + type.size() && !type.empty()) e.arpType = kind;
        e.wireless = PathExists(UnderRoot(root, base + "/wireless"));
        e.driver = ReadDriverName(root, e.name);
    }
    return out;
}

} // namespace sysinfo
