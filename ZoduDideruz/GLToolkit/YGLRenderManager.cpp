#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "ZoduDideruz/GLToolkit/YGLObject.h"
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateTransactionEntry.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <mutex>
#include <vector>

const YClassName YGLRenderManager::kClassName = "YGLRenderManager";

namespace {

constexpr const char* kTag = "GLRenderManager";
constexpr int32_t kChildrenKey = 1;
constexpr int32_t kRenderersKey = 3;
enum ListOperation { kAdd, kAddAll, kRemove, kRemoveAll };

} // namespace

double YGLRenderManager::now() { return double(YMonotonicNanoseconds()) / 1e9; }

YSmartPtr<YGLRenderManager> YGLRenderManager::create()
{
    YSmartPtr<YGLRenderManager> manager(new YGLRenderManager());
    manager->renderersHolder_ = YMake<YGLRenderersHolder>();
    manager->renderersHolder_->setRenderManager(manager.get());
    return manager;
}

YGLRenderManager::YGLRenderManager() = default;

YGLRenderManager::~YGLRenderManager()
{
    working_.clear();
    main_.clear();
    requested_.clear();
}

void* YGLRenderManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YGLRenderManager::acceptsKey(int32_t key, const char* operation) const
{
    if (key >= 0 && key < kKeyCount) return true;
    YLog(kTag, this, kYLogLevelWarn, "%s: property key %d is outside 0..%d, refused.", operation, key, kKeyCount - 1);
    return false;
}

// --- Frames.

bool YGLRenderManager::renderFrame()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !stateManager_) return false;
    double time = now();
    if (lastFrameTime_ == 0 || idle_) {
        lastFrameTime_ = time;
        frameDelta_ = 0;
    } else {
        frameDelta_ = float(time - lastFrameTime_);
        lastFrameTime_ = time;
    }
    stepTransactions();
    if (!needsRedraw_ && !continuousThisFrame_) {
        idle_ = true;
        return false;
    }
    needsRedraw_ = false;
    idle_ = false;
    preparePass();
    YSmartPtr<YGLStateManager> states = stateManager_;
    states->beginRendering();
    states->endRendering(false);
    return true;
}

bool YGLRenderManager::preparePass()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return !stopped_ && stateManager_;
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
    workingActive_ = false;
    // Running entries are also held by their objects, which hold them back: break those links.
    for (YGLTransactionTable* table : {&working_, &main_, &requested_})
        for (uint64_t i = 0; i < table->count(); ++i)
            if (YGLObject* object = table->entryAt(i)->target()) object->forgetActiveTransaction(table->entryAt(i));
    working_.clear();
    main_.clear();
    requested_.clear();
    commitScheduled_ = true;
    YSmartPtr<YGLRenderersHolder> holder = std::move(renderersHolder_);
    YSmartPtr<YGLSceneObject> root = std::move(root_);
    layoutPendingObjects_ = nullptr;
    if (stateManager_) stateManager_->cleanup();
    stateManager_ = nullptr;
}

void YGLRenderManager::processPendingTransactions()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!commitScheduled_ || stopped_) return;
    commitScheduled_ = false;
    if (layoutEnabled_ && layoutRequested_) {
        layoutRequested_ = false;
        YSmartPtr<YArray> trees = renderers();
        for (uint64_t i = 0; trees && i < trees->count(); ++i)
            if (YGLSceneObject* tree = YCastPtr<YGLSceneObject>(trees->objectAtIndex(i))) tree->layoutIfNeeded();
        if (root_) root_->layoutIfNeeded();
    }
    commitTransactions();
}

void YGLRenderManager::setNeedsRedraw()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    needsRedraw_ = true;
}

bool YGLRenderManager::needsRedraw() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return needsRedraw_;
}

void YGLRenderManager::setContinuousRedraw(bool continuous)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    continuousRedraw_ = continuous;
}

bool YGLRenderManager::continuousRedraw() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return continuousRedraw_;
}

// --- Scales.

float YGLRenderManager::scaleFor(int32_t key, int index) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!root_) return contextScales_[index];
    YSmartPtr<YNumber> value = propertyValue<YNumber>(root_.get(), key);
    return value ? value->floatValue() : 0.0f;
}

float YGLRenderManager::appliedScaleFor(int32_t key, int index) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!root_) return contextScales_[index];
    YSmartPtr<YNumber> value = appliedPropertyValue<YNumber>(root_.get(), key);
    return value ? value->floatValue() : 0.0f;
}

void YGLRenderManager::setScaleRecursively(int32_t key, float scale)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) return;
    contextScales_[key - 6] = scale;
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

YGLTransactionTable* YGLRenderManager::submissionTable()
{
    if (renderThreadWindow_ && !YThread::isMainThread()) return &requested_;
    return &main_;
}

bool YGLRenderManager::submit(YSmartPtr<YGLStateTransactionEntry> entry)
{
    YGLTransactionTable* table = submissionTable();
    table->append(std::move(entry));
    if (table == &main_) scheduleCommit();
    return true;
}

bool YGLRenderManager::setProperty(YGLObject* object, YObject* value, int32_t key)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !acceptsKey(key, "setProperty")) return false;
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
    workingActive_ = true;
    if (YSmartPtr<YGLStateTransactionEntry> running = object ? object->activeTransactionForKey(key) : nullptr) {
        running->retarget(from, to, fromCurrent, curve, duration, delay);
        return true;
    }
    YSmartPtr<YGLStateTransactionEntry> entry =
        YGLStateTransactionEntry::createAnimationWithCurve(object, from, to, key, fromCurrent, duration, delay, true, curve);
    if (object) object->addActiveTransaction(entry.get());
    working_.append(std::move(entry));
    return true;
}

bool YGLRenderManager::releaseLater(YObject* object)
{
    std::lock_guard<YMutexInline> lock(mutex_);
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

// Visits the live (not yet swept out) entries of the object for the key in every table that a
// reader searches, in search order: requested (while the window is open), main, working; within
// each table from the newest entry to the oldest. The visitor answers true to stop.
template <class F> void YGLRenderManager::forEachEntryOf(const YGLObject* object, int32_t key, F&& visit) const
{
    const YGLTransactionTable* tables[3] = {renderThreadWindow_ ? &requested_ : nullptr, &main_, &working_};
    for (const YGLTransactionTable* table : tables) {
        if (!table) continue;
        const auto& entries = table->entriesForKey(key);
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            YGLStateTransactionEntry* entry = *it;
            if (entry->isRemoved() || entry->target() != object) continue;
            if (visit(table, entry)) return;
        }
    }
}

YSmartPtr<YObject> YGLRenderManager::pendingValue(const YGLObject* object, int32_t key, bool fallBackToApplied) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!acceptsKey(key, "propertyValue")) return nullptr;
    if (!transactionsEnabled_ || stopped_) return fallBackToApplied && object ? object->valueForProperty(key) : nullptr;
    YSmartPtr<YObject> found;
    const YGLTransactionTable* decided = nullptr;
    forEachEntryOf(object, key, [&](const YGLTransactionTable* table, YGLStateTransactionEntry* entry) {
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
    forEachEntryOf(object, key, [&](const YGLTransactionTable*, YGLStateTransactionEntry* entry) {
        running = entry->isRunning();
        return running;
    });
    return running;
}

// --- Children and renderers.

bool YGLRenderManager::changeChildren(YGLSceneObject* parent, YGLSceneObject* child, const YArray* more, int operation)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !parent) return false;
    YSmartPtr<YMutableArray> list;
    if (operation == kRemoveAll) {
        list = YMutableArray::array();
    } else {
        YSmartPtr<YArray> current = pendingValueOf<YArray>(parent, kChildrenKey);
        if (!current) current = appliedPropertyValue<YArray>(parent, kChildrenKey);
        list = YMutableArray::arrayWithArray(current.get());
        if (operation == kAdd && child) list->addObject(child);
        if (operation == kAddAll && more) list->addObjectsFromArray(more);
        if (operation == kRemove && child) list->removeObject(child);
    }
    return setProperty(parent, list.get(), kChildrenKey);
}

bool YGLRenderManager::addChild(YGLSceneObject* parent, YGLSceneObject* child) { return changeChildren(parent, child, nullptr, kAdd); }
bool YGLRenderManager::addChildren(YGLSceneObject* parent, const YArray* children)
{
    return changeChildren(parent, nullptr, children, kAddAll);
}
bool YGLRenderManager::removeChild(YGLSceneObject* parent, YGLSceneObject* child)
{
    return changeChildren(parent, child, nullptr, kRemove);
}
bool YGLRenderManager::removeAllChildren(YGLSceneObject* parent) { return changeChildren(parent, nullptr, nullptr, kRemoveAll); }

YSmartPtr<YGLSceneObject> YGLRenderManager::parentOf(const YGLSceneObject* child) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!child) return nullptr;
    if (transactionsEnabled_ && !stopped_) {
        // Only each object's newest pending list counts: an older one it has since replaced (a
        // removal right after an addition) says nothing about where the child will be.
        std::vector<const YGLObject*> decided;
        const YGLTransactionTable* tables[3] = {renderThreadWindow_ ? &requested_ : nullptr, &main_, &working_};
        for (const YGLTransactionTable* table : tables) {
            if (!table) continue;
            const auto& entries = table->entriesForKey(kChildrenKey);
            for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
                if ((*it)->isRemoved()) continue;
                YSmartPtr<YObject> value = (*it)->value();
                const YArray* list = YCastPtr<YArray>(value.get());
                if (!list) continue;
                const YGLObject* owner = (*it)->target();
                if (std::find(decided.begin(), decided.end(), owner) != decided.end()) continue;
                decided.push_back(owner);
                if (list->containsObject(child)) return YSmartPtr<YGLSceneObject>(YCastPtr<YGLSceneObject>((*it)->target()));
            }
        }
    }
    YSmartPtr<YGLSceneObject> applied(child->appliedParent());
    if (!applied) return nullptr;
    if (!transactionsEnabled_ || stopped_) return applied;
    YSmartPtr<YArray> siblings = applied->children();
    if (siblings && siblings->containsObject(child)) return applied;
    return nullptr;
}

YSmartPtr<YArray> YGLRenderManager::renderers() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!renderersHolder_) return YArray::array();
    return renderersHolder_->renderers();
}

bool YGLRenderManager::changeRenderers(YGLSceneObject* tree, int operation)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !renderersHolder_) return false;
    YSmartPtr<YMutableArray> pending = pendingMutableArray(renderersHolder_.get(), kRenderersKey);
    bool submitNew = !pending;
    if (operation == kRemoveAll) {
        if (pending) pending->removeAllObjects();
        else pending = YMutableArray::array();
    } else {
        if (!pending) {
            YSmartPtr<YArray> applied = appliedPropertyValue<YArray>(renderersHolder_.get(), kRenderersKey);
            pending = YMutableArray::arrayWithArray(applied.get());
        }
        if (operation == kAdd && tree) pending->addObject(tree);
        if (operation == kRemove && tree) pending->removeObject(tree);
    }
    return !submitNew || setProperty(renderersHolder_.get(), pending.get(), kRenderersKey);
}

bool YGLRenderManager::addRenderer(YGLSceneObject* tree) { return changeRenderers(tree, kAdd); }
bool YGLRenderManager::removeRenderer(YGLSceneObject* tree) { return changeRenderers(tree, kRemove); }
bool YGLRenderManager::removeAllRenderers() { return changeRenderers(nullptr, kRemoveAll); }

// --- Control.

void YGLRenderManager::removeFromTables(YGLStateTransactionEntry* entry)
{
    for (YGLTransactionTable* table : {&working_, &main_, &requested_}) {
        const auto& entries = table->entriesForKey(entry->key());
        if (std::find(entries.begin(), entries.end(), entry) == entries.end()) continue;
        table->remove(entry);
        // While the step walks the working list it sweeps that table itself when it is done.
        if (!(stepping_ && table == &working_)) table->sweep();
        return;
    }
}

bool YGLRenderManager::stopAnimations(YGLObject* object, int32_t key, int32_t mode)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !transactionsEnabled_ || !acceptsKey(key, "stopAnimations")) return false;
    forEachEntryOf(object, key, [&](const YGLTransactionTable*, YGLStateTransactionEntry* entry) {
        if (entry->isRunning()) entry->setState(mode);
        return false;
    });
    return true;
}

bool YGLRenderManager::stopAnimationsNow(YGLObject* object, int32_t key, int32_t mode)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !transactionsEnabled_ || !acceptsKey(key, "stopAnimationsNow")) return false;
    std::vector<YSmartPtr<YGLStateTransactionEntry>> ended;
    forEachEntryOf(object, key, [&](const YGLTransactionTable*, YGLStateTransactionEntry* entry) {
        if (entry->isRunning()) ended.emplace_back(entry);
        return false;
    });
    for (const auto& entry : ended) {
        entry->finishWithMode(mode);
        removeFromTables(entry.get());
    }
    return true;
}

bool YGLRenderManager::cancelTransactions(YGLObject* object, int32_t key)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !transactionsEnabled_ || !acceptsKey(key, "cancelTransactions")) return false;
    std::vector<YSmartPtr<YGLStateTransactionEntry>> cancelled;
    forEachEntryOf(object, key, [&](const YGLTransactionTable*, YGLStateTransactionEntry* entry) {
        cancelled.emplace_back(entry);
        return false;
    });
    for (const auto& entry : cancelled) {
        if (YGLObject* target = entry->target()) target->forgetActiveTransaction(entry.get());
        removeFromTables(entry.get());
    }
    return true;
}

void YGLRenderManager::setTransactionsEnabled(bool enabled)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!enabled && transactionsEnabled_ && !stopped_) {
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
    if (renderThreadWindow_) endRenderThreadTransactions(suspendLayout);
    if (suspendLayout) layoutEnabled_ = false;
    renderThreadWindow_ = true;
}

void YGLRenderManager::endRenderThreadTransactions(bool resumeLayout)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!transactionsEnabled_ || stopped_ || !renderThreadWindow_) return;
    requested_.moveAllTo(main_);
    renderThreadWindow_ = false;
    flushPendingLayout();
    if (resumeLayout) layoutEnabled_ = true;
    scheduleCommit();
}

bool YGLRenderManager::inRenderThreadTransactions() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return renderThreadWindow_;
}

void YGLRenderManager::flushPendingLayout()
{
    if (!layoutPendingObjects_ || layoutPendingObjects_->count() == 0) return;
    for (uint64_t i = 0; i < layoutPendingObjects_->count(); ++i)
        if (YGLSceneObject* object = YCastPtr<YGLSceneObject>(layoutPendingObjects_->objectAtIndex(i)))
            object->markNeedsLayout();
    layoutPendingObjects_->removeAllObjects();
    layoutRequested_ = true;
    scheduleCommit();
}

void YGLRenderManager::scheduleCommit()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (commitScheduled_) return;
    commitScheduled_ = true;
    YSmartPtr<YSelector> step = YMakeSelector(this, &YGLRenderManager::processPendingTransactions);
    YPerformOnMainThread(step.get(), false);
}

void YGLRenderManager::commitTransactions()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || main_.isEmpty()) return;
    workingActive_ = true;
    main_.moveAllTo(working_);
}

void YGLRenderManager::stepTransactions()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) return;
    bool anyProperty = false;
    if (workingActive_) {
        double time = now();
        stepping_ = true;
        // The list may grow while it is walked (a step can submit an immediate animation).
        for (uint64_t i = 0; i < working_.count(); ++i) {
            // Borrowed: the list keeps its reference until the sweep after the walk.
            YGLStateTransactionEntry* entry = working_.entryAt(i);
            if (entry->isRemoved()) continue;
            anyProperty = anyProperty || entry->key() != 0;
            if (entry->step(time)) working_.remove(entry);
            if (stopped_) break;
        }
        stepping_ = false;
        working_.sweep();
        workingActive_ = !working_.isEmpty();
    }
    if (anyProperty) needsRedraw_ = true;
    continuousThisFrame_ = continuousRedraw_;
}

void YGLRenderManager::setNeedsLayout(YGLSceneObject* object)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_ || !object) return;
    if (!renderThreadWindow_ || YThread::isMainThread()) {
        object->markNeedsLayout();
        layoutRequested_ = true;
        scheduleCommit();
        return;
    }
    if (!layoutPendingObjects_) layoutPendingObjects_ = YMutableArray::array();
    layoutPendingObjects_->addObject(object);
}
