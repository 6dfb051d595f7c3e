#pragma once
// The toolkit's drawable rectangle: a textured object drawn as the unit quad scaled to its frame
// (key 16, kept as the bounding box), with an alpha (key 17) and an optional mask bitmap (key
// 20, four bytes a pixel) that makes hit testing pixel-exact. Each prepare pass publishes the
// world matrix (key 18) and the frame offset the tree handed down (key 19), which hit tests
// read back, so events are tested against what was last drawn.

#include "ZoduDideruz/GLToolkit/YGLTexturedObject.h"

#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YRect.h"

class YGLSprite : public YGLTexturedObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kFrameKey = 16;
    static constexpr int32_t kAlphaKey = 17;
    static constexpr int32_t kWorldTransformKey = 18;
    static constexpr int32_t kFrameOffsetKey = 19;
    static constexpr int32_t kMaskBitmapKey = 20;

    // Allocates a sprite and gives it the manager's defaults.
    static YSmartPtr<YGLSprite> create(YGLRenderManager* manager);
    YGLSprite();
    ~YGLSprite() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    // The manager, then the unit quad with the texture upside down and the plain texture effect.
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    // A side of 0 takes the bitmap's size in points.
    YGLLayoutBox computeLayoutBox() override;
    YGLBBox frameBox() override;
    YGLBBox worldBoundingBox() override;
    void applyBitmap(YBitmap* bitmap) override;
    bool hitTestTouch(YGLTouch* touch) override;
    bool hitTestMouse(YGLMouseEvent* event) override;
    bool hitTestEvent(YGLHiLevelEvent* event) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;

    // From the newest submitted values, and from the applied ones.
    virtual bool hitTestPoint(YPoint point);
    virtual bool hitTestAppliedPoint(YPoint point);
    // A pure move requests no layout; a new size does.
    virtual void setFrame(YRect frame);
    virtual void applyFrame(YRect frame);
    virtual void applyAlpha(float alpha);
    // The newest bitmap's size in pixels.
    virtual YIntSize physicalBitmapSize() const;

    YRect frame() const;
    YRect appliedFrame() const;
    float alpha() const;
    float appliedAlpha() const { return alpha_; }
    void setAlpha(float alpha);
    void animateOwnAlpha(float end, float duration, float delay);
    void animateOwnAlphaFrom(float start, float end, float duration, float delay);
    // Over the sprite and every descendant, from this sprite's current alpha.
    void setAlphaRecursive(float alpha);
    void animateAlpha(float end, float duration, float delay);
    YSmartPtr<YBitmap> maskBitmap() const;
    void setMaskBitmap(YBitmap* mask);
    // The frame's corners moved by the frame offset and mapped by the world transform, as an
    // axis-aligned rectangle: of the newest frame, and entirely of applied values.
    YRect transformedFrame() const;
    YRect appliedTransformedFrame() const;
    // A point relative to the frame's origin in the coordinates the world matrix maps to, or
    // relative to another sprite's frame origin there.
    YPoint convertPoint(YPoint point, const YGLSprite* other) const;

    const YGLMatrix4& worldTransform() const { return worldTransform_; }
    YPoint frameOffset() const { return frameOffset_; }
    YPoint viewportOrigin() const { return viewportOrigin_; }

protected:
    // The frame, alpha, children and mask a hit test reads, and where it reads the published
    // matrix and offset from.
    struct HitState {
        float alpha;
        YRect frame;
        bool hasChildren;
        YSmartPtr<YBitmap> mask;
        float contentsScale;
        float bitmapScale;
    };
    bool hitTest(YPoint point, const HitState& state);
    // Draws the model's unit quad scaled to the rect (in the tree's coordinates, under the world
    // matrix) with the texture and alpha through the effect; `inQuad`, when given, first moves the
    // unit quad within itself (a turn about its centre, say).
    void drawTexturedQuad(YGLRenderInfo* info, YGLModel* model, YGLEffect* effect, YGLTexture* texture, YRect quad,
                          float alpha, const YGLMatrix4* inQuad = nullptr);

private:
    YRect mappedRect(YRect frame, YPoint offset, const YGLMatrix4& matrix) const;

    float alpha_ = 1;
    YGLMatrix4 worldTransform_;
    YPoint frameOffset_ = {0, 0};
    YPoint viewportOrigin_ = {0, 0};
    YSmartPtr<YBitmap> mask_;
};
