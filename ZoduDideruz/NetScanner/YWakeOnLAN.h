#pragma once
// Wake-on-LAN: the magic packet (six 0xFF bytes, then the MAC address 16 times) sent ten times
// over UDP to port 9, about 10 ms apart, from a socket with broadcast sending enabled. Without
// a usable destination the packets go to the limited broadcast address 255.255.255.255.
// The wake blocks its caller for about 0.1 seconds; any thread.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Sockets/YSocketAddress.h"

class YWakeOnLAN : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kPort = 9;
    static constexpr int32_t kSendCount = 10;

    static YSmartPtr<YWakeOnLAN> create();

    YWakeOnLAN();
    void* cast(YClassName name) const override;

    // The packet for the address's bytes, whatever their number (102 bytes for a 6-byte address);
    // six 0xFF bytes alone for a null address.
    virtual YSmartPtr<YMutableData> magicPacket(const YData* macAddress);
    // Sends the packet to the IPv4 or IPv6 destination, or to the broadcast address when there is
    // none or it is of another family. The result of the last send, or the socket's failure
    // (nothing is sent then).
    virtual YResult wake(const YData* macAddress, const YSocketAddress* destination);

    // Test seams: where packets without a destination go (255.255.255.255 at first), and the
    // port every packet goes to (9 at first).
    void setBroadcastAddress(const YSocketAddress* address);
    void setPort(int32_t port) { port_ = port; }

private:
    YSmartPtr<YSocketAddress> broadcastAddress_;
    int32_t port_ = kPort;
};
