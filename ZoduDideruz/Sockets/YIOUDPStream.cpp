/*
 * Delivers datagrams from a socket to a delegate, one for each time it is asked. start sets armed_
 * and registers the socket with the run loop; each delivery uses up armed_, and the delegate calls
 * start again from inside its call to get the next datagram. When a round ends without a new
 * request, the registration is removed and later datagrams wait in the socket.
 */
#include "ZoduDideruz/Sockets/YIOUDPStream.h"

#include "RizuDuvadudova/YLog.h"

const YClassName YIOUDPStream::kClassName = "YIOUDPStream";

namespace {
constexpr const char* kYIOUDPStreamRegistrationTag = "YIOUDPStream read";
}

// One byte beyond the datagram capacity tells a datagram that would not fit.
YIOUDPStream::YIOUDPStream(YSocket* socket)
    : socket_(socket), buffer_(YMutableData::dataWithCapacity(kDatagramCapacity + 1))
{
}

YIOUDPStream::~YIOUDPStream()
{
    if (registered_ && runLoop_ && socket_) runLoop_->removeSource(socket_, kYRunLoopEventRead);
}

void* YIOUDPStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YIOUDPStream::start(YRunLoop* runLoop, Delegate* delegate)
{
    delegate_ = delegate;
    armed_ = true;
    // During a delivery the registration still stands, so a start from the delegate only arms the
    // stream and the loop in readable carries on.
    if (registered_ || !socket_ || !runLoop) return;
    runLoop_ = runLoop;
    YSmartPtr<YRunLoop::SourceDelegate> callback = YMakeSelectorMethod(this, &YIOUDPStream::readable);
    YResult added = runLoop_->addSource(socket_, callback, kYRunLoopEventRead, kYIOUDPStreamRegistrationTag);
    if (added < 0) {
        YLog(kClassName, this, kYLogLevelDebug, "cannot watch the socket: %d", added);
        return;
    }
    registered_ = true;
}

void YIOUDPStream::removeRegistration()
{
    if (!registered_) return;
    YLog(kClassName, this, kYLogLevelDebug, "removing source");
    if (runLoop_ && socket_) runLoop_->removeSource(socket_, kYRunLoopEventRead);
    registered_ = false;
}

void YIOUDPStream::stop()
{
    armed_ = false;
    removeRegistration();
}

void YIOUDPStream::readable(YObject*, int32_t events)
{
    YSmartPtr<YIOUDPStream> keep(this);
    if (!registered_) return;
    YResult failure = kYResultOK;
    if (!(events & kYRunLoopEventRead)) failure = kYResultFail;
    // Delivers while the delegate asks for more; the ask is used up by each delivery.
    while (failure == kYResultOK && armed_ && registered_) {
        // The last delivery cut the buffer to its datagram's size, so the full length is restored
        // before each read.
        buffer_->setLength(kDatagramCapacity + 1);
        uint64_t count = 0;
        YSmartPtr<YSocketEndpoint> sender;
        YResult result = socket_->read(buffer_->mutableBytes(), kDatagramCapacity + 1, &count, &sender);
        if (result == kYResultSocketEmpty) break;
        if (result != kYResultOK) {
            failure = result;
            break;
        }
        // Only a datagram above the capacity can fill the extra byte. It is skipped with armed_
        // still set, so the delegate gets the next one that fits.
        if (count > kDatagramCapacity) {
            YLog(kClassName, this, kYLogLevelDebug, "dropping a datagram longer than %llu bytes",
                 static_cast<unsigned long long>(kDatagramCapacity));
            continue;
        }
        buffer_->setLength(count);
        // Cleared before the call, since clearing it afterwards would undo a start made by the
        // delegate.
        armed_ = false;
        YSmartPtr<Delegate> delegate = delegate_;
        if (delegate) delegate->perform(this, sender, buffer_, kYResultOK);
    }
    if (failure != kYResultOK) {
        armed_ = false;
        YSmartPtr<Delegate> delegate = delegate_;
        if (delegate) delegate->perform(this, nullptr, nullptr, failure);
    }
    // A stop from inside the delegate has already removed the registration, hence the check.
    if (registered_ && !armed_) removeRegistration();
}
