// Registers the Dropbox files-API storage as the implementation of the cloud file storage.

#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorageDropbox.h"

#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterCloudStorage()
{
    YClassFactory::sharedFactory()->registerImplementation(YCloudFileStorageDropbox::kClassName,
                                                           YCloudFileStorage::kClassName,
                                                           &YCloudFileStorageDropbox::create, 1);
}
