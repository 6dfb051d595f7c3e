#pragma once
// The renderer a session draws through: it takes the session's layers, holds the displayed
// desktop rectangle and answers a few mode questions. Called from the session's protocol thread.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YIntRect.h"

#include "ZoduDideruz/GLToolkit/YGLContext.h"

class HVPLayer;

class MHVPRenderer : public MObject {
public:
    static const YClassName kClassName; // "MHVPRenderer"

    // The graphics context drawn with, retained; null before a view attached one.
    virtual YSmartPtr<YGLContext> renderContext() const = 0;
    // A transparent background, and layers drawn with their alpha when alphaLayers is set.
    virtual void setTransparentMode(bool alphaLayers) = 0;
    // The desktop drawn unscaled from the view's top-left corner.
    virtual void setWindowMode() = 0;
    // At least one layer, and every layer with valid content.
    virtual bool hasContent() const = 0;
    // Layers that are no HVGLLayer are not taken.
    virtual void addLayer(HVPLayer* layer) = 0;
    // Every held layer equal to it; nothing when it is not held.
    virtual void removeLayer(HVPLayer* layer) = 0;
    virtual YIntRect desktopRect() const = 0;
    virtual void setDesktopRect(YIntRect rect) = 0;
    // The layers held; a local window that shows a remote application window counts as shown
    // once it holds one.
    virtual int64_t layerCount() const { return 0; }
    // Whether the remote application window this renderer's local window shows is the active one.
    virtual void setActive(bool) {}
    // The session has written a whole frame into its layers: the renderer may show it now
    // rather than at its next refresh. True when a view draws the renderer's frames, so that
    // the frame is taken soon.
    virtual bool frameCompleted() { return false; }

protected:
    MHVPRenderer() = default;
    ~MHVPRenderer() = default;
};
