/*
 * Routes property changes, animations and reads of a scene object through its render manager, and
 * falls back to the object's own virtual setter and getter while no manager is set. Separately it
 * keeps a list of running entries, which the add, remove and forget methods edit and the
 * active-transaction queries search. The pending queries ask the manager instead, so the two kinds
 * of answer can differ.
 */
#include "ZoduDideruz/GLToolkit/YGLObject.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateTransactionEntry.h"

#include <mutex>

const YClassName YGLObject::kClassName = "YGLObject";

YGLObject::~YGLObject() = default;

void* YGLObject::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Ends the chain of subclass overrides: a key that no subclass handles is still reported as taken.
bool YGLObject::setValueForProperty(YObject*, int32_t) { return true; }

YSmartPtr<YObject> YGLObject::valueForProperty(int32_t) const { return nullptr; }

void YGLObject::setRenderManager(YGLRenderManager* manager) { renderManager_ = manager; }

void YGLObject::setDefaultsFromRenderManager(YGLRenderManager* manager) { setRenderManager(manager); }

bool YGLObject::submitProperty(YObject* value, int32_t key)
{
    if (YGLRenderManager* manager = renderManager_.get()) return manager->setProperty(this, value, key);
    return setValueForProperty(value, key);
}

bool YGLObject::submitAnimation(YObject* from, YObject* to, int32_t key, float duration, float delay)
{
    if (YGLRenderManager* manager = renderManager_.get())
        return manager->animateProperty(this, from, to, key, false, duration, delay, false);
    // With no manager to step the animation, the end value is applied at once, and the start
    // value, duration and delay are ignored.
    return setValueForProperty(to, key);
}

YSmartPtr<YObject> YGLObject::pendingProperty(int32_t key) const
{
    if (YGLRenderManager* manager = renderManager_.get()) return manager->propertyValue<YObject>(this, key);
    return valueForProperty(key);
}

bool YGLObject::hasPendingTransaction(int32_t key) const
{
    YGLRenderManager* manager = renderManager_.get();
    return manager && manager->hasActiveTransaction(this, key);
}

bool YGLObject::hasPendingTransactions() const
{
    for (int32_t key = 0; key < YGLRenderManager::kKeyCount; ++key)
        if (hasPendingTransaction(key)) return true;
    return false;
}

void YGLObject::stopAnimations(int32_t key, int32_t mode)
{
    if (YGLRenderManager* manager = renderManager_.get()) manager->stopAnimations(this, key, mode);
}

void YGLObject::stopAllAnimations(int32_t mode)
{
    for (int32_t key = 0; key < YGLRenderManager::kKeyCount; ++key)
        stopAnimations(key, mode);
}

void YGLObject::stopAnimationsNow(int32_t key, int32_t mode)
{
    if (YGLRenderManager* manager = renderManager_.get()) manager->stopAnimationsNow(this, key, mode);
}

void YGLObject::stopAllAnimationsNow(int32_t mode)
{
    for (int32_t key = 0; key < YGLRenderManager::kKeyCount; ++key)
        stopAnimationsNow(key, mode);
}

YSmartPtr<YGLStateTransactionEntry> YGLObject::activeTransactionForKey(int32_t key) const
{
    return YSmartPtr<YGLStateTransactionEntry>(runningEntryForKey(key));
}

YGLStateTransactionEntry* YGLObject::runningEntryForKey(int32_t key) const
{
    for (const auto& entry : activeTransactions_)
        if (entry->key() == key) return entry.get();
    return nullptr;
}

bool YGLObject::hasActiveTransactionForKey(int32_t key) const
{
    // The owning pointer keeps the entry alive while it is asked. A recorded entry that is not
    // running gives false.
    YSmartPtr<YGLStateTransactionEntry> entry = activeTransactionForKey(key);
    return entry && entry->isRunning();
}

bool YGLObject::hasActiveTransactions() const
{
    for (const auto& entry : activeTransactions_)
        if (entry->isRunning()) return true;
    return false;
}

void YGLObject::addActiveTransaction(YGLStateTransactionEntry* entry)
{
    for (auto& active : activeTransactions_)
        if (active->key() == entry->key()) {
            // Replacing in place keeps one entry per key. The earlier entry is released without a
            // call to the observers.
            active = entry;
            return;
        }
    activeTransactions_.emplace_back(entry);
}

void YGLObject::removeActiveTransaction(int32_t key)
{
    for (auto it = activeTransactions_.begin(); it != activeTransactions_.end(); ++it)
        if ((*it)->key() == key) {
            YSmartPtr<YGLStateTransactionEntry> ending = *it; // lives until the observers are told
            activeTransactions_.erase(it);
            break;
        }
    YGLRenderManager* manager = renderManager_.get();
    // A stopped manager silences the observers, but the entry has already left the list by then.
    if (manager && manager->isStopped()) return;
    // An observer may drop the last outside reference to this object, so this one holds it until
    // the call returns.
    YSmartPtr<YGLObject> self(this);
    transactionFinished.call(this, key);
}

void YGLObject::forgetActiveTransaction(const YGLStateTransactionEntry* entry)
{
    // Matches by identity, not by key: if a newer entry has taken over the key, forgetting the old
    // one leaves the newer in place.
    for (auto it = activeTransactions_.begin(); it != activeTransactions_.end(); ++it)
        if (it->get() == entry) {
            activeTransactions_.erase(it);
            return;
        }
}
