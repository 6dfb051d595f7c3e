#include "ZoduDideruz/NetScanner/YNetScannerServiceARD.h"

#include <cstring>

const YClassName YNetScannerServiceARD::kClassName = "YNetScannerServiceARD";

YNetScannerServiceARD::YNetScannerServiceARD(int64_t port, bool valid) : YNetScannerService(kARD, port, valid)
{
}

void* YNetScannerServiceARD::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetScannerService::cast(name);
}

void YNetScannerServiceARD::setVersions(const uint8_t first[3], const uint8_t second[3])
{
    std::memcpy(firstVersion_, first, sizeof firstVersion_);
    std::memcpy(secondVersion_, second, sizeof secondVersion_);
}

void YNetScannerServiceARD::setObjects(YObject* first, YObject* second)
{
    firstObject_ = first;
    secondObject_ = second;
}
