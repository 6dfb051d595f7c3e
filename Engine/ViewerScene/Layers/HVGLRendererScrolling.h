#pragma once
// The part of a viewer renderer that shows the remote desktop zoomed and scrolled: the scroll
// renderer (the desktop's tree, which recognises pointer actions and lays the scene out), the
// one-touch pan recogniser it has in free zoom, and the background tree drawn below it with its
// pattern sprite. Made when the renderer is attached and let go when it is cleaned up; before and
// after, every operation does nothing and the zoom reads 1.
//
// The zoom operations that report answer the zoom to report (none when the scroll renderer holds
// its reports back, during a live resize); the renderer announces it times the contents scale.

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YSmartPtr.h"

#include <cstdint>
#include <optional>

class HVGLLayerHolder;
class HVGLScrollRenderer;
class HVGLScrollRendererDelegate;
class YBitmap;
class YColor;
class YGLMosaicSprite;
class YGLPanRecognizer;
class YGLRenderManager;
class YGLRenderTree;
class YGLSceneObject;
class YGLStateManager;
struct YGLMatrix4;

class HVGLRendererScrolling {
public:
    HVGLRendererScrolling();
    ~HVGLRendererScrolling();

    // The background tree and the scroll renderer (in the manager's drawing order) with its pan
    // recogniser; the scroll renderer is answered, and held once adopted.
    YSmartPtr<HVGLScrollRenderer> makeTrees(YGLRenderManager* manager, HVGLScrollRendererDelegate* delegate);
    void makeBackground(YGLRenderManager* manager);
    void adopt(YSmartPtr<HVGLScrollRenderer> scroll);
    void drop();

    HVGLScrollRenderer* renderer() const;
    YGLMosaicSprite* background() const;
    YGLPanRecognizer* panRecognizer() const;

    // The view's frame as the trees' projection, and the scene laid out in it.
    void setProjectionRect(YRect frame);
    void layout(YRect rect, YGLRenderManager* manager);
    // Fits the applied desktop into the rectangle (drawing thread).
    void fit(YRect rect, uint32_t flags, YIntRect desktop, YPoint cursor, YGLSceneObject* root);
    // Leaves the background pattern out of this frame when an opaque layer covers the target.
    void desktopPrepared(HVGLLayerHolder* holder, YGLStateManager* states,
                         const YGLMatrix4& contextTransform);

    void setZoomMode(int32_t mode, HVGLLayerHolder* holder);
    int32_t zoomMode() const;
    void setBackground(YColor* color);
    void setBackgroundPattern(YBitmap* pattern);
    void setScrollerBitmap(YBitmap* bitmap);

    float zoomScale() const;
    float minimumZoomScale() const;
    float maximumZoomScale() const;
    void setMinimumZoomScale(float zoom);
    void setMaximumZoomScale(float zoom);
    std::optional<float> zoomToFit(bool animated, bool focusCursor, float scale);
    std::optional<float> zoomBy(float factor);
    std::optional<float> zoomByAtPoint(YPoint viewPoint, float factor);
    std::optional<float> setZoomScaleNotified(float zoom);
    std::optional<float> zoomScaleChanged(float zoom);
    // What a report of the zoom says: zoom × contents scale.
    double reportedScale(float zoom) const;

private:
    YSmartPtr<HVGLScrollRenderer> scrollRenderer_;
    YSmartPtr<YGLRenderTree> backgroundTree_;
    YSmartPtr<YGLMosaicSprite> background_;
    YSmartPtr<YGLPanRecognizer> panRecognizer_;
    bool refitOnLayout_ = true;
};
