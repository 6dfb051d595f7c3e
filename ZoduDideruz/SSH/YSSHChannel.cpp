#include "ZoduDideruz/SSH/YSSHChannel.h"

#include "ZoduDideruz/SSH/YSSHInputStream.h"
#include "ZoduDideruz/SSH/YSSHOutputStream.h"

#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <libssh2.h>

#include <cstring>
#include <mutex>

const YClassName YSSHChannel::kClassName = "YSSHChannel";

YSSHChannel::YSSHChannel(YSSHSession* session, _LIBSSH2_CHANNEL* channel)
    : socket_(session->socket()), session_(session), channel_(channel)
{
}

YSSHChannel::~YSSHChannel()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!channel_) return;
    // A non-blocking session may need the peer's answer to the close before the channel can be
    // freed; wait for it a bounded time.
    uint64_t deadline = YMonotonicMicroseconds() + 5000000;
    while (libssh2_channel_free(channel_) == LIBSSH2_ERROR_EAGAIN && YMonotonicMicroseconds() < deadline)
        socket_->pollReadWithTimeout(0.01);
}

void* YSSHChannel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YSSHInputStream> YSSHChannel::inputStream()
{
    return YMake<YSSHInputStream>(this);
}

YSmartPtr<YSSHOutputStream> YSSHChannel::outputStream()
{
    return YMake<YSSHOutputStream>(this);
}

int64_t YSSHChannel::read(void* buffer, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return libssh2_channel_read_ex(channel_, 0, static_cast<char*>(buffer), length);
}

int64_t YSSHChannel::write(const void* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return libssh2_channel_write_ex(channel_, 0, static_cast<const char*>(bytes), length);
}

int64_t YSSHChannel::readStderr(void* buffer, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return libssh2_channel_read_ex(channel_, SSH_EXTENDED_DATA_STDERR, static_cast<char*>(buffer), length);
}

int64_t YSSHChannel::writeStderr(const void* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return libssh2_channel_write_ex(channel_, SSH_EXTENDED_DATA_STDERR, static_cast<const char*>(bytes),
                                    length);
}

uint64_t YSSHChannel::receiveWindow()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return libssh2_channel_window_read_ex(channel_, nullptr, nullptr);
}

int32_t YSSHChannel::adjustReceiveWindow(uint64_t bytes)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return libssh2_channel_receive_window_adjust2(channel_, bytes, 0, nullptr);
}

YResult YSSHChannel::eofStatus()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    int code = libssh2_channel_eof(channel_);
    if (code == 1) return kYResultEOF;
    if (code == 0) return kYResultOK;
    return YSSHSession::resultFromSSHCode(code);
}

int32_t YSSHChannel::flush()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return libssh2_channel_flush_ex(channel_, 0);
}

int32_t YSSHChannel::blockDirections()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return libssh2_session_block_directions(session_->handle());
}

int32_t YSSHChannel::setEnv(const YString* name, const YString* value)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    const char* n = YUTF8OrEmpty(name);
    const char* v = YUTF8OrEmpty(value);
    return libssh2_channel_setenv_ex(channel_, n, static_cast<unsigned int>(strlen(n)), v,
                                     static_cast<unsigned int>(strlen(v)));
}

int32_t YSSHChannel::requestPty(const YString* terminal, const YString* modes, int32_t width, int32_t height,
                                int32_t pixelWidth, int32_t pixelHeight)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    const char* t = YUTF8OrEmpty(terminal);
    const char* m = modes ? YUTF8OrEmpty(modes) : nullptr;
    return libssh2_channel_request_pty_ex(channel_, t, static_cast<unsigned int>(strlen(t)), m,
                                          m ? static_cast<unsigned int>(strlen(m)) : 0, width, height,
                                          pixelWidth, pixelHeight);
}

int32_t YSSHChannel::requestPtySize(int32_t width, int32_t height, int32_t pixelWidth, int32_t pixelHeight)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return libssh2_channel_request_pty_size_ex(channel_, width, height, pixelWidth, pixelHeight);
}

int32_t YSSHChannel::startShell()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    static const char kShell[] = "shell";
    return libssh2_channel_process_startup(channel_, kShell, sizeof kShell - 1, nullptr, 0);
}

int32_t YSSHChannel::sendEOF()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return libssh2_channel_send_eof(channel_);
}

int32_t YSSHChannel::close()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return libssh2_channel_close(channel_);
}
