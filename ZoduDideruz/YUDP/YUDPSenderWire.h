#pragma once
// Where the YUDP sender's packets go: each is laid out in one datagram, in the envelope of the
// connection's key when it has one and the packet is to be enciphered, and written to the peer.
// The segment sizes follow from the largest packet and whether payloads are enciphered. Not
// locked: the sender's mutex guards it, except for acknowledgements (transmitAck).

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "ZoduDideruz/YUDP/YUDPPacket.h"

#include <cstdint>

class YAESCryptorCBC;
class YData;
class YSocket;
class YSocketEndpoint;

class YUDPSenderWire {
public:
    // Log lines name the context (the sender).
    YUDPSenderWire(YSocket* datagramSocket, const YSocketEndpoint* peer, uint64_t maximumPacketSize,
                   const void* logContext);
    ~YUDPSenderWire();
    YUDPSenderWire(const YUDPSenderWire&) = delete;
    YUDPSenderWire& operator=(const YUDPSenderWire&) = delete;

    // The first 16 bytes of the key from now on (null: in clear); -5 for a shorter key, and then
    // in clear too.
    YResult setEncryptionKey(const YData* key);
    bool encrypts() const { return cryptor_ != nullptr; }
    // The payload bytes of a data packet and of a message fragment.
    uint32_t dataSegmentSize() const;
    uint32_t messageSegmentSize() const;

    // 0; kYResultSocketInProgress while the socket cannot take it; else the layout's or the
    // socket's failure, logged.
    YResult transmit(const YUDPPacket& packet, bool encrypt);
    // The same for an acknowledgement, which goes in clear, laid out on the caller's stack: it
    // needs no lock, since the socket and the peer never change.
    YResult transmitAck(const YUDPPacket& ack) const;

private:
    // Writes the laid-out datagram when the layout (`built`) succeeded.
    YResult write(const YUDPPacket& packet, YResult built, const uint8_t* datagram, size_t length) const;

    const void* logContext_;
    YSmartPtr<YSocket> socket_;
    YSmartPtr<YSocketEndpoint> peer_;
    uint64_t maximumPacketSize_;
    YSmartPtr<YData> key_;
    YSmartPtr<YAESCryptorCBC> cryptor_;
    // The datagram being sent.
    uint8_t wire_[kYUDPMaximumDatagramSize + 32];
};
