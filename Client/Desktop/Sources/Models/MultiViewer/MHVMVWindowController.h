#pragma once
// What the multi-viewer's bridge asks of its window controller: the window with its toolbar and
// sheets. The user-interface module registers its implementation with the class factory under
// kClassName; the bridge makes one per multi-viewer. The window controller reports the user's
// answers, toolbar actions and option changes back through the bridge it was given.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YRect.h"

#include <cstdint>

class HVMVCocoaViewer;
class MHVMVRendererView;
class YDictionary;

class MHVMVWindowController : public MObject {
public:
    static const YClassName kClassName; // "MHVMVWindowController"

    // Makes the window (not yet shown) for the bridge, which it holds by plain pointer.
    virtual void initWithViewer(HVMVCocoaViewer* viewer) = 0;
    // The content rectangle of the window's frame; false when there is no window.
    virtual bool contentRect(YRect* rect) const = 0;
    virtual void setContentView(MHVMVRendererView* view) = 0;
    virtual void center() = 0;
    virtual void makeKeyAndOrderFront() = 0;
    // Asks the window to close; its closing reaches the bridge as windowWillClose.
    virtual void performClose() = 0;

    virtual void setItemWidth(double width) = 0;
    virtual void setQuality(int32_t quality) = 0;
    virtual void setItemCount(int64_t count) = 0;
    virtual void setSlideshowEnabled(bool enabled) = 0;
    virtual void setSlideshowPlaying(bool playing) = 0;
    virtual void setObserveEnabled(bool observe, bool control, bool curtain) = 0;
    virtual void setRemoveEnabled(bool enabled) = 0;
    virtual void showOptionsSheet(YDictionary* properties) = 0;

    // The credential sheet, one request dictionary at a time.
    virtual void requestSecurityType(YDictionary* request) = 0;
    virtual void requestSessionSelect(YDictionary* request) = 0;
    virtual void requestSSHKeyPassphrase(YDictionary* request) = 0;
    virtual void requestSSHPassword(YDictionary* request) = 0;
    virtual void requestHVPAuthType(YDictionary* request) = 0;
    virtual void requestHVPSessionSelect(YDictionary* request) = 0;
    virtual void setShowSkipButton(bool show) = 0;

protected:
    MHVMVWindowController() = default;
    ~MHVMVWindowController() = default;
};
