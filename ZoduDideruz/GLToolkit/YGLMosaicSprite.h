#pragma once
// A sprite that repeats its bitmap across its frame from the bottom-left, cutting the last
// column and the bottom row to fit. It builds its own model (the sprite's, key 12, is ignored)
// whenever the bitmap or the frame changes.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include <vector>

class YGLMosaicSprite : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLMosaicSprite> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;
    void applyBitmap(YBitmap* bitmap) override;
    void applyFrame(YRect frame) override;

    // The quads (x, y, z, s, t per vertex, four vertices a cell) covering a w × h frame with a
    // tw × th picture, row by row from y = 0 and column by column from x = 0.
    static std::vector<float> mosaicVertices(double w, double h, double tw, double th);
    bool needsRebuild() const { return rebuild_; }

private:
    void rebuildMosaic();

    bool rebuild_ = false;
};
