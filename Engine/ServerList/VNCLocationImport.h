#pragma once
// New VNC entries from VNC location files: XML property lists whose root dictionary holds the
// string "URL" (a VNC URL with a host and an optional port); nothing else in them is read.

#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YData.h"

class HVServerList;

class VNCLocationImport {
public:
    // Location files are tiny; larger data is refused before it is read.
    static constexpr uint64_t kMaxFileSize = 1024 * 1024;

    // 0 and the new settings, or -1 with nothing created.
    static YResult importData(const YString* name, const YData* data, HVServerList* serverList,
                              YSmartPtr<RFBServerSettings>* settings);

    VNCLocationImport() = delete;
};
