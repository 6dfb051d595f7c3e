#include "Engine/NetScanner/HVServerInfo.h"

#include "Engine/NetScanner/HVCloudDomain.h"

const YClassName HVServerInfo::kClassName = "HVServerInfo";

YSmartPtr<HVServerInfo> HVServerInfo::create(const YString* name, const YString* host)
{
    return YMake<HVServerInfo>(name, host);
}

HVServerInfo::HVServerInfo(const YString* name, const YString* host)
    : name_(const_cast<YString*>(name)), host_(const_cast<YString*>(host)),
      connections_(YMutableArray::array())
{
}

HVServerInfo::~HVServerInfo() = default;

void* HVServerInfo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YObject> HVServerInfo::copy() const
{
    return const_cast<HVServerInfo*>(this);
}

YSmartPtr<YString> HVServerInfo::cloudMachineUID() const
{
    return HVCloudDomain::machineUIDForAddress(host_);
}
