#pragma once
// The part of a cloud file storage that is given the product's cloud session.

#include "RizuDuvadudova/MObject.h"

class HVGSConnection;

class MCloudFileStorageHV : public MObject {
public:
    static const YClassName kClassName; // "MCloudFileStorageHV"

    virtual void setCloudConnection(HVGSConnection* connection) = 0;

protected:
    MCloudFileStorageHV() = default;
    ~MCloudFileStorageHV() = default;
};
