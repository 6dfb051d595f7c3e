#include "ZoduDideruz/Sockets/YSocketDispatcherVirtual.h"

#include "ZoduDideruz/Sockets/YDestStreamingBuffer.h"
#include "ZoduDideruz/Sockets/YSocketVirtual.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSelector.h"
#include "RizuDuvadudova/YThread.h"

#include <algorithm>
#include <cstring>
#include <mutex>

const YClassName YSocketDispatcherVirtual::kClassName = "YSocketDispatcherVirtual";

namespace {

constexpr const char* kYSocketDispatcherVirtualTag = "YSocketDispatcherVirtual";
// Room for several of the largest frames, so that one read takes in what a busy link holds.
constexpr size_t kYSocketDispatcherVirtualReceiveCapacity = 4 * (YSocketDispatcherVirtual::kHeaderLength + 65535);

uint16_t virtualFrameLE16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | (bytes[1] << 8));
}

void virtualFramePutLE16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = uint8_t(value & 0xFF);
    bytes[1] = uint8_t(value >> 8);
}

} // namespace

YSmartPtr<YSocketDispatcherVirtual> YSocketDispatcherVirtual::dispatcherWithStreams(YInputStream* input,
                                                                                  YOutputStream* output)
{
    if (!input || !output) return nullptr;
    return YMake<YSocketDispatcherVirtual>(input, output);
}

YSocketDispatcherVirtual::YSocketDispatcherVirtual(YInputStream* input, YOutputStream* output)
    : input_(input), output_(YMake<YDestStreamingBuffer>(output, kOutputCapacity)),
      received_(kYSocketDispatcherVirtualReceiveCapacity)
{
    output_->setLowWater(kOutputLowWater);
    output_->failureListeners().addSynchronous(this, &YSocketDispatcherVirtual::onWriteFailure);
}

YSocketDispatcherVirtual::~YSocketDispatcherVirtual()
{
    cancel();
    YSmartPtr<YThread> reader;
    {
        std::lock_guard lock(mutex_);
        reader = reader_;
    }
    if (reader && YThread::currentThread().get() != reader.get()) reader->join();
    YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "~YSocketDispatcherVirtual");
}

void* YSocketDispatcherVirtual::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult YSocketDispatcherVirtual::start()
{
    std::lock_guard lock(mutex_);
    if (reader_) return kYResultOK;
    reader_ = YThread::threadWithTarget(YMakeSelector(this, &YSocketDispatcherVirtual::readFrames).get(),
                                        "YSocketDispatcherVirtualReader");
    return reader_ ? reader_->start() : kYResultFail;
}

void YSocketDispatcherVirtual::cancel()
{
    YSmartPtr<YThread> reader;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return;
        YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "cancelling");
        // The handles first, so that every wait answers -3 and not the link's end.
        failAll(kYResultCancelled);
        cancelled_ = true;
        reader = reader_;
    }
    input_->cancel();
    output_->close();
    if (reader) reader->cancel();
}

void YSocketDispatcherVirtual::failAll(YResult code)
{
    std::vector<YSmartPtr<YSocketHandleVirtual>> handles;
    {
        std::lock_guard lock(mutex_);
        handles = handles_;
    }
    for (const YSmartPtr<YSocketHandleVirtual>& handle : handles) handle->fail(code);
}

void YSocketDispatcherVirtual::onWriteFailure(YDestStreamingBuffer*, YResult result)
{
    YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "failing %d", result);
    failed_ = true;
    failAll(result);
}

YSmartPtr<YSocketHandleVirtual> YSocketDispatcherVirtual::newHandle()
{
    YSmartPtr<YSocketHandleVirtual> handle = YMake<YSocketHandleVirtual>();
    handles_.push_back(handle);
    return handle;
}

YSmartPtr<YSocketVirtual> YSocketDispatcherVirtual::socket()
{
    std::lock_guard lock(mutex_);
    if (isOver()) return nullptr;
    return YMake<YSocketVirtual>(newHandle(), this);
}

YSmartPtr<YSocketVirtual> YSocketDispatcherVirtual::socketWithPort(uint16_t port)
{
    std::lock_guard lock(mutex_);
    YSmartPtr<YSocketVirtual> socket = this->socket();
    if (socket && bind(socket->socketHandle(), port) != kYResultOK) return nullptr;
    return socket;
}

YResult YSocketDispatcherVirtual::sendFrame(uint8_t type, uint16_t number, const void* payload, uint16_t length,
                                            bool callerSends)
{
    std::lock_guard lock(mutex_);
    if (isOver()) return kYResultEOF;
    uint8_t header[kHeaderLength] = {type};
    virtualFramePutLE16(header + 1, number);
    virtualFramePutLE16(header + 3, payload ? length : 0);
    // Header and payload in one write, so that the frame leaves in one piece.
    return output_->writeBoth(header, kHeaderLength, payload, payload ? length : 0, callerSends);
}

YResult YSocketDispatcherVirtual::bind(YSocketHandleVirtual* handle, uint16_t port)
{
    std::lock_guard lock(mutex_);
    if (isOver()) return kYResultEOF;
    // Only bound and listening handles hold a port: the port of a connecting handle is its
    // connection number, and an accepted one shares its listener's.
    for (const YSmartPtr<YSocketHandleVirtual>& other : handles_) {
        const YVirtualSocketState state = other->state();
        if ((state == kYVirtualSocketStateNew || state == kYVirtualSocketStateListening) && other->port() == port &&
            other.get() != handle)
            return kYResultSocketAddressInUse;
    }
    handle->setPort(port);
    handle->setConnectionNumber(port);
    YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "bound handle %d", int(port));
    return kYResultOK;
}

bool YSocketDispatcherVirtual::numberInUse(uint16_t number) const
{
    for (const YSmartPtr<YSocketHandleVirtual>& handle : handles_) {
        const YVirtualSocketState state = handle->state();
        if ((state == kYVirtualSocketStateConnecting || state == kYVirtualSocketStateConnected) &&
            handle->connectionNumber() == number)
            return true;
        if (state == kYVirtualSocketStateListening && handle->hasPendingNumber(number)) return true;
    }
    return false;
}

YResult YSocketDispatcherVirtual::connect(YSocketHandleVirtual* handle, uint16_t port)
{
    std::lock_guard lock(mutex_);
    if (isOver()) return kYResultEOF;
    // Numbers go up from 1; one that a connection of either side still holds, or whose end the
    // peer has not confirmed, is passed over.
    uint16_t number = 0;
    for (int tries = 0; tries < 65536; ++tries) {
        number = ++counter_;
        if (number != 0 && !numberInUse(number) &&
            std::find(closedNumbers_.begin(), closedNumbers_.end(), number) == closedNumbers_.end() &&
            std::find(abandonedConnects_.begin(), abandonedConnects_.end(), number) == abandonedConnects_.end())
            break;
        number = 0;
    }
    if (number == 0) return kYResultFail;
    handle->setConnectionNumber(number);
    handle->setPort(number);
    YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "bound handle %d", int(number));
    uint8_t payload[2];
    virtualFramePutLE16(payload, port);
    return sendFrame(kRequest, number, payload, sizeof payload);
}

YResult YSocketDispatcherVirtual::accept(YSocketHandleVirtual* listening, YSmartPtr<YSocket>* inOutSocket)
{
    std::lock_guard lock(mutex_);
    if (isOver()) return kYResultEOF;
    uint16_t number = 0;
    if (!listening->takePendingConnection(&number)) return kYResultFail;
    YSmartPtr<YSocketHandleVirtual> handle = newHandle();
    handle->setPort(listening->port());
    handle->setPeerPort(number);
    handle->setConnectionNumber(number);
    handle->changeState(kYVirtualSocketStateConnected);
    YSmartPtr<YSocket> socket = YMake<YSocketVirtual>(handle, this);
    if (inOutSocket) *inOutSocket = socket;
    return sendFrame(kAccept, number, nullptr, 0);
}

YResult YSocketDispatcherVirtual::sendData(YSocketHandleVirtual* handle, const void* bytes, uint64_t length,
                                           uint64_t* outCount)
{
    if (outCount) *outCount = 0;
    if (length == 0) return kYResultOK;
    if (YResult writable = pollWrite(0); writable != kYResultOK) return writable;
    uint16_t count = 0;
    YResult result;
    {
        std::lock_guard lock(mutex_);
        const int64_t free = output_->freeSpace();
        if (free - kOutputReserve < 1) return kYResultSocketInProgress;
        count = uint16_t(std::min<uint64_t>(length, uint64_t(free - kOutputReserve)));
        result = sendFrame(kData, handle->connectionNumber(), bytes, count, true);
    }
    // With the dispatcher's lock let go, so that the reader thread is not held up by the send.
    // On an idle link the frame goes out from here, with no hand-off to the writer thread.
    output_->sendFromCaller();
    if (result == kYResultOK && outCount) *outCount = count;
    return result;
}

YResult YSocketDispatcherVirtual::sendDisconnect(YSocketHandleVirtual* handle)
{
    return sendFrame(kDisconnect, handle->connectionNumber(), nullptr, 0);
}

YResult YSocketDispatcherVirtual::pollWrite(double timeout)
{
    if (isOver()) return kYResultEOF;
    return output_->waitForSpace(timeout);
}

YResult YSocketDispatcherVirtual::flush()
{
    return output_->flush();
}

void YSocketDispatcherVirtual::removeHandle(YSocketHandleVirtual* handle)
{
    handles_.erase(std::remove_if(handles_.begin(), handles_.end(),
                                  [handle](const YSmartPtr<YSocketHandleVirtual>& entry) { return entry.get() == handle; }),
                   handles_.end());
}

void YSocketDispatcherVirtual::rememberClosedNumber(uint16_t number)
{
    closedNumbers_.push_back(number);
    if (closedNumbers_.size() > kClosedNumbersRemembered) closedNumbers_.pop_front();
}

bool YSocketDispatcherVirtual::forgetClosedNumber(uint16_t number)
{
    auto found = std::find(closedNumbers_.begin(), closedNumbers_.end(), number);
    if (found == closedNumbers_.end()) return false;
    closedNumbers_.erase(found);
    return true;
}

void YSocketDispatcherVirtual::socketWentAway(YSocketHandleVirtual* handle)
{
    std::lock_guard lock(mutex_);
    removeHandle(handle);
    const uint16_t number = handle->connectionNumber();
    const YVirtualSocketState state = handle->state();
    if (state == kYVirtualSocketStateConnected) {
        handle->changeState(kYVirtualSocketStateClosed);
        if (isOver()) return;
        rememberClosedNumber(number);
        sendDisconnect(handle);
    } else if (state == kYVirtualSocketStateConnecting) {
        // The peer's answer may still come: an accept is then closed at once, a reject dropped.
        abandonedConnects_.push_back(number);
        if (abandonedConnects_.size() > kClosedNumbersRemembered) abandonedConnects_.pop_front();
    }
}

YSmartPtr<YSocketHandleVirtual> YSocketDispatcherVirtual::findHandle(YVirtualSocketState state, uint16_t number) const
{
    for (const YSmartPtr<YSocketHandleVirtual>& handle : handles_)
        if (handle->state() == state && handle->connectionNumber() == number) return handle;
    return nullptr;
}

YResult YSocketDispatcherVirtual::readExactly(uint8_t* buffer, uint64_t length, bool headerStart)
{
    uint64_t done = 0;
    while (done < length) {
        uint64_t got = 0;
        const YResult result = input_->readFully(buffer + done, length - done, &got);
        if (cancelled_) return kYResultCancelled;
        done += std::min(got, length - done);
        if (result == kYResultOK) continue;
        if (result != kYResultTimeout) return result;
        if (headerStart && done == 0) return kYResultTimeout;
        // Half a frame is never given up: the rest follows on the same link.
        YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "input timeout");
    }
    return kYResultOK;
}

YResult YSocketDispatcherVirtual::receiveAtLeast(size_t needed, bool headerStart)
{
    if (receivedEnd_ - receivedStart_ >= needed) return kYResultOK;
    // What is left of the last read (part of one frame) moves to the front, to make room.
    if (receivedStart_ > 0) {
        std::memmove(received_.data(), received_.data() + receivedStart_, receivedEnd_ - receivedStart_);
        receivedEnd_ -= receivedStart_;
        receivedStart_ = 0;
    }
    while (receivedEnd_ < needed) {
        uint64_t got = 0;
        const uint64_t room = received_.size() - receivedEnd_;
        YResult result = input_->read(received_.data() + receivedEnd_, room, &got);
        if (cancelled_) return kYResultCancelled;
        receivedEnd_ += size_t(std::min(got, room));
        if (receivedEnd_ >= needed) break;
        if (result == kYResultOK && got > 0) continue;
        if (result != kYResultOK && result != kYResultSocketEmpty) return result;
        // Nothing more there now: wait for what is still short.
        const size_t shortBy = needed - receivedEnd_;
        result = readExactly(received_.data() + receivedEnd_, shortBy, headerStart && receivedEnd_ == 0);
        if (result != kYResultOK) return result;
        receivedEnd_ += shortBy;
    }
    return kYResultOK;
}

void YSocketDispatcherVirtual::readFrames()
{
    YSmartPtr<YThread> thread = YThread::currentThread();
    YResult failure = kYResultOK;
    uint8_t header[kHeaderLength];
    while (!(thread && thread->isCancelled()) && !cancelled_) {
        YResult result = receiveAtLeast(kHeaderLength, true);
        if (cancelled_) break;
        if (result == kYResultTimeout) {
            YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "input timeout");
            continue;
        }
        if (result < 0) {
            failure = result;
            break;
        }
        std::memcpy(header, received_.data() + receivedStart_, kHeaderLength);
        const uint16_t length = virtualFrameLE16(header + 3);
        // Every payload is read, also that of a type this side does not know, so the next header
        // is found where it starts.
        if (length > 0) {
            result = receiveAtLeast(kHeaderLength + length, false);
            if (cancelled_) break;
            if (result < 0) {
                failure = result;
                break;
            }
        }
        const uint8_t* payload = received_.data() + receivedStart_ + kHeaderLength;
        receivedStart_ += kHeaderLength + length;
        result = handleFrame(header, length > 0 ? payload : nullptr, length);
        if (result > 0) break;
        if (result < 0) {
            failure = result;
            break;
        }
    }
    if (failure < 0 && !cancelled_) {
        YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "failing %d", failure);
        failed_ = true;
        failAll(failure);
    }
    YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "thread terminated");
}

YResult YSocketDispatcherVirtual::handleFrame(const uint8_t* header, const uint8_t* payload, uint16_t length)
{
    const uint16_t number = virtualFrameLE16(header + 1);
    switch (header[0]) {
    case kRequest:
        return handleRequest(header, number, payload, length);
    case kAccept:
        return handleAccept(number);
    case kReject:
        return handleReject(number);
    case kData:
        return handleData(number, payload, length);
    case kDisconnect:
        return handleDisconnect(number);
    case kError:
        YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "error message from the other side, failing");
        return kYResultFail;
    default:
        YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "unknown packet type %d, ignoring", int(header[0]));
        return kYResultOK;
    }
}

YResult YSocketDispatcherVirtual::handleRequest(const uint8_t* header, uint16_t number, const uint8_t* payload,
                                                uint16_t length)
{
    if (length < 2) return kYResultFail;
    const uint16_t port = virtualFrameLE16(payload);
    std::lock_guard lock(mutex_);
    // A number one of this side's connections holds would make two connections share it.
    if (!numberInUse(number)) {
        for (const YSmartPtr<YSocketHandleVirtual>& handle : handles_) {
            if (!handle->takesRequest(port)) continue;
            forgetClosedNumber(number);
            handle->addPendingConnection(header, YData::dataWithBytes(payload, length));
            return kYResultOK;
        }
    }
    YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "conn reject %d", int(number));
    return sendFrame(kReject, number, nullptr, 0);
}

YResult YSocketDispatcherVirtual::handleAccept(uint16_t number)
{
    std::lock_guard lock(mutex_);
    bool found = false;
    for (const YSmartPtr<YSocketHandleVirtual>& handle : handles_) {
        if (handle->state() != kYVirtualSocketStateConnecting || handle->connectionNumber() != number) continue;
        handle->changeState(kYVirtualSocketStateConnected);
        found = true;
    }
    if (found) return kYResultOK;
    auto abandoned = std::find(abandonedConnects_.begin(), abandonedConnects_.end(), number);
    if (abandoned != abandonedConnects_.end()) {
        // Nobody here wants the connection any more: it ends as it opens.
        abandonedConnects_.erase(abandoned);
        return sendFrame(kDisconnect, number, nullptr, 0);
    }
    return sendFrame(kError, number, nullptr, 0);
}

YResult YSocketDispatcherVirtual::handleReject(uint16_t number)
{
    std::lock_guard lock(mutex_);
    bool found = false;
    for (const YSmartPtr<YSocketHandleVirtual>& handle : handles_) {
        if (handle->state() != kYVirtualSocketStateConnecting || handle->connectionNumber() != number) continue;
        handle->fail(kYResultSocketConnectionRefused);
        found = true;
    }
    if (found) return kYResultOK;
    auto abandoned = std::find(abandonedConnects_.begin(), abandonedConnects_.end(), number);
    if (abandoned != abandonedConnects_.end()) {
        abandonedConnects_.erase(abandoned);
        return kYResultOK;
    }
    YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "error handleConnReject!!!");
    return sendFrame(kError, number, nullptr, 0);
}

YResult YSocketDispatcherVirtual::handleData(uint16_t number, const uint8_t* payload, uint16_t length)
{
    YSmartPtr<YSocketHandleVirtual> handle;
    {
        std::lock_guard lock(mutex_);
        handle = findHandle(kYVirtualSocketStateConnected, number);
        if (!handle) {
            // Sent before the peer saw that this side closed the connection.
            if (std::find(closedNumbers_.begin(), closedNumbers_.end(), number) != closedNumbers_.end())
                return kYResultOK;
            YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "bad target, sending error");
            return sendFrame(kError, number, nullptr, 0);
        }
    }
    // Without the dispatcher's lock: a reader that is slow to make room holds up only this thread.
    return handle->deliver(payload, length);
}

YResult YSocketDispatcherVirtual::handleDisconnect(uint16_t number)
{
    std::lock_guard lock(mutex_);
    YSmartPtr<YSocketHandleVirtual> handle = findHandle(kYVirtualSocketStateConnected, number);
    if (handle) {
        YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "virtual socket client id %d disconnect", int(number));
        handle->changeState(kYVirtualSocketStateClosed);
        removeHandle(handle);
    } else if (!forgetClosedNumber(number)) {
        YLog(kYSocketDispatcherVirtualTag, this, kYLogLevelDebug, "ignored disconnect from %d", int(number));
    }
    return kYResultOK;
}
