#include "ZoduDideruz/AppServices/YCloudAppSettings.h"

const YClassName YCloudAppSettings::kClassName = "YCloudAppSettings";

void* YCloudAppSettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAppSettings::cast(name);
}

int64_t YCloudAppSettings::reservedCloudResult()
{
    return 0;
}
