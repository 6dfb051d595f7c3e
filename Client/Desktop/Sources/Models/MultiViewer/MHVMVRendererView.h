#pragma once
// What the multi-viewer's bridge asks of its grid view: the tiles, one per item, each with its
// renderer, title, status, spinner, error icon and user picture, and the pages with their
// slideshow. The OpenGL grid view of the user-interface module registers with the class factory
// under kOpenGLClassName; the Metal one is HVMVRendererViewMetal. The view reports what the user
// does (selection, double-click, removal, dropped servers, page changes) through the bridge.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YRect.h"

#include <cstdint>

class HVMVCocoaViewer;
class MHVPRenderer;
class YBitmap;
class YDictionary;
class YString;

class MHVMVRendererView : public MObject {
public:
    static const YClassName kClassName;       // "MHVMVRendererView"
    static const YClassName kOpenGLClassName; // "MHVMVRendererView.OpenGL"
    // Width and height follow the window.
    static constexpr uint32_t kAutoresizeWidthAndHeight = 18;

    // Reads "initialItemsCount", "multiViewerGridItemWidth", "multiViewerShowServerInfo" and
    // "multiViewerShowUserIcon"; a failure is reported through the bridge's rendererInitError
    // while it runs.
    virtual void initWithFrame(YRect frame, YDictionary* properties, HVMVCocoaViewer* viewer) = 0;
    virtual void cleanup() = 0;
    virtual void setAutoresizingMask(uint32_t mask) = 0;

    virtual void setItemsCount(int64_t count) = 0;
    virtual void setErrorString(const YString* text) = 0;
    virtual void zoomSelectedItem() = 0;
    virtual void removeSelectedItem() = 0;
    // -1 when none.
    virtual int32_t indexOfSelectedItem() const = 0;
    // Borrowed: the view keeps the renderer as long as the item.
    virtual MHVPRenderer* rendererForItem(int32_t index) = 0;

    virtual void setTitle(const YString* title, int32_t index) = 0;
    virtual void setSubtitle(const YString* subtitle, int32_t index) = 0;
    virtual void setUserIcon(YBitmap* icon, int32_t index) = 0;
    virtual void setSpinnerVisibility(bool visible, int32_t index) = 0;
    virtual void setIconVisibility(bool visible, int32_t index) = 0;
    virtual void startFBReloadForItem(int32_t index) = 0;

    virtual void slideshowPrevPage() = 0;
    virtual void slideshowNextPage() = 0;
    // 0 stops the page turning.
    virtual void slideshowSetPeriod(double seconds) = 0;
    virtual void setGridItemWidth(double width) = 0;
    virtual void setServerInfoVisible(bool visible) = 0;
    virtual void setUserIconVisible(bool visible) = 0;

protected:
    MHVMVRendererView() = default;
    ~MHVMVRendererView() = default;
};
