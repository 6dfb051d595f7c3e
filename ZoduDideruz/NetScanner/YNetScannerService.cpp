#include "ZoduDideruz/NetScanner/YNetScannerService.h"

#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceAMT.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceARD.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"
#include "ZoduDideruz/NetScanner/YNetScannerServiceSSH.h"
#include "ZoduDideruz/NetScanner/YNetScannerTime.h"

const YClassName YNetScannerService::kClassName = "YNetScannerService";

namespace {

constexpr const char* kYNetScannerServiceTag = "YNetScannerService";

} // namespace

YSmartPtr<YNetScannerService> YNetScannerService::create(int32_t kind, int64_t port, bool valid,
                                                         int32_t major, int32_t minor)
{
    switch (kind) {
    case kRFB:
        return YMake<YNetScannerServiceRFB>(port, valid, major, minor);
    case kSSH:
        return YMake<YNetScannerServiceSSH>(port, valid);
    case kARD:
        return YMake<YNetScannerServiceARD>(port, valid);
    case kAMT:
        return YMake<YNetScannerServiceAMT>(port, valid);
    default:
        return YMake<YNetScannerService>(kind, port, valid);
    }
}

YNetScannerService::YNetScannerService(int32_t kind, int64_t port, bool valid)
    : kind_(kind), port_(port), received_(YMutableData::data()), valid_(valid)
{
}

void* YNetScannerService::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YNetScannerService::description() const
{
    YSmartPtr<YSocketEndpoint> peer = connection_ ? connection_->peerEndpoint() : nullptr;
    YSmartPtr<YSocketAddress> address = peer ? peer->address() : nullptr;
    YSmartPtr<YString> text = address ? address->stringValue() : nullptr;
    return YString::stringWithFormat("[YNetScannerService %s proto %d valid %d]",
                                     text ? text->UTF8String() : "", kind_, valid_ ? 1 : 0);
}

int32_t YNetScannerService::expectedLength() const
{
    return 0;
}

bool YNetScannerService::validate()
{
    return false;
}

YSmartPtr<YString> YNetScannerService::peerText() const
{
    YSmartPtr<YSocketEndpoint> peer = connection_ ? connection_->peerEndpoint() : nullptr;
    YSmartPtr<YString> text = peer ? peer->description() : nullptr;
    return text ? text : YString::stringWithUTF8String("(null)");
}

bool YNetScannerService::finishWhenSilent(const char* tag, double now, double timeout)
{
    if (now - lastActivity_ <= timeout) return false;
    YLog(tag, this, kYLogLevelDebug, "timeout reading from %s", peerText()->UTF8String());
    state_ = kFinished;
    return true;
}

bool YNetScannerService::poll(double timeout)
{
    if (kind_ == kPlainPort) {
        valid_ = true;
        state_ = kFinished;
        return false;
    }
    if (state_ == kConnected) state_ = kReading;
    const double now = YNetScannerNow();
    const int64_t wanted = static_cast<int64_t>(expectedLength()) - static_cast<int64_t>(received_->length());
    if (!connection_ || wanted <= 0) {
        // Nothing to read for this kind (or nothing left): the bytes are all there is to judge.
        if (wanted <= 0 && expectedLength() > 0 && validate()) valid_ = true;
        state_ = kFinished;
        return true;
    }
    uint8_t buffer[64];
    uint64_t count = 0;
    const uint64_t capacity =
        static_cast<uint64_t>(wanted) < sizeof buffer ? static_cast<uint64_t>(wanted) : sizeof buffer;
    YResult result = connection_->read(buffer, capacity, &count, nullptr);
    if (result == kYResultSocketEmpty) {
        finishWhenSilent(kYNetScannerServiceTag, now, timeout);
        return false;
    }
    if (result < 0) {
        YLog(kYNetScannerServiceTag, this, kYLogLevelDebug, "error %d reading from %s", result, peerText()->UTF8String());
        state_ = kFinished;
        return true;
    }
    received_->appendBytes(buffer, count);
    lastActivity_ = YNetScannerNow();
    if (received_->length() >= static_cast<uint64_t>(expectedLength())) {
        if (validate()) valid_ = true;
        state_ = kFinished;
    }
    return true;
}
