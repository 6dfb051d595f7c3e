#pragma once
// What a YUDP receiver hands packets to: the socket that talks to the datagram's sender, or the
// listening socket for senders no socket talks to. Called on the receiver thread with the
// receiver's mutex held; the endpoints are copies the callee may keep.

#include "RizuDuvadudova/MObject.h"
#include "ZoduDideruz/YUDP/YUDPPacket.h"

class YSocketEndpoint;

class MYUDPPacketTarget : public MObject {
public:
    static const YClassName kClassName; // "MYUDPPacketTarget"

    virtual void receivedConnectRequest(const YUDPPacket& packet, YSocketEndpoint* from) = 0;
    virtual void receivedConnectAccept(const YUDPPacket& packet, YSocketEndpoint* from) = 0;
    virtual void receivedConnectReject(const YUDPPacket& packet, YSocketEndpoint* from) = 0;
    // Data packets and message fragments; the callee may decrypt the record in place.
    virtual void receivedData(YUDPPacket* packet) = 0;
    virtual void receivedAck(const YUDPPacket& packet) = 0;
    virtual void receivedDisconnect(const YUDPPacket& packet) = 0;
    virtual void receivedShift(const YUDPPacket& packet) = 0;
    // The receiver handed over every datagram that was waiting at the socket, or a long run of
    // them, and this target had data or a shift among them: it wakes its readers now, once for
    // the batch.
    virtual void receivedBatch() = 0;
    // The datagram socket failed with the code; nothing more will come.
    virtual void receiverFailed(YResult code) = 0;

protected:
    MYUDPPacketTarget() = default;
    ~MYUDPPacketTarget() = default;
};
