#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorage.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YCloudFileStorage::kClassName = "YCloudFileStorage";

void* YCloudFileStorage::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YCloudFileStorage> YCloudFileStorage::storageForKind(YCloudFileStorageServerKind kind)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    const int64_t count = factory->implementationCount(true, kClassName);
    for (int64_t i = 0; i < count; ++i) {
        YSmartPtr<YCloudFileStorage> storage = YCast<YCloudFileStorage>(factory->createInstance(true, kClassName, i).get());
        if (storage && storage->setServerKind(kind)) return storage;
    }
    return nullptr;
}
