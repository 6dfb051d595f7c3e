#pragma once
// The scanner that browses the local network's announced services. Its list stays live while
// browsing runs, so a union starts it again where other scanners rescan.

#include "ZoduDideruz/NetScanner/YNetScanner.h"

class YNetScannerBonjour : public YNetScanner {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

protected:
    YNetScannerBonjour() = default;
};
