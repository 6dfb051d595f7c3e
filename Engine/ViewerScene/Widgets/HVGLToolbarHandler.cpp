/*
 * Turns raw mouse and hover events on a sprite into three kinds of report. A left press captures
 * the pointer and sets pressed_; the release ends both and counts as a click only if the hit test
 * still succeeds.
 */
#include "Engine/ViewerScene/Widgets/HVGLToolbarHandler.h"

#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

const YClassName HVGLToolbarHandler::kClassName = "HVGLToolbarHandler";

YSmartPtr<HVGLToolbarHandler> HVGLToolbarHandler::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLToolbarHandler> handler = YMake<HVGLToolbarHandler>();
    handler->setDefaultsFromRenderManager(manager);
    return handler;
}

HVGLToolbarHandler::~HVGLToolbarHandler()
{
    hoverInCallbacks.clear();
    hoverOutCallbacks.clear();
    clickCallbacks.clear();
}

void* HVGLToolbarHandler::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

void HVGLToolbarHandler::fire(YCallback<HVGLToolbarHandler*>& callbacks)
{
    // Keeps the handler alive while listeners run, since one of them may release it.
    YSmartPtr<HVGLToolbarHandler> hold(this);
    callbacks.call(this);
}

void HVGLToolbarHandler::handleMouseEvent(YGLMouseEvent* event)
{
    if (!event) return;
    YGLRenderManager* manager = renderManager();
    if (event->kind == YGLMouseEvent::kLeftDown) {
        if (manager) manager->setPointerCapture(this);
        pressed_ = true;
    } else if (event->kind == YGLMouseEvent::kLeftUp) {
        YSmartPtr<HVGLToolbarHandler> hold(this);
        // Capture is given up only if it is still this handler's, so another object's is left
        // alone.
        if (manager && manager->pointerCapture() == this) manager->setPointerCapture(nullptr);
        if (!pressed_) return;
        pressed_ = false;
        if (hitTestMouse(event)) fire(clickCallbacks);
    }
}

void HVGLToolbarHandler::handleEvent(YGLHiLevelEvent* event)
{
    if (!YCastPtr<YGLHoverEvent>(event)) {
        YGLSprite::handleEvent(event);
        return;
    }
    // State 0 reports entering and state 2 leaving; a hover event in another state is dropped
    // without reaching the base class.
    if (event->state == 0)
        fire(hoverInCallbacks);
    else if (event->state == 2)
        fire(hoverOutCallbacks);
}
