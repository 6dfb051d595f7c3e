#include "ZoduDideruz/Sockets/Platform/Linux/YSocketHostResolverPosix.h"

#include <netdb.h>
#include <sys/socket.h>

const YClassName YSocketHostResolverPosix::kClassName = "YSocketHostResolverPosix";

void* YSocketHostResolverPosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSocketHostResolver::cast(name);
}

YSmartPtr<YString> YSocketHostResolverPosix::resolveName(const YSocketAddress* address)
{
    YSmartPtr<YData> structure = address ? address->sockaddrData(0) : nullptr;
    if (!structure) return nullptr;
    char host[1025] = {};
    int error =
        getnameinfo(static_cast<const sockaddr*>(structure->bytes()),
                    static_cast<socklen_t>(structure->length()), host, sizeof host, nullptr, 0, NI_NAMEREQD);
    if (error != 0) return nullptr;
    if (YSmartPtr<YString> name = YString::stringWithUTF8String(host)) return name;
    return YString::stringWithCString(host, kYStringEncodingASCII);
}
