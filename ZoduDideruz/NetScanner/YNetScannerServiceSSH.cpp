#include "ZoduDideruz/NetScanner/YNetScannerServiceSSH.h"

#include <cstring>

const YClassName YNetScannerServiceSSH::kClassName = "YNetScannerServiceSSH";

YNetScannerServiceSSH::YNetScannerServiceSSH(int64_t port, bool valid) : YNetScannerService(kSSH, port, valid)
{
}

void* YNetScannerServiceSSH::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScannerService::cast(name);
}

bool YNetScannerServiceSSH::validate()
{
    YSmartPtr<YMutableData> bytes = received();
    return bytes->length() >= 4 && std::memcmp(bytes->bytes(), "SSH-", 4) == 0;
}
