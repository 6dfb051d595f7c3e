#include "ZoduDideruz/SSH/YSSHSocketTunnel.h"

#include "ZoduDideruz/SSH/Platform/Linux/YSSHLocalPeer.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include "RizuDuvadudova/MRunLoopSourceNative.h"
#include "RizuDuvadudova/Platform/Linux/YSocketPoll.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTime.h"

#include <libssh2.h>

#include <sys/socket.h>

const YClassName YSSHSocketTunnel::kClassName = "YSSHSocketTunnel";

namespace {

const char* const kYSSHSocketTunnelTag = "YSSHSocketTunnel";
constexpr double kStep = 0.01;
constexpr int64_t kStepMicroseconds = 10000;
// How long the end of a connection may wait for the peer (the buffered bytes, EOF and close).
constexpr uint64_t kEndingMicroseconds = 5000000;

const char* describe(const YObject* object)
{
    static thread_local YSmartPtr<YString> text;
    text = object ? object->description() : nullptr;
    const char* bytes = text ? text->UTF8String() : nullptr;
    return bytes ? bytes : "(none)";
}

} // namespace

// One source of the poller and the events it is registered with (0: not registered).
struct YSSHSocketTunnel::Watch {
    YSocketPoll* poll;
    MRunLoopSourceNative* source;
    int32_t events = 0;

    void set(int32_t wanted)
    {
        if (!source || wanted == events) return;
        if (wanted == 0)
            poll->removeSource(source);
        else if (events == 0)
            poll->addSource(source, wanted);
        else
            poll->modifySource(source, wanted);
        events = wanted;
    }
};

YSSHSocketTunnel::YSSHSocketTunnel(YSSHSession* session, YHostEndpoint* destination,
                                   YSocketEndpoint* localEndpoint, YServerSocket* listener)
    : session_(session), destination_(destination), localEndpoint_(localEndpoint), listener_(listener)
{
}

YSSHSocketTunnel::~YSSHSocketTunnel()
{
    YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "~SYSSHSocketTunnel");
    if (listener_) listener_->close();
}

void* YSSHSocketTunnel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YSSHSocketTunnel> YSSHSocketTunnel::tunnelWithSession(YSSHSession* session,
                                                                YHostEndpoint* destination,
                                                                YSocketEndpoint* localEndpoint)
{
    if (!session || !destination || !destination->host() || !localEndpoint) return nullptr;
    YSmartPtr<YSocketPosix> listener = YSocketPosix::serverSocketForEndpoint(localEndpoint);
    if (!listener || listener->listen(2) != kYResultOK) return nullptr;
    return YSmartPtr<YSSHSocketTunnel>(
        new YSSHSocketTunnel(session, destination, localEndpoint, listener.get()));
}

void YSSHSocketTunnel::addFailureObserver(FailureObserver* observer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    observers_.add(observer);
}

void YSSHSocketTunnel::start()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (thread_) return;
    thread_ =
        YThread::threadWithTarget(YMakeSelector(this, &YSSHSocketTunnel::run).get(), "SSHSocketTunnel", true);
    if (thread_) thread_->start();
}

void YSSHSocketTunnel::stop()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        thread = thread_;
    }
    if (thread) thread->cancel();
}

YSmartPtr<YThread> YSSHSocketTunnel::thread() const
{
    std::lock_guard<YMutexInline> lock(const_cast<YMutexInline&>(mutex_));
    return thread_;
}

bool YSSHSocketTunnel::cancelled()
{
    YSmartPtr<YThread> current = YThread::currentThread();
    return current && current->isCancelled();
}

void YSSHSocketTunnel::notify(YResult result)
{
    if (cancelled()) return;
    observers_.call(result);
}

void YSSHSocketTunnel::run()
{
    Lock lock(mutex_);
    for (;;) {
        YSmartPtr<YSocket> accepted;
        if (!acceptNext(lock, &accepted)) return;
        if (!accepted) continue;
        if (!openChannel(lock)) {
            accepted->close();
            return;
        }
        toLocal_.clear();
        toPeer_.clear();
        YResult result = forward(lock, accepted.get());
        closeChannel(lock);
        accepted->close();
        if (result != kYResultOK) notify(result);
    }
}

bool YSSHSocketTunnel::acceptNext(Lock& lock, YSmartPtr<YSocket>* accepted)
{
    if (cancelled()) return false;
    lock.unlock();
    YResult result = listener_->pollReadWithTimeout(kStep);
    lock.lock();
    if (result == kYResultSocketEmpty) return true;
    if (result != kYResultOK) {
        YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "poll failed %d", result);
        notify(result);
        return false;
    }
    result = listener_->accept(accepted);
    if (result != kYResultOK) {
        YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "accept failed %d", result);
        notify(result);
        return false;
    }
    // The tunnel rides the user's SSH login: only this process's own clients may use it.
    if (!YSSHLocalPeerIsThisProcess(accepted->get())) {
        YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "refused connection from another process %s",
             describe(accepted->get()));
        (*accepted)->close();
        *accepted = nullptr;
        return true;
    }
    YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "accepted connection on %s", describe(localEndpoint_.get()));
    channel_ = nullptr;
    session_->setBlocking(false);
    return true;
}

bool YSSHSocketTunnel::openChannel(Lock& lock)
{
    YSmartPtr<YString> host = destination_->host();
    int32_t port = static_cast<int32_t>(destination_->port());
    YResult result = session_->openDirectTCPIP(host.get(), port, &channel_);
    while (result == kYResultSocketInProgress && !cancelled()) {
        waitForSession(lock, kStep);
        result = session_->openDirectTCPIP(host.get(), port, &channel_);
    }
    if (cancelled()) return false;
    if (result != kYResultOK) {
        YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "direct tcp ip fail %d, stopping tunnel", result);
        notify(result);
        return false;
    }
    return true;
}

void YSSHSocketTunnel::waitForSession(Lock& lock, double seconds)
{
    YSmartPtr<YSocket> socket = session_->socket();
    bool inbound =
        (libssh2_session_block_directions(session_->handle()) & LIBSSH2_SESSION_BLOCK_OUTBOUND) == 0;
    lock.unlock();
    if (inbound)
        socket->pollReadWithTimeout(seconds);
    else
        socket->pollWriteWithTimeout(seconds);
    lock.lock();
}

YResult YSSHSocketTunnel::forward(Lock& lock, YSocket* local)
{
    YSmartPtr<YSocketPoll> poll = YSocketPoll::create();
    if (!poll) return kYResultFail;
    YSmartPtr<YSocket> sshSocket = session_->socket();
    Watch localWatch{poll.get(), YCastPtr<MRunLoopSourceNative>(local)};
    Watch sshWatch{poll.get(), YCastPtr<MRunLoopSourceNative>(sshSocket.get())};
    localWatch.set(YSocketPoll::kEventRead);
    sshWatch.set(YSocketPoll::kEventRead);
    bool progress = true; // the first pass does not wait
    bool remoteEnded = false;
    YResult result = kYResultOK;
    while (!cancelled()) {
        localWatch.set((toPeer_.freeSpace() > 0 && !remoteEnded ? YSocketPoll::kEventRead : 0) |
                       (toLocal_.length() > 0 ? YSocketPoll::kEventWrite : 0));
        sshWatch.set((toLocal_.freeSpace() > 0 ? YSocketPoll::kEventRead : 0) |
                     (toPeer_.length() > 0 ? YSocketPoll::kEventWrite : 0));
        if (!progress) {
            YSocketPollEvent events[64];
            int64_t count = 0;
            lock.unlock();
            result = poll->wait(events, 64, &count, kStepMicroseconds);
            lock.lock();
            if (result != kYResultOK && result != kYResultSocketEmpty) {
                YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "failed with %d", result);
                break;
            }
            result = kYResultOK;
        }
        progress = false;
        result = movePass(local, &progress, &remoteEnded);
        if (result == kYResultEOF && !remoteEnded) result = finishLocalEnd(lock);
        if (result != kYResultOK) break;
    }
    localWatch.set(0);
    sshWatch.set(0);
    return result;
}

YResult YSSHSocketTunnel::movePass(YSocket* local, bool* progress, bool* remoteEnded)
{
    while (toLocal_.length() > 0) {
        uint64_t count = 0;
        YResult result = local->sendTo(
            toLocal_.readPointer(), static_cast<uint64_t>(toLocal_.contiguousReadLength()), &count, nullptr);
        if (result == kYResultSocketInProgress) break;
        if (result != kYResultOK) {
            YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "->sock write failed with %d", result);
            return result;
        }
        toLocal_.consume(static_cast<int64_t>(count));
        if (count) *progress = true;
    }
    if (*remoteEnded) {
        if (toLocal_.length() > 0) return kYResultOK;
        // The remote side closed and everything it sent is out: end the local connection too.
        shutdown(local->descriptor(), SHUT_WR);
        return kYResultEOF;
    }
    while (toPeer_.length() > 0) {
        int64_t written =
            channel_->write(toPeer_.readPointer(), static_cast<uint64_t>(toPeer_.contiguousReadLength()));
        if (written == LIBSSH2_ERROR_EAGAIN) break;
        if (written < 0) {
            YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "->peer write failed with ssh code %d",
                 static_cast<int>(written));
            return YSSHSession::resultFromSSHCode(static_cast<int>(written));
        }
        toPeer_.consume(written);
        if (written) *progress = true;
    }
    while (toPeer_.freeSpace() > 0) {
        uint64_t count = 0;
        YResult result = local->receiveFrom(
            toPeer_.writePointer(), static_cast<uint64_t>(toPeer_.contiguousWriteLength()), &count, nullptr);
        if (result == kYResultSocketEmpty) break;
        if (result != kYResultOK) {
            YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "sock read failed with %d", result);
            return result;
        }
        toPeer_.commit(static_cast<int64_t>(count));
        if (count) *progress = true;
    }
    while (toLocal_.freeSpace() > 0) {
        int64_t got =
            channel_->read(toLocal_.writePointer(), static_cast<uint64_t>(toLocal_.contiguousWriteLength()));
        if (got > 0) {
            toLocal_.commit(got);
            *progress = true;
            continue;
        }
        if (got == 0 || got == LIBSSH2_ERROR_EAGAIN) {
            if (channel_->eofStatus() == kYResultEOF) {
                *remoteEnded = true;
                *progress = true;
            }
            break;
        }
        YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "peer read failed with ssh code %d", static_cast<int>(got));
        return YSSHSession::resultFromSSHCode(static_cast<int>(got));
    }
    return kYResultOK;
}

YResult YSSHSocketTunnel::finishLocalEnd(Lock& lock)
{
    uint64_t deadline = YMonotonicMicroseconds() + kEndingMicroseconds;
    while (toPeer_.length() > 0) {
        if (cancelled() || YMonotonicMicroseconds() >= deadline) return kYResultEOF;
        int64_t written =
            channel_->write(toPeer_.readPointer(), static_cast<uint64_t>(toPeer_.contiguousReadLength()));
        if (written == LIBSSH2_ERROR_EAGAIN) {
            waitForSession(lock, kStep);
            continue;
        }
        if (written < 0) {
            YLog(kYSSHSocketTunnelTag, this, kYLogLevelDebug, "->peer write failed with ssh code %d",
                 static_cast<int>(written));
            return YSSHSession::resultFromSSHCode(static_cast<int>(written));
        }
        toPeer_.consume(written);
    }
    while (channel_->sendEOF() == LIBSSH2_ERROR_EAGAIN) {
        if (cancelled() || YMonotonicMicroseconds() >= deadline) break;
        waitForSession(lock, kStep);
    }
    return kYResultEOF;
}

void YSSHSocketTunnel::closeChannel(Lock& lock)
{
    if (!channel_) return;
    uint64_t deadline = YMonotonicMicroseconds() + kEndingMicroseconds;
    while (channel_->close() == LIBSSH2_ERROR_EAGAIN && YMonotonicMicroseconds() < deadline)
        waitForSession(lock, kStep);
    channel_ = nullptr;
}
