#pragma once
// A subtree with its own drawing passes. Once a frame the render manager runs the prepare pass
// (world matrices, culling against the tree's culling projection, requests for another frame)
// and then the render pass (clear, then every prepared object in list order, later ones over
// earlier ones). A tree draws into the current target, or into a texture of its own (frame size
// times contents scale times render scale) when it has a parent or is asked to. It can find the
// object under a high-level event by colour picking: the subtree is drawn once more with every
// object in its picking colour over white and the pixel under the event names the object.
//
// It is a sprite: with a parent or its own texture it shows that texture as one quad.
//
// Keys: 21 projection (a transform, a
// rectangle or six orthographic floats; null is identity), 22 clear colour (a YColor, kept
// premultiplied), 23 scissor, 24 renders into own texture, 25 render scale, 26 takes part in
// picking, 27 clear mask (the state manager's clear bits).

#include "ZoduDideruz/GLToolkit/MGLPickable.h"
#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

#include "RizuDuvadudova/YRect.h"

#include <cstdint>

class YColor;
class YGLFrameBuffer;

class YGLRenderTree : public YGLSprite, public MGLPickable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int32_t kProjectionKey = 21;
    static constexpr int32_t kClearColorKey = 22;
    static constexpr int32_t kScissorKey = 23;
    static constexpr int32_t kRendersIntoTextureKey = 24;
    static constexpr int32_t kRenderScaleKey = 25;
    static constexpr int32_t kTakesPartInPickingKey = 26;
    static constexpr int32_t kClearMaskKey = 27;

    // A new tree that took its defaults from the manager.
    static YSmartPtr<YGLRenderTree> create(YGLRenderManager* manager);

    YGLRenderTree();
    ~YGLRenderTree() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;

    // --- Passes. The prepare pass answers whether the tree wants another frame.
    bool runPreparePass(float elapsed);
    void runRenderPass();
    bool pick(YGLHiLevelEvent* event) override;
    bool takesPartInPickingApplied() const override { return takesPartInPicking_; }

    virtual void createRenderTarget();
    virtual void prepareSubtree(YGLPrepareInfo* info);
    virtual void renderChildren(YGLRenderInfo* info);
    virtual void renderNode(YGLSceneObject* object, YGLRenderInfo* info);
    virtual bool rendersToTexture(bool picking) const;
    // The frame times the contents scale.
    virtual YRect scissorRect() const;
    // The newest pending value, else the applied one.
    virtual bool takesPartInPicking() const;
    void setTakesPartInPicking(bool takes);

    // Also asks for a new render target and, with automatic projection, resets both
    // projections to the frame.
    void applyFrame(YRect frame) override;

    // --- Projection. projection() converts the newest pending value as the setter does.
    YGLMatrix4 projection() const;
    const YGLMatrix4& appliedProjection() const { return projection_; }
    const YGLMatrix4& cullingProjection() const { return cullingProjection_; }
    void setProjection(const YGLMatrix4& matrix);
    void setPerspective(float fieldOfView, float aspect, float front, float back);
    void setFrustum(float left, float right, float bottom, float top, float front, float back);
    void setOrthoProjection(float left, float right, float bottom, float top, float front, float back);
    void setProjectionRect(YRect rect);
    // projection × matrix × vector.
    YGLVector4 projectPoint(const YGLVector4& vector, const YGLMatrix4& matrix) const;

    // --- Settings.
    YSmartPtr<YColor> clearColor() const;
    void setClearColor(YColor* color);
    // The applied colour as the state manager gets it: premultiplied floats.
    const float* appliedClearColor() const { return clearColor_; }
    bool isScissored() const;
    void setScissored(bool scissored);
    bool rendersIntoTexture() const;
    void setRendersIntoTexture(bool renders);
    float renderScale() const;
    void setRenderScale(float scale);
    // Stores at once; a change needs a new render target.
    void applyRenderScale(float scale);
    int32_t clearMask() const;
    void setClearMask(int32_t mask);
    // Direct: a change drops the frame buffer, whose buffers follow these flags.
    void setDepthTest(bool on);
    void setStencil(bool on);

    // The box is culled when all its corners lie on the outer side of one culling plane;
    // never while culling is off or for an empty box.
    bool isCulled(const YGLBBox& box) const;
    const float* cullingPlane(int index) const { return cullingPlanes_[index]; }
    YGLFrameBuffer* frameBuffer() const { return frameBuffer_.get(); }
    YGLTexture* renderTexture() const { return appliedTexture(); }
    bool needsNewRenderTarget() const { return needsNewRenderTarget_; }

    bool cullingEnabled = false;
    bool automaticProjection = true;

protected:
    // The fifth integer of the context's parameters is not 1: picking draws off-screen.
    bool picksOffScreen() const;
    // The frame when drawing into its own texture, else the root's frame.
    YRect passViewport(bool picking) const;
    YSmartPtr<YGLPrepareInfo> makePrepareInfo(bool picking, float elapsed) const;

private:
    void prepareNode(YGLSceneObject* object, YGLPrepareInfo* info);
    void prepareChildren(YGLSceneObject* parent, YGLPrepareInfo* info);
    void renderIntoTexture(YGLRenderInfo* info);
    void renderIntoCurrentTarget(YGLRenderInfo* info);
    // A projection value as key 21 takes it: the drawing projection and the culling one.
    static void convertProjection(const YObject* value, const YGLStateManager* states, YGLMatrix4& projection,
                                  YGLMatrix4& culling);
    YGLStateManager* states() const;
    void computeCullingPlanes();
    bool pendingBool(int32_t key, bool applied) const;

    YGLMatrix4 projection_;
    YGLMatrix4 cullingProjection_;
    YSmartPtr<YGLFrameBuffer> frameBuffer_;
    float clearColor_[4] = {0.2f, 0.3f, 0.5f, 1.0f};
    int32_t clearMask_ = 3;
    bool depthTest_ = false;
    bool depthMask_ = false;
    bool stencil_ = false;
    bool takesPartInPicking_ = false;
    float cullingPlanes_[6][4] = {};
    bool needsNewRenderTarget_ = true;
    bool scissor_ = false;
    bool rendersIntoTexture_ = false;
    float renderScale_ = 1.0f;
};
