#include "ZoduDideruz/AppServices/Platform/Linux/YCloudKeyValueStore.h"

const YClassName YCloudKeyValueStore::kClassName = "YCloudKeyValueStore";

void* YCloudKeyValueStore::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
