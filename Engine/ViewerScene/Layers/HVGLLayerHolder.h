#pragma once
// The ordered layers of one remote desktop and the desktop rectangle they live in. Every change
// is a property transaction of the holder's render manager, so any thread may make one; the
// layers are linked into the scene when the change is applied in the drawing pass. Each layer's
// sprite becomes a child of the holder, in array order, above every drop shadow, which live in a
// container that is the holder's first child.
//
// Keys: 10 desktop rectangle (YGLYIntRectValue), 11 layer array (YMutableArray), 12 alpha mode,
// 13 shadow bitmap, 14 shadows shown (YNumber booleans). A null value resets the field.

#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YMutableArray.h"

class HVGLLayer;
class YBitmap;

class HVGLLayerHolder : public YGLSceneObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kDesktopRectKey = 10;
    static constexpr int32_t kLayersKey = 11;
    static constexpr int32_t kAlphaModeKey = 12;
    static constexpr int32_t kShadowBitmapKey = 13;
    static constexpr int32_t kShadowsShownKey = 14;

    // Attached to the manager, with no layers and shadows shown.
    static YSmartPtr<HVGLLayerHolder> create(YGLRenderManager* manager);
    HVGLLayerHolder();
    ~HVGLLayerHolder() override;
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;

    // Both read the newest pending array and submit a changed copy under the manager's mutex, so
    // two of them from different threads never lose one another's change.
    void addLayer(HVGLLayer* layer);
    // Every entry equal to the layer.
    void removeLayer(const YObject* layer);
    // The newest pending array (never null).
    YSmartPtr<YArray> layers() const;
    const YMutableArray* appliedLayers() const { return layers_.get(); }

    // The newest submitted value.
    YIntRect desktopRect() const;
    void setDesktopRect(YIntRect rect);
    YIntRect appliedDesktopRect() const { return desktopRect_; }
    void setAlphaMode(bool alpha);
    void setShadowBitmap(YBitmap* bitmap);
    void setShadowsShown(bool shown);
    bool appliedShadowsShown() const { return shadowsShown_; }

    // Any pending layer needs an update before the next frame; *reportsArea (when given) tells
    // whether every such layer reports the area its update changes.
    bool hasPendingContent(bool* reportsArea = nullptr) const;
    // False without pending layers, else whether every one has content.
    bool hasContent() const;
    // The same over the applied layers.
    bool appliedHasContent() const;
    // The drawing pass's per-frame update of every applied layer, which may add flag bits.
    void updateLayers(uint32_t* flags);
    void setLayersSmooth(bool smooth);
    void reloadLayers();

private:
    void applyLayers(YMutableArray* layers);
    void detachLayer(HVGLLayer* layer);
    void attachLayer(HVGLLayer* layer);
    template <class F> void forEachApplied(F&& visit) const;

    YSmartPtr<YGLSceneObject> shadowContainer_;
    YSmartPtr<YMutableArray> layers_;
    YIntRect desktopRect_;
    YSmartPtr<YBitmap> shadowBitmap_;
    bool shadowsShown_ = true;
};
