#pragma once
// Reads one HTTP head from a stream in large pieces and keeps the bytes that came after it: the
// stream then serves those bytes first and the source's afterwards, so nothing behind the head is
// lost. A head is read either on a run loop (listeners hear the result) or blocking.

#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"
#include "ZoduDideruz/HTTPProto/YHTTPRequest.h"
#include "ZoduDideruz/HTTPProto/YHTTPResponse.h"
#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/YSocket.h"

#include "RizuDuvadudova/YInputStream.h"

#include <vector>

class YHTTPMessageInputStream : public YInputStream, public MStreamSocketInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Called as (this stream, result) on the run loop's thread, once per readMessage.
    using Listener = YSelectorMethod<YHTTPMessageInputStream*, YResult>;
    static constexpr uint64_t kReadSize = 8192;

    // Reads requests when readRequests is set, else responses.
    YHTTPMessageInputStream(YInputStream* source, bool readRequests);

    void* cast(YClassName name) const override;

    void addListener(Listener* listener);
    void removeAllListeners();
    // Starts reading one head on the run loop; the listeners hear 0 or the failure.
    void readMessage(YRunLoop* runLoop);
    // Stops a head read on a run loop; the listeners hear nothing.
    void cancelReadMessage();
    // Reads one head, waiting on the source within its time-out: 0, the source's failure (-2,
    // -3, -103 ...) or the parser's.
    YResult readMessageAndWait();

    YSmartPtr<YHTTPRequest> request() const;
    YSmartPtr<YHTTPResponse> response() const;
    // The bytes after the head that were not read yet.
    uint64_t pendingLength() const;

    YResult waitForBytes(double seconds) override;
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    // Also cancels the source.
    void cancel() override;
    YSmartPtr<MRunLoopSource> runLoopSource() override;
    YSmartPtr<YSocket> socket() const override;

private:
    void startRead();
    void onRead(YResult result);
    // Feeds the bytes; 1 when the head is complete, 0 when more are needed, or the failure.
    YResult consume(const uint8_t* bytes, uint64_t count);
    YResult finishHead();
    void tell(YResult result);

    YSmartPtr<YInputStream> source_;
    bool readRequests_;
    YSmartPtr<YHTTPMessage> message_;
    YSmartPtr<YMutableData> pending_;
    YSmartPtr<YHTTPRequest> request_;
    YSmartPtr<YHTTPResponse> response_;
    YSmartPtr<YRunLoop> runLoop_;
    uint8_t buffer_[kReadSize];
    uint64_t bufferCount_ = 0;
    std::vector<YSmartPtr<Listener>> listeners_;
    // Guards the fields above. It is never held while the source is called, because the
    // source's completions arrive holding the source's lock.
    mutable YMutexInline state_;
};
