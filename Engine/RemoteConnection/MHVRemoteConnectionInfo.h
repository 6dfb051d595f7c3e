#pragma once
// What a session offers the statistics panel: its statistics dictionary, whose keys all begin
// with "kRemoteConnection".

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YSmartPtr.h"

class YDictionary;

class MHVRemoteConnectionInfo : public MObject {
public:
    static const YClassName kClassName; // "MHVRemoteConnectionInfo"

    // Null when the session has no statistics (yet).
    virtual YSmartPtr<YDictionary> connectionInfo() const = 0;

protected:
    MHVRemoteConnectionInfo() = default;
    ~MHVRemoteConnectionInfo() = default;
};
