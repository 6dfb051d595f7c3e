#include "ZoduDideruz/NetScanner/YNetScannerServiceRFB.h"

#include <cstdio>
#include <cstring>

const YClassName YNetScannerServiceRFB::kClassName = "YNetScannerServiceRFB";

YNetScannerServiceRFB::YNetScannerServiceRFB(int64_t port, bool valid, int32_t major, int32_t minor)
    : YNetScannerService(kRFB, port, valid), major_(major), minor_(minor)
{
}

void* YNetScannerServiceRFB::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScannerService::cast(name);
}

YSmartPtr<YString> YNetScannerServiceRFB::description() const
{
    return YString::stringWithFormat("[YNetScannerServiceRFB %d.%d  valid %d]", major_, minor_,
                                     isValid() ? 1 : 0);
}

bool YNetScannerServiceRFB::parseBanner(const uint8_t* bytes, uint64_t length, int32_t* outMajor,
                                        int32_t* outMinor)
{
    if (!bytes || length < kBannerLength) return false;
    char text[kBannerLength + 1];
    std::memcpy(text, bytes, kBannerLength);
    text[kBannerLength] = '\0';
    unsigned major = 0, minor = 0;
    if (std::sscanf(text, "RFB %3u.%3u\n", &major, &minor) != 2) return false;
    *outMajor = static_cast<int32_t>(major);
    *outMinor = static_cast<int32_t>(minor);
    return true;
}

bool YNetScannerServiceRFB::validate()
{
    YSmartPtr<YMutableData> bytes = received();
    return parseBanner(static_cast<const uint8_t*>(bytes->bytes()), bytes->length(), &major_, &minor_);
}
