// Fuzz target: one buffer of an rtnetlink dump, read as a route dump searched for the default
// gateway and as a link dump searched for aliases.

#include "ZoduDideruz/NetScanner/Platform/Linux/YNetIfaceListLinux.h"

#include <linux/netlink.h>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The kernel hands the dump over aligned for its headers.
    std::vector<nlmsghdr> aligned(size / sizeof(nlmsghdr) + 1);
    if (size) std::memcpy(aligned.data(), data, size);
    YSmartPtr<YSocketAddress> gateway;
    YNetIfaceListLinux::readRouteDump(aligned.data(), size, &gateway);
    YNetIfaceListLinux::readLinkDump(aligned.data(), size, YMutableDictionary::dictionary());
    return 0;
}
