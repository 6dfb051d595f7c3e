#pragma once
// The VNC service: its probe reads the 12-byte version banner "RFB xxx.yyy\n" and keeps the
// version it names (0.0 until then, as announced services carry it).

#include "ZoduDideruz/NetScanner/YNetScannerService.h"

class YNetScannerServiceRFB : public YNetScannerService {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kBannerLength = 12;

    YNetScannerServiceRFB(int64_t port, bool valid, int32_t major, int32_t minor);
    void* cast(YClassName name) const override;
    // "[YNetScannerServiceRFB <major>.<minor>  valid <0|1>]".
    YSmartPtr<YString> description() const override;

    int32_t expectedLength() const override { return kBannerLength; }
    // The bytes read scan as "RFB %3u.%3u\n": both numbers become the version.
    bool validate() override;

    int32_t majorVersion() const { return major_; }
    int32_t minorVersion() const { return minor_; }

    // Whether 12 bytes of banner scan as a version, and which.
    static bool parseBanner(const uint8_t* bytes, uint64_t length, int32_t* outMajor, int32_t* outMinor);

private:
    int32_t major_;
    int32_t minor_;
};
