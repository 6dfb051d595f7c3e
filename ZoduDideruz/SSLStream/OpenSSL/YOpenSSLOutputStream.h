#pragma once
// The plaintext output side of a TLS stream. A blocking write first completes the handshake; an
// asynchronous write issued before the handshake holds its bytes, runs the handshake on the
// loop and sends them after it (a failed handshake gives its code to the completion and sends
// nothing). One asynchronous write at a time.

#include "ZoduDideruz/SSLStream/OpenSSL/YSSL.h"
#include "ZoduDideruz/SSLStream/YSSLOutputStream.h"
#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"

class YMutableData;

class YOpenSSLOutputStream : public YSSLOutputStream,
                             public MOutputStreamAsyncWrite,
                             public MStreamSocketInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YOpenSSLOutputStream(YSSL* core, YInputStream* input, YOutputStream* output);
    ~YOpenSSLOutputStream() override;
    void* cast(YClassName name) const override;

    YResult write(const void* bytes, uint64_t length) override;
    // Also cancels both underlying streams.
    void cancel() override;
    YResult writeAsync(YRunLoop* runLoop, const void* bytes, uint64_t length,
                       Completion* completion) override;
    // Stops the handshake's wait and the underlying output's pending write; drops the completion.
    void cancelAsyncWrite() override;
    YSmartPtr<YSocket> socket() const override;

private:
    void onHandshakeDone(YResult result);
    void onWritten(YOutputStream* stream, YResult result);
    void sendAsync(YRunLoop* runLoop, const void* bytes, uint64_t length);
    void report(YRunLoop* runLoop, YResult result);

    YSmartPtr<YSSL> core_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    bool sideCancelled_ = false;
    YSmartPtr<YMutableData> pendingData_;
    YSmartPtr<Completion> pendingCompletion_;
    YSmartPtr<YRunLoop> pendingRunLoop_;
    YSmartPtr<Completion> written_;
};
