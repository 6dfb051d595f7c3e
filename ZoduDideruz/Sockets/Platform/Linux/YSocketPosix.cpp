#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResultPosix.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

const YClassName YSocketPosix::kClassName = "YSocketPosix";

namespace {

constexpr const char* kYSocketPosixTag = "YSocketPosix";

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

int platformFamilyOf(YSocketFamily family)
{
    switch (family) {
    case kYSocketFamilyIPv4:
        return AF_INET;
    case kYSocketFamilyIPv6:
        return AF_INET6;
    case kYSocketFamilyLocal:
        return AF_UNIX;
    default:
        return -1;
    }
}

int pollMilliseconds(double timeout)
{
    if (timeout < 0) return -1;
    double milliseconds = timeout * 1000.0;
    return milliseconds >= INT_MAX ? INT_MAX : static_cast<int>(milliseconds);
}

} // namespace

YSocketPosix::YSocketPosix(int platformFamily, int type, int protocol)
    : protocol_(protocol), datagram_(type == SOCK_DGRAM)
{
    descriptor_ = ::socket(platformFamily, type | SOCK_CLOEXEC, protocol);
    if (descriptor_ == -1) {
        YLog(kYSocketPosixTag, this, kYLogLevelInfo, "socket creation failed %s", strerror(errno));
        return;
    }
    int on = 1;
    if (ioctl(descriptor_, FIONBIO, &on) != 0) YLog(kYSocketPosixTag, this, kYLogLevelInfo, "socket non-blocking failed");
    // Linux has no per-socket broken-pipe option: every send passes MSG_NOSIGNAL instead.
    if (type != SOCK_DGRAM && setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        YLog(kYSocketPosixTag, this, kYLogLevelInfo, "reuse address error %s", strerror(errno));
}

YSocketPosix::YSocketPosix(int acceptedDescriptor, const void* peerSockaddr, uint64_t peerLength)
    : descriptor_(acceptedDescriptor), protocol_(IPPROTO_TCP)
{
    if (descriptor_ < 0) {
        descriptor_ = -1;
        return;
    }
    int on = 1;
    if (ioctl(descriptor_, FIONBIO, &on) != 0)
        YLog(kYSocketPosixTag, this, kYLogLevelInfo, "setting non-blocking failed");
    fcntl(descriptor_, F_SETFD, FD_CLOEXEC);
    peer_ = YSocketEndpoint::endpointWithSockaddr(peerSockaddr, peerLength);
}

YSocketPosix::~YSocketPosix()
{
    closeDescriptor();
    if (pipeRead_ != -1) ::close(pipeRead_);
    if (pipeWrite_ != -1) ::close(pipeWrite_);
}

YSmartPtr<YSocketPosix> YSocketPosix::socketWithFamily(YSocketFamily family, YSocketKind kind)
{
    if (family == kYSocketFamilyLocal) return YMake<YSocketPosix>(AF_UNIX, SOCK_STREAM, 0);
    if (family != kYSocketFamilyIPv4 && family != kYSocketFamilyIPv6) return nullptr;
    int platformFamily = platformFamilyOf(family);
    switch (kind) {
    case kYSocketKindStream:
        return YMake<YSocketPosix>(platformFamily, SOCK_STREAM, IPPROTO_TCP);
    case kYSocketKindDatagram:
        return YMake<YSocketPosix>(platformFamily, SOCK_DGRAM, IPPROTO_UDP);
    case kYSocketKindICMP:
        if (family != kYSocketFamilyIPv4) return nullptr;
        return YMake<YSocketPosix>(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    default:
        return nullptr;
    }
}

YSmartPtr<YSocketPosix> YSocketPosix::streamSocket(YSocketFamily family)
{
    return socketWithFamily(family, kYSocketKindStream);
}

YSmartPtr<YSocketPosix> YSocketPosix::datagramSocket(YSocketFamily family)
{
    return socketWithFamily(family, kYSocketKindDatagram);
}

YSmartPtr<YSocketPosix> YSocketPosix::unixSocket()
{
    return socketWithFamily(kYSocketFamilyLocal, kYSocketKindStream);
}

YSmartPtr<YSocketPosix> YSocketPosix::datagramSocketBoundTo(const YSocketEndpoint* endpoint)
{
    YSmartPtr<YSocketAddress> address = endpoint ? endpoint->address() : nullptr;
    if (!address) return nullptr;
    YSmartPtr<YSocketPosix> socket = datagramSocket(address->family());
    if (!socket || socket->bind(endpoint) < 0) return nullptr;
    return socket;
}

YSmartPtr<YSocketPosix> YSocketPosix::serverSocketForEndpoint(const YSocketEndpoint* endpoint)
{
    YSmartPtr<YSocketAddress> address = endpoint ? endpoint->address() : nullptr;
    if (!address) return nullptr;
    YSmartPtr<YSocketPosix> socket = socketWithFamily(address->family(), kYSocketKindStream);
    if (!socket || socket->bind(endpoint) < 0) return nullptr;
    return socket;
}

YResult YSocketPosix::listen(int32_t backlog)
{
    std::lock_guard lock(mutex_);
    if (descriptor_ == -1) return kYResultNotReady;
    if (::listen(descriptor_, backlog) != 0) return YResultPosix::lastError();
    return kYResultOK;
}

YResult YSocketPosix::accept(YSmartPtr<YSocket>* inOutSocket)
{
    std::lock_guard lock(mutex_);
    if (descriptor_ == -1) return kYResultNotReady;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    int accepted = ::accept4(descriptor_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    // With nothing pending the would-block error converts to -1.
    if (accepted < 0) return YResultPosix::lastError();
    YSmartPtr<YSocket> socket = YMake<YSocketPosix>(accepted, &peer, static_cast<uint64_t>(length));
    if (inOutSocket) *inOutSocket = socket;
    return kYResultOK;
}

YResult YSocketPosix::pendingSocketError() const
{
    std::lock_guard lock(mutex_);
    if (descriptor_ == -1) return kYResultNotReady;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return YResultPosix::lastError();
    return error == 0 ? kYResultOK : YResultPosix::resultFromErrno(error);
}

void* YSocketPosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MRunLoopSourceNative::kClassName || name == MRunLoopSource::kClassName)
        return const_cast<MRunLoopSourceNative*>(static_cast<const MRunLoopSourceNative*>(this));
    return YServerSocket::cast(name);
}

int32_t YSocketPosix::descriptor() const
{
    return descriptor_.load();
}

YResult YSocketPosix::bind(const YSocketEndpoint* endpoint)
{
    YSmartPtr<YData> structure = endpoint ? endpoint->sockaddrData() : nullptr;
    if (!structure) return kYResultFail;
    std::lock_guard lock(mutex_);
    if (descriptor_ == -1) return kYResultNotReady;
    if (::bind(descriptor_, static_cast<const sockaddr*>(structure->bytes()),
               static_cast<socklen_t>(structure->length())) != 0) {
        int error = errno;
        YLog(kYSocketPosixTag, this, kYLogLevelDebug, "bind error: %s", strerror(error));
        return YResultPosix::resultFromErrno(error);
    }
    return kYResultOK;
}

YResult YSocketPosix::connect(const YSocketEndpoint* endpoint)
{
    std::lock_guard lock(mutex_);
    peer_ = const_cast<YSocketEndpoint*>(endpoint);
    YSmartPtr<YData> structure = endpoint ? endpoint->sockaddrData() : nullptr;
    if (!structure) return kYResultFail;
    if (descriptor_ == -1) return kYResultNotReady;
    if (::connect(descriptor_, static_cast<const sockaddr*>(structure->bytes()),
                  static_cast<socklen_t>(structure->length())) == 0)
        return kYResultOK;
    int error = errno;
    // A local-domain connect that would block reports EAGAIN; it is in progress all the same.
    if (wouldBlock(error)) return kYResultSocketInProgress;
    return YResultPosix::resultFromErrno(error);
}

YResult YSocketPosix::receiveFrom(void* buffer, uint64_t capacity, uint64_t* outCount,
                                  YSmartPtr<YSocketEndpoint>* inOutEndpoint)
{
    if (outCount) *outCount = 0;
    int descriptor = beginUse();
    if (descriptor == -1) return kYResultNotReady;
    UseEnd end{this};
    sockaddr_storage sender{};
    socklen_t senderLength = sizeof sender;
    ssize_t received =
        ::recvfrom(descriptor, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received < 0) {
        int error = errno;
        if (wouldBlock(error)) return kYResultSocketEmpty;
        return YResultPosix::resultFromErrno(error);
    }
    if (inOutEndpoint && senderLength > 0) {
        if (*inOutEndpoint)
            (*inOutEndpoint)->setSockaddr(&sender, senderLength);
        else
            *inOutEndpoint = YSocketEndpoint::endpointWithSockaddr(&sender, senderLength);
    }
    if (outCount) *outCount = static_cast<uint64_t>(received);
    addBytesRead(static_cast<uint64_t>(received));
    if (received == 0 && !datagram_) return kYResultEOF;
    return kYResultOK;
}

YResult YSocketPosix::sendTo(const void* bytes, uint64_t length, uint64_t* outCount,
                             const YSocketEndpoint* endpoint)
{
    if (outCount) *outCount = 0;
    int descriptor = beginUse();
    if (descriptor == -1) return kYResultNotReady;
    UseEnd end{this};
    ssize_t sent;
    if (endpoint) {
        YSmartPtr<YData> structure = endpoint->sockaddrData();
        if (!structure) return kYResultFail;
        sent = ::sendto(descriptor, bytes, length, MSG_NOSIGNAL,
                        static_cast<const sockaddr*>(structure->bytes()),
                        static_cast<socklen_t>(structure->length()));
    } else {
        sent = ::send(descriptor, bytes, length, MSG_NOSIGNAL);
    }
    if (sent < 0) {
        int error = errno;
        if (wouldBlock(error)) return kYResultSocketInProgress;
        return YResultPosix::resultFromErrno(error);
    }
    if (outCount) *outCount = static_cast<uint64_t>(sent);
    addBytesWritten(static_cast<uint64_t>(sent));
    if (sent == 0 && !datagram_) return kYResultEOF;
    return kYResultOK;
}

// Under the mutex.
YResult YSocketPosix::preparePipe()
{
    if (pipeRead_ != -1) return kYResultOK;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        YResult result = YResultPosix::lastError();
        YLog(kYSocketPosixTag, this, kYLogLevelDebug, "epic pipe %d", result);
        return result;
    }
    pipeRead_ = ends[0];
    pipeWrite_ = ends[1];
    return kYResultOK;
}

void YSocketPosix::wake()
{
    std::lock_guard lock(mutex_);
    if (pipeWrite_ == -1) {
        YLog(kYSocketPosixTag, this, kYLogLevelDebug, "no pipe for wake!");
        return;
    }
    const char zero = 0;
    // The pipe is never drained: once woken, every later poll returns at once. A full pipe
    // already wakes everyone, so a refused write loses nothing.
    [[maybe_unused]] ssize_t written = ::write(pipeWrite_, &zero, 1);
}

YResult YSocketPosix::pendingError() const
{
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return YResultPosix::lastError();
    return error == 0 ? kYResultFail : YResultPosix::resultFromErrno(error);
}

YResult YSocketPosix::wait(WaitKind kind, double timeout, bool* outReadable, bool* outWritable)
{
    std::unique_lock lock(mutex_);
    if (descriptor_ == -1 || closePending_) return kYResultNotReady;
    if (YResult result = preparePipe(); result != 0) {
        YLog(kYSocketPosixTag, this, kYLogLevelDebug, "pipe creation failed");
        return result;
    }
    short events = kind == WaitKind::Read ? POLLIN : (kind == WaitKind::Write ? POLLOUT : POLLIN | POLLOUT);
    pollfd entries[2] = {{descriptor_, events, 0}, {pipeRead_, POLLIN, 0}};
    ++uses_;
    lock.unlock();
    int ready = ::poll(entries, 2, pollMilliseconds(timeout));
    int pollError = errno;
    lock.lock();
    endUseLocked();
    if (cancelled_) return kYResultCancelled;
    if (ready == 0) return kind == WaitKind::Read ? kYResultSocketEmpty : kYResultSocketInProgress;
    if (ready < 0) return YResultPosix::resultFromErrno(pollError);
    short revents = entries[0].revents;
    switch (kind) {
    case WaitKind::Write:
        if (!(revents & (POLLERR | POLLHUP | POLLNVAL))) return kYResultOK;
        return pendingError();
    case WaitKind::Read:
        if (revents & POLLIN) return kYResultOK;
        if (revents & (POLLERR | POLLNVAL)) return pendingError();
        if (revents & POLLHUP) return kYResultEOF;
        return kYResultOK;
    case WaitKind::Both:
        if (revents & POLLERR) return pendingError();
        if (revents & POLLHUP) return kYResultEOF;
        if (outReadable) *outReadable = (revents & POLLIN) != 0;
        if (outWritable) *outWritable = (revents & POLLOUT) != 0;
        return kYResultOK;
    }
    return kYResultFail;
}

YResult YSocketPosix::waitForConnect(double timeout)
{
    return wait(WaitKind::Write, timeout, nullptr, nullptr);
}

YResult YSocketPosix::pollReadWithTimeout(double timeout)
{
    return wait(WaitKind::Read, timeout, nullptr, nullptr);
}

YResult YSocketPosix::pollWriteWithTimeout(double timeout)
{
    return wait(WaitKind::Write, timeout, nullptr, nullptr);
}

YResult YSocketPosix::waitReadableOrWritable(bool* outReadable, bool* outWritable, double timeout)
{
    if (outReadable) *outReadable = false;
    if (outWritable) *outWritable = false;
    return wait(WaitKind::Both, timeout, outReadable, outWritable);
}

YSmartPtr<YSocketEndpoint> YSocketPosix::localEndpoint() const
{
    std::lock_guard lock(mutex_);
    if (descriptor_ == -1) return nullptr;
    alignas(sockaddr_storage) uint8_t buffer[1024] = {};
    socklen_t length = sizeof buffer;
    if (getsockname(descriptor_, reinterpret_cast<sockaddr*>(buffer), &length) != 0) return nullptr;
    return YSocketEndpoint::endpointWithSockaddr(buffer, length < sizeof buffer ? length : sizeof buffer);
}

YSmartPtr<YSocketEndpoint> YSocketPosix::peerEndpoint() const
{
    std::lock_guard lock(mutex_);
    return peer_;
}

int YSocketPosix::beginUse()
{
    std::lock_guard lock(mutex_);
    if (descriptor_ == -1 || closePending_) return -1;
    ++uses_;
    return descriptor_;
}

void YSocketPosix::endUse()
{
    std::lock_guard lock(mutex_);
    endUseLocked();
}

// Under the mutex.
void YSocketPosix::endUseLocked()
{
    if (--uses_ == 0 && closePending_) closeDescriptor();
}

// Under the mutex.
void YSocketPosix::closeDescriptor()
{
    closePending_ = false;
    if (descriptor_ != -1 && !detached_) {
        if (protocol_ == IPPROTO_TCP) ::shutdown(descriptor_, SHUT_RDWR);
        if (::close(descriptor_) != 0)
            YLog(kYSocketPosixTag, this, kYLogLevelDebug, "socket %d close failed with %s", descriptor_.load(), strerror(errno));
    }
    descriptor_ = -1;
}

void YSocketPosix::close()
{
    std::lock_guard lock(mutex_);
    // Registrations first: the run loop must stop watching before the descriptor goes.
    cancelAcceptAsync();
    cancelConnectAsync();
    cancelled_ = true;
    if (pipeWrite_ != -1) wake();
    if (uses_ > 0 && descriptor_ != -1 && !detached_) {
        if (protocol_ == IPPROTO_TCP) ::shutdown(descriptor_, SHUT_RDWR);
        closePending_ = true;
        return;
    }
    closeDescriptor();
}

YResult YSocketPosix::detachDescriptor()
{
    std::lock_guard lock(mutex_);
    detached_ = true;
    return kYResultOK;
}

YSmartPtr<YString> YSocketPosix::description() const
{
    std::lock_guard lock(mutex_);
    auto text = YString::stringWithFormat("<YSocketPosix[tr %llu tw %llu]",
                                          static_cast<unsigned long long>(totalBytesRead()),
                                          static_cast<unsigned long long>(totalBytesWritten()));
    if (peer_) text = text->stringByAppendingFormat("[peer %s]", peer_->description()->UTF8String());
    if (YSmartPtr<YSocketEndpoint> local = localEndpoint())
        text = text->stringByAppendingFormat("[name %s]", local->description()->UTF8String());
    return text->stringByAppendingFormat("[wp %lld]]", static_cast<long long>(bytesUnsent()));
}

YResult YSocketPosix::setIntOption(int level, int name, int value)
{
    std::lock_guard lock(mutex_);
    if (setsockopt(descriptor_, level, name, &value, sizeof value) != 0) return YResultPosix::lastError();
    return kYResultOK;
}

YResult YSocketPosix::getIntOption(int level, int name, int* value) const
{
    std::lock_guard lock(mutex_);
    socklen_t length = sizeof *value;
    if (getsockopt(descriptor_, level, name, value, &length) != 0) return YResultPosix::lastError();
    return kYResultOK;
}

YResult YSocketPosix::setBroadcast(int32_t value)
{
    return setIntOption(SOL_SOCKET, SO_BROADCAST, value);
}
YResult YSocketPosix::setMulticastTTL(int32_t ttl)
{
    return setIntOption(IPPROTO_IP, IP_MULTICAST_TTL, ttl);
}

YResult YSocketPosix::joinMulticastGroup(uint32_t group, uint32_t interfaceAddress)
{
    ip_mreq request{};
    request.imr_multiaddr.s_addr = group;
    request.imr_interface.s_addr = interfaceAddress;
    std::lock_guard lock(mutex_);
    if (setsockopt(descriptor_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0)
        return YResultPosix::lastError();
    return kYResultOK;
}

YResult YSocketPosix::leaveMulticastGroup(uint32_t group, uint32_t interfaceAddress)
{
    ip_mreq request{};
    request.imr_multiaddr.s_addr = group;
    request.imr_interface.s_addr = interfaceAddress;
    std::lock_guard lock(mutex_);
    if (setsockopt(descriptor_, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof request) != 0)
        return YResultPosix::lastError();
    return kYResultOK;
}

int32_t YSocketPosix::receiveBufferSize() const
{
    int value = 0;
    return getIntOption(SOL_SOCKET, SO_RCVBUF, &value) == 0 ? value : 0;
}

int32_t YSocketPosix::sendBufferSize() const
{
    int value = 0;
    return getIntOption(SOL_SOCKET, SO_SNDBUF, &value) == 0 ? value : 0;
}

YResult YSocketPosix::setBufferSize(int name, int32_t size)
{
    if (YResult result = setIntOption(SOL_SOCKET, name, size); result != 0) return kYResultFail;
    int stored = 0;
    if (getIntOption(SOL_SOCKET, name, &stored) != 0) return kYResultFail;
    // The kernel doubles the request to make room for its bookkeeping.
    bool same =
        stored == size || (size > 0 && static_cast<int64_t>(stored) == 2 * static_cast<int64_t>(size));
    return same ? kYResultOK : kYResultFail;
}

YResult YSocketPosix::setReceiveBufferSize(int32_t size)
{
    return setBufferSize(SO_RCVBUF, size);
}
YResult YSocketPosix::setSendBufferSize(int32_t size)
{
    return setBufferSize(SO_SNDBUF, size);
}

bool YSocketPosix::keepAlive() const
{
    int value = 0;
    return getIntOption(SOL_SOCKET, SO_KEEPALIVE, &value) == 0 && value != 0;
}

YResult YSocketPosix::setKeepAlive(int32_t value)
{
    return setIntOption(SOL_SOCKET, SO_KEEPALIVE, value) == 0 ? kYResultOK : kYResultFail;
}

int32_t YSocketPosix::keepAliveIdle() const
{
    int value = 0;
    return getIntOption(IPPROTO_TCP, TCP_KEEPIDLE, &value) == 0 ? value : 0;
}

YResult YSocketPosix::setKeepAliveIdle(int32_t seconds)
{
    return setIntOption(IPPROTO_TCP, TCP_KEEPIDLE, seconds);
}

int32_t YSocketPosix::keepAliveInterval() const
{
    int value = 0;
    return getIntOption(IPPROTO_TCP, TCP_KEEPINTVL, &value) == 0 ? value : 0;
}

YResult YSocketPosix::setKeepAliveInterval(int32_t seconds)
{
    return setIntOption(IPPROTO_TCP, TCP_KEEPINTVL, seconds);
}

int32_t YSocketPosix::keepAliveCount() const
{
    int value = 0;
    return getIntOption(IPPROTO_TCP, TCP_KEEPCNT, &value) == 0 ? value : 0;
}

YResult YSocketPosix::setKeepAliveCount(int32_t count)
{
    return setIntOption(IPPROTO_TCP, TCP_KEEPCNT, count);
}

int32_t YSocketPosix::userTimeoutMilliseconds() const
{
    int value = 0;
    return getIntOption(IPPROTO_TCP, TCP_USER_TIMEOUT, &value) == 0 ? value : 0;
}

YResult YSocketPosix::setUserTimeoutMilliseconds(int32_t milliseconds)
{
    return setIntOption(IPPROTO_TCP, TCP_USER_TIMEOUT, milliseconds);
}

int32_t YSocketPosix::receiveLowWater() const
{
    int value = 0;
    return getIntOption(SOL_SOCKET, SO_RCVLOWAT, &value) == 0 ? value : 0;
}

int32_t YSocketPosix::sendLowWater() const
{
    int value = 0;
    return getIntOption(SOL_SOCKET, SO_SNDLOWAT, &value) == 0 ? value : 0;
}

YResult YSocketPosix::setBlocking(bool blocking)
{
    std::lock_guard lock(mutex_);
    int nonBlocking = blocking ? 0 : 1;
    if (ioctl(descriptor_, FIONBIO, &nonBlocking) != 0) {
        YResult result = YResultPosix::lastError();
        YLog(kYSocketPosixTag, this, kYLogLevelDebug, "socket blocking %d failed", blocking ? 1 : 0);
        return result;
    }
    return kYResultOK;
}

YResult YSocketPosix::setTimeoutOption(int name, double timeout)
{
    timeval value{};
    double seconds = std::floor(timeout);
    value.tv_sec = static_cast<time_t>(seconds);
    value.tv_usec = static_cast<suseconds_t>((timeout - seconds) * 1000000.0);
    std::lock_guard lock(mutex_);
    if (setsockopt(descriptor_, SOL_SOCKET, name, &value, sizeof value) != 0)
        return YResultPosix::lastError();
    return kYResultOK;
}

YResult YSocketPosix::setReceiveTimeout(double timeout)
{
    return setTimeoutOption(SO_RCVTIMEO, timeout);
}
YResult YSocketPosix::setSendTimeout(double timeout)
{
    return setTimeoutOption(SO_SNDTIMEO, timeout);
}
YResult YSocketPosix::setNoDelay()
{
    return setIntOption(IPPROTO_TCP, TCP_NODELAY, 1);
}

YResult YSocketPosix::noDelay(bool* outValue) const
{
    int value = 0;
    if (YResult result = getIntOption(IPPROTO_TCP, TCP_NODELAY, &value); result != 0) return result;
    if (outValue) *outValue = value != 0;
    return kYResultOK;
}

int64_t YSocketPosix::bytesAvailable() const
{
    std::lock_guard lock(mutex_);
    int count = 0;
    return ioctl(descriptor_, FIONREAD, &count) == 0 ? count : -1;
}

int64_t YSocketPosix::bytesUnsent() const
{
    std::lock_guard lock(mutex_);
    int count = 0;
    return ioctl(descriptor_, SIOCOUTQ, &count) == 0 ? count : -1;
}

YResult YSocketPosix::setTTL(int32_t ttl)
{
    return setIntOption(IPPROTO_IP, IP_TTL, ttl);
}

YResult YSocketPosix::ttl(int32_t* outTTL) const
{
    int value = 0;
    if (YResult result = getIntOption(IPPROTO_IP, IP_TTL, &value); result != 0) return result;
    if (outTTL) *outTTL = value;
    return kYResultOK;
}
