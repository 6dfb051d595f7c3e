#pragma once
// Headless stand-in for the viewer renderer, until the viewer scene takes its place: it keeps
// the session's layers and the desktop rectangle and draws nothing. Registered with the class
// factory under MHVPRenderer as "HVGLRenderer".

#include "Engine/ViewerScene/Layers/HVGLLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YMutexInline.h"

#include <cstdint>
#include <vector>

class HVGLRenderer : public YObject, public MHVPRenderer {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static void registerClass();

    HVGLRenderer() = default;
    void* cast(YClassName name) const override;

    void addLayer(HVPLayer* layer) override;
    void removeLayer(HVPLayer* layer) override;
    YIntRect desktopRect() const override;
    void setDesktopRect(YIntRect rect) override;

    int64_t layerCount() const;
    // The index-th layer, retained; null past the end.
    YSmartPtr<HVGLLayer> layerAtIndex(int64_t index) const;

private:
    mutable YMutexInline mutex_;
    std::vector<YSmartPtr<HVGLLayer>> layers_;
    YIntRect desktopRect_;
};
