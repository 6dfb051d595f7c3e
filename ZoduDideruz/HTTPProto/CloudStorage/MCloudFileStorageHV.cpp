#include "ZoduDideruz/HTTPProto/CloudStorage/MCloudFileStorageHV.h"

const YClassName MCloudFileStorageHV::kClassName = "MCloudFileStorageHV";
