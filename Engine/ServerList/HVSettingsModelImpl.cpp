#include "Engine/ServerList/HVSettingsModelImpl.h"

const YClassName HVSettingsModelImpl::kClassName = "HVSettingsModelImpl";

void* HVSettingsModelImpl::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSettingsModelBuilder::cast(name);
}
