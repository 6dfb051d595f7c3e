/*
 * Keeps the windows in a dictionary by id and reports their changes to the delegate found through
 * the rail. Creation orders for an id already held are handled as updates, and update orders for
 * unknown ids are dropped. Surface mappings live in a second dictionary by surface id and may be
 * added before their window exists; creating the window then fires onMappedWindowCreated. Removing
 * windows leaves the mappings in place.
 */
#include "RDP/update/RDPWindowList.h"

#include "RDP/update/RdpRail.h"

#include "RizuDuvadudova/YArray.h"

const YClassName RDPWindowList::kClassName = "RDPWindowList";

namespace {

YSmartPtr<YNumber> windowListKey(uint32_t id)
{
    return YNumber::numberWithUnsignedInt(id);
}

MrailDelegate* windowListDelegate(const rdpRail* rail)
{
    // Looked up again for every notification, so the list keeps working with no rail or delegate
    // and simply tells nobody.
    return rail ? rail->delegate : nullptr;
}

} // namespace

RDPWindowList::RDPWindowList(rdpRail* owner) : rail(owner), windows(YMutableDictionary::dictionary()) {}

RDPWindowList::~RDPWindowList()
{
    onMappedWindowCreated.clear();
}

void* RDPWindowList::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<RDPWindow> RDPWindowList::windowForId(uint32_t windowId) const
{
    return windows->objectForKeyAs<RDPWindow>(windowListKey(windowId).get());
}

void RDPWindowList::addSurfaceMapping(uint32_t surfaceId, uint32_t windowId, uint32_t width, uint32_t height)
{
    // The dictionary is made on first use, so the other methods must allow for mappings being
    // null. The window id is not checked here, as that window may come later.
    if (!mappings) mappings = YMutableDictionary::dictionary();
    YSmartPtr<RDPWindowMapping> mapping = YMake<RDPWindowMapping>(surfaceId, windowId, width, height);
    mappings->setObjectForKey(mapping.get(), mapping->surfaceId.get());
}

// Has three outcomes: no mapping gives null with found false; a mapping whose window is absent
// gives null with found true; otherwise the window is returned with the mapped size. On the first
// two, width and height are left untouched, so the caller must not read them unless a window came
// back.
YSmartPtr<RDPWindow> RDPWindowList::windowForSurface(uint32_t surfaceId, uint32_t* width, uint32_t* height,
                                                     bool* found) const
{
    *found = false;
    if (!mappings) return nullptr;
    YSmartPtr<RDPWindowMapping> mapping = mappings->objectForKeyAs<RDPWindowMapping>(windowListKey(surfaceId).get());
    if (!mapping) return nullptr;
    *found = true;
    YSmartPtr<RDPWindow> window = windowForId(mapping->windowId->unsignedIntValue());
    if (window) {
        *width = mapping->mappedWidth;
        *height = mapping->mappedHeight;
    }
    return window;
}

void RDPWindowList::createOrUpdate(const rdpWindowOrderInfo* info, rdpWindowStateOrder* state)
{
    if (windowForId(info->windowId)) {
        update(info, state);
        return;
    }
    YSmartPtr<RDPWindow> window = YMake<RDPWindow>(rail, info->windowId);
    window->applyState(info, state);
    // A new window gets its title converted whether or not the order carried one, and before the
    // delegate sees the window.
    window->rebuildTitle();
    if (MrailDelegate* delegate = windowListDelegate(rail)) {
        // The window enters the dictionary only after these calls, so windowForId returns null for
        // it while they run; the delegate has to use the pointer it is given.
        delegate->railWindowCreated(window.get());
        if (info->fieldFlags & kRdpWindowOrderFieldWindowRects) delegate->railWindowRectsChanged(window.get());
        if (info->fieldFlags & kRdpWindowOrderFieldVisibility) delegate->railVisibilityChanged(window.get());
    }
    windows->setObjectForKey(window.get(), windowListKey(info->windowId).get());
    if (!mappings) return;
    YSmartPtr<YMutableArray> all = mappings->allValues();
    // Runs after the window is stored, so a listener can already reach it through
    // windowForSurface. The search ends at the first match, giving at most one event per created
    // window.
    for (uint64_t i = 0; i < all->count(); ++i) {
        YSmartPtr<RDPWindowMapping> mapping = all->objectAtIndexAs<RDPWindowMapping>(i);
        if (mapping && mapping->windowId->unsignedIntValue() == info->windowId) {
            onMappedWindowCreated.fire(mapping.get());
            break;
        }
    }
}

void RDPWindowList::update(const rdpWindowOrderInfo* info, rdpWindowStateOrder* state)
{
    YSmartPtr<RDPWindow> window = windowForId(info->windowId);
    // Returning before applyState leaves the rectangle arrays with the order.
    if (!window) return;
    window->applyState(info, state);
    notifyChanges(window.get(), info->fieldFlags);
}

void RDPWindowList::notifyChanges(RDPWindow* window, uint32_t flags)
{
    // Done before the delegate check, so the UTF-8 title stays current without a delegate and is
    // ready when railWindowTitleChanged is called.
    if (flags & kRdpWindowOrderFieldTitle) window->rebuildTitle();
    MrailDelegate* delegate = windowListDelegate(rail);
    if (!delegate) return;
    if (flags & kRdpWindowOrderFieldShow) delegate->railWindowShowStateChanged(window, window->showState);
    if (flags & kRdpWindowOrderFieldTitle) delegate->railWindowTitleChanged(window);
    // Four flags share one call, so an order that both moves and resizes the window is reported
    // once.
    if (flags & (kRdpWindowOrderFieldResizeMarginX | kRdpWindowOrderFieldWindowSize |
                 kRdpWindowOrderFieldWindowOffset | kRdpWindowOrderFieldResizeMarginY))
        delegate->railWindowGeometryChanged(window);
    if (flags & kRdpWindowOrderFieldWindowRects) delegate->railWindowRectsChanged(window);
    if (flags & kRdpWindowOrderFieldVisibility) delegate->railVisibilityChanged(window);
}

void RDPWindowList::remove(uint32_t windowId)
{
    YSmartPtr<RDPWindow> window = windowForId(windowId);
    if (!window) return;
    // The delegate is told while the window is still in the dictionary, and the local smart
    // pointer keeps it alive through the removal.
    if (MrailDelegate* delegate = windowListDelegate(rail)) delegate->railWindowDeleted(window.get());
    windows->removeObjectForKey(windowListKey(windowId).get());
}

void RDPWindowList::removeAll()
{
    YSmartPtr<YMutableArray> all = windows->allValues();
    if (MrailDelegate* delegate = windowListDelegate(rail))
        for (uint64_t i = 0; i < all->count(); ++i)
            if (YSmartPtr<RDPWindow> window = all->objectAtIndexAs<RDPWindow>(i)) delegate->railWindowDeleted(window.get());
    windows->removeAllObjects();
}
