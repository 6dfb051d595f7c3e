#pragma once
// The socket face of one virtual connection of a YSocketDispatcherVirtual, so that socket streams
// and run loops work over it as over any socket. Endpoints carry only their port: the virtual
// port to bind or connect to. A run loop asks it for readiness (it has no descriptor): read 1
// with bytes or a waiting connection, 8 at the end, 4 on failure; write 2 once connected and the
// link's output buffer has room, 8 once the dispatcher is over, 4 on failure.
//
// Going away, a connected socket tells the peer (a disconnect frame) and its handle leaves the
// dispatcher; closing only ends the waits and deliveries in progress.

#include "ZoduDideruz/Sockets/YServerSocket.h"
#include "ZoduDideruz/Sockets/YSocketDispatcherVirtual.h"
#include "ZoduDideruz/Sockets/YSocketHandleVirtual.h"

#include "RizuDuvadudova/MRunLoopSourcePoll.h"

#include <atomic>

class YSocketVirtual : public YServerSocket, public MRunLoopSourcePoll {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YSocketVirtual(YSocketHandleVirtual* handle, YSocketDispatcherVirtual* dispatcher);
    ~YSocketVirtual() override;

    void* cast(YClassName name) const override;
    // "<YSocketVirtual>".
    YSmartPtr<YString> description() const override;
    int32_t poll(int32_t requestedEvents) override;

    YSmartPtr<YSocketHandleVirtual> socketHandle() const;
    // Whether the link's output buffer has room for a frame now.
    bool canWrite();

    YResult bind(const YSocketEndpoint* endpoint) override;
    // Sends the request and answers -101; waitForConnect reports the outcome.
    YResult connect(const YSocketEndpoint* endpoint) override;
    YResult receiveFrom(void* buffer, uint64_t capacity, uint64_t* outCount,
                        YSmartPtr<YSocketEndpoint>* inOutEndpoint) override;
    // One data frame; the endpoint is ignored. -101 while connecting or while the link's buffer
    // is short of room, -103 once the peer closed, -120 when not connected or closed here.
    YResult sendTo(const void* bytes, uint64_t length, uint64_t* outCount, const YSocketEndpoint* endpoint) override;
    YResult waitForConnect(double timeout) override;
    YResult pollReadWithTimeout(double timeout) override;
    YResult pollWriteWithTimeout(double timeout) override;
    YResult waitReadableOrWritable(bool* outReadable, bool* outWritable, double timeout) override;
    YSmartPtr<YSocketEndpoint> localEndpoint() const override;
    YSmartPtr<YSocketEndpoint> peerEndpoint() const override;
    YResult listen(int32_t backlog) override;
    YResult accept(YSmartPtr<YSocket>* inOutSocket) override;
    void close() override;
    int32_t descriptor() const override { return 0; }

private:
    // A failure of the dispatcher as the handle's failure, when it has one.
    YResult failureOr(YResult result) const;

    YSmartPtr<YSocketHandleVirtual> handle_;
    YSmartPtr<YSocketDispatcherVirtual> dispatcher_;
    std::atomic<bool> cancelled_{false};
};
