#pragma once
// A soft drop shadow around a layer: a ring of eight quads stretched from one small shadow
// bitmap, its corners at the bitmap's own size in points outside the sprite's frame, its edges
// stretched along the frame. Drawn with the viewer's shadow effect (11) over the shadow model
// (key 6), which the scene's owner registers once with registerShadowModel.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

class YGLModel;
class YGLVertexRepo;

class HVGLShadowSprite : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kShadowModel = 6;
    static constexpr int32_t kShadowEffect = 11;

    static YSmartPtr<HVGLShadowSprite> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    void render(YGLRenderInfo* info) override;
    // Also works out the ring's width and the texture step from the bitmap.
    void applyBitmap(YBitmap* bitmap) override;

    // The ring's width outside the frame, in points, and the texture step from a corner to the
    // middle of the bitmap.
    YPoint border() const { return border_; }
    YPoint textureOffset() const { return textureOffset_; }

    // The sixteen vertices (corner, push direction, texture coordinate, texture direction) and
    // the sixteen triangles of the ring; the middle under the layer is left open.
    static YSmartPtr<YGLModel> makeShadowModel();
    static void registerShadowModel(YGLVertexRepo* repo);

private:
    YPoint border_;
    YPoint textureOffset_;
};
