#pragma once
// An input stream over a connected socket. Cancelling it closes the socket (and so both
// directions of the connection) and forgets it: later reads and waits answer -1.

#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include "RizuDuvadudova/YInputStream.h"

class YSocketInputStream : public YInputStream, public MStreamSocketInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit YSocketInputStream(YSocket* socket);
    static YSmartPtr<YSocketInputStream> streamWithSocket(YSocket* socket);
    // The socket stream at the bottom of a stack of streams that name the stream beneath them
    // (MSubstreamInfo): the stream itself when it is one; null when a layer is neither.
    static YSmartPtr<YSocketInputStream> fromStreamChain(YInputStream* stream);

    void* cast(YClassName name) const override;

    YResult waitForBytes(double seconds) override;
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    void cancel() override;
    YSmartPtr<MRunLoopSource> runLoopSource() override;
    YSmartPtr<YSocket> socket() const override;

    // A readable event that also says "end" is served as readable: the bytes still queued are
    // read first, and the read itself then reports the end.
    void scheduleInRunLoop(YRunLoop* runLoop, YRunLoop::SourceDelegate* callback, const char* tag) override;

private:
    void onSourceEvent(YObject* source, int32_t events);

    YSmartPtr<YSocket> socket_;
    YSmartPtr<YRunLoop::SourceDelegate> scheduledCallback_;
};
