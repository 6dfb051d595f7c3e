#pragma once
// The ping scanner: sends ICMP echo requests to the first address of each record, up to three
// a record spaced 1.0 second apart, marks the records that answer alive and reports each once.
// The run ends once no record is waiting for an answer or a further request. A class-factory
// service: the platform back end registers under "YNetScannerICMP".

#include "ZoduDideruz/NetScanner/YNetScannerIPRange.h"

class YNetScannerICMP : public YNetScannerIPRange {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kMaximumRequests = 3;
    static constexpr double kRequestSpacing = 1.0;
    static constexpr double kIdlePause = 0.01;

    // A new instance of the registered back end, or null.
    static YSmartPtr<YNetScannerICMP> create();

    void* cast(YClassName name) const override;
    bool isAvailable() override = 0;

protected:
    YNetScannerICMP() = default;
};
