/*
 * Sorts an incoming event by its class and offers it to scene objects until one consumes it.
 * Searches share a passOn flag that stops the walk: the tree passes clear it once an object takes
 * the event, and consumes turns the event's own passOn into that answer. Captures, the hovered
 * object and gesture receivers are remembered between events and short-cut the search. Handlers
 * may call back into the manager and change this state, so objects are held in local smart
 * pointers and state is updated in a deliberate order around the calls.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManagerRouting.h"

#include "ZoduDideruz/GLToolkit/YGLGestureRecognizer.h"
#include "ZoduDideruz/GLToolkit/YGLHoverEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include <algorithm>
#include <cstring>
#include <mutex>

YGLRenderManagerRouting::YGLRenderManagerRouting(YGLRenderManager& manager) : manager_(manager) {}

YGLRenderManagerRouting::~YGLRenderManagerRouting() = default;

void YGLRenderManagerRouting::dispatchEvent(YGLEvent* event)
{
    if (!event) return;
    // Keeps the event alive until routing ends, even if a handler drops the other references.
    YSmartPtr<YGLEvent> hold(event);
    YGLMouseEvent* mouse = YCastPtr<YGLMouseEvent>(event);
    {
        // The lock covers the stop check and the pointer note, and is released before a handler
        // runs.
        std::lock_guard<YMutexInline> lock(manager_.mutex());
        if (manager_.isStoppedLocked()) return;
        if (mouse) {
            lastPointer_ = mouse->location;
            if (YGLSceneObject* root = manager_.root())
                manager_.setProperty(root, YGLYPointValue::create(mouse->location).get(),
                                     YGLRenderManager::kLastPointerKey);
        }
    }
    if (mouse) {
        manager_.handleMouseEvent(mouse);
    } else if (YGLMultiTouchEvent* touches = YCastPtr<YGLMultiTouchEvent>(event)) {
        manager_.handleMultiTouchEvent(touches);
    } else if (YGLHiLevelEvent* gesture = YCastPtr<YGLHiLevelEvent>(event)) {
        manager_.handleHiLevelEvent(gesture);
    } else if (std::strcmp(event->className(), "YGLKeyboardEvent") == 0) {
        manager_.handleKeyboardEvent(event);
    }
}

// Where the pointer was last seen: the root's property while there is a root.
YPoint YGLRenderManagerRouting::lastPointerLocation() const
{
    std::lock_guard<YMutexInline> lock(manager_.mutex());
    if (YGLSceneObject* root = manager_.root())
        if (YSmartPtr<YGLYPointValue> value =
                manager_.propertyValue<YGLYPointValue>(root, YGLRenderManager::kLastPointerKey))
            return value->value();
    return lastPointer_;
}

YGLRenderManagerRouting::Held YGLRenderManagerRouting::release()
{
    // The references are handed out instead of dropped here, so the caller decides when the
    // objects may be destroyed.
    Held held{std::move(touchCapture_), std::move(pointerCapture_), std::move(hovered_),
              std::move(gestureReceivers_)};
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    gestureReceivers_.clear();
    return held;
}

// Runs the pass over the render trees from the last to the first while passOn stays set. The
// passes borrow their nodes: the lists being walked are held, and keep them.
template <class F> void YGLRenderManagerRouting::walkTrees(bool& passOn, F&& pass)
{
    YSmartPtr<YArray> trees = manager_.renderers();
    // Counts from count down to 1 and reads i - 1, because an unsigned index could not go below
    // zero to end the loop.
    for (uint64_t i = trees->count(); i > 0 && passOn; --i)
        if (YGLSceneObject* tree = YCastPtr<YGLSceneObject>(trees->objectAtIndex(i - 1))) pass(tree);
}

namespace {

bool takesEvents(const YGLSceneObject* node)
{
    // A node that fails this also hides its children from touches, since touchPass returns before
    // it descends.
    return node && node->isShown() && node->acceptsEvents();
}

template <class F> void forChildrenLastFirst(const YArray* children, bool& passOn, F&& pass)
{
    for (uint64_t i = children ? children->count() : 0; i > 0 && passOn; --i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i - 1))) pass(child);
}

// Null when there is no touch list, the index is outside 0 to count - 1, or the element is not a
// touch.
YGLTouch* touchAt(const YGLMultiTouchEvent* event, int64_t index)
{
    if (!event->touches || index < 0 || uint64_t(index) >= event->touches->count()) return nullptr;
    return YCastPtr<YGLTouch>(event->touches->objectAtIndex(uint64_t(index)));
}

// The entry of the object that took the gesture of this event's class.
template <class List> auto receiverOf(List& receivers, const YGLHiLevelEvent* event)
{
    YClassName name = event->className();
    return std::find_if(receivers.begin(), receivers.end(),
                        [&](const auto& entry) { return entry.first == name; });
}

// Runs a handler on a fresh passOn and answers whether the handler consumed the event.
template <class E, class F> bool consumes(E* event, F&& handle)
{
    // Cleared first, so a handler that leaves passOn alone consumes the event; one that declines
    // sets it. It is cleared again afterwards so the next object offered the same event starts
    // fresh.
    event->passOn = false;
    handle();
    bool consumed = !event->passOn;
    event->passOn = false;
    return consumed;
}

} // namespace

// --- Touches.

void YGLRenderManagerRouting::handleMultiTouchEvent(YGLMultiTouchEvent* event)
{
    // While a capture is held no tree is searched and touch targets are ignored. The local pointer
    // keeps the object alive even if its handler ends the capture.
    if (YSmartPtr<YGLSceneObject> capture = touchCapture_) {
        consumes(event, [&] { capture->handleTouchEvent(event); });
        runGestureRecognizers(event, capture.get());
        // The handler may have put another object in touchCapture_, and that one must not be
        // cleared here.
        if (event->allTouchesEnded() && touchCapture_ == capture) touchCapture_ = nullptr;
        return;
    }
    YSmartPtr<YMutableArray> receivers = YMutableArray::array();
    uint64_t count = event->touches ? event->touches->count() : 0;
    // Stops as soon as an object captures the whole event, as the remaining touches then belong to
    // it.
    for (uint64_t i = 0; i < count && !touchCapture_; ++i) {
        YGLTouch* touch = touchAt(event, int64_t(i));
        if (!touch) continue;
        // A touch that already has a target skips hit testing, so a drag stays with its object
        // after leaving its bounds.
        if (YSmartPtr<YGLSceneObject> target = touch->target) {
            deliverTouch(event, int64_t(i), target.get());
            // Listed once however many touches it has, so its recognisers see the event once.
            if (!receivers->containsObject(target.get())) receivers->addObject(target.get());
            continue;
        }
        bool passOn = true;
        walkTrees(passOn,
                  [&](YGLSceneObject* tree) { touchPass(event, int64_t(i), tree, receivers.get(), passOn); });
    }
    // Recognisers run after the touches are delivered and get the full event, not the single-touch
    // ones made by deliverTouch.
    for (uint64_t i = 0; i < receivers->count(); ++i)
        runGestureRecognizers(event, YCastPtr<YGLSceneObject>(receivers->objectAtIndex(i)));
    // Targets are cleared last, so the end of a touch still reaches its object and the recognisers
    // run with the target set.
    for (uint64_t i = 0; i < count; ++i)
        if (YGLTouch* touch = touchAt(event, int64_t(i)); touch && touch->phase == YGLTouch::kEnded)
            touch->target = nullptr;
}

// A negative index delivers the event as it is. Otherwise the object gets a new event with that
// one touch and the original total count: the first of three touches arrives as one touch with a
// total of 3. The answer comes from the event that was actually handed over.
bool YGLRenderManagerRouting::deliverTouch(YGLMultiTouchEvent* event, int64_t touchIndex,
                                           YGLSceneObject* object)
{
    if (!event || !object) return false;
    if (touchIndex < 0) return consumes(event, [&] { object->handleTouchEvent(event); });
    YGLTouch* touch = touchAt(event, touchIndex);
    if (!touch) return false;
    YSmartPtr<YGLMultiTouchEvent> single = YGLMultiTouchEvent::createWithTouch(touch, event->totalTouchCount);
    return consumes(single.get(), [&] { object->handleTouchEvent(single.get()); });
}

void YGLRenderManagerRouting::touchPass(YGLMultiTouchEvent* event, int64_t touchIndex, YGLSceneObject* node,
                                        YMutableArray* receivers, bool& passOn)
{
    if (!passOn || !takesEvents(node)) return;
    YGLTouch* touch = touchAt(event, touchIndex);
    if (!touch) return;
    bool hit = node->hitTestTouch(touch);
    // The first touch also reaches objects that take another touch of the event, so that one
    // which captures every touch can be found.
    if (!hit && (touchIndex != 0 || event->indexOfTouchHitting(node) == -1)) return;
    YSmartPtr<YArray> children = node->children();
    forChildrenLastFirst(children.get(), passOn, [&](YGLSceneObject* child) {
        touchPass(event, touchIndex, child, receivers, passOn);
    });
    if (!passOn) return;
    // Such a node is offered the whole event, during the pass for touch 0. If it declines, passOn
    // stays set and the search goes on to the nodes after it; it does not become an ordinary
    // receiver.
    if (node->capturesAllTouches) {
        if (touchIndex == 0 && consumes(event, [&] { node->handleTouchEvent(event); })) {
            touchCapture_ = node;
            passOn = false;
        }
        return;
    }
    if (!hit) return;
    // The node already took a touch of this event, so this one is attached to it without a second
    // delivery.
    if (receivers->containsObject(node)) {
        touch->target = node;
        passOn = false;
    } else if (deliverTouch(event, touchIndex, node)) {
        touch->target = node;
        receivers->addObject(node);
        passOn = false;
    }
}

// Keeps the priority of the last recogniser that recognised and resets those below it. With
// priorities 2, 1, 1, 0 in that order, if the second recognises, the third is still processed
// because 1 is not below 1, and the last is reset. The start value of -1 lets priority 0 be
// processed.
void YGLRenderManagerRouting::runGestureRecognizers(YGLMultiTouchEvent* event, YGLSceneObject* object)
{
    if (!event || !object) return;
    int32_t recognized = -1;
    for (const YSmartPtr<YGLGestureRecognizer>& recognizer : object->gestureRecognizers()) {
        int32_t priority = recognizer->priority();
        if (priority < recognized)
            recognizer->reset();
        else if (recognizer->processEvent(event) == YGLGestureRecognizer::kRecognized)
            recognized = priority;
    }
}

// --- Pointer.

void YGLRenderManagerRouting::sendHover(YGLSceneObject* object, int32_t state, YPoint location)
{
    if (!object) return;
    // The event of the last call is used again unless a handler kept it (a move makes one or
    // two); the local hold makes a hover sent from inside the handler take a fresh one.
    if (!hoverEvent_ || hoverEvent_->retainCount() != 1) hoverEvent_ = YMake<YGLHoverEvent>();
    YSmartPtr<YGLHoverEvent> hover = hoverEvent_;
    // The event may be a reused one, so what an earlier handler set has to be wiped before it is
    // sent.
    hover->passOn = false;
    hover->deferred = false;
    hover->notLocated = false;
    hover->force = 0;
    hover->maximumForce = 0;
    hover->init(location, state);
    object->handleEvent(hover.get());
}

// The object under the pointer is now this one: it is told it entered (or moved over it again),
// and the one before it that it was left. Callers hold the objects they pass.
void YGLRenderManagerRouting::moveHoverTo(YGLSceneObject* object, YPoint location)
{
    bool same = hovered_ == object;
    // The new object hears that it was entered before the previous one hears that it was left.
    sendHover(object, same ? 1 : 0, location);
    if (same) return;
    YSmartPtr<YGLSceneObject> previous = std::move(hovered_);
    hovered_ = object;
    sendHover(previous.get(), 2, location);
}

void YGLRenderManagerRouting::endHover(YPoint location)
{
    // Emptied before the call, so the handler finds nothing hovered and a nested endHover does not
    // send a second leave.
    YSmartPtr<YGLSceneObject> previous = std::move(hovered_);
    hovered_ = nullptr;
    sendHover(previous.get(), 2, location);
}

void YGLRenderManagerRouting::handleMouseEvent(YGLMouseEvent* event)
{
    if (YSmartPtr<YGLSceneObject> capture = pointerCapture_) {
        // The holder's hover follows whether the pointer is over it, while the mouse event below
        // reaches it either way. Other objects are not hovered during a capture.
        if (event->kind == YGLMouseEvent::kMove) {
            if (capture->hitTestMouse(event))
                moveHoverTo(capture.get(), event->location);
            else if (hovered_ == capture)
                endHover(event->location);
        }
        consumes(event, [&] { capture->handleMouseEvent(event); });
        return;
    }
    bool passOn = true;
    walkTrees(passOn, [&](YGLSceneObject* tree) { hoverPass(event, tree, passOn); });
    // Applies to a mouse event of any kind that no object consumed, not just to moves.
    if (passOn && hovered_) endHover(event->location);
}

// Tests the node before its children, so a child is not reached where its parent's hit test fails.
// The node itself is asked after its children have passed the event on.
void YGLRenderManagerRouting::hoverPass(YGLMouseEvent* event, YGLSceneObject* node, bool& passOn)
{
    if (!passOn || !node) return;
    YSmartPtr<YArray> children;
    if (!node->hitTestMouse(event) || !manager_.entersNode(node, children)) return;
    forChildrenLastFirst(children.get(), passOn,
                         [&](YGLSceneObject* child) { hoverPass(event, child, passOn); });
    if (!passOn) return;
    if (!consumes(event, [&] { node->handleMouseEvent(event); })) return;
    passOn = false;
    // Consuming a press or release leaves the hover as it was.
    if (event->kind == YGLMouseEvent::kMove) moveHoverTo(node, event->location);
}

void YGLRenderManagerRouting::setPointerCapture(YGLSceneObject* object)
{
    // Keeps the new holder alive while the previous one's handler runs.
    YSmartPtr<YGLSceneObject> hold(object);
    YSmartPtr<YGLSceneObject> previous = pointerCapture_;
    // The previous holder is told while pointerCapture_ still names it; the field changes after
    // its handler returns.
    if (previous) previous->pointerCaptureEnded(object);
    pointerCapture_ = object;
}

// --- High-level events.

void YGLRenderManagerRouting::handleHiLevelEvent(YGLHiLevelEvent* event)
{
    if (YCastPtr<YGLMouseOverWindowEvent>(event)) {
        if (event->state == 1 || event->state == 2) {
            // The holder hears that the pointer left before the hover ends, so it can release the
            // capture first.
            if (YSmartPtr<YGLSceneObject> capture = pointerCapture_)
                consumes(event, [&] { capture->handleEvent(event); });
            endHover(event->location);
            return;
        }
        if (event->state == 0) {
            // Entering becomes an ordinary move at the entry point, which updates the stored
            // location and the hover.
            manager_.dispatchEvent(YGLMouseEvent::createMove(event->location.x, event->location.y).get());
            return;
        }
    }
    auto receiver = receiverOf(gestureReceivers_, event);
    if (receiver != gestureReceivers_.end()) {
        YSmartPtr<YGLSceneObject> object = receiver->second;
        // Erased before the handler runs, because a nested event could change the vector and
        // invalidate the iterator. The local pointer keeps the object alive.
        if (event->state == 2) gestureReceivers_.erase(receiver);
        consumes(event, [&] { object->handleEvent(event); });
        return;
    }
    bool passOn = true;
    walkTrees(passOn, [&](YGLSceneObject* tree) { hiLevelPass(event, tree, passOn); });
}

void YGLRenderManagerRouting::hiLevelPass(YGLHiLevelEvent* event, YGLSceneObject* node, bool& passOn)
{
    if (!passOn || !node) return;
    YSmartPtr<YArray> children;
    if (!node->hitTestEvent(event) || !manager_.entersNode(node, children)) return;
    forChildrenLastFirst(children.get(), passOn,
                         [&](YGLSceneObject* child) { hiLevelPass(event, child, passOn); });
    if (!passOn) return;
    if (!consumes(event, [&] { node->handleEvent(event); })) return;
    passOn = false;
    // An event in state 2 ends its gesture, so there is nothing to keep a receiver for.
    if (event->state == 2) return;
    // Looked up afresh, since the handler may have routed another event and changed the list.
    auto receiver = receiverOf(gestureReceivers_, event);
    if (receiver != gestureReceivers_.end())
        receiver->second = node;
    else
        gestureReceivers_.emplace_back(event->className(), YSmartPtr<YGLSceneObject>(node));
}
