#pragma once
// The hardware (MAC) address that the computer's ARP cache holds for an IPv4 address, so that a
// server reached once can be woken later. Only entries already in the cache are found: nothing
// is sent on the network. A class-factory service: the platform back end registers under
// "YARPQuery".

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Sockets/YSocketAddress.h"

class YARPQuery : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // A new instance of the registered back end; null when there is none.
    static YSmartPtr<YARPQuery> create();

    void* cast(YClassName name) const override;

    // 0 with the 6-byte address; -1 when the cache has no complete entry for the address (or it
    // is not IPv4) or the cache cannot be read. Any thread.
    virtual YResult macAddressForAddress(const YSocketAddress* address, YSmartPtr<YData>* outAddress) = 0;
};
