#include "RizuDuvadudova/YClassFactory.h"

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YClockAdvanceWait.h"
#include "RizuDuvadudova/YClassFactoryLib.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelector.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"

#include <atomic>
#include <cmath>
#include <cstring>

const YClassName YClassFactory::kClassName = "YClassFactory";

struct YClassFactoryGlobals {
    // Fast path reads the pointer without the lock; making and forgetting take it.
    static inline std::atomic<YClassFactory*> shared{nullptr};
    static inline std::mutex lock;
    static inline int32_t useCount = 0;
    static inline YClassFactory* retired = nullptr;
};

namespace {

bool namesMatch(bool byPointer, YClassName registered, YClassName asked)
{
    if (byPointer) return registered == asked;
    return registered && asked && std::strcmp(registered, asked) == 0;
}

// Records whose deadline lies further ahead than this are dropped at once by shut-down.
constexpr uint64_t kLongestDrainWaitMicroseconds = 5000000;
// How long shut-down waits between two looks at the records.
constexpr double kDrainRescanSeconds = 0.1;

} // namespace

// The main-thread call that ends one retained-for-interval record. It names the record, not the
// object: the object is kept by the record alone, so that shut-down can really let it go.
class YRetainedRecordRelease final : public YSelector {
public:
    YRetainedRecordRelease(YClassFactory* factory, uint64_t id) : factory_(factory), id_(id) {}

    void perform() const override { factory_->releaseRetainedRecord(id_); }
    bool isTarget(const void* object) const override { return object && object == factory_; }
    bool retainTarget() const override { return factory_->retainIfAlive(); }
    void releaseTarget() const override { factory_->release(); }

private:
    YClassFactory* factory_;
    uint64_t id_;
};

YSmartPtr<YClassFactory> YClassFactory::sharedFactory()
{
    using G = YClassFactoryGlobals;
    if (YClassFactory* factory = G::shared.load(std::memory_order_acquire)) return factory;
    std::lock_guard<std::mutex> guard(G::lock);
    YClassFactory* factory = G::shared.load(std::memory_order_relaxed);
    if (!factory) {
        factory = new YClassFactory;
        factory->retain(); // the permanent reference
        G::useCount = 1;
        G::shared.store(factory, std::memory_order_release);
    }
    return factory;
}

void YClassFactory::releaseSharedFactory()
{
    using G = YClassFactoryGlobals;
    YClassFactory* factory = nullptr;
    {
        std::lock_guard<std::mutex> guard(G::lock);
        factory = G::shared.load(std::memory_order_relaxed);
        if (!factory || G::useCount <= 0 || --G::useCount > 0) return;
    }
    // Still the shared factory while it terminates: ending tracked threads remove themselves
    // from this one instead of making a new one.
    factory->terminate();
    {
        std::lock_guard<std::mutex> guard(G::lock);
        G::shared.store(nullptr, std::memory_order_release);
        // The permanent reference is kept: code may still hold the old factory.
        factory->retiredNext_ = G::retired;
        G::retired = factory;
    }
    YNumber::releaseSharedNumbers();
}

YClassFactory::YClassFactory() = default;

YClassFactory::~YClassFactory()
{
    if (YLibraryVerbosity() > 2) YConsolePrint("YClassFactory terminated");
}

void* YClassFactory::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YClassFactory::registerClass(YClassName name, YClassCreator creator)
{
    if (!name) return;
    if (findKey(true, name)) {
        YConsolePrint("Module %s ALREADY REGISTERED!", name);
        return;
    }
    table_.push_back(KeyEntry{name, {YClassFactoryEntry{name, name, creator, 1}}});
}

void YClassFactory::registerImplementation(YClassName implementationName, YClassName keyName,
                                           YClassCreator creator, int32_t priority)
{
    if (!keyName || keyName == implementationName) {
        registerOwnImplementation(implementationName, creator, priority);
        return;
    }
    registerClass(implementationName, creator);
    YClassFactoryEntry entry{keyName, implementationName, creator, priority};
    for (KeyEntry& key : table_) {
        if (key.keyName != keyName) continue;
        insertByPriority(key.chain, entry);
        return;
    }
    table_.push_back(KeyEntry{keyName, {entry}});
}

void YClassFactory::registerOwnImplementation(YClassName name, YClassCreator creator, int32_t priority)
{
    if (!name) return;
    // One entry for a class that implements its own name: the chain takes it once, with the
    // priority given, also when other implementations of the name came first.
    for (KeyEntry& key : table_) {
        if (key.keyName != name) continue;
        for (const YClassFactoryEntry& present : key.chain) {
            if (present.implementationName != name) continue;
            YConsolePrint("Module %s ALREADY REGISTERED!", name);
            return;
        }
        insertByPriority(key.chain, YClassFactoryEntry{name, name, creator, priority});
        return;
    }
    table_.push_back(KeyEntry{name, {YClassFactoryEntry{name, name, creator, priority}}});
}

void YClassFactory::insertByPriority(std::vector<YClassFactoryEntry>& chain, const YClassFactoryEntry& entry)
{
    if (entry.priority < chain.front().priority) {
        chain.insert(chain.begin(), entry);
        return;
    }
    size_t at = 0;
    while (chain[at].priority < entry.priority && at + 1 < chain.size())
        ++at;
    chain.insert(chain.begin() + ptrdiff_t(at + 1), entry);
}

const YClassFactory::KeyEntry* YClassFactory::findKey(bool byPointer, YClassName name) const
{
    int64_t index = indexOfClass(byPointer, name);
    return index == YNotFound ? nullptr : &table_[size_t(index)];
}

int64_t YClassFactory::indexOfClass(bool byPointer, YClassName name) const
{
    for (size_t i = 0; i < table_.size(); ++i)
        if (namesMatch(byPointer, table_[i].keyName, name)) return int64_t(i);
    return YNotFound;
}

YSmartPtr<YObject> YClassFactory::createInstance(bool byPointer, YClassName name, int64_t variant) const
{
    if (const KeyEntry* key = findKey(byPointer, name)) {
        if (variant < 0 || uint64_t(variant) >= key->chain.size()) return nullptr;
        YClassCreator creator = key->chain[size_t(variant)].creator;
        return creator ? YSmartPtr<YObject>(creator()) : nullptr;
    }
    for (const YSmartPtr<YClassFactoryLib>& module : modules_)
        if (YSmartPtr<YObject> made = module->createInstance(byPointer, name, variant)) return made;
    return nullptr;
}

int64_t YClassFactory::implementationCount(bool byPointer, YClassName name) const
{
    if (const KeyEntry* key = findKey(byPointer, name)) return int64_t(key->chain.size());
    for (const YSmartPtr<YClassFactoryLib>& module : modules_) {
        int64_t count = module->implementationCount(byPointer, name);
        if (count > 0) return count;
    }
    return 0;
}

YSmartPtr<YObject> YClassFactory::recordedInstance(uint64_t index) const
{
    for (const SharedRecord& record : sharedInstances_)
        if (record.index == index) return record.instance;
    return nullptr;
}

YSmartPtr<YObject> YClassFactory::sharedInstance(bool byPointer, YClassName name)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (terminated_) return nullptr;
    int64_t index = indexOfClass(byPointer, name);
    if (index == YNotFound) return moduleSharedInstance(byPointer, name);
    if (YSmartPtr<YObject> existing = recordedInstance(uint64_t(index))) return existing;
    // Only the head implementation serves as the shared instance. The creator may ask for
    // other shared instances, which can grow the list: record after it returns.
    YClassCreator creator = table_[size_t(index)].chain.front().creator;
    YSmartPtr<YObject> made = creator ? YSmartPtr<YObject>(creator()) : nullptr;
    if (!made || terminated_) return nullptr;
    // A creator that asked for its own name recursively already recorded one: keep that.
    if (YSmartPtr<YObject> existing = recordedInstance(uint64_t(index))) return existing;
    sharedInstances_.push_back(SharedRecord{uint64_t(index), made});
    return made;
}

YSmartPtr<YObject> YClassFactory::moduleSharedInstance(bool byPointer, YClassName name)
{
    if (modules_.empty()) return nullptr;
    YClassFactoryLib* module = modules_.front();
    int64_t moduleIndex = module->indexOfClass(byPointer, name);
    if (moduleIndex < 0 || moduleIndex == YNotFound) return nullptr;
    uint64_t combined = table_.size() + uint64_t(moduleIndex);
    if (YSmartPtr<YObject> existing = recordedInstance(combined)) return existing;
    YSmartPtr<YObject> made = module->createInstanceAtIndex(moduleIndex, 0);
    if (!made || terminated_) return nullptr;
    if (YSmartPtr<YObject> existing = recordedInstance(combined)) return existing;
    sharedInstances_.push_back(SharedRecord{combined, made});
    return made;
}

void YClassFactory::addModule(YClassFactoryLib* module)
{
    if (module) modules_.push_back(module);
}

void YClassFactory::dumpRegistry() const
{
    for (const KeyEntry& key : table_) {
        int32_t position = 0;
        for (const YClassFactoryEntry& entry : key.chain) {
            YConsolePrint("mod[%d] %s (%p) %s (%p) %d", position++, entry.keyName, entry.keyName,
                          entry.implementationName, entry.implementationName, entry.priority);
        }
    }
}

void YClassFactory::addTrackedThread(YThread* thread)
{
    if (!thread) return;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    trackedThreads_.emplace_back(thread);
}

void YClassFactory::removeTrackedThread(YThread* thread)
{
    YSmartPtr<YThread> removed;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (size_t i = 0; i < trackedThreads_.size(); ++i) {
        if (trackedThreads_[i].get() != thread) continue;
        removed = std::move(trackedThreads_[i]);
        trackedThreads_.erase(trackedThreads_.begin() + ptrdiff_t(i));
        return;
    }
}

void YClassFactory::retainObjectForInterval(YObject* object, double seconds)
{
    if (!object) return;
    if (!(seconds > 0)) seconds = 0; // negative and NaN: the next turn of the main loop
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    uint64_t id = nextRecordId_++;
    uint64_t deadline = YMonotonicMicroseconds() + uint64_t(YTimeIntervalToMicroseconds(seconds));
    retainedRecords_.push_back(RetainedRecord{object, deadline, id});
    YSmartPtr<YSelector> release = YMake<YRetainedRecordRelease>(this, id);
    YPerformOnMainThreadAfterDelay(release, seconds);
}

void YClassFactory::dropRecord(size_t at)
{
    // Out of the list first: the object's destructor may retain something for an interval.
    YSmartPtr<YObject> object = std::move(retainedRecords_[at].object);
    retainedRecords_.erase(retainedRecords_.begin() + ptrdiff_t(at));
    object = nullptr;
}

void YClassFactory::releaseRetainedObject(YObject* object)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (size_t i = 0; i < retainedRecords_.size(); ++i) {
        if (retainedRecords_[i].object.get() != object) continue;
        dropRecord(i);
        return;
    }
}

void YClassFactory::releaseRetainedRecord(uint64_t id)
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    for (size_t i = 0; i < retainedRecords_.size(); ++i) {
        if (retainedRecords_[i].id != id) continue;
        dropRecord(i);
        return;
    }
}

void YClassFactory::terminate()
{
    std::unique_lock<std::recursive_mutex> lock(mutex_);
    if (terminated_) return;
    stopTrackedThreads(lock);
    cancelAndReportSharedInstances();
    // From here on sharedInstance answers null, also to destructors that ask for a service.
    terminated_ = true;
    std::vector<SharedRecord> instances = std::move(sharedInstances_);
    sharedInstances_.clear();
    for (SharedRecord& record : instances)
        record.instance = nullptr;
    drainRetainedObjects(lock);
}

void YClassFactory::stopTrackedThreads(std::unique_lock<std::recursive_mutex>& lock)
{
    while (!trackedThreads_.empty()) {
        YSmartPtr<YThread> thread = trackedThreads_.front();
        // Released around the cancel and join: the ending body removes itself from the list,
        // and may still ask the factory for services on its way out.
        lock.unlock();
        thread->cancel();
        thread->join();
        lock.lock();
        // A body that could not reach this factory (or never ran) must not hold up shut-down.
        removeTrackedThread(thread);
    }
}

void YClassFactory::cancelAndReportSharedInstances()
{
    for (const SharedRecord& record : sharedInstances_)
        if (MCancellable* cancellable = YCastPtr<MCancellable>(record.instance)) cancellable->cancel();
    if (YLibraryVerbosity() <= 2) return;
    for (const SharedRecord& record : sharedInstances_) {
        // The list's reference plus this loop's own.
        int32_t count = record.instance->retainCount() + 1;
        if (count <= 2) continue;
        YSmartPtr<YString> text = record.instance->description();
        YConsolePrint("[YClassFactory] singleton %s is still retained with %d count",
                      text ? text->UTF8String() : "", count - 2);
    }
}

void YClassFactory::drainRetainedObjects(std::unique_lock<std::recursive_mutex>& lock)
{
    if (retainedRecords_.empty()) return;
    YClockAdvanceWait wait;
    while (!retainedRecords_.empty()) {
        uint64_t seen = wait.generation();
        uint64_t now = YMonotonicMicroseconds();
        bool dropped = false;
        for (size_t i = 0; i < retainedRecords_.size(); ++i) {
            uint64_t deadline = retainedRecords_[i].deadlineMicroseconds;
            if (deadline <= now || deadline - now > kLongestDrainWaitMicroseconds) {
                dropRecord(i);
                dropped = true;
                break;
            }
        }
        if (dropped) continue;
        // Not held while waiting: the main thread's own releases may come in meanwhile.
        lock.unlock();
        wait.waitPast(seen, kDrainRescanSeconds);
        lock.lock();
    }
}
