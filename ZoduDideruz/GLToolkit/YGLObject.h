#pragma once
// The base of every toolkit object that lives in a scene. Its visual state is a set of
// properties addressed by keys 0 to 199. Nothing writes a property field from outside: a public
// setter boxes the value and hands it to the object's render manager, which applies it at the
// next frame step through setValueForProperty; a public getter asks the manager for the newest
// value requested, so code that sets a property and reads it back sees its own change at once.
//
// The object also keeps the animations of it that run now (at most one per key) and the list of
// observers told when one of them ends.

#include "ZoduDideruz/GLToolkit/YGLAnimationCurve.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <vector>

class YGLRenderManager;
class YGLStateTransactionEntry;

class YGLObject : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // How a stopped animation ends: 1 apply the end value, 2 apply the start value, 3 leave the
    // value last applied; 4 drops the entry with nothing applied and no notification.
    static constexpr int32_t kJumpToEnd = 1;
    static constexpr int32_t kRevertToStart = 2;
    static constexpr int32_t kStopInPlace = 3;
    static constexpr int32_t kDrop = 4;

    YGLObject() = default;
    ~YGLObject() override;
    void* cast(YClassName name) const override;

    // Applies a value to a key now (what the frame step calls). The base accepts every key and
    // stores nothing; subclasses handle their keys and pass the others on.
    virtual bool setValueForProperty(YObject* value, int32_t key);
    // A new box of the applied value (or the object itself for object-valued keys), null for
    // keys without a readable value.
    virtual YSmartPtr<YObject> valueForProperty(int32_t key) const;
    // Retains the new manager, releases the old one.
    virtual void setRenderManager(YGLRenderManager* manager);
    // What a factory calls right after construction.
    virtual void setDefaultsFromRenderManager(YGLRenderManager* manager);

    YGLRenderManager* renderManager() const { return renderManager_.get(); }

    // Whether the manager holds an active transaction of this object (of the key, or any key).
    bool hasPendingTransaction(int32_t key) const;
    bool hasPendingTransactions() const;
    // Marks the object's running animations to end at the next frame step as the mode says.
    void stopAnimations(int32_t key, int32_t mode);
    void stopAllAnimations(int32_t mode);
    // Ends them at once as the mode says and takes them out of the manager's tables.
    void stopAnimationsNow(int32_t key, int32_t mode);
    void stopAllAnimationsNow(int32_t mode);

    // The running animation of the key, or null.
    YSmartPtr<YGLStateTransactionEntry> activeTransactionForKey(int32_t key) const;
    bool hasActiveTransactionForKey(int32_t key) const;
    // The same, borrowed: valid while the manager's mutex is held and nothing ends it.
    YGLStateTransactionEntry* runningEntryForKey(int32_t key) const;
    bool hasActiveTransactions() const;
    // The manager's animation step: records the entry as the running one of its key (replacing an
    // earlier one of that key), and forgets the key's entry and tells the observers.
    void addActiveTransaction(YGLStateTransactionEntry* entry);
    void removeActiveTransaction(int32_t key);

    // Called with (object, key) when a running animation of the object ends, on the thread that
    // ends it, with the manager's mutex held; not once the manager has stopped.
    YCallback<YGLObject*, int32_t> transactionFinished;

protected:
    // The public setter's path: the manager's transaction, or the object itself while it has no
    // manager. Answers whether the change was taken.
    bool submitProperty(YObject* value, int32_t key);
    bool submitAnimation(YObject* from, YObject* to, int32_t key, float duration, float delay);
    // The public getter's path: the newest pending value, else the applied one.
    YSmartPtr<YObject> pendingProperty(int32_t key) const;

private:
    friend class YGLRenderManager;
    friend class YGLStateTransactionEntry;
    // Forgets the key's running entry without telling anyone (a stopping manager).
    void forgetActiveTransaction(const YGLStateTransactionEntry* entry);

    YSmartPtr<YGLRenderManager> renderManager_;
    std::vector<YSmartPtr<YGLStateTransactionEntry>> activeTransactions_;
};
