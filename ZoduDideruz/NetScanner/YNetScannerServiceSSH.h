#pragma once
// The SSH service: its probe passes on the first four bytes of the server's banner, "SSH-";
// the rest of the banner is never read.

#include "ZoduDideruz/NetScanner/YNetScannerService.h"

class YNetScannerServiceSSH : public YNetScannerService {
    Y_DECLARE_CLASS_NAME()
public:
    YNetScannerServiceSSH(int64_t port, bool valid);
    void* cast(YClassName name) const override;

    int32_t expectedLength() const override { return 4; }
    bool validate() override;
};
