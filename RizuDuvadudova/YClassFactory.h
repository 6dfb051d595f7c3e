#pragma once
// The process-wide registry through which objects are made by class name.
//
// Each module registers its classes from its registration function at start-up, either under
// the class's own name (registerClass) or as an implementation of an abstract class or
// interface (registerImplementation). Code then names only the abstract class:
//
//     auto factory = YClassFactory::sharedFactory();
//     YSmartPtr<YFoo> foo = YCast<YFoo>(factory->createInstance(true, YFoo::kClassName, 0));
//
// Every name comes with a by-pointer flag: true matches class-name constants by identity (the
// normal case), false compares the text of the registered names (for when only a literal is at
// hand).
//
// Registration takes no lock and happens before other threads start; afterwards the class
// table is only read, so createInstance, implementationCount and indexOfClass may be called
// from any thread. sharedInstance and shut-down are serialised by the factory's recursive
// mutex, which stays held while a creator runs, so a creator may ask for other shared
// instances.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <mutex>
#include <vector>

class YClassFactoryLib;
class YRetainedRecordRelease;
class YThread;

// Makes one new instance with count 0 (the factory takes the caller's reference), or null.
using YClassCreator = YObject* (*)();

// One implementation registered under a key name.
struct YClassFactoryEntry {
    YClassName keyName = nullptr;
    YClassName implementationName = nullptr;
    YClassCreator creator = nullptr;
    int32_t priority = 1;
};

class YClassFactory : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The factory, made on first use. The process has one; a separately made factory (YMake)
    // serves only tests.
    static YSmartPtr<YClassFactory> sharedFactory();
    // Called once at application end: terminates the shared factory and forgets it, so a later
    // sharedFactory starts a new, empty one.
    static void releaseSharedFactory();

    YClassFactory();
    ~YClassFactory() override;
    void* cast(YClassName name) const override;

    // Registers a class under its own name. A name registered before keeps its first creator;
    // the console then shows "Module <name> ALREADY REGISTERED!".
    void registerClass(YClassName name, YClassCreator creator);
    // Registers the class under its own name and as an implementation of `keyName`. Lower
    // priorities come first; among equal priorities the first registered stays first and each
    // later one goes directly after it (A, B, C give A, C, B). A class that implements its own
    // name (key and name one pointer) is one entry of that chain, with the priority given.
    void registerImplementation(YClassName implementationName, YClassName keyName, YClassCreator creator,
                                int32_t priority);

    // The table index of the name, or YNotFound.
    int64_t indexOfClass(bool byPointer, YClassName name) const;
    // A new instance of the variant-th implementation of the name (0 is the first), or null.
    YSmartPtr<YObject> createInstance(bool byPointer, YClassName name, int64_t variant = 0) const;
    // How many implementations the name has; 0 for an unknown name.
    int64_t implementationCount(bool byPointer, YClassName name) const;
    // The one instance of the name's first implementation, made on first request and kept
    // until the factory terminates; null for an unknown name and after termination.
    YSmartPtr<YObject> sharedInstance(bool byPointer, YClassName name);

    void addModule(YClassFactoryLib* module);

    // The running library threads that shut-down cancels and joins. A tracked thread adds itself
    // when it starts and removes itself when its body ends.
    void addTrackedThread(YThread* thread);
    void removeTrackedThread(YThread* thread);

    // Keeps the object alive until the monotonic clock has passed now + seconds; the release
    // then happens on the main thread. Shut-down drops the records whose deadline lies more
    // than 5 seconds ahead at once and waits for the others.
    void retainObjectForInterval(YObject* object, double seconds);
    // Drops the first record holding the object; none, no effect.
    void releaseRetainedObject(YObject* object);

    // One console line per implementation: "mod[<position>] <key> (<pointer>) <implementation>
    // (<pointer>) <priority>".
    void dumpRegistry() const;

    // Shuts down, in this order: cancels and joins the tracked threads (the lock released around
    // each, so that an ending thread can reach the factory); cancels the shared instances that
    // are cancellable; names the ones still retained elsewhere (verbosity above 2); releases
    // the shared instances in the order they were made, after which sharedInstance answers
    // null; drains the objects retained for an interval. Registrations and modules stay.
    void terminate();

private:
    struct KeyEntry {
        YClassName keyName;
        // The implementations in chain order; the first is the head.
        std::vector<YClassFactoryEntry> chain;
    };
    struct SharedRecord {
        // Class-table index, or the table size plus a module's index.
        uint64_t index;
        YSmartPtr<YObject> instance;
    };

    struct RetainedRecord {
        YSmartPtr<YObject> object;
        uint64_t deadlineMicroseconds;
        // Names the record for its scheduled release, which must not hit a later record of an
        // object that happens to reuse the address.
        uint64_t id;
    };

    const KeyEntry* findKey(bool byPointer, YClassName name) const;
    void registerOwnImplementation(YClassName name, YClassCreator creator, int32_t priority);
    static void insertByPriority(std::vector<YClassFactoryEntry>& chain, const YClassFactoryEntry& entry);
    YSmartPtr<YObject> moduleSharedInstance(bool byPointer, YClassName name);
    YSmartPtr<YObject> recordedInstance(uint64_t index) const;
    void stopTrackedThreads(std::unique_lock<std::recursive_mutex>& lock);
    void cancelAndReportSharedInstances();
    void drainRetainedObjects(std::unique_lock<std::recursive_mutex>& lock);
    // Removes and releases the record at `at`; the object's destructor may use the factory.
    void dropRecord(size_t at);
    void releaseRetainedRecord(uint64_t id);

    mutable std::recursive_mutex mutex_;
    std::vector<KeyEntry> table_;
    std::vector<YSmartPtr<YClassFactoryLib>> modules_;
    std::vector<SharedRecord> sharedInstances_;
    bool terminated_ = false;
    std::vector<YSmartPtr<YThread>> trackedThreads_;
    std::vector<RetainedRecord> retainedRecords_;
    uint64_t nextRecordId_ = 1;

    // Terminated factories are kept (code may still hold them) and stay reachable from here.
    YClassFactory* retiredNext_ = nullptr;
    friend struct YClassFactoryGlobals;
    friend class YRetainedRecordRelease;
};
