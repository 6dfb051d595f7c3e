#pragma once
// The session core shared by the two plaintext sides of a TLS stream: it serialises every engine
// call under its mutex, runs the handshake synchronously or on a run loop, and checks the peer
// after a client handshake (built-in roots and host rule, then the system trust).
//
// A failed peer check is kept: every later handshake step, read and write answers it, so an
// unverified session never carries data.

#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLBIO.h"
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLHelper.h"

#include "RizuDuvadudova/MOutputStreamAsyncWrite.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <openssl/ssl.h>

#include <cstdint>

class YOutputStream;
class YRunLoop;
class YSSLCertificate;
class YString;

// Engine error classes kept as the last result of a step.
inline constexpr int32_t kYSSLEngineNone = SSL_ERROR_NONE;
inline constexpr int32_t kYSSLEngineWantRead = SSL_ERROR_WANT_READ;
inline constexpr int32_t kYSSLEngineWantWrite = SSL_ERROR_WANT_WRITE;
inline constexpr int32_t kYSSLEngineSyscall = SSL_ERROR_SYSCALL;
inline constexpr int32_t kYSSLEngineClosed = SSL_ERROR_ZERO_RETURN;

class YSSL : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    using Completion = YSelectorMethod<YResult>;

    // Takes over the engine session and attaches the adapter's I/O object to it.
    YSSL(YOpenSSLHelper* engineInit, SSL* ssl, YOpenSSLBIO* bio, uint64_t flags, bool isClient);
    ~YSSL() override;
    void* cast(YClassName name) const override;

    void setHostName(const YString* hostName);

    // One blocking handshake step: 0 once done (and verified), the kept failure, -102/-101 when
    // the engine wants to wait, -12000 on a handshake failure, -2 when the peer sent nothing for
    // the input's time-out, or the peer check's code.
    YResult handshakeStep();
    // The handshake on the loop; the completion gets the result once, on the loop's thread.
    void startHandshake(YRunLoop* runLoop, Completion* completion);
    // Stops waiting for the peer; the pending handshake completion is dropped.
    void cancelHandshake();

    // The engine's error class of the read (count stored on success).
    int32_t readBytes(void* buffer, uint64_t length, uint64_t* count);
    // The engine's error class of a blocking write of every byte.
    int32_t writeBytes(const void* bytes, uint64_t length);
    // The engine's error class of a write queued on the underlying output. When the output
    // writes asynchronously, the completion is called (with `stream`) when the bytes are out;
    // `queued` tells whether that will happen.
    int32_t writeBytesAsync(YRunLoop* runLoop, const void* bytes, uint64_t length, YOutputStream* stream,
                            MOutputStreamAsyncWrite::Completion* completion, bool* queued);
    // Forgets the completion of the last asynchronous write (its stream is going away).
    void dropWriteCompletion(YOutputStream* stream);

    // The peer check after a client handshake: 0, or a negative code.
    YResult verifyPeer(const YString* hostName);
    // The built-in host check: DNS alternative names when there are any (-12004 when none
    // matches), else the common name (-12002).
    static YResult checkHostName(const YSSLCertificate* certificate, const YString* hostName);
    // The DNS rule: same label count, case-insensitive labels, "*" only as the whole left-most
    // label of the certificate's name; an empty name or label never matches.
    static bool matchHostName(const YString* certificateName, const YString* hostName);

    YSmartPtr<YSSLCertificate> peerCertificate();
    // Every certificate the peer sent, its own first; each holds its own reference.
    YSmartPtr<YArray> peerCertificateChain();
    YResult failure();
    bool isHandshakeDone();
    int32_t lastResult();
    bool isClient() const { return isClient_; }
    YOpenSSLBIO* bio() const { return bio_; }
    YMutexInline& mutex() { return mutex_; }

private:
    // `failure`, or -2 when the last blocking read waited for the peer in vain.
    YResult silentPeerOr(YResult failure) const;
    YResult afterHandshake();
    YResult systemTrustFallback(const YString* hostName, YResult builtInResult);
    void continueHandshake();
    void onReadable(YObject* source, int32_t events);
    void onUnderlyingWritten(YOutputStream* stream, YResult result);
    void stopWaiting();
    void finishHandshake(YResult result);
    void logEngineErrors(const char* format);

    YMutexInline mutex_;
    bool isClient_;
    YSmartPtr<YOpenSSLBIO> bio_;
    SSL* ssl_;
    bool handshakeDone_ = false;
    YSmartPtr<YString> hostName_;
    uint64_t flags_;
    int32_t lastResult_ = 0;
    YResult failure_ = 0;
    bool waitingForReadable_ = false;
    YSmartPtr<Completion> handshakeCompletion_;
    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<YRunLoop> waitLoop_;
    YSmartPtr<YOpenSSLHelper> engineInit_;
    // The completion of the write queued last on the underlying output, and its stream.
    bool writeQueued_ = false;
    YSmartPtr<MOutputStreamAsyncWrite::Completion> writeCompletion_;
    YOutputStream* writeStream_ = nullptr;
    YSmartPtr<MOutputStreamAsyncWrite::Completion> underlyingCompletion_;
};
