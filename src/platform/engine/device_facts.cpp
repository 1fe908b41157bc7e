/*
 * Gathers the machine's facts once per call from the kernel and the C library, with a fallback
 * where a source gives nothing.
 */
#include "platform/engine/device_facts.h"

#include <fmt/core.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <string_view>

#include "platform/core/text.h"

namespace Platform {
namespace {

std::string ProcessorName(const char* fallback) {
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        // Takes the text after the last colon of the first matching line. Processors whose entry
        // has no such line get the fallback, the machine's architecture.
        if (line.starts_with("model name")) return std::string(Trim(Split(line, ':').back()));
    }
    return fallback;
}

NetworkReachability Reachability() {
    auto best = NetworkReachability::NotReachable;
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) return best;
    for (const ifaddrs* link = first; link; link = link->ifa_next) {
        if (!(link->ifa_flags & IFF_RUNNING) || (link->ifa_flags & IFF_LOOPBACK)) continue;
        const bool mobile = std::string_view(link->ifa_name).starts_with("ww");  // the kernel's WWAN names
        // The enum's order ranks the links, so a local network wins over a mobile one in whatever
        // order they are listed.
        best = std::max(best, mobile ? NetworkReachability::ViaCarrierDataNetwork
                                     : NetworkReachability::ViaLocalAreaNetwork);
    }
    freeifaddrs(first);
    return best;
}

}  // namespace

DeviceFacts DeviceFacts::OfThisMachine() {
    utsname system{};
    uname(&system);
    // Memory is pages times page size, shifted down to MiB: 4194304 pages of 4096 bytes give
    // 16384.
    return {.operatingSystem = fmt::format("{} {} {}", system.sysname, system.release, system.machine),
            .processorType = ProcessorName(system.machine),
            .processorCount = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)),
            .systemMemoryMb = static_cast<int>(sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE) >> 20),
            .reachability = Reachability()};
}

}  // namespace Platform
