#pragma once
// The interface list on Linux: getifaddrs for the interfaces and their addresses (packet
// records give the link-layer address), IFF_RUNNING for the link state (a loopback interface
// reads inactive, so it is never an active interface), and rtnetlink dumps for the links'
// aliases (their display names) and for the default gateway of the main routing table.

#include "ZoduDideruz/NetScanner/YNetIfaceList.h"

#include <cstddef>

class YNetIfaceListLinux : public YNetIfaceList {
    Y_DECLARE_CLASS_NAME()
public:
    YNetIfaceListLinux() = default;
    void* cast(YClassName name) const override;
    static YObject* create();
    static void registerClass();

    YResult defaultGateway(YSmartPtr<YSocketAddress>* outGateway) override;

    // Walks one buffer of a route dump from the kernel. The gateway of the first default route
    // of the main table is stored when none was found before. True when the buffer ends the
    // dump (its end, an error, or bytes that do not parse).
    static bool readRouteDump(const void* bytes, size_t length, YSmartPtr<YSocketAddress>* gateway);
    // The same for a link dump: each link's alias, when it has one, under its name.
    static bool readLinkDump(const void* bytes, size_t length, YMutableDictionary* aliases);

protected:
    YSmartPtr<YMutableArray> enumerate() override;

private:
    // Name to alias of every link that has one.
    static YSmartPtr<YMutableDictionary> interfaceAliases();
};
