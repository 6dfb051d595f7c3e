#include "Engine/Hub/HVHyperSettings.h"

const YClassName HVHyperSettings::kClassName = "HVHyperSettings";

void* HVHyperSettings::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}
