#pragma once
// A control that draws its bitmap stretched to any width in three parts: a left cap of its own
// width in points showing the bitmap's columns 0..T0, a middle stretched over the rest showing
// T1..T2, and a right cap showing T3..1 (key 23, four floats; keys 24 and 25 the cap widths).
// The caps are not clamped: when they are wider together than the bar the middle folds over.
// The bar draws its own model of three quads, rebuilt whenever its frame, bitmap, caps or texture
// coordinates change while it has a texture; without one it keeps its previous geometry. Its
// keys read back only while a change is pending.
//
// It is also the base of the slider family and the scroll bar, which build their own models and
// draw them through drawOwnModel.

#include "ZoduDideruz/GLToolkit/YGLControl.h"
#include "ZoduDideruz/GLToolkit/YGLVector4.h"


#include <cstdint>

class YGLBar : public YGLControl {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kTextureCoordinatesKey = 23;
    static constexpr int32_t kLeftCapWidthKey = 24;
    static constexpr int32_t kRightCapWidthKey = 25;

    static YSmartPtr<YGLBar> create(YGLRenderManager* manager);
    YGLBar() = default;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    // The manager, the plain texture effect and the bar's own model.
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    void render(YGLRenderInfo* info) override;
    void applyFrame(YRect frame) override;
    void applyBitmap(YBitmap* bitmap) override;

    void setTextureCoordinates(float t0, float t1, float t2, float t3);
    void setLeftCapWidth(float width);
    void setRightCapWidth(float width);

    bool isVertical() const { return vertical_; }
    const float* appliedTextureCoordinates() const { return slices_; }
    float appliedLeftCapWidth() const { return leftCap_; }
    float appliedRightCapWidth() const { return rightCap_; }

protected:
    static constexpr uint32_t kFloatsPerVertex = 5;
    void setVertical(bool vertical) { vertical_ = vertical; }
    void applySlices(const float slices[4]);
    // A model of five floats a vertex (position, texture coordinate), changing often, made the
    // object's model at once.
    void makeOwnModel(uint32_t vertexCount, const uint32_t* indices, uint32_t indexCount);
    // Into the model and, when it has one, its vertex buffer from the start.
    void updateOwnModel(const float* floats, uint32_t count);
    // Whether the bar has a filled texture, a model with a vertex buffer and an effect to draw with.
    bool canDraw();
    // Draws the model as triangles, its vertices scaled by `scale` and moved to (x, y) in the
    // frame's parent (the frame offset and viewport origin added here), with the pixel size of
    // the frame.
    void drawOwnModel(YGLRenderInfo* info, double x, double y, float scale);
    // The geometry of the frame and slices (the plain bar's three quads).
    virtual void rebuildGeometry();

private:
    bool vertical_ = false;
    float slices_[4] = {0.5f, 0.44f, 0.56f, 0.5f};
    float leftCap_ = 0;
    float rightCap_ = 0;
};
