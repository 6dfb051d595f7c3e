/*
 * Draws a subtree of scene objects in two passes and finds the object under an event by drawing it
 * once more in picking colours. Property setters submit changes, and setValueForProperty later
 * stores them in the applied fields that the passes read. The prepare pass has to run before the
 * render pass: it makes the render target, computes world matrices and sets the prepared flag
 * without which a node is skipped. A nested tree runs its own preparation, fills its own texture
 * and then draws itself as a sprite in its parent's pass. A pick runs both passes again under the
 * manager's mutex and reads back one pixel.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"

#include "ZoduDideruz/GLToolkit/YGLBBoxValue.h"
#include "ZoduDideruz/GLToolkit/YGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLFloatArrayValue.h"
#include "ZoduDideruz/GLToolkit/YGLFrameBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"

#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YNumber.h"

#include <cmath>
#include <mutex>

const YClassName YGLRenderTree::kClassName = "YGLRenderTree";

YSmartPtr<YGLRenderTree> YGLRenderTree::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLRenderTree> tree = YMake<YGLRenderTree>();
    tree->setDefaultsFromRenderManager(manager);
    return tree;
}

YGLRenderTree::YGLRenderTree() = default;

YGLRenderTree::~YGLRenderTree()
{
    // Back-end objects go on the drawing thread: the manager keeps them until its next step.
    if (YGLRenderManager* manager = renderManager()) {
        if (frameBuffer_) manager->releaseOnRenderThread(frameBuffer_.get());
    }
}

void* YGLRenderTree::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The pickable base lies at a different address inside the object than the sprite base. The
    // static_cast adjusts the pointer before it becomes a void pointer, after which no adjustment
    // is possible.
    if (name == MGLPickable::kClassName || name == MObject::kClassName)
        return const_cast<MGLPickable*>(static_cast<const MGLPickable*>(this));
    return YGLSprite::cast(name);
}

// Only the manager: the model and effect come with the first render target.
void YGLRenderTree::setDefaultsFromRenderManager(YGLRenderManager* manager) { setRenderManager(manager); }

// With a manager, a missing or null number reads as false, just as the setter stores it. The
// applied value counts only when there is no manager to ask.
bool YGLRenderTree::pendingBool(int32_t key, bool applied) const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return applied;
    YSmartPtr<YNumber> number = manager->propertyValue<YNumber>(this, key);
    return number ? number->boolValue() : false;
}

// --- Properties.

bool YGLRenderTree::setValueForProperty(YObject* value, int32_t key)
{
    // A value that is not a number leaves this pointer null, and each numeric case then stores its
    // fallback: false for the flags, 1 for the render scale and 0 for the clear mask.
    const YNumber* number = YCastPtr<YNumber>(value);
    switch (key) {
    case kProjectionKey:
        // Both matrices come from the same value in one call, so culling keeps matching what is
        // drawn.
        convertProjection(value, states(), projection_, cullingProjection_);
        return true;
    case kClearColorKey:
        // Any value that is not a colour clears to transparent black, not to the colour a new tree
        // starts with.
        if (const YColor* color = YCastPtr<YColor>(value)) color->premultipliedComponents(clearColor_);
        else clearColor_[0] = clearColor_[1] = clearColor_[2] = clearColor_[3] = 0;
        return true;
    case kScissorKey:
        scissor_ = number && number->boolValue();
        return true;
    case kRendersIntoTextureKey:
        rendersIntoTexture_ = number && number->boolValue();
        return true;
    case kTakesPartInPickingKey:
        takesPartInPicking_ = number && number->boolValue();
        return true;
    case kRenderScaleKey:
        applyRenderScale(number ? number->floatValue() : 1.0f);
        return true;
    case kClearMaskKey:
        clearMask_ = number ? number->intValue() : 0;
        return true;
    default:
        return YGLSprite::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLRenderTree::valueForProperty(int32_t key) const
{
    switch (key) {
    case kProjectionKey:
        return YGLTransformValue::create(projection_);
    // The cut loses fractions: a component of 0.5 gives 127.5 and reads back as 127, and 0.3 gives
    // 76.5 and reads back as 76.
    case kClearColorKey:
        // Each float times 255, truncated: the colour read back is the premultiplied one.
        return YColor::colorWithRGBA(uint32_t(clearColor_[0] * 255), uint32_t(clearColor_[1] * 255),
                                     uint32_t(clearColor_[2] * 255), uint32_t(clearColor_[3] * 255));
    case kScissorKey:
        return YNumber::numberWithBool(scissor_);
    case kRendersIntoTextureKey:
        return YNumber::numberWithBool(rendersIntoTexture_);
    case kTakesPartInPickingKey:
        return YNumber::numberWithBool(takesPartInPicking_);
    case kRenderScaleKey:
        return YNumber::numberWithFloat(renderScale_);
    case kClearMaskKey:
        return YNumber::numberWithInt(clearMask_);
    default:
        return YGLSprite::valueForProperty(key);
    }
}

// Static and free of side effects, so the setter can fill the applied fields with it and
// projection() can convert a pending value without touching them. Orthographic values go through
// the state manager's makeOrtho for drawing, while culling uses the plain matrix; without a state
// manager both are the same.
void YGLRenderTree::convertProjection(const YObject* value, const YGLStateManager* states, YGLMatrix4& projection,
                                      YGLMatrix4& culling)
{
    if (const YGLTransformValue* transform = YCastPtr<YGLTransformValue>(value)) {
        projection = transform->value();
        culling = transform->value();
    } else if (const YGLRectValue* rectValue = YCastPtr<YGLRectValue>(value)) {
        // A rectangle at (10, 20) of size 100 by 50 spans 10 to 110 across and 20 to 70 up, with
        // depth from -1 to 1.
        YRect r = rectValue->value();
        culling = YGLMatrix4::makeOrtho(float(r.x), float(r.x + r.width), float(r.y), float(r.y + r.height), -1, 1);
        projection = states ? states->makeOrtho(r) : culling;
    } else if (const YGLFloatArrayValue* floats = YCastPtr<YGLFloatArrayValue>(value); floats && floats->count() >= 6) {
        // The order is left, right, bottom, top, front, back, as setOrthoProjection packs them.
        // Fewer than six floats end in the identity branch, and floats past the sixth are ignored.
        const std::vector<float>& f = floats->floats();
        culling = YGLMatrix4::makeOrtho(f[0], f[1], f[2], f[3], f[4], f[5]);
        projection = states ? states->makeOrtho(f[0], f[1], f[2], f[3], f[4], f[5]) : culling;
    } else {
        projection = YGLMatrix4::identity();
        culling = YGLMatrix4::identity();
    }
}

YGLStateManager* YGLRenderTree::states() const
{
    YGLRenderManager* manager = renderManager();
    return manager ? manager->stateManager() : nullptr;
}

void YGLRenderTree::applyFrame(YRect rect)
{
    YGLSprite::applyFrame(rect);
    // Set for every applied frame, even one that only moves the tree. The target is rebuilt in the
    // next prepare pass of a tree that has its own.
    needsNewRenderTarget_ = true;
    // Past this point a projection set earlier is replaced by one that spans the new frame. A tree
    // that needs its own projection to survive frame changes must have automaticProjection off.
    if (!automaticProjection) return;
    YGLStateManager* states = renderManager() ? renderManager()->stateManager() : nullptr;
    cullingProjection_ = YGLMatrix4::makeOrtho(float(rect.x), float(rect.x + rect.width), float(rect.y),
                                               float(rect.y + rect.height), -1, 1);
    projection_ = states ? states->makeOrtho(rect) : cullingProjection_;
}

YGLMatrix4 YGLRenderTree::projection() const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return projection_;
    YSmartPtr<YObject> value = manager->propertyValue<YObject>(this, kProjectionKey);
    YGLMatrix4 projection, culling;
    convertProjection(value.get(), states(), projection, culling);
    return projection;
}

// The value is submitted, not stored: projection() can already see it as pending, while the passes
// keep using projection_ until setValueForProperty receives the change.
void YGLRenderTree::setProjection(const YGLMatrix4& matrix)
{
    submitProperty(YGLTransformValue::create(matrix).get(), kProjectionKey);
}

void YGLRenderTree::setPerspective(float fieldOfView, float aspect, float front, float back)
{
    setProjection(YGLMatrix4::makePerspective(fieldOfView, aspect, front, back));
}

void YGLRenderTree::setFrustum(float left, float right, float bottom, float top, float front, float back)
{
    setProjection(YGLMatrix4::makeFrustum(left, right, bottom, top, front, back));
}

void YGLRenderTree::setOrthoProjection(float left, float right, float bottom, float top, float front, float back)
{
    // Submitted as raw floats rather than as a finished matrix, so that the conversion can build
    // the drawing matrix through the state manager and the culling matrix separately.
    submitProperty(YGLFloatArrayValue::createWithFloats({left, right, bottom, top, front, back}).get(),
                   kProjectionKey);
}

void YGLRenderTree::setProjectionRect(YRect rect) { submitProperty(YGLRectValue::create(rect).get(), kProjectionKey); }

YGLVector4 YGLRenderTree::projectPoint(const YGLVector4& vector, const YGLMatrix4& matrix) const
{
    YGLVector4 v = vector;
    // The given matrix acts on the vector first and the projection second; swapping the factors
    // would project before placing the point.
    YGLMatrix4::product(projection(), matrix).transformVector(v);
    return v;
}

YSmartPtr<YColor> YGLRenderTree::clearColor() const
{
    YGLRenderManager* manager = renderManager();
    if (manager) return manager->propertyValue<YColor>(this, kClearColorKey);
    // Without a manager the colour is rebuilt from the applied floats, so it has the truncation of
    // valueForProperty.
    return YCast<YColor>(valueForProperty(kClearColorKey).get());
}

void YGLRenderTree::setClearColor(YColor* color) { submitProperty(color, kClearColorKey); }
bool YGLRenderTree::isScissored() const { return pendingBool(kScissorKey, scissor_); }
void YGLRenderTree::setScissored(bool on) { submitProperty(YNumber::numberWithBool(on).get(), kScissorKey); }
bool YGLRenderTree::rendersIntoTexture() const { return pendingBool(kRendersIntoTextureKey, rendersIntoTexture_); }
void YGLRenderTree::setRendersIntoTexture(bool on)
{
    submitProperty(YNumber::numberWithBool(on).get(), kRendersIntoTextureKey);
}
bool YGLRenderTree::takesPartInPicking() const { return pendingBool(kTakesPartInPickingKey, takesPartInPicking_); }
void YGLRenderTree::setTakesPartInPicking(bool on)
{
    submitProperty(YNumber::numberWithBool(on).get(), kTakesPartInPickingKey);
}

float YGLRenderTree::renderScale() const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return renderScale_;
    YSmartPtr<YNumber> number = manager->propertyValue<YNumber>(this, kRenderScaleKey);
    return number ? number->floatValue() : 1.0f;
}

void YGLRenderTree::setRenderScale(float scale)
{
    submitProperty(YNumber::numberWithFloat(scale).get(), kRenderScaleKey);
}

void YGLRenderTree::applyRenderScale(float scale)
{
    // An unchanged scale must not raise the flag, or the next prepare pass would make a new
    // texture for nothing.
    if (scale == renderScale_) return;
    renderScale_ = scale;
    needsNewRenderTarget_ = true;
}

int32_t YGLRenderTree::clearMask() const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return clearMask_;
    YSmartPtr<YNumber> number = manager->propertyValue<YNumber>(this, kClearMaskKey);
    return number ? number->intValue() : 0;
}

void YGLRenderTree::setClearMask(int32_t mask) { submitProperty(YNumber::numberWithInt(mask).get(), kClearMaskKey); }

// createRenderTarget passes the depth and stencil flags only when it makes a frame buffer, so the
// old one has to go before a new flag can take effect. Depth writes are switched together with the
// test.
void YGLRenderTree::setDepthTest(bool on)
{
    if (on == depthTest_) return;
    frameBuffer_ = nullptr;
    needsNewRenderTarget_ = true;
    depthTest_ = on;
    depthMask_ = on;
}

void YGLRenderTree::setStencil(bool on)
{
    if (on == stencil_) return;
    frameBuffer_ = nullptr;
    needsNewRenderTarget_ = true;
    stencil_ = on;
}

YRect YGLRenderTree::scissorRect() const
{
    float scale = contentsScale();
    // A frame at (10, 20) of size 100 by 50 with a contents scale of 2 gives (20, 40) and 200 by
    // 100.
    return YMakeRect(appliedFrame().x * scale, appliedFrame().y * scale, appliedFrame().width * scale, appliedFrame().height * scale);
}

// --- Prepare pass.

bool YGLRenderTree::picksOffScreen() const
{
    YGLRenderManager* manager = renderManager();
    YGLContext* context = manager ? manager->context() : nullptr;
    // Without a manager or a context the answer is false, so a pick of a tree without a parent
    // uses the current target.
    return context && context->params().integers[3] != 1;
}

bool YGLRenderTree::rendersToTexture(bool picking) const
{
    // A nested tree uses its texture in both kinds of pass. For a tree without a parent the two
    // kinds differ: normal drawing follows its own setting, while picking follows only the
    // context.
    if (appliedParent()) return true;
    if (!picking) return rendersIntoTexture_;
    return picksOffScreen();
}

YRect YGLRenderTree::passViewport(bool picking) const
{
    if (rendersToTexture(picking)) return appliedFrame();
    YGLRenderManager* manager = renderManager();
    // When the manager's root is not a render tree, the tree's own frame stands in below.
    if (const YGLRenderTree* root = manager ? YCastPtr<YGLRenderTree>(manager->root()) : nullptr)
        return root->appliedFrame();
    return appliedFrame();
}

YSmartPtr<YGLPrepareInfo> YGLRenderTree::makePrepareInfo(bool picking, float elapsed) const
{
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    // The matrices put in here are the applied projection and the state manager's context
    // transform, or identity without one. The frame offset starts at the tree's own origin, and
    // prepareNode adds to it on the way down.
    YGLMatrix4 contextTransform = states ? states->contextTransform() : YGLMatrix4::identity();
    return YGLPrepareInfo::create(picking, passViewport(picking), appliedFrame(), renderScale_, contextTransform, transform(),
                                  projection_, elapsed, appliedFrame().origin());
}

bool YGLRenderTree::runPreparePass(float elapsed)
{
    // Every object of the pass publishes its world matrix under the manager's mutex: taken once
    // here, each of those is a cheap recursive hold.
    YSmartPtr<YGLRenderManager> manager(renderManager());
    // Declared after the smart pointer, so on return the mutex is unlocked before the hold on the
    // manager is dropped. Without a manager it stays empty and locks nothing.
    std::unique_lock<YMutexInline> lock;
    if (manager) lock = std::unique_lock<YMutexInline>(manager->mutex());
    YSmartPtr<YGLPrepareInfo> info = makePrepareInfo(false, elapsed);
    // Tells the objects of the pass that the mutex is already held; it must agree with whether the
    // lock above was taken.
    info->managerLocked = manager != nullptr;
    prepare(info.get());
    return info->needsAnotherFrame;
}

YGLMatrix4 YGLRenderTree::prepare(YGLPrepareInfo* info)
{
    if (appliedParent()) {
        // A nested tree draws its subtree into its own target with its own projection, so its
        // subtree gets the information of a pass of its own.
        YSmartPtr<YGLPrepareInfo> own = makePrepareInfo(info->picking, info->elapsedTime);
        prepareSubtree(own.get());
        // The nested pass has its own information object, so its wish for another frame has to be
        // carried over by hand or the outer pass would never report it.
        if (own->needsAnotherFrame) info->needsAnotherFrame = true;
    } else {
        prepareSubtree(info);
    }
    // Only a tree that is shown as a quad needs a world matrix of its own. Any other tree hands
    // back its parent's. The subtree goes first because it may create the texture, model and
    // effect that the sprite uses.
    if (appliedParent() || rendersIntoTexture_) return YGLSprite::prepare(info);
    return info->parentWorldMatrix;
}

void YGLRenderTree::prepareSubtree(YGLPrepareInfo* info)
{
    bool ownTarget = appliedParent() || rendersIntoTexture_;
    // Reads as a choice: a tree with its own target renews it only when flagged, while one without
    // makes a target for every off-screen pick, whatever the flag says.
    if (ownTarget ? needsNewRenderTarget_ : info->picking && picksOffScreen()) createRenderTarget();
    // Has to precede the children, since prepareNode tests each box against these planes.
    if (cullingEnabled) computeCullingPlanes();
    prepareChildren(this, info);
}

// Applied lists change only in the frame step, on this thread, so they are walked in place
// (held, and read by index); a pass visits every object once a frame.
void YGLRenderTree::prepareChildren(YGLSceneObject* parent, YGLPrepareInfo* info)
{
    YSmartPtr<YMutableArray> list(const_cast<YMutableArray*>(parent->appliedChildren()));
    for (uint64_t i = 0; list && i < list->count(); ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(list->objectAtIndex(i))) prepareNode(child, info);
}

void YGLRenderTree::prepareNode(YGLSceneObject* object, YGLPrepareInfo* info)
{
    if (!object->isShownApplied()) {
        // Clearing this one flag hides the whole subtree: renderNode stops at an unprepared
        // object, so the stale flags of its descendants do no harm.
        object->prepared = false;
        return;
    }
    YGLMatrix4 world = object->prepare(info);
    // Tested after prepare, which places the object in the world. A culled object takes its
    // descendants with it, without their boxes being looked at; clearing cullable on it prevents
    // that.
    if (cullingEnabled && object->cullable && isCulled(object->worldBoundingBox())) {
        object->prepared = false;
        return;
    }
    object->prepared = true;
    // A render tree prepares its own subtree; a leaf hands nothing down.
    const YMutableArray* children = object->appliedChildren();
    if (!children || children->count() == 0 || YCastPtr<YGLRenderTree>(object)) return;
    // The children get a copy, so the matrix and offset set here do not leak to the object's
    // siblings. The price is that the request for another frame must be passed back at the end.
    YSmartPtr<YGLPrepareInfo> copy = info->copyInfo();
    copy->parentWorldMatrix = world;
    if (const YGLSprite* sprite = YCastPtr<YGLSprite>(object)) {
        YRect frame = sprite->appliedFrame();
        // Offsets add up along nested sprites: under a tree at (10, 10), a sprite at (5, 20) gives
        // its children (15, 30). Objects that are not sprites pass the offset on unchanged.
        copy->frameOffset = {copy->frameOffset.x + frame.x, copy->frameOffset.y + frame.y};
    }
    prepareChildren(object, copy.get());
    if (copy->needsAnotherFrame) info->needsAnotherFrame = true;
}

// The left, right, bottom, top, front and back planes of the culling projection, each a row sum
// or difference of the matrix (rows r are m[r], m[4 + r], m[8 + r], m[12 + r]), normalised.
void YGLRenderTree::computeCullingPlanes()
{
    const float* m = cullingProjection_.m;
    for (int plane = 0; plane < 6; ++plane) {
        // Planes 0 and 1 use row 0, planes 2 and 3 row 1, planes 4 and 5 row 2; even planes add
        // the row to the last one and odd planes subtract it. For an orthographic width of 0 to
        // 100, plane 0 becomes (1, 0, 0, 0), positive for x above 0, and plane 1 becomes (-1, 0,
        // 0, 100), positive for x below 100.
        int row = plane / 2;
        float sign = (plane % 2 == 0) ? 1.0f : -1.0f;
        float* p = cullingPlanes_[plane];
        for (int c = 0; c < 4; ++c)
            p[c] = m[4 * c + 3] + sign * m[4 * c + row];
        float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // A plane without a normal is left as it is, which avoids a division by zero.
        if (length > 0)
            for (int c = 0; c < 4; ++c)
                p[c] /= length;
    }
}

bool YGLRenderTree::isCulled(const YGLBBox& box) const
{
    if (!cullingEnabled || box.isZero()) return false;
    YGLVector4 corners[8];
    box.corners(corners);
    for (const auto& p : cullingPlanes_) {
        // One corner strictly inside a plane clears the box for that plane; a corner exactly on it
        // counts as outside. With a right edge at 100, a box from 120 to 150 is culled and one
        // from 90 to 120 stays. A box that misses the view without lying wholly behind one plane
        // is kept, which costs drawing time but loses nothing.
        bool allOutside = true;
        for (const YGLVector4& c : corners)
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] > 0) {
                allOutside = false;
                break;
            }
        if (allOutside) return true;
    }
    return false;
}

void YGLRenderTree::createRenderTarget()
{
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    // Leaving here keeps needsNewRenderTarget_ as it was, so a flagged tree tries again in a later
    // prepare pass.
    if (!states) return;
    // A size change reuses the frame buffer and only gives it another texture; it is made anew
    // after a depth or stencil change has dropped it.
    if (!frameBuffer_) frameBuffer_ = YGLFrameBuffer::create(states, depthTest_, stencil_);
    // The default model and effect are applied directly instead of being submitted, since this
    // same frame already draws with them. Ones that were set before are kept.
    if (!appliedModel())
        if (YGLVertexRepo* models = manager->vertexRepo()) {
            int32_t number =
                states->graphicsAPI() == kYGLGraphicsAPIOpenGL ? YGLVertexRepo::kQuad : YGLVertexRepo::kFlippedQuad;
            YGLSprite::setValueForProperty(models->modelForNumber(number).get(), kModelKey);
        }
    if (!appliedEffect())
        if (YGLShaderRepo* effects = manager->shaderRepo())
            YGLTexturedObject::setValueForProperty(effects->effectForKey(2).get(), kEffectKey);
    // A frame of 100 by 50 with contents scale 2 and render scale 0.5 gives a 100 by 50 texture;
    // fractions of a pixel are cut. renderIntoTexture computes its viewport by the same formula,
    // so the two must change together.
    float scale = appliedContentsScale() * renderScale_;
    YIntSize size = {int64_t(appliedFrame().width * scale), int64_t(appliedFrame().height * scale)};
    YSmartPtr<YGLTexture> texture = states->newRenderTargetWithFiltering(size, appliedFilteringMode());
    // The same texture becomes the sprite's picture here and the frame buffer's target below,
    // which is how the quad shows what the subtree drew.
    YGLTexturedObject::setValueForProperty(texture.get(), kTextureKey);
    if (frameBuffer_) frameBuffer_->setTexture(texture.get());
    needsNewRenderTarget_ = false;
}

// --- Render pass.

void YGLRenderTree::runRenderPass()
{
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    YGLMatrix4 contextTransform = states ? states->contextTransform() : YGLMatrix4::identity();
    YSmartPtr<YGLRenderInfo> info =
        YGLRenderInfo::create(false, passViewport(false), appliedFrame(), renderScale_, contextTransform);
    render(info.get());
}

void YGLRenderTree::render(YGLRenderInfo* info)
{
    if (rendersToTexture(info->picking)) renderIntoTexture(info);
    else renderIntoCurrentTarget(info);
}

void YGLRenderTree::renderIntoTexture(YGLRenderInfo* info)
{
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    // A target that could not be made draws nothing rather than whatever the main target holds.
    if (!states || !frameBuffer_ || !appliedTexture() || states->setFrameBuffer(frameBuffer_.get()) != 0) return;
    float scale = appliedContentsScale() * renderScale_;
    // A nested tree draws in the middle of its parent's pass, so the parent's viewport is put back
    // once the subtree is done.
    int32_t saved[4];
    states->getViewPort(&saved[0], &saved[1], &saved[2], &saved[3]);
    states->setViewPort(0, 0, int32_t(appliedFrame().width * scale), int32_t(appliedFrame().height * scale), false);
    if (info->picking) states->setClearColor(1, 1, 1, 1);
    else states->setClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    // These states are set before the clear because in OpenGL a clear obeys the scissor and the
    // depth mask: a leftover scissor would clear only part of the texture, and with depth writes
    // off the depth buffer would keep its old content.
    states->setScissorTest(false);
    states->setDepthTest(depthTest_);
    states->setDepthMask(depthMask_);
    states->clearBuffer(uint32_t(clearMask_));
    // The subtree is drawn into the texture untransformed, and the context transform is restored
    // for the quad. Leaving it on for both would apply it twice.
    YGLMatrix4 contextTransform = info->contextTransform;
    info->contextTransform = YGLMatrix4::identity();
    renderChildren(info);
    states->setViewPort(saved[0], saved[1], saved[2], saved[3], false);
    // A pick reads its pixel from this target, then goes back to the main one itself.
    if (info->picking) return;
    // The texture must stop being the drawing target before the quad reads from it. Depth testing
    // and writing go off too, so the quad is neither hidden by depth values nor leaves any.
    states->unbindFrameBuffer();
    states->setDepthTest(false);
    states->setDepthMask(false);
    info->contextTransform = contextTransform;
    YGLSprite::render(info);
}

void YGLRenderTree::renderIntoCurrentTarget(YGLRenderInfo* info)
{
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    if (!states) return;
    if (info->picking) states->setClearColor(1, 1, 1, 1);
    else if (clearMask_ & YGLStateManager::kClearColor)
        states->setClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    // Set before the clear so that, in OpenGL, a scissored tree clears only its own frame and
    // spares what others drew on the shared target. The other branch switches off a scissor left
    // on by an earlier tree.
    if (scissor_) {
        states->setScissorTest(true);
        states->setScissor(scissorRect());
    } else {
        states->setScissorTest(false);
    }
    states->setDepthTest(depthTest_);
    states->setDepthMask(depthMask_);
    states->clearBuffer(uint32_t(clearMask_));
    renderChildren(info);
}

void YGLRenderTree::renderChildren(YGLRenderInfo* info)
{
    const YMutableArray* list = appliedChildren();
    if (!list) return;
    // Draws from a copy of the list, so a change to the original during drawing cannot shift the
    // index.
    YSmartPtr<YArray> children = YArray::arrayWithArray(list);
    for (uint64_t i = 0; i < children->count(); ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i))) renderNode(child, info);
}

void YGLRenderTree::renderNode(YGLSceneObject* object, YGLRenderInfo* info)
{
    if (!object->prepared) return;
    // A picking pass draws only what has a way to draw its picking colour.
    const YGLShadedObject* shaded = YCastPtr<YGLShadedObject>(object);
    // A shaded object without a picking effect is left out of a pick, but its children are still
    // visited below and can be hit.
    if (!(info->picking && shaded && !shaded->appliedPickingEffect())) object->render(info);
    // A nested tree has already drawn its children in its own render; going on would draw them a
    // second time.
    if (YCastPtr<YGLRenderTree>(object)) return;
    const YMutableArray* list = object->appliedChildren();
    if (!list) return;
    YSmartPtr<YArray> children = YArray::arrayWithArray(list);
    for (uint64_t i = 0; i < children->count(); ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i))) renderNode(child, info);
}

// --- Picking.

bool YGLRenderTree::pick(YGLHiLevelEvent* event)
{
    // Uses the applied flag, so a pending change to it does not count yet.
    if (!event || !takesPartInPicking_) return false;
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    if (!states) return false;
    YSmartPtr<YGLHiLevelEvent> hold(event);
    // Picking runs in the frame step, which holds the manager's mutex.
    std::lock_guard<YMutexInline> lock(manager->mutex());
    // An elapsed time of 0 lets the extra preparation run without moving time forward.
    YSmartPtr<YGLPrepareInfo> info = makePrepareInfo(true, 0);
    // True because of the lock taken above.
    info->managerLocked = true;
    prepare(info.get());
    states->beginRendering(false);
    render(info.get());
    states->endRendering(false);
    float scale = appliedContentsScale();
    uint8_t pixel[4] = {0, 0, 0, 0};
    // An event at (10, 20) with a contents scale of 2 reads pixel (20, 40). This must come before
    // the unbind, while the picking target is still the one being read.
    states->readPixels(int32_t(event->location.x * scale), int32_t(event->location.y * scale), 1, 1, pixel, 0);
    // Completes renderIntoTexture, which returns early in a pick and leaves its frame buffer bound
    // for the read.
    if (rendersToTexture(true)) states->unbindFrameBuffer();
    uint32_t id = 0;
    YObject* found = manager->objectForColorPixel(pixel, id);
    // Stored before either handler runs, so both can look at it.
    event->pickedColorId = id;
    if (YGLSceneObject* object = YCastPtr<YGLSceneObject>(found)) {
        // Keeps the object alive through its handler, which might remove it from the tree.
        YSmartPtr<YGLSceneObject> keep(object);
        object->handleEvent(event);
        return true;
    }
    // Without a scene object under the event, the tree handles the event itself, yet still answers
    // false to report that nothing was hit.
    handleEvent(event);
    return false;
}
