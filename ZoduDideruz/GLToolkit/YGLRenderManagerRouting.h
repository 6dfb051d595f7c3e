#pragma once
// How a render manager routes input into its scene, and what routing keeps between events: the
// object that captured every touch until they end, the pointer-capture holder, the object under
// the pointer with the hover event handed to it, the object that took each kind of gesture until
// it ends, and the pointer's last location. Touches go to the deepest, topmost object that takes
// them and then to its gesture recognisers; mouse events to the capture holder or the object
// under the pointer, with hover events on the way; high-level events to the object under them.
// The render trees are searched from the last to the first, children from the last to the first
// before their parent. Main thread; it takes no lock of its own.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>
#include <utility>
#include <vector>

class YGLEvent;
class YGLHiLevelEvent;
class YGLHoverEvent;
class YGLMouseEvent;
class YGLMultiTouchEvent;
class YGLRenderManager;
class YGLSceneObject;

class YGLRenderManagerRouting {
public:
    using Receivers = std::vector<std::pair<YClassName, YSmartPtr<YGLSceneObject>>>;
    // What a stopped manager lets go of last.
    struct Held {
        YSmartPtr<YGLSceneObject> touchCapture;
        YSmartPtr<YGLSceneObject> pointerCapture;
        YSmartPtr<YGLSceneObject> hovered;
        Receivers receivers;
    };

    explicit YGLRenderManagerRouting(YGLRenderManager& manager);
    ~YGLRenderManagerRouting();

    // An event by its class: a mouse event also notes where the pointer is.
    void dispatchEvent(YGLEvent* event);
    void handleMultiTouchEvent(YGLMultiTouchEvent* event);
    bool deliverTouch(YGLMultiTouchEvent* event, int64_t touchIndex, YGLSceneObject* object);
    void touchPass(YGLMultiTouchEvent* event, int64_t touchIndex, YGLSceneObject* node,
                   YMutableArray* receivers, bool& passOn);
    void runGestureRecognizers(YGLMultiTouchEvent* event, YGLSceneObject* object);
    void handleMouseEvent(YGLMouseEvent* event);
    void hoverPass(YGLMouseEvent* event, YGLSceneObject* node, bool& passOn);
    // A high-level event that was not deferred.
    void handleHiLevelEvent(YGLHiLevelEvent* event);
    void hiLevelPass(YGLHiLevelEvent* event, YGLSceneObject* node, bool& passOn);
    // The previous holder is told it lost the capture.
    void setPointerCapture(YGLSceneObject* object);

    YGLSceneObject* pointerCapture() const { return pointerCapture_.get(); }
    YGLSceneObject* hovered() const { return hovered_.get(); }
    YGLSceneObject* touchCapture() const { return touchCapture_.get(); }
    YPoint lastPointerLocation() const;
    Held release();

private:
    template <class F> void walkTrees(bool& passOn, F&& pass);
    void sendHover(YGLSceneObject* object, int32_t state, YPoint location);
    void moveHoverTo(YGLSceneObject* object, YPoint location);
    void endHover(YPoint location);

    YGLRenderManager& manager_;
    YSmartPtr<YGLSceneObject> touchCapture_;
    YSmartPtr<YGLSceneObject> pointerCapture_;
    YSmartPtr<YGLSceneObject> hovered_;
    YSmartPtr<YGLHoverEvent> hoverEvent_;
    // The object that took a gesture, by the class name of its events.
    Receivers gestureReceivers_;
    // The last pointer location also when there is no root to keep it.
    YPoint lastPointer_ = {0, 0};
};
