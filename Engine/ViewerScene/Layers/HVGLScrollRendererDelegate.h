#pragma once
// What the scroll renderer reports to its owner: every pointer action it recognises, in view
// points (or the virtual cursor's content point in virtual-cursor mode), and the overlay layout
// of its prepare pass.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YRect.h"

#include <cstdint>

struct YGLMatrix4;
class YGLPanEvent;

class HVGLScrollRendererDelegate : public MObject {
public:
    static const YClassName kClassName; // "HVGLScrollRendererDelegate"

    virtual void pointerMoved(YPoint point) = 0;
    // Buttons: 1 left, 2 right, 4 other; physical for mouse events, not for long presses.
    virtual void mouseButton(YPoint point, int32_t button, bool pressed, bool physical) = 0;
    virtual void scrollWheel(YPoint point, double delta) = 0;
    virtual void secondaryScroll(YPoint point, double delta) = 0;
    virtual void dragStateChanged(bool dragging) = 0;
    virtual void singleTap(YPoint point) = 0;
    virtual void twoFingerTap(YPoint point) = 0;
    virtual void doubleTap(YPoint point) = 0;
    // Edges: 1 left, 2 right, 3 bottom, 4 top.
    virtual void dockBounce(int32_t edge) = 0;
    virtual void zoomScaleChanged(float zoom) = 0;
    virtual void twoFingerPan(YGLPanEvent* event) = 0;
    virtual void setSmoothFiltering(bool smooth) = 0;
    // On the drawing thread, with the applied frame and the pending invalidation flags.
    virtual void layoutOverlays(YRect rect, uint32_t flags) = 0;
    // On the drawing thread, once the prepare pass of a frame (not a picking pass) has placed the
    // scroll renderer's objects, before anything is drawn.
    virtual void desktopPrepared(const YGLMatrix4&) {}

protected:
    HVGLScrollRendererDelegate() = default;
    ~HVGLScrollRendererDelegate() = default;
};
