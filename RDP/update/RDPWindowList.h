#pragma once
// The server's RemoteApp windows by id, each change told to the session's delegate, and the
// graphics-pipeline surfaces mapped to them.

#include "RDP/update/RDPWindow.h"
#include "RDP/update/RDPWindowMapping.h"
#include "RDP/update/RdpDelegateList.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class RDPWindowList : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit RDPWindowList(rdpRail* rail);
    ~RDPWindowList() override;
    void* cast(YClassName name) const override;

    YSmartPtr<RDPWindow> windowForId(uint32_t windowId) const;
    YSmartPtr<YMutableDictionary> windowDictionary() const { return windows; }
    // Replaces an older mapping of the surface.
    void addSurfaceMapping(uint32_t surfaceId, uint32_t windowId, uint32_t width, uint32_t height);
    // Found is set when the surface has a mapping; width and height only when its window exists.
    YSmartPtr<RDPWindow> windowForSurface(uint32_t surfaceId, uint32_t* width, uint32_t* height, bool* found) const;

    void createOrUpdate(const rdpWindowOrderInfo* info, rdpWindowStateOrder* state);
    void update(const rdpWindowOrderInfo* info, rdpWindowStateOrder* state);
    void remove(uint32_t windowId);
    void removeAll();

    rdpRail* rail = nullptr;
    YSmartPtr<YMutableDictionary> windows;
    YSmartPtr<YMutableDictionary> mappings;
    RdpDelegateList<RDPWindowMapping*> onMappedWindowCreated;

private:
    void notifyChanges(RDPWindow* window, uint32_t flags);
};
