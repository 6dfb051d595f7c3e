#include "ZoduDideruz/NetScanner/HVCloudDomain.h"

YSmartPtr<YString> HVCloudDomain::cloudDomainSuffix()
{
    return YString::stringWithUTF8String(kCloudDomainSuffix);
}

YSmartPtr<YString> HVCloudDomain::productDomainSuffix()
{
    return YString::stringWithUTF8String(kProductDomainSuffix);
}

YSmartPtr<YString> HVCloudDomain::addressForMachineUID(const YString* machineUID)
{
    if (!machineUID || machineUID->length() == 0) return nullptr;
    return machineUID->stringByAppendingString(cloudDomainSuffix());
}

YSmartPtr<YString> HVCloudDomain::machineUIDForAddress(const YString* address)
{
    YSmartPtr<YString> suffix = cloudDomainSuffix();
    if (!address || !address->hasSuffix(suffix)) return nullptr;
    YSmartPtr<YString> rest = address->substringToIndex(address->length() - suffix->length());
    YRange dot = rest->rangeOfStringWithOptions(YString::stringWithUTF8String(".").get(), kYStringBackwards);
    if (dot.location != static_cast<uint64_t>(YNotFound)) rest = rest->substringToIndex(dot.location);
    if (rest->length() == 0) return nullptr;
    return rest;
}
