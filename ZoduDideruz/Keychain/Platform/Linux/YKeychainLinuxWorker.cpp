#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinuxWorker.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDeadline.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr const char* kYKeychainLinuxWorkerTag = "YKeychainLinux";

double monotonicSeconds()
{
    return double(YMonotonicMicroseconds()) / 1e6;
}

} // namespace

// A read of the whole store (no query), or a write: a delete (no attributes) or an add-or-update.
struct YKeychainLinuxWorker::Job {
    YSmartPtr<YDictionary> query;
    YSmartPtr<YDictionary> attributes;
    bool isLoad = false;
    // Reported on the main loop when it fails: asked for on the main thread, where nobody waits.
    bool reportsFailure = false;
    std::shared_ptr<Waiter> waiter;
};

struct YKeychainLinuxWorker::Waiter {
    bool done = false;
    YResult result = kYResultFail;
};

std::shared_ptr<YKeychainLinuxWorker> YKeychainLinuxWorker::start(YKeychain* owner)
{
    std::shared_ptr<YKeychainLinuxWorker> worker(new YKeychainLinuxWorker(owner));
    {
        std::lock_guard<std::mutex> lock(worker->mutex_);
        worker->queueLoad();
    }
    // The thread holds the worker, so that one left behind at the end still has it.
    worker->thread_ = std::thread([worker] { worker->run(); });
    return worker;
}

YKeychainLinuxWorker::YKeychainLinuxWorker(YKeychain* owner) : owner_(owner) {}

YKeychainLinuxWorker::~YKeychainLinuxWorker()
{
    // Only the thread itself can drop the last reference of a worker that was left behind.
    if (thread_.joinable()) thread_.detach();
}

void YKeychainLinuxWorker::setCallTimeout(double seconds)
{
    store_.setCallTimeout(seconds);
}

void YKeychainLinuxWorker::queueLoad()
{
    if (loadQueued_ || stopping_) return;
    auto job = std::make_shared<Job>();
    job->isLoad = true;
    loadQueued_ = true;
    queue_.push_back(job);
    changed_.notify_all();
}

void YKeychainLinuxWorker::queueLoadIfDue()
{
    if ((!haveMirror_ || lastLoadFailed_) && monotonicSeconds() - lastLoadStart_ >= kReloadIntervalSeconds)
        queueLoad();
}

YResult YKeychainLinuxWorker::read(const std::function<YResult(const YKeychainLinuxMirror&)>& answer)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!haveMirror_ && !YThread::isMainThread()) {
        // Any load that ends from now on gives this caller its answer.
        queueLoad();
        uint64_t finished = loadsFinished_;
        changed_.wait(lock, [&] { return haveMirror_ || loadsFinished_ != finished || stopping_; });
    }
    queueLoadIfDue();
    if (!haveMirror_) return kYResultFail;
    return answer(mirror_);
}

YResult YKeychainLinuxWorker::write(const YDictionary* query, const YDictionary* attributes)
{
    auto job = std::make_shared<Job>();
    job->query = YMutableDictionary::dictionaryWithDictionary(query);
    if (attributes) job->attributes = YMutableDictionary::dictionaryWithDictionary(attributes);
    bool waits = !YThread::isMainThread();
    if (waits) job->waiter = std::make_shared<Waiter>();
    job->reportsFailure = !waits;
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) return kYResultFail;
    if (haveMirror_) applyToMirror(*job);
    queue_.push_back(job);
    changed_.notify_all();
    if (!waits) return kYResultOK;
    return waitFor(job->waiter, lock);
}

YResult YKeychainLinuxWorker::waitFor(const std::shared_ptr<Waiter>& waiter, std::unique_lock<std::mutex>& lock)
{
    changed_.wait(lock, [&] { return waiter->done || exited_ || abandoned_; });
    return waiter->done ? waiter->result : kYResultFail;
}

bool YKeychainLinuxWorker::isReachable()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (YThread::isMainThread()) {
        queueLoadIfDue();
        return !lastLoadFailed_;
    }
    queueLoad();
    uint64_t finished = loadsFinished_;
    changed_.wait(lock, [&] { return loadsFinished_ != finished || stopping_; });
    return loadsFinished_ != finished && !lastLoadFailed_;
}

bool YKeychainLinuxWorker::isLoaded()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return haveMirror_;
}

bool YKeychainLinuxWorker::isIdle()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.empty() && !running_;
}

void YKeychainLinuxWorker::applyToMirror(const Job& job)
{
    if (job.isLoad) return;
    if (job.attributes)
        mirror_.addOrUpdate(job.query.get(), job.attributes.get());
    else
        mirror_.deleteItems(job.query.get());
}

void YKeychainLinuxWorker::run()
{
    pthread_setname_np(pthread_self(), "Keychain");
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
        if (stopping_) {
            // Reads are of no use any more; the writes are what the user asked to keep.
            std::erase_if(queue_, [](const auto& job) { return job->isLoad; });
            if (queue_.empty() || abandoned_) break;
        }
        std::shared_ptr<Job> job = queue_.front();
        queue_.pop_front();
        running_ = true;
        runningLoad_ = job->isLoad;
        lock.unlock();
        YSmartPtr<YArray> items;
        YResult result = job->isLoad ? store_.copyAllItems(&items)
                         : job->attributes ? store_.addOrUpdate(job->query.get(), job->attributes.get())
                                           : store_.deleteItems(job->query.get());
        lock.lock();
        running_ = false;
        if (job->isLoad)
            finishLoad(result, items.get());
        else
            finishWrite(*job, result);
        changed_.notify_all();
    }
    if (!queue_.empty())
        YLog(kYKeychainLinuxWorkerTag, nullptr, kYLogLevelWarn,
             "%d keyring writes were given up at the end: the Secret Service did not answer", int(queue_.size()));
    queue_.clear();
    exited_ = true;
    changed_.notify_all();
}

void YKeychainLinuxWorker::finishLoad(YResult result, const YArray* items)
{
    loadQueued_ = false;
    ++loadsFinished_;
    lastLoadStart_ = monotonicSeconds();
    lastLoadFailed_ = result != kYResultOK;
    // What the store holds is not known then: nothing is answered rather than an old secret.
    haveMirror_ = !lastLoadFailed_;
    if (lastLoadFailed_) return;
    mirror_.replace(items);
    // The writes still queued are not in the store yet, but callers already read them.
    for (const auto& pending : queue_)
        applyToMirror(*pending);
    haveMirror_ = true;
    if (owner_) YRunLoop::mainRunLoop()->performSelector(YMakeSelector(owner_, &YKeychain::loaded).get(), false);
}

void YKeychainLinuxWorker::finishWrite(const Job& job, YResult result)
{
    if (job.waiter) {
        job.waiter->done = true;
        job.waiter->result = result;
    }
    if (result == kYResultOK) return;
    YLog(kYKeychainLinuxWorkerTag, nullptr, kYLogLevelWarn, "the keyring did not take a write (%d)", int(result));
    // The mirror shows what was asked for, not what the store holds: it is read again.
    haveMirror_ = false;
    lastLoadStart_ = -1e9;
    queueLoad();
    if (!job.reportsFailure || !owner_) return;
    YSmartPtr<YString> service = job.query->stringForKey(YStr(kYKeychainService).get());
    if (!service && job.attributes) service = job.attributes->stringForKey(YStr(kYKeychainService).get());
    YRunLoop::mainRunLoop()->performSelector(YMakeSelector(owner_, &YKeychain::writeFailed, service.get()).get(),
                                             false);
}

void YKeychainLinuxWorker::stop(double drainSeconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    owner_ = nullptr;
    stopping_ = true;
    changed_.notify_all();
    // A read under way is of no use any more: only writes are waited for.
    bool writesLeft = (running_ && !runningLoad_) ||
                      std::any_of(queue_.begin(), queue_.end(), [](const auto& job) { return !job->isLoad; });
    const YDeadline drained = YDeadline::after(writesLeft ? drainSeconds : 0.0);
    if (!changed_.wait_until(lock, drained.when(), [this] { return exited_; })) {
        abandoned_ = true;
        changed_.notify_all();
        lock.unlock();
        store_.cancelCalls();
        lock.lock();
        changed_.wait_for(lock, std::chrono::milliseconds(500), [this] { return exited_; });
    }
    bool exited = exited_;
    lock.unlock();
    if (exited)
        thread_.join();
    else
        thread_.detach();
}
