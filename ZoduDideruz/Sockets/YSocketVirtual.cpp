/*
 * Presents a virtual connection as an ordinary socket. The handle holds the connection's state,
 * incoming data and error, while the dispatcher carries binds, connects, accepts and outgoing data
 * over the shared link. Most calls translate between these two and the result codes that streams
 * and run loops expect. close() sets a flag that the transfer and wait methods check, the waits
 * both before and after blocking.
 */
#include "ZoduDideruz/Sockets/YSocketVirtual.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTime.h"

#include <mutex>

const YClassName YSocketVirtual::kClassName = "YSocketVirtual";

namespace {

constexpr const char* kYSocketVirtualTag = "YSocketVirtual";
// A write that may wait without limit waits for room in slices of this length, so that it sleeps
// on the link's buffer instead of asking it again and again, and still sees its own cancel soon.
constexpr double kYSocketVirtualUnlimitedWaitSlice = 0.05;

} // namespace

YSocketVirtual::YSocketVirtual(YSocketHandleVirtual* handle, YSocketDispatcherVirtual* dispatcher)
    : handle_(handle), dispatcher_(dispatcher)
{
}

YSocketVirtual::~YSocketVirtual()
{
    YLog(kYSocketVirtualTag, this, kYLogLevelDebug, "~YSocketVirtual");
    // Tells the dispatcher that this handle no longer has a socket behind it.
    dispatcher_->socketWentAway(handle_);
}

void* YSocketVirtual::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The three names lead to the same interface part of the object, so a caller gets one pointer
    // whichever of them it asks for.
    if (name == MRunLoopSourcePoll::kClassName || name == MRunLoopSource::kClassName || name == MObject::kClassName)
        return const_cast<MRunLoopSourcePoll*>(static_cast<const MRunLoopSourcePoll*>(this));
    return YServerSocket::cast(name);
}

YSmartPtr<YString> YSocketVirtual::description() const
{
    return YString::stringWithUTF8String("<YSocketVirtual>");
}

YSmartPtr<YSocketHandleVirtual> YSocketVirtual::socketHandle() const
{
    return handle_;
}

// Asks about room on the link alone; the state of this connection is not looked at.
bool YSocketVirtual::canWrite()
{
    return dispatcher_->pollWrite(0) == kYResultOK;
}

// Turns results into event bits without waiting. "Empty" and "in progress" set no bit: a connected
// socket with room but no data, asked for both, reports just the write event. After close() the
// waits answer with the cancel, which shows up here as an error event.
int32_t YSocketVirtual::poll(int32_t requestedEvents)
{
    int32_t events = 0;
    if (requestedEvents & kYRunLoopEventRead) {
        const YResult read = pollReadWithTimeout(0);
        if (read == kYResultEOF) events |= kYRunLoopEventEnd;
        else if (read == kYResultOK) events |= kYRunLoopEventRead;
        else if (read != kYResultSocketEmpty) events |= kYRunLoopEventError;
    }
    if (requestedEvents & kYRunLoopEventWrite) {
        // A connect still under way is neither writable nor an error, so the link is not asked
        // until it has succeeded.
        const YResult connected = waitForConnect(0);
        if (connected != kYResultOK) {
            if (connected != kYResultSocketInProgress) events |= kYRunLoopEventError;
        } else {
            const YResult write = dispatcher_->pollWrite(0);
            if (write == kYResultEOF) events |= kYRunLoopEventEnd;
            else if (write == kYResultOK) events |= kYRunLoopEventWrite;
            else if (write != kYResultSocketInProgress) events |= kYRunLoopEventError;
        }
    }
    return events;
}

YResult YSocketVirtual::bind(const YSocketEndpoint* endpoint)
{
    if (!endpoint) return kYResultInvalidArguments;
    std::lock_guard lock(mutex_);
    return dispatcher_->bind(handle_, uint16_t(endpoint->port()));
}

YResult YSocketVirtual::connect(const YSocketEndpoint* endpoint)
{
    if (!endpoint) return kYResultInvalidArguments;
    std::lock_guard lock(mutex_);
    // The state change is the gate: a handle that cannot go to connecting from where it is fails
    // here, before anything is sent.
    if (handle_->changeState(kYVirtualSocketStateConnecting) != kYResultOK) {
        YLog(kYSocketVirtualTag, this, kYLogLevelDebug, "connect failed");
        return kYResultFail;
    }
    handle_->setPeerPort(uint16_t(endpoint->port()));
    const YResult sent = dispatcher_->connect(handle_, uint16_t(endpoint->port()));
    if (sent < 0) {
        // Recorded in the handle, where sendTo and failureOr look for the reason once the state is
        // failed.
        handle_->fail(sent);
        return sent;
    }
    // Success means only that the request went out; waitForConnect gives the outcome.
    return kYResultSocketInProgress;
}

YResult YSocketVirtual::receiveFrom(void* buffer, uint64_t capacity, uint64_t* outCount, YSmartPtr<YSocketEndpoint>*)
{
    if (outCount) *outCount = 0;
    if (cancelled_) return kYResultNotReady;
    uint64_t got = 0;
    const YResult result = handle_->read(buffer, capacity, &got);
    // Counted whatever the result says, so bytes that came along with an end or an error are not
    // lost from the total.
    if (got > 0) addBytesRead(got);
    if (outCount) *outCount = got;
    return result;
}

YResult YSocketVirtual::sendTo(const void* bytes, uint64_t length, uint64_t* outCount, const YSocketEndpoint*)
{
    if (outCount) *outCount = 0;
    if (cancelled_) return kYResultNotReady;
    switch (handle_->state()) {
    case kYVirtualSocketStateConnected:
        break;
    // Looks to the caller like a link without room. A blocking stream write then goes on to
    // pollWriteWithTimeout, which waits for the connect first.
    case kYVirtualSocketStateConnecting:
        return kYResultSocketInProgress;
    case kYVirtualSocketStateClosed:
        // The peer has let this connection go: data for it would be a frame for a stranger.
        return kYResultEOF;
    case kYVirtualSocketStateFailed:
        return handle_->error();
    default:
        return kYResultNotReady;
    }
    uint64_t sent = 0;
    const YResult result = dispatcher_->sendData(handle_, bytes, length, &sent);
    if (sent > 0) addBytesWritten(sent);
    if (outCount) *outCount = sent;
    return result < 0 ? failureOr(result) : result;
}

YResult YSocketVirtual::waitForConnect(double timeout)
{
    if (cancelled_) return kYResultCancelled;
    const YResult result = handle_->waitForConnect(timeout);
    // Looked at again because close() may have come during the wait; the cancel then outweighs
    // whatever the handle answered.
    return cancelled_ ? kYResultCancelled : result;
}

YResult YSocketVirtual::pollReadWithTimeout(double timeout)
{
    if (cancelled_) return kYResultCancelled;
    const YResult result = handle_->waitReadable(timeout);
    return cancelled_ ? kYResultCancelled : result;
}

YResult YSocketVirtual::pollWriteWithTimeout(double timeout)
{
    if (cancelled_) return kYResultCancelled;
    // Taken before the connect wait, so that both waits share one limit: with a time-out of 2
    // seconds and 1.5 spent connecting, 0.5 remains for room.
    const uint64_t start = YMonotonicMicroseconds();
    auto remaining = [&] {
        if (timeout < 0) return kYSocketVirtualUnlimitedWaitSlice;
        const double spent = double(YMonotonicMicroseconds() - start) / 1e6;
        return spent >= timeout ? 0.0 : timeout - spent;
    };
    // A write while the connect is under way waits for its outcome first.
    if (handle_->state() == kYVirtualSocketStateConnecting) {
        const YResult connected = waitForConnect(timeout);
        if (connected != kYResultOK) return connected;
    }
    YResult result = dispatcher_->pollWrite(remaining());
    // With a time-out of 0 the single poll above is all there is. Without a limit the remaining
    // time is a fixed slice that never reaches 0, so the loop ends on a result or on a cancel.
    while (result == kYResultSocketInProgress && remaining() != 0 && !cancelled_)
        result = dispatcher_->pollWrite(remaining());
    if (cancelled_) return kYResultCancelled;
    return result < 0 ? failureOr(result) : result;
}

YResult YSocketVirtual::failureOr(YResult result) const
{
    // The dispatcher answers -103 once it is over; the handle knows why (-3 for a cancel).
    if (handle_->state() == kYVirtualSocketStateFailed) return handle_->error();
    return result;
}

YResult YSocketVirtual::waitReadableOrWritable(bool*, bool*, double)
{
    return kYResultNotImplemented;
}

YSmartPtr<YSocketEndpoint> YSocketVirtual::localEndpoint() const
{
    // Virtual sockets are told apart by port alone, so the address part is 0, and port 0 stands
    // for no endpoint yet.
    const uint16_t port = handle_->port();
    return port != 0 ? YSocketEndpoint::endpointWithIPv4(0, port) : nullptr;
}

YSmartPtr<YSocketEndpoint> YSocketVirtual::peerEndpoint() const
{
    const uint16_t port = handle_->peerPort();
    return port != 0 ? YSocketEndpoint::endpointWithIPv4(0, port) : nullptr;
}

YResult YSocketVirtual::listen(int32_t backlog)
{
    std::lock_guard lock(mutex_);
    // Set before the state changes, so the limit is in place once the handle listens.
    handle_->setBacklog(backlog);
    return handle_->changeState(kYVirtualSocketStateListening);
}

YResult YSocketVirtual::accept(YSmartPtr<YSocket>* inOutSocket)
{
    std::lock_guard lock(mutex_);
    if (cancelled_) return kYResultNotReady;
    return dispatcher_->accept(handle_, inOutSocket);
}

// Takes no mutex, so it does not have to wait for a call that holds it. The flag is set before the
// handle is cancelled: a waiter woken by the handle then finds it and answers with the cancel.
void YSocketVirtual::close()
{
    cancelled_ = true;
    handle_->cancel();
}
