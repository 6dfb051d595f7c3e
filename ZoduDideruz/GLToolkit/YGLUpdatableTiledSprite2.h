#pragma once
// A tiled sprite over a bitmap its owner keeps drawing into: a new bitmap object is only kept,
// and instead of rebuilding, the owner marks changed rectangles and asks for an update, which
// uploads only the tiles under them (or rebuilds all when the grid is marked).
//
// Keys: 24 update now (any value), 25 option flag (a YNumber bool, stored only), 26 mark dirty
// (a YGLYIntRectValue).

#include "ZoduDideruz/GLToolkit/YGLTiledSprite2.h"

class YGLUpdatableTiledSprite2 : public YGLTiledSprite2 {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kUpdateNowKey = 24;
    static constexpr int32_t kOptionFlagKey = 25;
    static constexpr int32_t kMarkDirtyKey = 26;

    static YSmartPtr<YGLUpdatableTiledSprite2> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void applyBitmap(YBitmap* bitmap) override { storeBitmap(bitmap); }
    // The full rebuild, which also forgets the marked rectangle.
    void rebuildTiles() override;

    void addDirtyRect(YIntRect rect);
    // Runs once every mark queued before it has been merged.
    void requestUpdate();
    bool optionFlag() const { return optionFlagFor(kOptionFlagKey); }
    void setOptionFlag(bool flag);

protected:
    bool readyToRebuild() const override { return false; }
};
