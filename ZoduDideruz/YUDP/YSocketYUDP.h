#pragma once
// A connection-oriented socket over one datagram socket, running the YUDP transport: it
// connects, listens and accepts, carries a byte stream that socket streams use unchanged (and
// byte streams on 8-bit channels, messages on 16-bit channels), waits with time-outs and answers
// a run loop's polls. One sender thread per connection; one receiver thread per datagram
// socket, shared by a listener and the sockets it accepted.
//
// Close lingers: what was written still goes out, and the disconnect follows once the peer has
// acknowledged all of it (or the linger time has passed). A socket closed by its peer still
// gives what it had received before the end.
//
// States: 0 new, 1 connecting, 2 connected, 3 closed (a disconnect came, or close), 4
// listening, 5 failed (-104 rejected, -107 no answer, -1501 the peer went silent, or the
// datagram socket's error). 3 and 5 are final. A listener answers requests from new endpoints
// with a reject while as many accepted sockets as its backlog wait to be accepted.
//
// Lock order: receiver, then socket, then receive queue or sender. Waits measure their time-out
// on the monotonic clock's seam.

#include "ZoduDideruz/Sockets/MMultichannelDest.h"
#include "ZoduDideruz/Sockets/MMultichannelSource.h"
#include "ZoduDideruz/Sockets/MNetworkRateInfo.h"
#include "ZoduDideruz/Sockets/YServerSocket.h"
#include "ZoduDideruz/YUDP/MYUDPPacketTarget.h"

#include "RizuDuvadudova/MRunLoopSourcePoll.h"

#include <mutex>
#include <vector>

class YData;
class YUDPDestStream;
class YUDPReceiver;
class YUDPRecvQueue;
class YUDPSender;
class YUDPWakeup;

enum YUDPSocketState : int32_t {
    kYUDPSocketStateNew = 0,
    kYUDPSocketStateConnecting = 1,
    kYUDPSocketStateConnected = 2,
    kYUDPSocketStateClosed = 3,
    kYUDPSocketStateListening = 4,
    kYUDPSocketStateFailed = 5,
};

class YSocketYUDP : public YServerSocket,
                    public MRunLoopSourcePoll,
                    public MMultichannelSource,
                    public MMultichannelDest,
                    public MNetworkRateInfo,
                    public MYUDPPacketTarget {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint64_t kMaximumPacketSize = 1372;
    static constexpr uint64_t kReceiveCapacity = 1048576;
    static constexpr uint64_t kStreamLimit = 131072;
    static constexpr int32_t kSendBufferSize = 65536;
    // How long close waits for the peer to acknowledge what was written, in seconds.
    static constexpr double kCloseLinger = 5.0;

    // Over a new unbound datagram socket of the family; null when none can be made.
    static YSmartPtr<YSocketYUDP> socketWithFamily(YSocketFamily family);
    // Over an existing datagram socket, which keeps its binding.
    static YSmartPtr<YSocketYUDP> socketWithDatagramSocket(YSocket* datagramSocket);
    // Over a datagram socket bound to the endpoint; null when binding fails.
    static YSmartPtr<YSocketYUDP> socketBoundTo(const YSocketEndpoint* endpoint);

    explicit YSocketYUDP(YSocket* datagramSocket);
    ~YSocketYUDP() override;

    void* cast(YClassName name) const override;
    using YServerSocket::className;
    // "YSocketYUDP".
    YSmartPtr<YString> description() const override;

    YResult bind(const YSocketEndpoint* endpoint) override;
    // Sends connection requests to the endpoint and answers -101 (-1 unless the socket is new);
    // waitForConnect reports the outcome.
    YResult connect(const YSocketEndpoint* endpoint) override;
    // Stream bytes of any channel; the endpoint slot is not touched.
    YResult receiveFrom(void* buffer, uint64_t capacity, uint64_t* outCount,
                        YSmartPtr<YSocketEndpoint>* inOutEndpoint) override;
    // Appends every byte to the stream of channel 0 while it holds fewer than 131072 bytes, else
    // -101; the endpoint is ignored.
    YResult sendTo(const void* bytes, uint64_t length, uint64_t* outCount, const YSocketEndpoint* endpoint) override;
    YResult read(void* buffer, uint64_t capacity, uint64_t* outCount, YSmartPtr<YSocketEndpoint>* inOutEndpoint) override;
    YResult write(const void* bytes, uint64_t length, uint64_t* outCount, const YSocketEndpoint* endpoint) override;
    YResult waitForConnect(double timeout) override;
    YResult pendingSocketError() const override;
    YResult pollReadWithTimeout(double timeout) override;
    YResult pollWriteWithTimeout(double timeout) override;
    YResult waitReadableOrWritable(bool* outReadable, bool* outWritable, double timeout) override;
    YSmartPtr<YSocketEndpoint> localEndpoint() const override;
    YSmartPtr<YSocketEndpoint> peerEndpoint() const override;
    // Ends the caller's reads, writes and waits at once, then waits (at most kCloseLinger) until
    // the peer has acknowledged every byte written, and sends the disconnect.
    void close() override;
    int32_t descriptor() const override;
    uint64_t totalBytesWritten() const override;
    YResult setTTL(int32_t ttl) override;
    YResult ttl(int32_t* outTTL) const override;
    YResult listen(int32_t backlog) override;
    YResult accept(YSmartPtr<YSocket>* inOutSocket) override;

    // Run-loop polls: read 1 (8 closed, 4 failed), write 2 (8 closed, 4 failed).
    int32_t poll(int32_t requestedEvents) override;
    int32_t pollEvents(int32_t requestedEvents);

    YResult readFromChannel(uint8_t* channel, void* buffer, uint64_t capacity, uint64_t* count) override;
    YResult readMessage(uint16_t* channel, uint32_t* flags, YSmartPtr<YMutableData>* data) override;
    YSmartPtr<YOutputStream> destStreamForChannel(uint8_t channel) override;
    YResult writeMessage(uint16_t channel, const void* bytes, uint64_t length, double time) override;
    YNetworkRateInfo rateInfo() override;
    // The key's first 16 bytes for the payloads received or sent from now on; null for clear.
    YResult enableReadEncryption(const YData* key);
    YResult enableWriteEncryption(const YData* key);

    YUDPSocketState state() const;
    YResult error() const;
    // The sender, for the tests: null until connecting or accepted.
    YSmartPtr<YUDPSender> sender() const;

    // What the receiver hands over.
    void receivedConnectRequest(const YUDPPacket& packet, YSocketEndpoint* from) override;
    void receivedConnectAccept(const YUDPPacket& packet, YSocketEndpoint* from) override;
    void receivedConnectReject(const YUDPPacket& packet, YSocketEndpoint* from) override;
    void receivedData(YUDPPacket* packet) override;
    void receivedAck(const YUDPPacket& packet) override;
    void receivedDisconnect(const YUDPPacket& packet) override;
    void receivedShift(const YUDPPacket& packet) override;
    void receivedBatch() override;
    void receiverFailed(YResult code) override;

private:
    // An accepted socket, born connected.
    YSocketYUDP(YSocket* datagramSocket, YUDPReceiver* receiver, const YSocketEndpoint* peer, uint32_t peerWindow);

    void makeSender(uint64_t peerWindow);
    // A listener's answer to a request: the new accepted socket, or null (answered otherwise).
    YSmartPtr<YSocketYUDP> acceptRequest(const YUDPPacket& packet, YSocketEndpoint* from);
    void senderFailed(YResult code);
    void failConnection(YResult code);
    void disconnect();
    // Waits, releasing the lock, until the sender has everything acknowledged or the linger ends.
    void lingerLocked(std::unique_lock<YMutexInline>* lock);
    // A connection packet in clear to the endpoint.
    void sendControl(uint8_t type, const YSocketEndpoint* to);
    YResult readReady();
    YResult writeReady();
    // Waits on the wake-up until `ready` decides or the time-out runs out (`expired`).
    template <typename Ready> YResult waitOn(YUDPWakeup* wakeup, double timeout, YResult expired, Ready ready);

    YSmartPtr<YUDPWakeup> readWakeup_;
    YSmartPtr<YUDPWakeup> writeWakeup_;
    YSmartPtr<YSocket> datagram_;
    YUDPSocketState state_ = kYUDPSocketStateNew;
    bool cancelled_ = false;
    YResult error_ = 0;
    YSmartPtr<YUDPSender> sender_;
    YSmartPtr<YUDPReceiver> receiver_;
    YSmartPtr<YSocketEndpoint> peer_;
    YSmartPtr<YUDPDestStream> stream0_;
    YSmartPtr<YUDPRecvQueue> queue_;
    std::vector<YSmartPtr<YSocketYUDP>> accepted_;
    int32_t backlog_ = 0;
    YSmartPtr<YData> writeKey_;
    // Data became readable in the receiver's batch: its end wakes the readers. Only the
    // receiver's thread touches it.
    bool readableInBatch_ = false;
};
