#pragma once

#include <atomic>
// Sockets over BSD sockets. Every descriptor is non-blocking and close-on-exec; sends never raise
// SIGPIPE. A wait polls the descriptor together with a private wake pipe (made on the first
// wait), so close from another thread ends it at once with -3.

#include "ZoduDideruz/Sockets/YServerSocket.h"

#include "RizuDuvadudova/MRunLoopSourceNative.h"

class YSocketPosix : public YServerSocket, public MRunLoopSourceNative {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // A new descriptor of the platform family, type and protocol. When the system refuses, the
    // socket exists with descriptor -1 and its operations answer -120 or fail.
    YSocketPosix(int platformFamily, int type, int protocol);
    // Takes over an accepted stream descriptor and its peer's address.
    YSocketPosix(int acceptedDescriptor, const void* peerSockaddr, uint64_t peerLength);
    ~YSocketPosix() override;

    // Family 1 or 2 with kind 0 (TCP) or 1 (UDP), family 1 with kind 2 (ICMP echo), family 3 with
    // any kind (local stream); null for anything else.
    static YSmartPtr<YSocketPosix> socketWithFamily(YSocketFamily family, YSocketKind kind);
    static YSmartPtr<YSocketPosix> streamSocket(YSocketFamily family);
    static YSmartPtr<YSocketPosix> datagramSocket(YSocketFamily family);
    static YSmartPtr<YSocketPosix> unixSocket();
    // A datagram socket bound to the endpoint; null when creation or binding fails.
    static YSmartPtr<YSocketPosix> datagramSocketBoundTo(const YSocketEndpoint* endpoint);
    // A stream socket of the endpoint's family bound to it, not listening yet (the caller calls
    // listen); null when binding fails.
    static YSmartPtr<YSocketPosix> serverSocketForEndpoint(const YSocketEndpoint* endpoint);

    void* cast(YClassName name) const override;
    YSmartPtr<YString> description() const override;
    int32_t nativeDescriptor() const override { return descriptor(); }

    YResult bind(const YSocketEndpoint* endpoint) override;
    YResult connect(const YSocketEndpoint* endpoint) override;
    // On a datagram socket an empty datagram is a datagram: 0 with count 0. On a stream socket
    // a read of nothing is the peer's end: -103.
    YResult receiveFrom(void* buffer, uint64_t capacity, uint64_t* outCount,
                        YSmartPtr<YSocketEndpoint>* inOutEndpoint) override;
    YResult sendTo(const void* bytes, uint64_t length, uint64_t* outCount,
                   const YSocketEndpoint* endpoint) override;
    YResult waitForConnect(double timeout) override;
    YResult pollReadWithTimeout(double timeout) override;
    YResult pollWriteWithTimeout(double timeout) override;
    YResult waitReadableOrWritable(bool* outReadable, bool* outWritable, double timeout) override;
    YSmartPtr<YSocketEndpoint> localEndpoint() const override;
    YSmartPtr<YSocketEndpoint> peerEndpoint() const override;
    YResult pendingSocketError() const override;
    YResult listen(int32_t backlog) override;
    YResult accept(YSmartPtr<YSocket>* inOutSocket) override;
    // Also ends an armed accept and a pending asynchronous connect.
    void close() override;
    int32_t descriptor() const override;

    YResult setBroadcast(int32_t value) override;
    YResult setMulticastTTL(int32_t ttl) override;
    YResult joinMulticastGroup(uint32_t group, uint32_t interfaceAddress) override;
    YResult leaveMulticastGroup(uint32_t group, uint32_t interfaceAddress) override;
    int32_t receiveBufferSize() const override;
    // Linux keeps twice the size asked for: that read-back counts as the size asked for (0);
    // any other read-back, such as a size cut by the system's limit, gives -1.
    YResult setReceiveBufferSize(int32_t size) override;
    int32_t sendBufferSize() const override;
    YResult setSendBufferSize(int32_t size) override;
    bool keepAlive() const override;
    YResult setKeepAlive(int32_t value) override;
    int32_t keepAliveIdle() const override;
    YResult setKeepAliveIdle(int32_t seconds) override;
    int32_t keepAliveInterval() const override;
    YResult setKeepAliveInterval(int32_t seconds) override;
    int32_t keepAliveCount() const override;
    YResult setKeepAliveCount(int32_t count) override;
    int32_t userTimeoutMilliseconds() const override;
    YResult setUserTimeoutMilliseconds(int32_t milliseconds) override;
    int32_t receiveLowWater() const override;
    int32_t sendLowWater() const override;
    YResult detachDescriptor() override;
    YResult setBlocking(bool blocking) override;
    YResult setReceiveTimeout(double timeout) override;
    YResult setSendTimeout(double timeout) override;
    YResult setNoDelay() override;
    YResult noDelay(bool* outValue) const override;
    int64_t bytesAvailable() const override;
    int64_t bytesUnsent() const override;
    YResult setTTL(int32_t ttl) override;
    YResult ttl(int32_t* outTTL) const override;

    // Makes every wait in progress, and every later wait, return at once.
    void wake();

private:
    enum class WaitKind { Read, Write, Both };
    YResult wait(WaitKind kind, double timeout, bool* outReadable, bool* outWritable);
    YResult preparePipe();
    YResult pendingError() const;
    void closeDescriptor();
    // A system call made without the mutex holds the descriptor open: a close meanwhile only shuts
    // the connection down (which ends the call), and the last user closes it, so the number is
    // never reused under a call still running.
    int beginUse();
    void endUse();
    void endUseLocked();
    // Ends a descriptor use on every way out of a call.
    struct UseEnd {
        YSocketPosix* socket;
        ~UseEnd() { socket->endUse(); }
    };
    YResult setIntOption(int level, int name, int value);
    YResult getIntOption(int level, int name, int* value) const;
    YResult setBufferSize(int name, int32_t size);
    YResult setTimeoutOption(int name, double timeout);

    // Read without the mutex by descriptor(), which the I/O loop calls while it holds its own lock.
    std::atomic<int> descriptor_{-1};
    int pipeRead_ = -1;
    int pipeWrite_ = -1;
    YSmartPtr<YSocketEndpoint> peer_;
    bool cancelled_ = false;
    int protocol_ = 0;
    bool datagram_ = false;
    bool detached_ = false;
    int32_t uses_ = 0;
    bool closePending_ = false;
};
