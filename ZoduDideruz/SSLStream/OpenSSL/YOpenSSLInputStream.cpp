/*
 * Turns reads on a TLS session into plaintext and engine results into stream codes. Both waiting
 * and reading first drive the handshake through the shared core, then either consult the engine or
 * fall back on the underlying input. The mutex guards the cancelled flag and the calls into the
 * core.
 */
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLInputStream.h"

#include "ZoduDideruz/Sockets/YSocket.h"

#include "RizuDuvadudova/YLog.h"

#include <mutex>

const YClassName YOpenSSLInputStream::kClassName = "YOpenSSLInputStream";

namespace {
const char* const kYOpenSSLInputStreamTag = "YSSL";
}

YOpenSSLInputStream::YOpenSSLInputStream(YSSL* core, YInputStream* input, YOutputStream* output)
    : core_(core), input_(input), output_(output)
{
}

void* YOpenSSLInputStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YSSLInputStream::cast(name)) return found;
    // The pointer leaves as void*, so it must first be converted to the interface's own subobject,
    // whose address can differ from this.
    if (name == MStreamSocketInfo::kClassName)
        return const_cast<MStreamSocketInfo*>(static_cast<const MStreamSocketInfo*>(this));
    return nullptr;
}

YResult YOpenSSLInputStream::waitForBytes(double seconds)
{
    std::unique_lock<YMutexInline> lock(mutex_);
    if (cancelled_) return -3;
    YResult result = core_->handshakeStep();
    if (result < 0) return result;
    int32_t last = core_->lastResult();
    if (last == kYSSLEngineWantRead) {
        // Waiting on the transport only helps when the engine wants more input. The lock is
        // released first, so that cancel can take it and end the wait.
        lock.unlock();
        return input_->waitForBytes(seconds);
    }
    if (last == kYSSLEngineWantWrite) YLog(kYOpenSSLInputStreamTag, this, kYLogLevelDebug, "wait wri");
    // Decrypted bytes may already wait in the engine: the caller reads at once.
    return 0;
}

YResult YOpenSSLInputStream::read(void* buffer, uint64_t length, uint64_t* count)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Cleared before the first exit, so each failure reports zero bytes.
    if (count) *count = 0;
    if (cancelled_) return -3;
    YResult result = core_->handshakeStep();
    if (result < 0) return result;
    // Comes after the handshake step, so a zero-length read can still report a handshake failure.
    if (length == 0) return 0;
    uint64_t got = 0;
    switch (core_->readBytes(buffer, length, &got)) {
    case kYSSLEngineNone:
        addBytesRead(got);
        if (count) *count = got;
        return 0;
    case kYSSLEngineWantWrite:
        YLog(kYOpenSSLInputStreamTag, this, kYLogLevelDebug, "wait write on read!");
        return -102;
    case kYSSLEngineWantRead:
        return -102;
    case kYSSLEngineSyscall:
        YLog(kYOpenSSLInputStreamTag, this, kYLogLevelDebug, "SSL Error: Premature close\n");
        return -1;
    case kYSSLEngineClosed:
        return -103;
    default:
        // A cancel can surface as an engine error; it is reported as -3 and not logged as a read
        // problem.
        if (cancelled_ || isCancelled()) return -3;
        YLog(kYOpenSSLInputStreamTag, this, kYLogLevelDebug, "SSL read problem %d", core_->lastResult());
        return -1;
    }
}

void YOpenSSLInputStream::cancel()
{
    {
        // The flag is set before the underlying streams are cancelled, so a later read or wait
        // sees it and returns -3.
        std::lock_guard<YMutexInline> lock(mutex_);
        cancelled_ = true;
    }
    input_->cancel();
    output_->cancel();
    YSSLInputStream::cancel();
}

YSmartPtr<MRunLoopSource> YOpenSSLInputStream::runLoopSource()
{
    return input_->runLoopSource();
}

YSmartPtr<YSocket> YOpenSSLInputStream::socket() const
{
    auto* info = YCastPtr<MStreamSocketInfo>(input_);
    return info ? info->socket() : nullptr;
}
