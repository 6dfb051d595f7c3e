#pragma once
// The streams the client core talks on and their framing: the agent's input and output (wrapped
// in stream encryption once asked for and keyed), the message being read, the framing (a 4-byte
// header until a 1.3 agent, then varint lengths), and the transport source and destination the
// asynchronous login runs on. Whether the client was cancelled is kept here, as every blocking
// call ends in it.
//
// Guarded by the client's mutex, which the caller holds: it is let go around every blocking
// read, write and connect, so a cancel can always get in. Log lines name the client.

#include "Engine/HVP/HVPTransportDest.h"
#include "Engine/HVP/HVPTransportSrc.h"
#include "Engine/HVP/Protocol/HVP.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <cstdint>

class HVPClientImplStreams {
public:
    static constexpr double kConnectTimeout = 60.0;

    // What a cancel ends, taken under the lock and ended outside it (a reader thread may be
    // waiting for the lock in a handler), in this order.
    struct Ends {
        YSmartPtr<HVPTransportSrc> source;
        YSmartPtr<HVPTransportDest> destination;
        YSmartPtr<YInputStream> input;
        YSmartPtr<YOutputStream> output;
        void cancel() const;
    };

    HVPClientImplStreams(YMutexInline& mutex, const void* owner);
    HVPClientImplStreams(const HVPClientImplStreams&) = delete;
    HVPClientImplStreams& operator=(const HVPClientImplStreams&) = delete;

    // The key is kept only when given: a hub without one leaves an earlier key.
    void setStreams(YInputStream* input, YOutputStream* output, YData* key);
    YSmartPtr<YInputStream> input() const { return input_; }
    YSmartPtr<YOutputStream> output() const { return output_; }
    // Carries on over the socket's streams (channel zero of the virtual dispatcher).
    void useSocket(YSocket* socket);

    bool isCancelled() const { return cancelled_; }
    // Marks the streams cancelled and fills in what is to be ended; false when they already were.
    bool markCancelled(Ends* ends);
    // Cancels the transport source and waits until its reader has left this client's handlers.
    void stopReader();

    // The transport the asynchronous login runs on: a destination writing to the output and a
    // source reading the input (not started). Answers the source.
    YSmartPtr<HVPTransportSrc> openTransport();
    YSmartPtr<HVPTransportSrc> source() const { return source_; }
    YSmartPtr<HVPTransportDest> destination() const { return destination_; }
    // From control messages to transport packets, both ways.
    void switchToTransport();

    // Varint framing from a 1.3 agent on, on the streams and the transport alike.
    void enterVarintFraming(const HVPVersion& version);
    // Reads one framed message into the receive buffer. The type, and 0; or the stream's
    // failure, -3 once cancelled, -1 for a broken length.
    YResult readMessage(uint32_t* type);
    // Frames and writes one message, or hands it to the transport destination once there is one.
    YResult writeMessage(uint32_t type, const HVPCoreRecord* record);
    // Writes the request and reads the answer: its type, or the failure (-3 once cancelled).
    YResult exchange(uint32_t type, const HVPCoreRecord* record, uint32_t* replyType);
    const YMutableData* receiveBuffer() const { return receiveBuffer_.get(); }
    // Connects the socket without the lock; a cancel during it is what the caller hears of.
    YResult connect(YSocket* socket, const YSocketEndpoint* endpoint);

    // Whether encryption is wanted and there is a key to encrypt with.
    void setEncryptionWanted(bool wanted) { encryptionWanted_ = wanted; }
    bool wantsEncryption() const { return encryptionWanted_ && key_; }
    bool hasKey() const { return key_ != nullptr; }
    // Wraps the input and output in stream encryption under the key.
    void wrapStreams();
    // Encrypts the running transport: its streams are wrapped, or a socket that carries channels
    // of its own is keyed. The streams count as encrypted from then on.
    void startEncryption();
    bool isEncrypted() const { return encrypted_; }
    // Wraps a relay's streams in stream encryption under the key.
    void encrypt(YSmartPtr<YInputStream>* input, YSmartPtr<YOutputStream>* output) const;

private:
    // Exactly the bytes asked for, however long they take (the stream's time-outs are waited
    // out), without the lock; -3 once cancelled.
    YResult readExactly(void* bytes, uint64_t length);
    YResult readMessageVarint(uint32_t* type);

    YMutexInline& mutex_;
    const void* owner_;
    bool cancelled_ = false;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    YSmartPtr<YMutableData> receiveBuffer_ = YMutableData::data();
    bool varintFraming_ = false;
    YSmartPtr<HVPTransportSrc> source_;
    YSmartPtr<HVPTransportDest> destination_;
    YSmartPtr<YData> key_;
    bool encryptionWanted_ = false;
    bool encrypted_ = false;
};
