#pragma once
// Draws a 3-D model with the model-view, normal and projection matrices, its texture when it has
// one holding an image, a chosen primitive (key 16: 1 lines, 2 line strip, 3 line loop, 4
// triangles, 5 fan, 6 strip, others points), a line width in points for lines and strips (key
// 17) and, when asked (key 18), a polygon offset that is on only for its own draw.

#include "ZoduDideruz/GLToolkit/YGLTexturedObject.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"

class YGLModelDisplayer : public YGLTexturedObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kPolygonTypeKey = 16;
    static constexpr int32_t kLineWidthKey = 17;
    static constexpr int32_t kPolygonOffsetKey = 18;

    static YSmartPtr<YGLModelDisplayer> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void render(YGLRenderInfo* info) override;

    YGLPolygonType polygonType() const;
    void setPolygonType(YGLPolygonType type);
    float lineWidth() const;
    void setLineWidth(float width);
    bool usesPolygonOffset() const;
    void setUsesPolygonOffset(bool on);

private:
    YGLPolygonType polygonType_ = 4;
    float lineWidth_ = 0;
    bool polygonOffset_ = false;
};
