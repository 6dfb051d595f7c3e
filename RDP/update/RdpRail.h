#pragma once
// The RemoteApp side of a session: the window list, the window icon cache and the handlers that
// turn windowing orders into both and into the delegate's calls.

#include "RDP/update/MrailDelegate.h"
#include "RDP/update/RDPWindowList.h"
#include "RDP/update/RdpWindowOrders.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

struct rdpClientSettings;
struct rdpRail;
struct rdpUpdate;

struct rdpWindowIconEntry {
    rdpIconInfo* icon; // owned
    void* extra;
};

struct rdpWindowIconCache {
    rdpRail* rail = nullptr;
    uint8_t cacheCount = 0;
    uint16_t entriesPerCache = 0;
    rdpWindowIconEntry** cacheTables = nullptr;

    // Null (written to standard error) out of range; null for an empty entry too.
    rdpIconInfo* lookup(uint32_t cacheId, uint32_t cacheEntry) const;
    // Takes the icon, releasing the entry's; out of range the icon is released.
    void store(uint32_t cacheId, uint32_t cacheEntry, rdpIconInfo* icon);
};

struct rdpRail {
    rdpWindowIconCache* iconCache = nullptr;
    YSmartPtr<RDPWindowList> windowList;
    rdpClientSettings* settings = nullptr;
    MrailDelegate* delegate = nullptr;

    void init(rdpClientSettings* settings, MrailDelegate* delegate);
    // The icon cache with its icons and the list go.
    void release();
};

// The window handler slots of the update object, each handled by the rail.
void rail_register_update_callbacks(rdpRail* rail, rdpUpdate* update);
