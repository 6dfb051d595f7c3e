#pragma once
// The shares of the local pane: the mounted volumes first, then the well-known folders that the
// system has, each with its flags.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"

#include <vector>

class YSystemDirectories;

// One mounted volume as the desktop reports it; a missing name is the path's last component.
struct HVFXLocalVolume {
    YSmartPtr<YString> path;
    YSmartPtr<YString> name;
    bool isReadCapable = true;
    bool isWriteCapable = true;
};

class HVFXLocalShares {
public:
    HVFXLocalShares() = delete;

    // HVPFileClientShare objects; volumes without a path are left out.
    static YSmartPtr<YArray> shares(const std::vector<HVFXLocalVolume>& volumes, const YSystemDirectories* folders);
};
