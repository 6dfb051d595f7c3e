#include "ZoduDideruz/NetScanner/YNetScannerNetBIOS.h"

#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/NetScanner/YNetScannerTime.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include <algorithm>
#include <cmath>
#include <mutex>

const YClassName YNetScannerNetBIOS::kClassName = "YNetScannerNetBIOS";

namespace {

constexpr const char* kYNetScannerNetBIOSTag = "YNetScannerNetBIOS";
constexpr int32_t kShortestWait = 2;
constexpr int32_t kLongestWait = 60;

unsigned lowBits(const void* pointer)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer));
}

} // namespace

YNetScannerNetBIOS::YNetScannerNetBIOS()
    : socket_(YSocketPosix::datagramSocketBoundTo(YSocketEndpoint::endpointWithIPv4(0, 0)))
{
}

YNetScannerNetBIOS::~YNetScannerNetBIOS()
{
    stop();
}

void* YNetScannerNetBIOS::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScannerIPRange::cast(name);
}

bool YNetScannerNetBIOS::isAvailable()
{
    std::lock_guard lock(mutex_);
    return socket_ != nullptr;
}

int32_t YNetScannerNetBIOS::cycleWaitSeconds(int32_t cycle, float smoothed, float deviation)
{
    const double seconds = std::trunc(cycle * (smoothed + 4.0f * deviation));
    if (!(seconds >= kShortestWait)) return kShortestWait;
    return seconds > kLongestWait ? kLongestWait : static_cast<int32_t>(seconds);
}

void YNetScannerNetBIOS::workerCancelled()
{
    // Ends a read wait in progress at once.
    if (socket_) socket_->close();
}

void YNetScannerNetBIOS::stop()
{
    YNetScannerIPRange::stop();
    std::lock_guard lock(mutex_);
    if (socket_) socket_->close();
    YLog(kYNetScannerNetBIOSTag, this, kYLogLevelDebug, "Stopped NetBIOS %x thread %x", lowBits(this),
         lowBits(YThread::currentThread().get()));
}

void YNetScannerNetBIOS::run()
{
    if (!socket_) return;
    const double start = YNetScannerNow();
    startSecond_ = std::floor(start);
    smoothed_ = 0.0f;
    deviation_ = 0.75f;
    cursor_ = 0;
    hasSent_ = false;
    for (int32_t cycle = 1; cycle <= kCycles; ++cycle) {
        if (isCancelled()) return;
        const double cycleStart = YNetScannerNow();
        cycleDone_ = false;
        while (sendingStep()) {
        }
        if (isCancelled()) return;
        const int32_t wait = cycleWaitSeconds(cycle, smoothed_, deviation_);
        YLog(kYNetScannerNetBIOSTag, this, kYLogLevelDebug, "cycle %d sent, waiting %d s", cycle, wait);
        // Replies that come meanwhile stay queued and are read while the next cycle sends.
        if (!sleepUntil(cycleStart + wait)) return;
    }
}

bool YNetScannerNetBIOS::sendingStep()
{
    mutex_.unlock();
    const YResult ready = socket_->pollReadWithTimeout(kReadWait);
    mutex_.lock();
    if (isCancelled()) return false;
    bool sendNow = false;
    if (ready == kYResultOK) {
        sendNow = receiveOne();
    } else if (ready == kYResultSocketEmpty) {
        sendNow = true;
    } else {
        YLog(kYNetScannerNetBIOSTag, this, kYLogLevelDebug, "socket result %d", ready);
        cycleDone_ = true;
    }
    if (sendNow && !cycleDone_) sendNext();
    return !cycleDone_;
}

bool YNetScannerNetBIOS::receiveOne()
{
    uint64_t count = 0;
    YSmartPtr<YSocketEndpoint> sender;
    const YResult result = socket_->receiveFrom(buffer_, sizeof buffer_, &count, &sender);
    if (result != kYResultOK) {
        YLog(kYNetScannerNetBIOSTag, this, kYLogLevelDebug, "recvfrom failed");
        if (result != kYResultSocketEmpty) {
            YLog(kYNetScannerNetBIOSTag, this, kYLogLevelDebug, "fail on socket, exiting");
            cycleDone_ = true;
        }
        return false;
    }
    std::optional<YNetBIOSNodeStatus> status = YNetBIOSNodeStatus::parse(buffer_, count);
    if (!status) {
        YLog(kYNetScannerNetBIOSTag, this, kYLogLevelDebug, "parse_response returned NULL");
        return false;
    }
    handleReply(*status, sender);
    return true;
}

void YNetScannerNetBIOS::handleReply(const YNetBIOSNodeStatus& status, const YSocketEndpoint* sender)
{
    YSmartPtr<YNetScannerServer> server = sender ? serverWithAddress(sender->address()) : nullptr;
    if (!server || server->isNamed()) return;
    server->setNamed(true);
    if (status.computerName) server->setNetbiosName(status.computerName);
    if (status.messengerName) server->setNetbiosMessengerName(status.messengerName);
    if (status.unitId)
        server->setMacAddress(YData::dataWithBytes(status.unitId->data(), status.unitId->size()));
    if (!onServerFound.isEmpty()) reportServer(server);
    updateEstimate(status);
}

void YNetScannerNetBIOS::updateEstimate(const YNetBIOSNodeStatus& status)
{
    if (!status.transactionId) return;
    // The id carries milliseconds since the start second; only its whole seconds count here.
    const float error = static_cast<float>(YNetScannerNow() - startSecond_) -
                        static_cast<float>(*status.transactionId / 1000) - smoothed_;
    smoothed_ += error * 0.125f;
    deviation_ += (std::fabs(error) - deviation_) * 0.25f;
}

void YNetScannerNetBIOS::sendNext()
{
    const double now = YNetScannerNow();
    if (hasSent_ && now - lastSend_ <= kSendSpacing) return;
    YSmartPtr<YArray> list = servers();
    if (cursor_ < list->count()) {
        auto* server = static_cast<YNetScannerServer*>(list->objectAtIndex(cursor_));
        YSmartPtr<YSocketAddress> address = server->firstAddress();
        if (!server->isNamed() && address && address->family() == kYSocketFamilyIPv4) {
            const auto id = static_cast<uint16_t>(static_cast<uint64_t>((now - startSecond_) * 1000.0));
            const auto request = YNetBIOSNodeStatus::request(id);
            uint64_t sent = 0;
            socket_->sendTo(request.data(), request.size(), &sent,
                            YSocketEndpoint::endpointWithAddress(address, kPort));
            hasSent_ = true;
            lastSend_ = now;
        }
    }
    if (++cursor_ >= list->count()) {
        cursor_ = 0;
        cycleDone_ = true;
    }
}

bool YNetScannerNetBIOS::sleepUntil(double deadline)
{
    while (YNetScannerNow() < deadline) {
        if (isCancelled()) return false;
        pause(kSleepStep);
    }
    return !isCancelled();
}
