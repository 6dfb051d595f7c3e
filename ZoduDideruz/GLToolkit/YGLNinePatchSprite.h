#pragma once
// A sprite drawn from nine bitmaps as a stretchable frame: the four corners at their own size,
// the four edges stretched along one axis, the centre along both. The sprite's own bitmap (key
// 13) is ignored.
//
// Keys: 21 the patches (a YArray of nine bitmaps: top-left, top, top-right, left, centre, right,
// bottom-left, bottom, bottom-right; y grows upwards, so the top row is the high-y side). A
// missing patch is not drawn and counts as size 0.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "RizuDuvadudova/YArray.h"

#include <array>

class YGLNinePatchSprite : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kPatchesKey = 21;
    static constexpr int kPatchCount = 9;

    static YSmartPtr<YGLNinePatchSprite> create(YGLRenderManager* manager);
    ~YGLNinePatchSprite() override;
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void render(YGLRenderInfo* info) override;
    void applyFilteringMode(YGLTextureFilteringMode mode) override;

    YSmartPtr<YArray> patches() const;
    void setPatches(YArray* patches);
    YMutableArray* patchTextures() const { return textures_.get(); }

    // Where each patch goes in the frame, given each patch's size (0 for a missing one).
    static std::array<YRect, kPatchCount> patchRects(YRect frame, const std::array<YSize, kPatchCount>& sizes);

private:
    void applyPatches(YArray* patches);

    YSmartPtr<YArray> patches_;
    YSmartPtr<YMutableArray> textures_;
};
