#include "ZoduDideruz/SSLStream/OpenSSL/YSSL.h"

#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLCertificate.h"
#include "ZoduDideruz/SSLStream/YSSLStream.h"
#include "ZoduDideruz/SSLStream/YSSLSystemTrust.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YString.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

const YClassName YSSL::kClassName = "YSSL";

namespace {

const char* const kYSSLTag = "YSSL";
// The engine takes int lengths; longer buffers go in pieces.
const uint64_t kMaxPiece = 1u << 30;

const char* orNull(const YString* text)
{
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 ? utf8 : "NULL";
}

bool isEmpty(const YString* text)
{
    return !text || text->length() == 0;
}

std::vector<std::string> labelsOf(const char* name)
{
    std::vector<std::string> labels(1);
    for (const char* c = name; *c; ++c) {
        if (*c == '.')
            labels.emplace_back();
        else
            labels.back() += *c;
    }
    return labels;
}

bool equalIgnoringASCIICase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
        if (x != y) return false;
    }
    return true;
}

void post(YRunLoop* runLoop, YSelectorMethod<YResult>* completion, YResult result)
{
    if (!completion) return;
    YSmartPtr<YSelector> call = completion->bind(result);
    YPerformOnRunLoop(call, runLoop, false);
}

} // namespace

YSSL::YSSL(YOpenSSLHelper* engineInit, SSL* ssl, YOpenSSLBIO* bio, uint64_t flags, bool isClient)
    : isClient_(isClient), bio_(bio), ssl_(ssl), flags_(flags), engineInit_(engineInit)
{
    BIO* engineBio = bio ? bio->bio() : nullptr;
    if (ssl_ && engineBio) SSL_set_bio(ssl_, engineBio, engineBio);
    underlyingCompletion_ = YMakeSelectorMethod(this, &YSSL::onUnderlyingWritten);
}

YSSL::~YSSL()
{
    stopWaiting();
    // The underlying output must not call back into this object once it is gone.
    if (writeQueued_ && bio_ && bio_->asyncWriter()) bio_->asyncWriter()->cancelAsyncWrite();
    if (ssl_) SSL_free(ssl_); // also frees the attached I/O object, before its adapter goes
    bio_ = nullptr;
}

void* YSSL::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YSSL::setHostName(const YString* hostName)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    hostName_ = const_cast<YString*>(hostName);
}

YResult YSSL::failure()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return failure_;
}

bool YSSL::isHandshakeDone()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return handshakeDone_;
}

int32_t YSSL::lastResult()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return lastResult_;
}

void YSSL::logEngineErrors(const char* format)
{
    while (unsigned long error = ERR_get_error()) {
        char text[512];
        ERR_error_string_n(error, text, sizeof text);
        YLog(kYSSLTag, this, kYLogLevelDebug, format, text);
    }
}

YResult YSSL::afterHandshake()
{
    if (!isClient_ || (flags_ & kYSSLFlagNoVerify)) return 0;
    YResult result = verifyPeer(hostName_);
    if (result < 0) failure_ = result;
    return result;
}

YResult YSSL::handshakeStep()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (failure_ < 0) return failure_;
    if (handshakeDone_) return 0;
    if (!ssl_) return kYSSLErrorNegotiation;
    bio_->setReadBlocking(true, 0);
    bio_->setWriteBlocking(true, 0);
    int rc = isClient_ ? SSL_connect(ssl_) : SSL_accept(ssl_);
    lastResult_ = SSL_get_error(ssl_, rc);
    switch (lastResult_) {
    case kYSSLEngineNone:
        handshakeDone_ = true;
        return afterHandshake();
    case SSL_ERROR_SSL:
        logEngineErrors("ssl err [%s]");
        return kYSSLErrorNegotiation;
    case kYSSLEngineWantRead:
        return -102;
    case kYSSLEngineWantWrite:
        return -101;
    case kYSSLEngineSyscall:
        YLog(kYSSLTag, this, kYLogLevelDebug, "errno %d", errno);
        ERR_clear_error();
        return silentPeerOr(kYSSLErrorNegotiation);
    default:
        ERR_clear_error();
        return silentPeerOr(kYSSLErrorNegotiation);
    }
}

YResult YSSL::silentPeerOr(YResult failure) const
{
    // A peer that stopped answering during the handshake is told as the time-out it is.
    if (bio_ && bio_->readTimedOut()) {
        YLog(kYSSLTag, this, kYLogLevelDebug, "the peer sent nothing during the handshake: time-out");
        return kYResultTimeout;
    }
    return failure;
}

void YSSL::startHandshake(YRunLoop* runLoop, Completion* completion)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (failure_ < 0 || handshakeDone_ || !ssl_) {
        post(runLoop, completion, failure_ < 0 ? failure_ : (ssl_ ? 0 : -1));
        return;
    }
    handshakeCompletion_ = completion;
    runLoop_ = runLoop;
    bio_->setReadBlocking(false, 0);
    bio_->setWriteBlocking(false, 0);
    bio_->setWriteRunLoop(runLoop);
    bio_->setWriteCompletion(underlyingCompletion_);
    continueHandshake();
}

void YSSL::continueHandshake()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!handshakeCompletion_) return;
    bio_->setReadBlocking(false, 0);
    bio_->setWriteBlocking(false, 0);
    int rc = isClient_ ? SSL_connect(ssl_) : SSL_accept(ssl_);
    lastResult_ = SSL_get_error(ssl_, rc);
    if (bio_->hasAsyncWriter() && BIO_number_written(SSL_get_wbio(ssl_)) > 0) writeQueued_ = true;
    if (lastResult_ == kYSSLEngineNone) {
        handshakeDone_ = true;
        finishHandshake(afterHandshake());
        return;
    }
    if (lastResult_ == kYSSLEngineWantRead) {
        if (!waitingForReadable_) {
            waitLoop_ = runLoop_;
            bio_->input()->scheduleInRunLoop(runLoop_, YMakeSelectorMethod(this, &YSSL::onReadable),
                                             "YSSL wait read");
            waitingForReadable_ = true;
        }
        return;
    }
    YLog(kYSSLTag, this, kYLogLevelDebug, "SSL connect error: %d, SSL_ERROR: %d", rc, lastResult_);
    logEngineErrors("ssl err [%s]");
    finishHandshake(-1);
}

void YSSL::onReadable(YObject*, int32_t)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    stopWaiting();
    continueHandshake();
}

void YSSL::stopWaiting()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!waitingForReadable_) return;
    waitingForReadable_ = false;
    if (bio_ && bio_->input() && waitLoop_) bio_->input()->removeFromRunLoop(waitLoop_);
    waitLoop_ = nullptr;
}

void YSSL::finishHandshake(YResult result)
{
    YSmartPtr<Completion> completion = std::move(handshakeCompletion_);
    stopWaiting();
    if (completion) post(runLoop_, completion, result);
}

void YSSL::cancelHandshake()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    handshakeCompletion_ = nullptr;
    stopWaiting();
}

void YSSL::onUnderlyingWritten(YOutputStream*, YResult result)
{
    YSmartPtr<MOutputStreamAsyncWrite::Completion> completion;
    YOutputStream* stream = nullptr;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        writeQueued_ = false;
        if (handshakeCompletion_) {
            if (result < 0) {
                YLog(kYSSLTag, this, kYLogLevelDebug, "write fail");
                stopWaiting();
                finishHandshake(result);
            }
            return;
        }
        completion = std::move(writeCompletion_);
        stream = writeStream_;
        writeStream_ = nullptr;
        if (stream && !stream->retainIfAlive()) stream = nullptr;
    }
    if (completion && stream) completion->perform(stream, result);
    if (stream) stream->release();
}

void YSSL::dropWriteCompletion(YOutputStream* stream)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (writeStream_ != stream) return;
    writeCompletion_ = nullptr;
    writeStream_ = nullptr;
}

int32_t YSSL::readBytes(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    bio_->setReadBlocking(false, 0);
    int want = static_cast<int>(length > kMaxPiece ? kMaxPiece : length);
    int rc = SSL_read(ssl_, buffer, want);
    lastResult_ = SSL_get_error(ssl_, rc);
    if (rc > 0)
        *count = static_cast<uint64_t>(rc);
    else
        logEngineErrors("SSL Err - %s");
    return lastResult_;
}

int32_t YSSL::writeBytes(const void* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    bio_->setWriteBlocking(true, 0);
    const auto* cursor = static_cast<const uint8_t*>(bytes);
    lastResult_ = kYSSLEngineNone;
    while (length > 0) {
        int piece = static_cast<int>(length > kMaxPiece ? kMaxPiece : length);
        int rc = SSL_write(ssl_, cursor, piece);
        lastResult_ = SSL_get_error(ssl_, rc);
        if (rc <= 0) {
            logEngineErrors("SSL Err - %s");
            break;
        }
        cursor += rc;
        length -= static_cast<uint64_t>(rc);
    }
    return lastResult_;
}

int32_t YSSL::writeBytesAsync(YRunLoop* runLoop, const void* bytes, uint64_t length, YOutputStream* stream,
                              MOutputStreamAsyncWrite::Completion* completion, bool* queued)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    *queued = false;
    bool async = bio_->hasAsyncWriter();
    bio_->setWriteRunLoop(runLoop);
    bio_->setWriteBlocking(false, 0);
    bio_->setWriteCompletion(underlyingCompletion_);
    if (async) {
        writeCompletion_ = completion;
        writeStream_ = stream;
    }
    const auto* cursor = static_cast<const uint8_t*>(bytes);
    lastResult_ = kYSSLEngineNone;
    while (length > 0) {
        int piece = static_cast<int>(length > kMaxPiece ? kMaxPiece : length);
        int rc = SSL_write(ssl_, cursor, piece);
        lastResult_ = SSL_get_error(ssl_, rc);
        if (rc <= 0) {
            logEngineErrors("SSL Err - %s");
            break;
        }
        cursor += rc;
        length -= static_cast<uint64_t>(rc);
        if (async) writeQueued_ = true;
    }
    if (lastResult_ != kYSSLEngineNone || !writeQueued_) {
        writeCompletion_ = nullptr;
        writeStream_ = nullptr;
    }
    *queued = async && writeQueued_ && lastResult_ == kYSSLEngineNone;
    return lastResult_;
}

YSmartPtr<YArray> YSSL::peerCertificateChain()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<YMutableArray> certificates = YMutableArray::array();
    STACK_OF(X509)* chain = ssl_ ? SSL_get_peer_cert_chain(ssl_) : nullptr;
    for (int i = 0; chain && i < sk_X509_num(chain); ++i) {
        X509* certificate = sk_X509_value(chain, i);
        if (certificate && X509_up_ref(certificate) == 1)
            certificates->addObject(YMake<YOpenSSLCertificate>(certificate, true));
    }
    return certificates;
}

YSmartPtr<YSSLCertificate> YSSL::peerCertificate()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    X509* peer = ssl_ ? SSL_get1_peer_certificate(ssl_) : nullptr;
    if (!peer) return nullptr;
    return YMake<YOpenSSLCertificate>(peer, true);
}

bool YSSL::matchHostName(const YString* certificateName, const YString* hostName)
{
    if (isEmpty(certificateName) || isEmpty(hostName)) return false;
    const char* certificateText = certificateName->UTF8String();
    const char* hostText = hostName->UTF8String();
    if (!certificateText || !hostText) return false;
    std::vector<std::string> pattern = labelsOf(certificateText);
    std::vector<std::string> host = labelsOf(hostText);
    if (pattern.size() != host.size()) return false;
    for (size_t i = 0; i < host.size(); ++i) {
        if (pattern[i].empty() || host[i].empty()) return false;
        if (i == 0 && pattern[0] == "*") continue;
        if (!equalIgnoringASCIICase(pattern[i], host[i])) return false;
    }
    return true;
}

YResult YSSL::checkHostName(const YSSLCertificate* certificate, const YString* hostName)
{
    if (!certificate) return kYSSLErrorNegotiation;
    if (YSmartPtr<YArray> names = certificate->subjectAltNames(); names && names->count() > 0) {
        for (uint64_t i = 0; i < names->count(); ++i)
            if (matchHostName(YCastPtr<YString>(names->objectAtIndex(i)), hostName)) return 0;
        return kYSSLErrorAltName;
    }
    if (matchHostName(certificate->subjectCommonName(), hostName)) return 0;
    YLog(kYSSLTag, nullptr, kYLogLevelDebug, "Common name doesn't match host name");
    return kYSSLErrorCommonName;
}

YResult YSSL::verifyPeer(const YString* hostName)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<YSSLCertificate> peer = peerCertificate();
    if (peer && isEmpty(hostName)) {
        // Without a host any chain to a trusted root would pass: refuse before any trust is asked.
        YLog(kYSSLTag, this, kYLogLevelDebug, "no host name to check the certificate against");
        return kYSSLErrorCommonName;
    }
    YResult result;
    long verdict = SSL_get_verify_result(ssl_);
    if (verdict != X509_V_OK) {
        if (verdict == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT) {
            YLog(kYSSLTag, this, kYLogLevelDebug, "Self signed cert");
            result = kYSSLErrorSelfSigned;
        } else {
            YLog(kYSSLTag, this, kYLogLevelDebug, "Certificate doesn't verify %ld", verdict);
            result = kYSSLErrorChain;
        }
    } else if (!peer) {
        if (flags_ & kYSSLFlagAnonymous) {
            YLog(kYSSLTag, this, kYLogLevelDebug, "allowing no ssl certificate");
            return 0;
        }
        YLog(kYSSLTag, this, kYLogLevelDebug, "no peer certificate, failing");
        result = kYSSLErrorNegotiation;
    } else {
        result = checkHostName(peer, hostName);
    }
    if (result == 0) return 0;
    YLog(kYSSLTag, this, kYLogLevelDebug, "cert for %s verify using internal trust failed", orNull(hostName));
    return systemTrustFallback(hostName, result);
}

YResult YSSL::systemTrustFallback(const YString* hostName, YResult builtInResult)
{
    YSmartPtr<YSSLSystemTrust> trust = YSSLSystemTrust::create();
    if (!trust) return builtInResult;
    STACK_OF(X509)* chain = SSL_get_peer_cert_chain(ssl_);
    if (!chain || sk_X509_num(chain) == 0) {
        YLog(kYSSLTag, this, kYLogLevelDebug, "no peer certs");
        return builtInResult;
    }
    YSmartPtr<YMutableArray> certificates = YMutableArray::array();
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        YSmartPtr<YOpenSSLCertificate> certificate =
            YMake<YOpenSSLCertificate>(sk_X509_value(chain, i), false);
        YLog(kYSSLTag, this, kYLogLevelDebug, "adding to chain: %s", orNull(certificate->fingerprint()));
        YLog(kYSSLTag, this, kYLogLevelDebug, "subject: %s, issuer: %s", orNull(certificate->subjectCommonName()),
             orNull(certificate->issuerCommonName()));
        certificates->addObject(certificate);
    }
    int32_t value = kYSSLTrustOther;
    YResult result = trust->evaluate(certificates, hostName, &value);
    if (result < 0) return result;
    if (value != kYSSLTrustProceed && value != kYSSLTrustUnspecified) {
        YLog(kYSSLTag, this, kYLogLevelDebug, "Cert for %s does not verify", orNull(hostName));
        return -1;
    }
    return 0;
}
