#pragma once
// The thread that makes the keychain's Secret Service calls, one at a time in the order they were
// asked for, so that no caller on the main thread ever waits on D-Bus.
//
// It reads every item of ours once at its start (and again after a write failed or a read found
// the service away, until one read succeeds) into a mirror that answers reads at once; while the
// store's items are not known, because the last read or a write failed, nothing is answered. A write is laid over the mirror
// when it is asked for and queued; on the main thread the call answers 0 at once and a failure is
// reported later through the keychain's onWriteFailed on the main loop, elsewhere the caller
// waits for the store's answer. A read before the first answer gives -1 at once on the main
// thread, while other threads wait for that answer.
//
// The worker is shared by its keychain and its thread, so that a thread stuck in a call that
// cannot be cancelled may be left behind at the end without touching freed memory.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTypes.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinuxMirror.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinuxStore.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class YDictionary;
class YKeychain;

class YKeychainLinuxWorker : public std::enable_shared_from_this<YKeychainLinuxWorker> {
public:
    // The shortest time between two reads of the whole store that callers' reads ask for.
    static constexpr double kReloadIntervalSeconds = 1.0;

    // Starts the thread and its first read; failures of the owner's writes go to its onWriteFailed,
    // each read of the store that succeeded to its onLoaded.
    static std::shared_ptr<YKeychainLinuxWorker> start(YKeychain* owner);
    ~YKeychainLinuxWorker();
    YKeychainLinuxWorker(const YKeychainLinuxWorker&) = delete;
    YKeychainLinuxWorker& operator=(const YKeychainLinuxWorker&) = delete;

    void setCallTimeout(double seconds);

    // Answers from the mirror (see above); `answer` runs with the worker's lock held.
    YResult read(const std::function<YResult(const YKeychainLinuxMirror&)>& answer);
    // The query and attributes are the caller's: copies are queued. Null attributes: a delete.
    YResult write(const YDictionary* query, const YDictionary* attributes);
    // On the main thread: false only once a read of the store failed (and another is started);
    // elsewhere a read of the store is made and waited for.
    bool isReachable();
    // Whether the mirror holds the store's items (reads answer what it has).
    bool isLoaded();
    // True when no call is queued or under way.
    bool isIdle();

    // Ends the thread: queued writes get up to `drainSeconds` (no time when only reads are left),
    // then the call under way is cancelled and what is left is given up (logged). Returns within
    // about drainSeconds + 0.5.
    void stop(double drainSeconds);

private:
    struct Job;
    struct Waiter;
    explicit YKeychainLinuxWorker(YKeychain* owner);
    void run();
    // With the lock held.
    void queueLoad();
    void queueLoadIfDue();
    void applyToMirror(const Job& job);
    void finishLoad(YResult result, const YArray* items);
    void finishWrite(const Job& job, YResult result);
    YResult waitFor(const std::shared_ptr<Waiter>& waiter, std::unique_lock<std::mutex>& lock);

    YKeychainLinuxStore store_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool running_ = false;
    bool runningLoad_ = false;
    YKeychainLinuxMirror mirror_;
    bool haveMirror_ = false;
    bool lastLoadFailed_ = false;
    bool loadQueued_ = false;
    uint64_t loadsFinished_ = 0;
    double lastLoadStart_ = -1e9;
    bool stopping_ = false;
    bool abandoned_ = false;
    bool exited_ = false;
    double drainDeadline_ = 0;
    // Guarded by the lock; cleared by stop, so that no report reaches a keychain that is gone.
    YKeychain* owner_;
    std::thread thread_;
};
