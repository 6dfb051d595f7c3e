/*
 * Lets the TLS engine read and write through library streams by way of a custom BIO method table.
 * The engine calls the static callbacks, which fetch the adapter from the BIO's data pointer and
 * pass on to read or write; these pick a stream call by the current blocking mode and turn its
 * result into a byte count, 0, or -1 with or without the retry flags. The modes, run loop and
 * completion are plain state looked up at call time, so they must be set before the engine
 * operation they are meant for.
 */
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLBIO.h"

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <cstring>

const YClassName YOpenSSLBIO::kClassName = "YOpenSSLBIO";

namespace {
const char* const kYOpenSSLBIOTag = "YOpenSSLBIO";
}

YOpenSSLBIO::YOpenSSLBIO(YInputStream* input, YOutputStream* output) : input_(input), output_(output)
{
    if (output) asyncWriter_ = YCastPtr<MOutputStreamAsyncWrite>(output);
}

YOpenSSLBIO::~YOpenSSLBIO()
{
    // The BIOs made by bio() use this table, so they have to be freed first.
    if (method_) BIO_meth_free(method_);
}

void* YOpenSSLBIO::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

BIO* YOpenSSLBIO::bio()
{
    if (!method_) {
        method_ = BIO_meth_new(BIO_TYPE_SOURCE_SINK, "YOpenSSLBIO");
        if (!method_) return nullptr;
        BIO_meth_set_create(method_, &YOpenSSLBIO::onCreate);
        BIO_meth_set_destroy(method_, &YOpenSSLBIO::onDestroy);
        BIO_meth_set_ctrl(method_, &YOpenSSLBIO::onControl);
        BIO_meth_set_gets(method_, &YOpenSSLBIO::onGets);
        BIO_meth_set_puts(method_, &YOpenSSLBIO::onPuts);
        BIO_meth_set_read(method_, &YOpenSSLBIO::onRead);
        BIO_meth_set_write(method_, &YOpenSSLBIO::onWrite);
    }
    BIO* bio = BIO_new(method_);
    // The BIO holds a bare pointer and no reference. It is set after BIO_new because onCreate has
    // no adapter to store; until then onRead and onWrite return -1.
    if (bio) BIO_set_data(bio, this);
    return bio;
}

void YOpenSSLBIO::setReadBlocking(bool blocking, double timeout)
{
    readBlocking_ = blocking;
    readTimeout_ = timeout;
}

void YOpenSSLBIO::setWriteBlocking(bool blocking, double timeout)
{
    writeBlocking_ = blocking;
    writeTimeout_ = timeout;
}

void YOpenSSLBIO::setWriteRunLoop(YRunLoop* runLoop)
{
    writeRunLoop_ = runLoop;
}

void YOpenSSLBIO::setWriteCompletion(MOutputStreamAsyncWrite::Completion* completion)
{
    writeCompletion_ = completion;
}

int YOpenSSLBIO::onCreate(BIO* bio)
{
    // BIO_read and BIO_write refuse a BIO that isn't marked as initialised.
    BIO_set_init(bio, 1);
    BIO_clear_flags(bio, ~0);
    return 1;
}

int YOpenSSLBIO::onDestroy(BIO* bio)
{
    if (!bio) return 0;
    BIO_set_init(bio, 0);
    BIO_set_data(bio, nullptr);
    return 1;
}

long YOpenSSLBIO::onControl(BIO*, int command, long, void*)
{
    // The engine flushes during the handshake and takes a result of 0 or less as failure; the
    // adapter buffers nothing itself, so it answers success.
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

int YOpenSSLBIO::onGets(BIO*, char*, int)
{
    return -1;
}

int YOpenSSLBIO::onPuts(BIO* bio, const char* text)
{
    return onWrite(bio, text, static_cast<int>(strlen(text)));
}

int YOpenSSLBIO::onRead(BIO* bio, char* buffer, int length)
{
    auto* adapter = static_cast<YOpenSSLBIO*>(BIO_get_data(bio));
    if (!adapter || length <= 0) return adapter ? 0 : -1;
    return adapter->read(bio, buffer, length);
}

int YOpenSSLBIO::onWrite(BIO* bio, const char* bytes, int length)
{
    auto* adapter = static_cast<YOpenSSLBIO*>(BIO_get_data(bio));
    // A negative length would become a huge unsigned count in write.
    if (!adapter || length < 0) return -1;
    return adapter->write(bio, bytes, length);
}

int YOpenSSLBIO::read(BIO* bio, char* buffer, int length)
{
    BIO_clear_retry_flags(bio);
    if (!input_) return -1;
    uint64_t count = 0;
    YResult result = readBlocking_ ? input_->readFully(buffer, static_cast<uint64_t>(length), &count)
                                   : input_->read(buffer, static_cast<uint64_t>(length), &count);
    // Set again by each read that reaches the stream, so a later one in either mode clears an
    // earlier time-out.
    readTimedOut_ = readBlocking_ && result == kYResultTimeout;
    if (count > static_cast<uint64_t>(length)) return -1;
    if (result == 0) return static_cast<int>(count);
    if (result == -103) {
        if (!readBlocking_) return 0;
        // A short blocking read still hands over what arrived: asked for 5 with 3 read, it returns
        // 3. With nothing read it returns -1 and no retry flag.
        return count > 0 ? static_cast<int>(count) : -1;
    }
    if (result == -102) {
        BIO_set_flags(bio, BIO_FLAGS_READ | BIO_FLAGS_SHOULD_RETRY);
        return -1;
    }
    return -1;
}

int YOpenSSLBIO::write(BIO* bio, const char* bytes, int length)
{
    BIO_clear_retry_flags(bio);
    if (!output_) return -1;
    YResult result;
    if (writeBlocking_) {
        result = output_->write(bytes, static_cast<uint64_t>(length));
    } else if (asyncWriter_) {
        result =
            asyncWriter_->writeAsync(writeRunLoop_, bytes, static_cast<uint64_t>(length), writeCompletion_);
    } else {
        YLog(kYOpenSSLBIOTag, this, kYLogLevelDebug, "write react on read");
        result = output_->write(bytes, static_cast<uint64_t>(length));
    }
    if (result == 0) return length;
    if (result == -101) {
        // Reported as wanting to read, so the engine's caller waits and calls again.
        BIO_set_flags(bio, BIO_FLAGS_READ | BIO_FLAGS_SHOULD_RETRY);
        return -1;
    }
    return -1;
}
