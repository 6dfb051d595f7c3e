/*
 * Runs a scene's frames and the queue through which its properties change. A setter wraps the
 * change in an entry, submit queues it, a step on the main thread commits the queue, and
 * renderFrame steps the committed entries, prepares the trees and draws them whole or within the
 * damaged area. Readers choose between the pending value, which looks through the queue first, and
 * the applied one the object holds. One mutex guards this state and is taken again by nested
 * calls, so it has to be recursive. Once stop has run, property changes are refused.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManagerLayout.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManagerLists.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"
#include "ZoduDideruz/GLToolkit/YGLSceneSignature.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateTransactionEntry.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"

#include <mutex>

const YClassName YGLRenderManager::kClassName = "YGLRenderManager";

namespace {

constexpr const char* kYGLRenderManagerTag = "GLRenderManager";
// The property that holds an object's child list; parentOf searches the pending lists under it.
constexpr int32_t kChildrenKey = 1;
// Set on the renderers holder to send an event through the transaction queue.
constexpr int32_t kDeferredEventKey = 2;

} // namespace

// Seconds from the monotonic clock, so that setting the system time neither jumps nor stalls a
// running animation.
double YGLRenderManager::now() { return double(YMonotonicNanoseconds()) / 1e9; }

YSmartPtr<YGLRenderManager> YGLRenderManager::create()
{
    YSmartPtr<YGLRenderManager> manager(new YGLRenderManager());
    manager->renderersHolder_ = YMake<YGLRenderersHolder>();
    manager->renderersHolder_->setRenderManager(manager.get());
    manager->backEnd_.makeRepositories();
    return manager;
}

void YGLRenderManager::bindContext(YGLContext* context)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // A null context does not unbind: the earlier context and root stay in place.
    if (!context || stopped_) return;
    backEnd_.bind(context, this);
    // The root takes the context's scales, so the old one goes first.
    root_ = nullptr;
    root_ = YGLNotifierRenderer::create(this);
}

void YGLRenderManager::setShowsFPS(bool shows)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    clock_.setShowsFPS(shows);
    // Before a context is bound there is no root and so no label; the clock alone then keeps the
    // setting.
    if (YGLNotifierRenderer* root = YCastPtr<YGLNotifierRenderer>(root_.get())) root->frameRateLabel()->setVisible(shows);
}

bool YGLRenderManager::showsFPS() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return clock_.showsFPS();
}

float YGLRenderManager::fps() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return clock_.fps();
}

float YGLRenderManager::frameDelta() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return clock_.frameDelta();
}

YGLRenderManager::YGLRenderManager() = default;

YGLRenderManager::~YGLRenderManager()
{
    transactions_.drop();
}

void* YGLRenderManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YGLRenderManager::acceptsKey(int32_t key, const char* operation) const
{
    // Valid keys run from 0 to kKeyCount - 1. A refused key is logged under the name of the
    // operation, and the callers then return false or null without touching the object.
    if (key >= 0 && key < kKeyCount) return true;
    YLog(kYGLRenderManagerTag, this, kYLogLevelWarn, "%s: property key %d is outside 0..%d, refused.", operation, key, kKeyCount - 1);
    return false;
}

// --- Frames.

bool YGLRenderManager::renderFrame()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !backEnd_.stateManager()) return false;
    // The tick comes before everything else because preparePass takes the time since the last
    // frame from the same clock.
    if (clock_.tick(now(), redraw_.idle()))
        if (YGLNotifierRenderer* root = YCastPtr<YGLNotifierRenderer>(root_.get())) root->setFrameRate(clock_.fps());
    // Stepping comes before beginFrame, so a property that changes in this step can still ask for
    // this very frame.
    stepTransactions();
    bool whole = false;
    // With no frame due, the scene is neither prepared nor drawn, and the caller gets false.
    if (!redraw_.beginFrame(whole)) return false;
    preparePass();
    const bool partial = drawsDamageOnly(whole);
    // The damage is taken after the prepare pass, so areas added while preparing count in this
    // frame. A whole frame takes it too, although it draws without the clip.
    const YIntRect clip = redraw_.takeDamage();
    // Content changed where nothing shows it: the picture is the one already there.
    if (partial && (clip.width <= 0 || clip.height <= 0)) return false;
    redraw_.drew(partial, clip);
    YSmartPtr<YGLStateManager> states = backEnd_.stateManager();
    // A failed begin (an unusable device) draws nothing; the frame still counts as drawn, and
    // the next one is drawn whole. The render trees draw between the two once the toolkit has
    // them.
    if (states->beginRendering() == 0) {
        if (partial) states->setFrameClip(clip);
        drawPasses();
        states->clearFrameClip();
    } else {
        redraw_.forgetDrawn();
    }
    states->endRendering(false);
    return true;
}

void YGLRenderManager::drawPasses()
{
    // The root draws last, so what it shows, such as the frame rate label, lies over the other
    // trees.
    forEachShownTree([](YGLRenderTree* tree) { tree->runRenderPass(); });
    if (YSmartPtr<YGLRenderTree> root = YCast<YGLRenderTree>(root_.get()); root && root->isVisibleApplied())
        root->runRenderPass();
}

// The scene is prepared: a prepare that asked for another frame animates now, and anything that
// moved, showed, hid or took another texture or effect without a transaction changes the
// signature.
bool YGLRenderManager::drawsDamageOnly(bool whole)
{
    if (!redraw_.keepsTarget()) {
        // Drawing only the damage relies on the last picture still being in the target. Without
        // that each frame is drawn whole, and no signature is worked out.
        redraw_.forgetDrawn();
        return false;
    }
    return redraw_.drawsDamageOnly(whole, sceneSignature());
}

uint64_t YGLRenderManager::sceneSignature()
{
    YGLSceneSignature signature;
    int32_t viewport[4] = {0, 0, 0, 0};
    backEnd_.stateManager()->getViewPort(&viewport[0], &viewport[1], &viewport[2], &viewport[3]);
    // The viewport goes in as well, so a resized target changes the signature even when no object
    // moved.
    signature.add(viewport);
    forEachShownTree([&signature](YGLRenderTree* tree) { signature.addTree(tree); });
    if (YGLRenderTree* root = YCastPtr<YGLRenderTree>(root_.get())) {
        // A hidden tree is left out by forEachShownTree, which changes the signature by itself.
        // The root is added whether it shows or not, so its visibility has to be added as a value.
        signature.add(root->isVisibleApplied());
        signature.addTree(root);
    }
    return signature.value();
}

void YGLRenderManager::setKeepsTarget(bool keeps)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    redraw_.setKeepsTarget(keeps);
}

bool YGLRenderManager::keepsTarget() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return redraw_.keepsTarget();
}

void YGLRenderManager::setTargetOpaque(bool opaque)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    redraw_.setTargetOpaque(opaque);
}

bool YGLRenderManager::targetOpaque() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return redraw_.targetOpaque();
}

void YGLRenderManager::setNeedsUpdate()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    redraw_.setNeedsUpdate();
}

void YGLRenderManager::addDamage(YIntRect pixels)
{
    if (pixels.width <= 0 || pixels.height <= 0) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    redraw_.addDamage(pixels);
}

void YGLRenderManager::addWholeDamage()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    redraw_.addWholeDamage();
}

void YGLRenderManager::addDamageOfRect(const YGLMatrix4& transform, YRect rect)
{
    if (rect.width <= 0 || rect.height <= 0) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    YIntRect bounds;
    YGLStateManager* states = backEnd_.stateManager();
    // If the bounds cannot be worked out, the whole target is damaged: drawing too much costs
    // time, while drawing too little would leave old pixels on the screen.
    if (!states || !states->targetBoundsOfRect(transform, rect, &bounds)) return addWholeDamage();
    addDamage(bounds);
}

bool YGLRenderManager::lastFrameWasPartial() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return redraw_.lastFrameWasPartial();
}

YIntRect YGLRenderManager::lastFrameClip() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return redraw_.lastFrameClip();
}

bool YGLRenderManager::isIdle() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // A stopped manager or one without a back end counts as idle, in line with renderFrame, which
    // returns false for both.
    return stopped_ || !backEnd_.stateManager() || redraw_.isIdle(transactions_.workingActive());
}

template <class F> void YGLRenderManager::forEachShownTree(F&& visit)
{
    if (!renderersHolder_) return;
    // The loop walks an array of its own made from the applied list, so a visit that adds or
    // removes renderers does not disturb it. A renderer whose addition is still pending is not
    // visited yet.
    YSmartPtr<YArray> trees = YArray::arrayWithArray(renderersHolder_->appliedRenderers());
    for (uint64_t i = 0; i < trees->count(); ++i)
        if (YGLRenderTree* tree = YCastPtr<YGLRenderTree>(trees->objectAtIndex(i)); tree && tree->isShownApplied())
            visit(tree);
}

bool YGLRenderManager::preparePass()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !backEnd_.stateManager()) return false;
    bool another = false;
    float elapsed = clock_.frameDelta();
    // runPreparePass stands to the left of ||, so it runs for each tree. The other way round, the
    // first tree to ask for another frame would short-circuit the call and leave the later trees
    // unprepared.
    forEachShownTree([&another, elapsed](YGLRenderTree* tree) { another = tree->runPreparePass(elapsed) || another; });
    // Unlike the other trees, the root is prepared even while hidden; drawPasses is where its
    // visibility is checked.
    if (YSmartPtr<YGLRenderTree> root = YCast<YGLRenderTree>(root_.get()))
        another = root->runPreparePass(elapsed) || another;
    if (another) redraw_.setNeedsRedraw();
    return true;
}

bool YGLRenderManager::isStopped() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return stopped_;
}

void YGLRenderManager::stop()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    // Running entries are also held by their objects, which hold them back: break those links.
    transactions_.forEachEntry([](YGLStateTransactionEntry* entry) {
        if (YGLObject* object = entry->target()) object->forgetActiveTransaction(entry);
    });
    transactions_.clear();
    // Left set for good: scheduleCommit returns early when it finds the flag, so no further step
    // is posted to the main thread.
    commitScheduled_ = true;
    // The holder, the root and the routed objects move into locals and are let go when the
    // function ends, still under the lock. By then stopped_ is set, so a dying object that calls
    // freeColorIds gets an early return.
    YSmartPtr<YGLRenderersHolder> holder = std::move(renderersHolder_);
    YSmartPtr<YGLSceneObject> root = std::move(root_);
    YGLRenderManagerRouting::Held routed = routing_.release();
    layout_.release();
    text_.release();
    backEnd_.release();
}

void YGLRenderManager::processPendingTransactions()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!commitScheduled_ || stopped_) return;
    // Cleared before the layout runs, so a change made during layout can schedule a commit of its
    // own rather than count as covered by this one.
    commitScheduled_ = false;
    // Layout comes before the commit, so the property changes it submits go out together with
    // those that caused it.
    if (layout_.takeRequest()) YGLRenderManagerLayout::layOut(renderers().get(), root_.get());
    commitTransactions();
}

void YGLRenderManager::setNeedsRedraw()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    redraw_.setNeedsRedraw();
}

bool YGLRenderManager::needsRedraw() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return redraw_.needsRedraw();
}

void YGLRenderManager::setContinuousRedraw(bool continuous)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    redraw_.setContinuousRedraw(continuous);
}

bool YGLRenderManager::continuousRedraw() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return redraw_.continuousRedraw();
}

// --- Scales.

float YGLRenderManager::scaleFor(int32_t key, int index) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Until a root exists the back end's own scale answers. Later the root's property does, here
    // with its pending value and in appliedScaleFor with the applied one.
    if (!root_) return backEnd_.scale(index);
    YSmartPtr<YNumber> value = propertyValue<YNumber>(root_.get(), key);
    return value ? value->floatValue() : 0.0f;
}

float YGLRenderManager::appliedScaleFor(int32_t key, int index) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!root_) return backEnd_.scale(index);
    YSmartPtr<YNumber> value = appliedPropertyValue<YNumber>(root_.get(), key);
    return value ? value->floatValue() : 0.0f;
}

void YGLRenderManager::setScaleRecursively(int32_t key, float scale)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) return;
    // The scale keys 6, 7 and 8 map to the back end's slots 0, 1 and 2, so the bitmap scale, key
    // 7, goes to slot 1. The same pairs appear in the getters below and have to stay in step.
    backEnd_.setScale(key - 6, scale);
    // renderers() gives the pending list, so a tree that was added but not yet committed gets the
    // scale too.
    YSmartPtr<YArray> trees = renderers();
    for (uint64_t i = 0; trees && i < trees->count(); ++i)
        if (YGLSceneObject* tree = YCastPtr<YGLSceneObject>(trees->objectAtIndex(i))) tree->setScaleRecursive(key, scale);
    if (root_) root_->setScaleRecursive(key, scale);
}

float YGLRenderManager::contentsScale() const { return scaleFor(6, 0); }
void YGLRenderManager::setContentsScale(float scale) { setScaleRecursively(6, scale); }
float YGLRenderManager::bitmapScale() const { return scaleFor(7, 1); }
void YGLRenderManager::setBitmapScale(float scale) { setScaleRecursively(7, scale); }
float YGLRenderManager::textScale() const { return scaleFor(8, 2); }
void YGLRenderManager::setTextScale(float scale) { setScaleRecursively(8, scale); }
float YGLRenderManager::appliedContentsScale() const { return appliedScaleFor(6, 0); }
float YGLRenderManager::appliedBitmapScale() const { return appliedScaleFor(7, 1); }
float YGLRenderManager::appliedTextScale() const { return appliedScaleFor(8, 2); }

// --- Submission.

bool YGLRenderManager::submit(YSmartPtr<YGLStateTransactionEntry> entry)
{
    // append tells whether a commit has to be scheduled; the submission counts as accepted either
    // way. For entries made inside a render-thread window, endRenderThreadTransactions schedules
    // one when it closes the window.
    if (transactions_.append(std::move(entry))) scheduleCommit();
    return true;
}

bool YGLRenderManager::setProperty(YGLObject* object, YObject* value, int32_t key)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !acceptsKey(key, "setProperty")) return false;
    // With transactions off the object is changed at once, on the calling thread. The result is
    // true even for a null object or a value the object turns down; applyPropertyNow is the call
    // that passes on the object's own answer.
    if (!transactionsEnabled_) {
        if (object) object->setValueForProperty(value, key);
        return true;
    }
    return submit(YGLStateTransactionEntry::createSet(object, value, key));
}

bool YGLRenderManager::animateProperty(YGLObject* object, YObject* from, YObject* to, int32_t key, bool fromCurrent,
                                       float duration, float delay, bool replaceRunning)
{
    return animatePropertyWithCurve(object, from, to, key, fromCurrent, duration, delay, replaceRunning,
                                    YGLAnimationCurve());
}

bool YGLRenderManager::animatePropertyWithCurve(YGLObject* object, YObject* from, YObject* to, int32_t key,
                                                bool fromCurrent, float duration, float delay, bool replaceRunning,
                                                const YGLAnimationCurve& curve)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !acceptsKey(key, "animateProperty")) return false;
    if (!transactionsEnabled_) {
        // Without transactions there is nothing to animate: the property jumps to its end value,
        // and the start value, duration, delay and curve are ignored.
        if (object) object->setValueForProperty(to, key);
        return true;
    }
    return submit(YGLStateTransactionEntry::createAnimationWithCurve(object, from, to, key, fromCurrent, duration, delay,
                                                                     replaceRunning, curve));
}

bool YGLRenderManager::animatePropertyImmediately(YGLObject* object, YObject* from, YObject* to, int32_t key,
                                                  bool fromCurrent, float duration, float delay,
                                                  const YGLAnimationCurve& curve)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !acceptsKey(key, "animatePropertyImmediately")) return false;
    if (!transactionsEnabled_) {
        if (object) object->setValueForProperty(to, key);
        return true;
    }
    transactions_.markWorking();
    // An animation already active for this key is redirected instead of being joined by a second
    // one, so the two never compete for the same property.
    if (YSmartPtr<YGLStateTransactionEntry> running = object ? object->activeTransactionForKey(key) : nullptr) {
        running->retarget(from, to, fromCurrent, curve, duration, delay);
        return true;
    }
    YSmartPtr<YGLStateTransactionEntry> entry =
        YGLStateTransactionEntry::createAnimationWithCurve(object, from, to, key, fromCurrent, duration, delay, true, curve);
    // The entry skips the queue and the commit and goes straight to the working ones. The object
    // has to know it as active, or the next immediate animation of this key would not find it to
    // redirect. This must happen before the next line, which moves the pointer away.
    if (object) object->addActiveTransaction(entry.get());
    transactions_.appendWorking(std::move(entry));
    return true;
}

bool YGLRenderManager::releaseLater(YObject* object)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // False means that nothing was queued, so the caller has to let the object go by itself.
    if (stopped_ || !transactionsEnabled_) return false;
    return submit(YGLStateTransactionEntry::createRelease(object));
}

bool YGLRenderManager::applyPropertyNow(YGLObject* object, YObject* value, int32_t key)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !object || !acceptsKey(key, "applyPropertyNow")) return false;
    return object->setValueForProperty(value, key);
}

// --- Reading.

YSmartPtr<YObject> YGLRenderManager::pendingValue(const YGLObject* object, int32_t key, bool fallBackToApplied) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!acceptsKey(key, "propertyValue")) return nullptr;
    // With the queue out of use only the applied value is left, and only a caller that allows the
    // fallback gets it; others get null, which reads as nothing pending.
    if (!transactionsEnabled_ || stopped_) return fallBackToApplied && object ? object->valueForProperty(key) : nullptr;
    YSmartPtr<YObject> found;
    const YGLTransactionTable* decided = nullptr;
    // Returning true ends the walk. If the newest entry in the first table has no value while an
    // older one there holds 0.5, the 0.5 is passed over and the newest entry of the next table is
    // asked.
    transactions_.forEachEntryOf(object, key, [&](const YGLTransactionTable* table, YGLStateTransactionEntry* entry) {
        // Only the newest entry of the object in each table decides for that table.
        if (table == decided) return false;
        decided = table;
        found = entry->value();
        return bool(found);
    });
    if (found) return found;
    return fallBackToApplied && object ? object->valueForProperty(key) : nullptr;
}

YSmartPtr<YObject> YGLRenderManager::appliedValue(const YGLObject* object, int32_t key) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!object || !acceptsKey(key, "appliedPropertyValue")) return nullptr;
    return object->valueForProperty(key);
}

bool YGLRenderManager::isAnimating(const YGLObject* object, int32_t key) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!acceptsKey(key, "isAnimating") || !transactionsEnabled_ || stopped_) return false;
    bool running = false;
    transactions_.forEachEntryOf(object, key, [&](const YGLTransactionTable*, YGLStateTransactionEntry* entry) {
        running = entry->isRunning();
        return running;
    });
    return running;
}

// --- Children and renderers.

bool YGLRenderManager::addChild(YGLSceneObject* parent, YGLSceneObject* child)
{
    // The four child calls share one routine and pass null for what they do not use: adding and
    // removing name a single child, addChildren gives an array, and removeAllChildren gives
    // neither.
    return YGLRenderManagerLists::changeChildren(*this, parent, child, nullptr, YGLRenderManagerLists::kAdd);
}

bool YGLRenderManager::addChildren(YGLSceneObject* parent, const YArray* children)
{
    return YGLRenderManagerLists::changeChildren(*this, parent, nullptr, children, YGLRenderManagerLists::kAddAll);
}

bool YGLRenderManager::removeChild(YGLSceneObject* parent, YGLSceneObject* child)
{
    return YGLRenderManagerLists::changeChildren(*this, parent, child, nullptr, YGLRenderManagerLists::kRemove);
}

bool YGLRenderManager::removeAllChildren(YGLSceneObject* parent)
{
    return YGLRenderManagerLists::changeChildren(*this, parent, nullptr, nullptr, YGLRenderManagerLists::kRemoveAll);
}

YSmartPtr<YGLSceneObject> YGLRenderManager::parentOf(const YGLSceneObject* child) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!child) return nullptr;
    if (transactionsEnabled_ && !stopped_) {
        // Only each object's newest pending list counts: an older one it has since replaced (a
        // removal right after an addition) says nothing about where the child will be.
        if (YGLObject* holder = transactions_.newestListHolding(child, kChildrenKey))
            return YSmartPtr<YGLSceneObject>(YCastPtr<YGLSceneObject>(holder));
    }
    YSmartPtr<YGLSceneObject> applied(child->appliedParent());
    if (!applied) return nullptr;
    if (!transactionsEnabled_ || stopped_) return applied;
    // The applied parent counts only while its pending list still holds the child. After
    // removeChild(p, c) and before the commit, c's applied parent is still p, but p's children no
    // longer include c, so the answer is null.
    YSmartPtr<YArray> siblings = applied->children();
    if (siblings && siblings->containsObject(child)) return applied;
    return nullptr;
}

YSmartPtr<YArray> YGLRenderManager::renderers() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // After stop the holder is gone, and callers get an empty array, not null.
    if (!renderersHolder_) return YArray::array();
    return renderersHolder_->renderers();
}

bool YGLRenderManager::addRenderer(YGLSceneObject* tree)
{
    return YGLRenderManagerLists::changeRenderers(*this, tree, YGLRenderManagerLists::kAdd);
}

bool YGLRenderManager::removeRenderer(YGLSceneObject* tree)
{
    return YGLRenderManagerLists::changeRenderers(*this, tree, YGLRenderManagerLists::kRemove);
}

bool YGLRenderManager::removeAllRenderers()
{
    return YGLRenderManagerLists::changeRenderers(*this, nullptr, YGLRenderManagerLists::kRemoveAll);
}

// --- Control.

bool YGLRenderManager::stopAnimations(YGLObject* object, int32_t key, int32_t mode)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !transactionsEnabled_ || !acceptsKey(key, "stopAnimations")) return false;
    transactions_.forEachEntryOf(object, key, [&](const YGLTransactionTable*, YGLStateTransactionEntry* entry) {
        // This only marks the running entries with the mode and leaves them in their tables. The
        // callback returns false so that the walk reaches every entry of the key, not just the
        // first.
        if (entry->isRunning()) entry->setState(mode);
        return false;
    });
    return true;
}

bool YGLRenderManager::stopAnimationsNow(YGLObject* object, int32_t key, int32_t mode)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !transactionsEnabled_ || !acceptsKey(key, "stopAnimationsNow")) return false;
    // Entries are gathered first and removed afterwards, because removing one during the walk
    // would change the table being walked. The strong references keep each entry alive through
    // finishWithMode and its removal.
    std::vector<YSmartPtr<YGLStateTransactionEntry>> ended;
    transactions_.forEachEntryOf(object, key, [&](const YGLTransactionTable*, YGLStateTransactionEntry* entry) {
        if (entry->isRunning()) ended.emplace_back(entry);
        return false;
    });
    for (const auto& entry : ended) {
        entry->finishWithMode(mode);
        transactions_.remove(entry.get());
    }
    return true;
}

bool YGLRenderManager::cancelTransactions(YGLObject* object, int32_t key)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !transactionsEnabled_ || !acceptsKey(key, "cancelTransactions")) return false;
    std::vector<YSmartPtr<YGLStateTransactionEntry>> cancelled;
    // Unlike stopAnimationsNow, this takes entries that are not running as well, and drops them
    // without finishing them, so no end value is applied.
    transactions_.forEachEntryOf(object, key, [&](const YGLTransactionTable*, YGLStateTransactionEntry* entry) {
        cancelled.emplace_back(entry);
        return false;
    });
    for (const auto& entry : cancelled) {
        // The object holds its running entries too, so it has to forget this one or it would still
        // hand it out as active for the key.
        if (YGLObject* target = entry->target()) target->forgetActiveTransaction(entry.get());
        transactions_.remove(entry.get());
    }
    return true;
}

void YGLRenderManager::setTransactionsEnabled(bool enabled)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!enabled && transactionsEnabled_ && !stopped_) {
        // Changes already queued are committed and stepped once before the flag changes, so they
        // do not land on top of values set directly later. stepTransactions does not look at the
        // flag, so animations still working go on in later frames.
        commitTransactions();
        stepTransactions();
    }
    transactionsEnabled_ = enabled;
}

bool YGLRenderManager::transactionsEnabled() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return transactionsEnabled_;
}

void YGLRenderManager::beginRenderThreadTransactions(bool suspendLayout)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!transactionsEnabled_ || stopped_) return;
    // Windows do not nest: opening a second one closes the first. When both calls suspend layout,
    // the inner end switches it back on and the next line switches it off again, so it stays
    // suspended for the new window.
    if (transactions_.windowOpen()) endRenderThreadTransactions(suspendLayout);
    if (suspendLayout) layout_.setEnabled(false);
    transactions_.openWindow();
}

void YGLRenderManager::endRenderThreadTransactions(bool resumeLayout)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!transactionsEnabled_ || stopped_ || !transactions_.windowOpen()) return;
    transactions_.closeWindow();
    // Layout requests put off during the window are handed over before the commit is scheduled, so
    // processPendingTransactions finds them and lays out before it commits.
    flushPendingLayout();
    if (resumeLayout) layout_.setEnabled(true);
    scheduleCommit();
}

bool YGLRenderManager::inRenderThreadTransactions() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return transactions_.windowOpen();
}

void YGLRenderManager::flushPendingLayout()
{
    if (layout_.flushDeferred()) scheduleCommit();
}

void YGLRenderManager::scheduleCommit()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // One posted step serves every submission made before it runs: ten properties set in a row
    // post a single step, which commits all ten together.
    if (commitScheduled_) return;
    commitScheduled_ = true;
    YSmartPtr<YSelector> step = YMakeSelector(this, &YGLRenderManager::processPendingTransactions);
    YPerformOnMainThread(step.get(), false);
}

void YGLRenderManager::commitTransactions()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) return;
    transactions_.commit();
}

void YGLRenderManager::stepTransactions()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) return;
    // step is called only while there are working entries, but redraw_ hears the outcome either
    // way, including that no property changed.
    bool anyProperty = transactions_.workingActive() && transactions_.step(now(), stopped_);
    redraw_.stepped(anyProperty);
}

void YGLRenderManager::setNeedsLayout(YGLSceneObject* object)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !object) return;
    // Only another thread with a window open puts its request off, until the window closes. The
    // main thread, or any thread outside a window, marks the object at once and schedules the
    // commit that lays it out.
    if (!transactions_.windowOpen() || YThread::isMainThread()) {
        layout_.markNow(object);
        scheduleCommit();
        return;
    }
    layout_.defer(object);
}

// --- Input.

void YGLRenderManager::dispatchEvent(YGLEvent* event)
{
    // The mutex is not taken here. entersNode takes it for one node at a time, so event handlers
    // can run without blocking other threads.
    routing_.dispatchEvent(event);
}

void YGLRenderManager::handleKeyboardEvent(YGLEvent*) {}

// Whether a pass goes into the node whose hit test it passed, and then the node's children (null
// for none). The reads share one hold of the mutex, and no handler runs inside it. With nothing
// pending, as between changes, they are the node's applied state.
bool YGLRenderManager::entersNode(const YGLSceneObject* node, YSmartPtr<YArray>& children) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!node->acceptsEvents()) return false;
    // This shortcut skips the search through the queue when there is nothing in it to find. A node
    // that belongs to another manager always takes the longer way, since this manager's queue says
    // nothing about that node.
    if (node->renderManager() == this && (transactions_.empty() || !transactionsEnabled_ || stopped_)) {
        if (!node->isShownApplied()) return false;
        // The smart pointer needs a non-const array to hold it. The applied list is shared here,
        // not copied, and is not changed through this pointer.
        children = const_cast<YMutableArray*>(node->appliedChildren());
        return true;
    }
    if (!node->isShown()) return false;
    children = node->children();
    return true;
}

// --- Touches, the pointer and high-level events: the routing part walks the scene.


void YGLRenderManager::setPointerCapture(YGLSceneObject* object)
{
    if (isStopped()) return;
    routing_.setPointerCapture(object);
    // Taking the capture ends here; only giving it up goes on to the replayed move and the
    // callbacks.
    if (object) return;
    YPoint location = routing_.lastPointerLocation();
    // While captured, the pointer may have come to rest over another object. Repeating the last
    // location as a move lets normal routing find that object without waiting for the user to
    // move, and the release callbacks run after it.
    dispatchEvent(YGLMouseEvent::createMove(location.x, location.y).get());
    captureReleaseCallbacks.call();
}

void YGLRenderManager::handleHiLevelEvent(YGLHiLevelEvent* event)
{
    if (event->deferred) {
        std::lock_guard<YMutexInline> lock(mutex_);
        // As a property change the event keeps its place in the queue, behind the changes
        // submitted before it. With transactions off, setProperty hands it to the holder at once.
        if (renderersHolder_) setProperty(renderersHolder_.get(), event, kDeferredEventKey);
        return;
    }
    routing_.handleHiLevelEvent(event);
}

// --- Picking colours.

void YGLRenderManager::allocateColorIds(YObject* object, int32_t count, std::vector<uint32_t>& ids)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // A count of zero or less leaves ids as it was.
    if (count <= 0) return;
    picking_.allocate(renderersHolder_.get(), object, count, ids);
}

void YGLRenderManager::freeColorIds(const std::vector<uint32_t>& ids)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) return;
    picking_.free(renderersHolder_.get(), ids);
}

void YGLRenderManager::freeColorIdsOfDyingObject(const YObject* object, const std::vector<uint32_t>& ids)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    freeColorIds(ids);
    // objectForColorPixel hands out bare pointers from the holder's table, so a dying object must
    // not stay in it. This runs even if ids was empty.
    if (renderersHolder_) renderersHolder_->forgetLookupColorObject(object);
}

YObject* YGLRenderManager::objectForColorPixel(const uint8_t pixel[3], uint32_t& id) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // The first byte is the lowest, so the pixel 0x34, 0x12, 0x01 gives 0x011234, or 70196. Three
    // bytes leave room for 24-bit ids; alpha takes no part.
    id = uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16;
    return renderersHolder_ ? renderersHolder_->objectForLookupColor(id) : nullptr;
}

void YGLRenderManager::colorForId(uint32_t id, float rgba[4]) { YGLRenderManagerPicking::colorForId(id, rgba); }

std::vector<YGLColorIdRanges::Range> YGLRenderManager::freeColorIdRanges() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return picking_.ranges();
}

// --- Fonts for the current scales.

YSmartPtr<YFont> YGLRenderManager::scaledFont(const YFont* font, float contentsScale, float textScale)
{
    return YGLRenderManagerText::scaledFont(font, contentsScale, textScale);
}

bool YGLRenderManager::fontMatchesScale(const YFont* scaled, const YFont* font, float contentsScale, float textScale)
{
    return YGLRenderManagerText::fontMatchesScale(scaled, font, contentsScale, textScale);
}

// --- Text measuring.

YBitmap* YGLRenderManager::scratchBitmap()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return text_.scratchBitmap();
}

YSize YGLRenderManager::textSize(const YString* text, const YFont* font, YBitmap* bitmap)
{
    // Measures with line break mode 0 and limits of a million each way, far beyond ordinary text,
    // so in practice nothing constrains it.
    return textSizeWithConstraints(text, font, bitmap, 0, 1000000, 1000000);
}

YSize YGLRenderManager::textSizeWithConstraints(const YString* text, const YFont* font, YBitmap* bitmap,
                                                int32_t lineBreakMode, double maxWidth, double maxHeight)
{
    if (!text || !font) return YSize{0, 0};
    std::lock_guard<YMutexInline> lock(mutex_);
    return text_.size(text, font, bitmap, lineBreakMode, maxWidth, maxHeight);
}

YRect YGLRenderManager::textImageBounds(const YString* text, const YFont* font, YBitmap* bitmap)
{
    if (!text || !font) return YRect{};
    std::lock_guard<YMutexInline> lock(mutex_);
    return text_.imageBounds(text, font, bitmap);
}

void YGLRenderManager::glyphWidths(const YString* text, const YFont* font, YTRawArray<double>& widths,
                                   YBitmap* bitmap)
{
    // Emptied before the null check, so a missing text or font leaves no widths from an earlier
    // call behind.
    widths.resize(0);
    if (!text || !font) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    text_.glyphWidths(text, font, widths, bitmap);
}
