/*
 * Applies windowing orders to a session's window list and icon cache and reports the results to a
 * delegate. init builds the list and an empty cache sized by the settings;
 * rail_register_update_callbacks then fills the update object's slots with lambdas that hold the
 * rail pointer. Window orders go to the list, while icon orders use the cache and reach the
 * delegate only when there is an icon to show. The cache owns its icons, so a window never shares
 * one with it. release undoes init, and no window handler may run after it, since they use the
 * list without a null check.
 */
#include "RDP/update/RdpRail.h"
#include "RDP/portability/WinLog.h"

#include "RDP/update/RdpSettings.h"
#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdio>
#include <cstdlib>

namespace {

const char* const kRdpRailTag = "rail";
// An icon with this entry number is shown but not kept. The handlers for new icons test for it
// before they touch the cache, so it is not logged as an invalid index.
constexpr uint32_t kRdpRailNotCached = 0xFFFF;

void rdpRailLog(const char* handler)
{
    YLog(kRdpRailTag, nullptr, kYLogLevelDebug, "%s", handler);
}

// Only the low 8 bits of the id and the low 16 of the entry count, and lookup and store must mask
// the same way when they index. With 3 tables, id 0x102 means table 2 and passes, while id 3 is
// logged and refused.
bool rdpRailIconSlotValid(const rdpWindowIconCache* cache, uint32_t cacheId, uint32_t cacheEntry)
{
    const uint32_t id = cacheId & 0xFF, entry = cacheEntry & 0xFFFF;
    if (id >= cache->cacheCount) {
        wpl_log("hrdp.update", kYLogLevelDebug, "invalid window icon cache id:%d\n", int(id));
        return false;
    }
    if (entry >= cache->entriesPerCache) {
        wpl_log("hrdp.update", kYLogLevelDebug, "invalid window icon cache index:%d in cache id:%d\n", int(entry), int(id));
        return false;
    }
    return true;
}

void rdpRailWindowIcon(rdpRail* rail, const rdpWindowOrderInfo* info, rdpWindowIconOrder* order)
{
    rdpRailLog("rail_WindowIcon");
    rdpIconInfo* icon = order->iconInfo;
    // Taking the icon out of the order moves its ownership here, so whoever cleans up the order
    // cannot free it a second time. From here on each path must free it or hand it on.
    order->iconInfo = nullptr;
    if (!icon) return;
    if (icon->cacheEntry != kRdpRailNotCached)
        if (rdpIconInfo* copy = icon_info_copy(icon)) rail->iconCache->store(icon->cacheId, icon->cacheEntry, copy);
    // The cache was filled before this lookup on purpose of order: an icon for an unknown window
    // is still stored, and a later cached-icon order can use it.
    YSmartPtr<RDPWindow> window = rail->windowList->windowForId(info->windowId);
    if (!window) {
        icon_info_free(icon);
        return;
    }
    // The holder takes the order's own icon, while the cache got the copy. Nothing here frees
    // either once setIcon has them.
    auto* holder = new rdpIconHolder{icon, (info->fieldFlags & kRdpWindowOrderFieldBigIcon) != 0};
    window->setIcon(holder);
    if (rail->delegate) rail->delegate->railWindowIconChanged(window.get(), holder, rail);
}

void rdpRailCachedIcon(rdpRail* rail, const rdpWindowOrderInfo* info, const rdpWindowCachedIconOrder* order)
{
    rdpRailLog("rail_WindowCachedIcon");
    YSmartPtr<RDPWindow> window = rail->windowList->windowForId(info->windowId);
    if (!window) return;
    const rdpIconInfo* cached = rail->iconCache->lookup(order->cacheId, order->cacheEntry);
    if (!cached) return;
    // The window keeps a copy: the cache entry may be replaced while the window shows it.
    rdpIconInfo* icon = icon_info_copy(cached);
    if (!icon) return;
    auto* holder = new rdpIconHolder{icon, (info->fieldFlags & kRdpWindowOrderFieldBigIcon) != 0};
    window->setIcon(holder);
    if (rail->delegate) rail->delegate->railWindowIconChanged(window.get(), holder, rail);
}

// The notification icon's picture: cached, or a copy of the order's (kept in the cache when it
// names an entry), or none. *owned is set when the caller frees the result.
const rdpIconInfo* rdpRailNotifyIcon(rdpRail* rail, const rdpWindowOrderInfo* info,
                                     const rdpNotifyIconStateOrder* state, rdpIconInfo** owned)
{
    *owned = nullptr;
    // The cached flag wins when both icon flags are set. The result then belongs to the cache, so
    // *owned stays null.
    if (info->fieldFlags & kRdpWindowOrderCachedIcon)
        return rail->iconCache->lookup(state->cachedIcon.cacheId, state->cachedIcon.cacheEntry);
    if (!(info->fieldFlags & kRdpWindowOrderIcon)) return nullptr;
    rdpIconInfo* copy = icon_info_copy(&state->icon);
    if (!copy) return nullptr;
    // The slot is checked before store because store frees an icon it refuses, and the pointer
    // returned below would then dangle. With a bad slot the icon is still shown, but the caller
    // owns it.
    if (copy->cacheEntry != kRdpRailNotCached && rdpRailIconSlotValid(rail->iconCache, copy->cacheId, copy->cacheEntry)) {
        rail->iconCache->store(copy->cacheId, copy->cacheEntry, copy);
        return copy;
    }
    *owned = copy;
    return copy;
}

void rdpRailNotifyIconChanged(rdpRail* rail, const rdpWindowOrderInfo* info, const rdpNotifyIconStateOrder* state,
                              bool created)
{
    rdpRailLog(created ? "rail_NotifyIconCreate" : "rail_NotifyIconUpdate");
    rdpIconInfo* owned = nullptr;
    const rdpIconInfo* icon = rdpRailNotifyIcon(rail, info, state, &owned);
    if (icon && rail->delegate) {
        if (created)
            rail->delegate->railNotifyIconCreated(info->notifyIconId, info->windowId, icon);
        else
            rail->delegate->railNotifyIconUpdated(info->notifyIconId, info->windowId, icon);
    }
    // Freed only after the delegate has returned, so a delegate that wants to keep an uncached
    // picture must copy it during the call. For a cached picture or none, owned is null here.
    icon_info_free(owned);
}

} // namespace

rdpIconInfo* rdpWindowIconCache::lookup(uint32_t cacheId, uint32_t cacheEntry) const
{
    if (!rdpRailIconSlotValid(this, cacheId, cacheEntry)) return nullptr;
    return cacheTables[cacheId & 0xFF][cacheEntry & 0xFFFF].icon;
}

void rdpWindowIconCache::store(uint32_t cacheId, uint32_t cacheEntry, rdpIconInfo* icon)
{
    if (!rdpRailIconSlotValid(this, cacheId, cacheEntry)) {
        icon_info_free(icon);
        return;
    }
    rdpWindowIconEntry& entry = cacheTables[cacheId & 0xFF][cacheEntry & 0xFFFF];
    // Storing the pointer that the entry already holds must not free it, or the entry would keep a
    // dead icon.
    if (entry.icon != icon) icon_info_free(entry.icon);
    entry.icon = icon;
}

// The cache and the list are both given this rail's address, so the rail must not move afterwards.
// Null settings give a cache with no tables, in which every slot is out of range.
void rdpRail::init(rdpClientSettings* s, MrailDelegate* d)
{
    settings = s;
    delegate = d;
    iconCache = new rdpWindowIconCache;
    iconCache->rail = this;
    iconCache->cacheCount = uint8_t(s ? s->iconCacheCount : 0);
    iconCache->entriesPerCache = uint16_t(s ? s->iconCacheEntries : 0);
    iconCache->cacheTables = new rdpWindowIconEntry*[iconCache->cacheCount ? iconCache->cacheCount : 1];
    // The trailing () zeroes the entries. store and release pass whatever pointer an entry holds
    // to icon_info_free, so an unset one must be null and not garbage.
    for (uint32_t i = 0; i < iconCache->cacheCount; ++i)
        iconCache->cacheTables[i] = new rdpWindowIconEntry[iconCache->entriesPerCache]();
    windowList = YMake<RDPWindowList>(this);
}

// The loops use the cache's own counts, the ones it was allocated with, so later changes to the
// settings do no harm. Both pointers end up null, which makes a second call do nothing.
void rdpRail::release()
{
    if (iconCache) {
        for (uint32_t i = 0; i < iconCache->cacheCount; ++i) {
            for (uint32_t j = 0; j < iconCache->entriesPerCache; ++j) icon_info_free(iconCache->cacheTables[i][j].icon);
            delete[] iconCache->cacheTables[i];
        }
        delete[] iconCache->cacheTables;
        delete iconCache;
        iconCache = nullptr;
    }
    windowList = nullptr;
}

// The lambdas capture the bare rail pointer and do not keep the rail alive, so it must outlast the
// last order dispatched through this update object.
void rail_register_update_callbacks(rdpRail* rail, rdpUpdate* update)
{
    rdpUpdateWindow& w = *update->window;
    w.windowCreateHandler = [rail](void*, const rdpWindowOrderInfo* info, rdpWindowStateOrder* state) {
        rdpRailLog("rail_WindowCreate");
        rail->windowList->createOrUpdate(info, state);
    };
    w.windowUpdateHandler = [rail](void*, const rdpWindowOrderInfo* info, rdpWindowStateOrder* state) {
        rdpRailLog("rail_WindowUpdate");
        rail->windowList->update(info, state);
    };
    w.windowDeleteHandler = [rail](void*, const rdpWindowOrderInfo* info) {
        rdpRailLog("rail_WindowDelete");
        rail->windowList->remove(info->windowId);
    };
    w.windowIconHandler = [rail](void*, const rdpWindowOrderInfo* info, rdpWindowIconOrder* order) {
        rdpRailWindowIcon(rail, info, order);
    };
    w.windowCachedIconHandler = [rail](void*, const rdpWindowOrderInfo* info, const rdpWindowCachedIconOrder* order) {
        rdpRailCachedIcon(rail, info, order);
    };
    w.notifyIconCreateHandler = [rail](void*, const rdpWindowOrderInfo* info, const rdpNotifyIconStateOrder* state) {
        rdpRailNotifyIconChanged(rail, info, state, true);
    };
    w.notifyIconUpdateHandler = [rail](void*, const rdpWindowOrderInfo* info, const rdpNotifyIconStateOrder* state) {
        rdpRailNotifyIconChanged(rail, info, state, false);
    };
    // Notification icons are not kept in the window list, so a delete is passed on as the two ids
    // without checking that the icon was ever created.
    w.notifyIconDeleteHandler = [rail](void*, const rdpWindowOrderInfo* info) {
        rdpRailLog("rail_NotifyIconDelete");
        if (rail->delegate) rail->delegate->railNotifyIconDeleted(info->notifyIconId, info->windowId);
    };
    w.monitoredDesktopHandler = [rail](void*, const rdpWindowOrderInfo*, const rdpMonitoredDesktopOrder* desktop) {
        rdpRailLog("rail_MonitoredDesktop");
        if (rail->delegate)
            rail->delegate->railMonitoredDesktop(desktop->windowIds, desktop->numWindowIds, desktop->activeWindowId);
    };
    w.nonMonitoredDesktopHandler = [rail](void*, const rdpWindowOrderInfo* info) {
        rdpRailLog("rail_NonMonitoredDesktop");
        // The window is looked up and reported before removeAll empties the list. It may be null
        // when the id is unknown, and the delegate is called even then.
        YSmartPtr<RDPWindow> window = rail->windowList->windowForId(info->windowId);
        if (rail->delegate) rail->delegate->railNonMonitoredDesktop(window.get());
        rail->windowList->removeAll();
    };
}
