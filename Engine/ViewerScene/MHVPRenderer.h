#pragma once
// The renderer a session draws through: it takes the session's layers and holds the displayed
// desktop rectangle. Called from the session's protocol thread.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YIntRect.h"

class HVPLayer;

class MHVPRenderer : public MObject {
public:
    static const YClassName kClassName; // "MHVPRenderer"

    // Layers that are no HVGLLayer are not taken.
    virtual void addLayer(HVPLayer* layer) = 0;
    // Every held layer equal to it; nothing when it is not held.
    virtual void removeLayer(HVPLayer* layer) = 0;
    virtual YIntRect desktopRect() const = 0;
    virtual void setDesktopRect(YIntRect rect) = 0;

protected:
    MHVPRenderer() = default;
    ~MHVPRenderer() = default;
};
