#pragma once
// The host names of computers reached through the cloud service: a machine UID followed by the
// cloud domain suffix. The product's own domain suffix sits beside it for the connection URLs
// that name such computers. Both are deployment settings; until a cloud service is deployed they
// lie under the reserved ".invalid" domain, so no such name ever resolves.

#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

class HVCloudDomain {
public:
    static constexpr const char* kCloudDomainSuffix = ".cloud.halvane.invalid";
    static constexpr const char* kProductDomainSuffix = ".halvane.invalid";

    static YSmartPtr<YString> cloudDomainSuffix();
    static YSmartPtr<YString> productDomainSuffix();

    // The machine UID followed by the cloud domain suffix; null for a null or empty UID, which
    // names no computer.
    static YSmartPtr<YString> addressForMachineUID(const YString* machineUID);
    // The address less the cloud domain suffix, and when that still holds a ".", only its part
    // before the last "."; null when the address does not end with the suffix or nothing is left.
    static YSmartPtr<YString> machineUIDForAddress(const YString* address);

    HVCloudDomain() = delete;
};
