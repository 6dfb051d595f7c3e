#include "ZoduDideruz/NetScanner/YNetScannerServiceAMT.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/HTTPProto/YHTTPRequest.h"
#include "ZoduDideruz/NetScanner/YNetScannerTime.h"

const YClassName YNetScannerServiceAMT::kClassName = "YNetScannerServiceAMT";

namespace {

constexpr const char* kYNetScannerServiceAMTTag = "YNetScannerServiceAMT";

} // namespace

YNetScannerServiceAMT::YNetScannerServiceAMT(int64_t port, bool valid) : YNetScannerService(kAMT, port, valid)
{
}

void* YNetScannerServiceAMT::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScannerService::cast(name);
}

YSmartPtr<YData> YNetScannerServiceAMT::requestBytes(const YSocketEndpoint* peer)
{
    YSmartPtr<YSocketAddress> address = peer ? peer->address() : nullptr;
    YSmartPtr<YString> host = address ? address->stringValue() : nullptr;
    if (!host) return nullptr;
    const char* format =
        address->family() == kYSocketFamilyIPv6 ? "http://[%s]:%d/wsman" : "http://%s:%d/wsman";
    YSmartPtr<YURL> url = YURL::URLWithString(
        YString::stringWithFormat(format, host->UTF8String(), static_cast<int>(peer->port())));
    YSmartPtr<YHTTPRequest> request = url ? YHTTPRequest::requestWithURL(url, nullptr) : nullptr;
    return request ? request->httpMessage(false) : nullptr;
}

bool YNetScannerServiceAMT::isAMTReply(const YHTTPMessage* reply, YSmartPtr<YString>* outVersion)
{
    if (outVersion) *outVersion = nullptr;
    if (!reply || !reply->isComplete() || reply->statusCode() != 401) return false;
    YSmartPtr<YString> server = reply->header()->valueForKey(YString::stringWithUTF8String("Server"));
    if (!server || server->rangeOfString(YString::stringWithUTF8String("Intel")).location ==
                       static_cast<uint64_t>(YNotFound))
        return false;
    YRange blank = server->rangeOfStringWithOptions(YString::stringWithUTF8String(" "), kYStringBackwards);
    if (outVersion && blank.location != static_cast<uint64_t>(YNotFound))
        *outVersion = server->substringFromIndex(blank.location + 1);
    return true;
}

bool YNetScannerServiceAMT::prepareRequest()
{
    setState(kSending);
    YSmartPtr<YSocket> socket = connection();
    YSmartPtr<YData> bytes = requestBytes(socket ? socket->peerEndpoint().get() : nullptr);
    if (!bytes) {
        setState(kFinished);
        return true;
    }
    pending_ = YMutableData::dataWithBytes(bytes->bytes(), bytes->length());
    return true;
}

bool YNetScannerServiceAMT::sendRequest(double now, double timeout)
{
    uint64_t written = 0;
    YResult result = connection()->write(pending_->bytes(), pending_->length(), &written, nullptr);
    if (result == kYResultSocketInProgress) {
        finishWhenSilent(kYNetScannerServiceAMTTag, now, timeout);
        return false;
    }
    if (result < 0) {
        setState(kFinished);
        return true;
    }
    setLastActivity(YNetScannerNow());
    pending_->removeBytesInRange(YRange{0, written});
    if (pending_->length() == 0) {
        setState(kReading);
        response_ = YHTTPMessage::message();
    }
    return true;
}

bool YNetScannerServiceAMT::readReply(double now, double timeout)
{
    uint8_t byte = 0;
    uint64_t count = 0;
    YResult result = connection()->read(&byte, 1, &count, nullptr);
    // After a complete reply that did not confirm AMT, bytes only wait for the end: they are
    // dropped and the silence time-out runs on.
    if (result == kYResultSocketEmpty || (result == kYResultOK && response_->isComplete())) {
        const bool ended = finishWhenSilent(kYNetScannerServiceAMTTag, now, timeout);
        return ended || result == kYResultOK;
    }
    if (result < 0) {
        setState(kFinished);
        return true;
    }
    setLastActivity(YNetScannerNow());
    if (response_->parseBytes(&byte, 1, nullptr, false) < 0) {
        setState(kFinished);
        return true;
    }
    if (response_->isComplete()) {
        YLog(kYNetScannerServiceAMTTag, this, kYLogLevelDebug, "complete");
        YSmartPtr<YString> version;
        if (isAMTReply(response_, &version)) {
            setState(kFinished);
            setValid(true);
            version_ = version;
        }
    }
    return true;
}

bool YNetScannerServiceAMT::poll(double timeout)
{
    if (!connection() && state() < kFinished) {
        setState(kFinished);
        return true;
    }
    const double now = YNetScannerNow();
    switch (state()) {
    case kConnected:
        return prepareRequest();
    case kSending:
        return sendRequest(now, timeout);
    case kReading:
        return readReply(now, timeout);
    default:
        return false;
    }
}
