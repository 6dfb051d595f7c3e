#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/Platform/Linux/YThreadPosix.h"
#include "RizuDuvadudova/YWaitHandle.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <pthread.h>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kWait = 10.0; // bound of every wait on an event

// A bound call that runs a function; counts the target references taken on it.
class FunctionSelector : public YSelector {
public:
    explicit FunctionSelector(std::function<void()> body) : body_(std::move(body)) {}
    void perform() const override { body_(); }
    // Whatever the bound-call interface answers for a reference taken.
    using RetainResult = decltype(std::declval<const YSelectorBase&>().retainTarget());
    RetainResult retainTarget() const override
    {
        ++retains;
        if constexpr (!std::is_void_v<RetainResult>) return true;
    }
    void releaseTarget() const override { ++releases; }
    mutable std::atomic<int> retains{0};
    mutable std::atomic<int> releases{0};

private:
    std::function<void()> body_;
};

YSmartPtr<FunctionSelector> selector(std::function<void()> body)
{
    return YMake<FunctionSelector>(std::move(body));
}

// Records when it is cancelled and when it is destroyed.
class RecordingCancellable : public YObject, public MCancellable {
    Y_IMPLEMENTS_INTERFACES()
public:
    RecordingCancellable(std::function<void(RecordingCancellable*)> onCancel,
                         std::function<void()> onDestroy = nullptr)
        : onCancel_(std::move(onCancel)), onDestroy_(std::move(onDestroy))
    {
    }
    ~RecordingCancellable() override
    {
        if (onDestroy_) onDestroy_();
    }
    void cancel() override { onCancel_(this); }

private:
    std::function<void(RecordingCancellable*)> onCancel_;
    std::function<void()> onDestroy_;
};

} // namespace

TEST(YThread, CurrentThreadInsideAndOutsideABody)
{
    YThread* seen = nullptr;
    std::string seenName;
    auto thread = YThread::threadWithTarget(selector([&] {
                                                seen = YThread::currentThread().get();
                                                seenName = YThread::currentThreadName();
                                            }),
                                            "Worker");
    ASSERT_EQ(thread->start(), 0);
    thread->join();
    EXPECT_EQ(seen, thread.get());
    EXPECT_EQ(seenName, "Worker");
    EXPECT_TRUE(thread->isFinished());

    EXPECT_EQ(YThread::currentThread(), nullptr);
    EXPECT_STREQ(YThread::currentThreadName(), "Main");
    std::string foreignName;
    bool foreignHasThread = true;
    std::thread([&] {
        foreignName = YThread::currentThreadName();
        foreignHasThread = YThread::currentThread() != nullptr;
    }).join();
    EXPECT_EQ(foreignName, "Main");
    EXPECT_FALSE(foreignHasThread);
}

TEST(YThread, CastAnswersClassBaseAndInterface)
{
    auto thread = YThread::threadWithTarget(nullptr, "Cast");
    EXPECT_EQ(thread->cast(YThreadPosix::kClassName), thread.get());
    EXPECT_EQ(thread->cast(YThread::kClassName), thread.get());
    EXPECT_EQ(thread->cast(YObject::kClassName), thread.get());
    EXPECT_EQ(thread->cast(MCancellable::kClassName), static_cast<MCancellable*>(thread.get()));
    const char sameText[] = "YThread"; // an array of its own: a literal may share the constant's bytes
    EXPECT_EQ(thread->cast(sameText), nullptr); // equal text elsewhere is another name
}

TEST(YThread, StartsOnceAndJoinsOnce)
{
    std::atomic<int> runs{0};
    auto thread = YThread::threadWithTarget(selector([&] { ++runs; }), "Once");
    thread->join(); // never started: returns at once
    EXPECT_EQ(thread->start(), 0);
    EXPECT_EQ(thread->start(), 0);
    thread->join();
    thread->join();
    EXPECT_EQ(runs.load(), 1);
}

TEST(YThread, LongNamesAreCutForTheKernelOnly)
{
    struct Case {
        const char* name;
        const char* kernelName;
    };
    const Case cases[] = {
        {"YSocketAddressResolver", "YSocketAddressR"},
        {"abcdefghijklmn\xE2\x82\xAC", "abcdefghijklmn"}, // the euro sign would straddle byte 15
        {"Short", "Short"},
    };
    for (const Case& c : cases) {
        char kernelName[32] = {};
        std::string logName;
        auto thread =
            YThread::threadWithTarget(selector([&] {
                                          pthread_getname_np(pthread_self(), kernelName, sizeof kernelName);
                                          logName = YThread::currentThreadName();
                                      }),
                                      c.name);
        ASSERT_EQ(thread->start(), 0);
        thread->join();
        EXPECT_STREQ(kernelName, c.kernelName) << c.name;
        EXPECT_EQ(logName, c.name);
        EXPECT_STREQ(thread->name(), c.name);
    }
}

TEST(YThread, StackSizeAskedBeforeStartIsTheBodysStack)
{
    // Zero keeps the system's size; anything asked is what the body's thread gets.
    for (const uint64_t asked : {uint64_t(0), uint64_t(512 * 1024)}) {
        size_t seen = 0;
        auto thread = YThread::threadWithTarget(selector([&] {
                                                    pthread_attr_t attributes;
                                                    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
                                                    pthread_attr_getstacksize(&attributes, &seen);
                                                    pthread_attr_destroy(&attributes);
                                                }),
                                                "Stack");
        thread->setStackSize(asked);
        EXPECT_EQ(thread->stackSize(), asked);
        ASSERT_EQ(thread->start(), 0);
        thread->join();
        if (asked == 0) {
            pthread_attr_t defaults;
            size_t system = 0;
            ASSERT_EQ(pthread_attr_init(&defaults), 0);
            pthread_attr_getstacksize(&defaults, &system);
            pthread_attr_destroy(&defaults);
            EXPECT_EQ(seen, system);
        } else {
            EXPECT_EQ(seen, asked);
        }
    }
}

TEST(YThread, MainThreadIsTheOneThatInitialised)
{
    YThread::initializeMainThread();
    EXPECT_TRUE(YThread::isMainThread());
    bool inBody = true;
    auto thread = YThread::threadWithTarget(selector([&] { inBody = YThread::isMainThread(); }), "NotMain");
    ASSERT_EQ(thread->start(), 0);
    thread->join();
    EXPECT_FALSE(inBody);
    bool inForeign = true;
    std::thread([&] { inForeign = YThread::isMainThread(); }).join();
    EXPECT_FALSE(inForeign);
}

TEST(YThread, LastReleaseFromItsOwnBodyDetaches)
{
    auto go = YWaitHandle::waitHandle();
    auto destroyed = YWaitHandle::waitHandle();
    ASSERT_TRUE(go && destroyed);
    pthread_t bodyThread{};
    std::atomic<bool> destroyedOnBody{false};
    {
        // The body's closures hold their own references to the handles they touch.
        auto thread = YThread::threadWithTarget(selector([&bodyThread, go] {
                                                    bodyThread = pthread_self();
                                                    go->wait(kWait);
                                                }),
                                                "SelfRelease");
        // Destroying the thread releases its cancellables: this one reports where that happened.
        auto marker = YMake<RecordingCancellable>([](RecordingCancellable*) {},
                                                  [&destroyedOnBody, &bodyThread, destroyed] {
                                                      destroyedOnBody =
                                                          pthread_equal(pthread_self(), bodyThread);
                                                      destroyed->signal();
                                                  });
        thread->addCancellable(marker);
        ASSERT_EQ(thread->start(), 0);
    } // the body now holds the last reference
    go->signal();
    ASSERT_EQ(destroyed->wait(kWait), 0);
    EXPECT_TRUE(destroyedOnBody.load());
}

TEST(YThread, CancelCallsCancellablesInOrderWithTheLockReleased)
{
    auto thread = YThread::threadWithTarget(nullptr, "Cancel");
    std::vector<int> order;
    bool lockFreeDuringCancel = false;
    auto first = YMake<RecordingCancellable>([&](RecordingCancellable* self) {
        order.push_back(1);
        // Calling back into the thread works, and another thread can take its lock meanwhile.
        thread->removeCancellable(self);
        auto other = std::async(std::launch::async, [&] {
            thread->lock();
            thread->unlock();
        });
        lockFreeDuringCancel = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    auto second = YMake<RecordingCancellable>([&](RecordingCancellable*) { order.push_back(2); });
    auto unknown = YMake<RecordingCancellable>([&](RecordingCancellable*) { order.push_back(99); });
    thread->addCancellable(first);
    thread->addCancellable(second);
    thread->removeCancellable(unknown); // not registered: nothing changes
    EXPECT_EQ(first->retainCount(), 2);

    EXPECT_FALSE(thread->isCancelled());
    thread->cancel();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(lockFreeDuringCancel);
    EXPECT_TRUE(thread->isCancelled());
    EXPECT_EQ(first->retainCount(), 1); // removed during its own cancel
    EXPECT_EQ(second->retainCount(), 2);

    thread->cancel(); // stays cancelled; only the remaining one is called again
    EXPECT_TRUE(thread->isCancelled());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
}

TEST(YThread, BodySeesCancellationFromAnotherThread)
{
    auto started = YWaitHandle::waitHandle();
    std::atomic<bool> sawCancel{false};
    auto thread =
        YThread::threadWithTarget(selector([&] {
                                      started->signal();
                                      auto self = YThread::currentThread();
                                      auto until =
                                          std::chrono::steady_clock::now() + std::chrono::seconds(10);
                                      while (!self->isCancelled() && std::chrono::steady_clock::now() < until)
                                          std::this_thread::yield();
                                      sawCancel = self->isCancelled();
                                  }),
                                  "Cooperative");
    ASSERT_EQ(thread->start(), 0);
    ASSERT_EQ(started->wait(kWait), 0);
    thread->cancel();
    thread->join();
    EXPECT_TRUE(sawCancel.load());
}

TEST(YThread, TrackedThreadKeepsItsTargetWhileRunning)
{
    auto target = selector([] {});
    auto thread = YThread::threadWithTarget(target, "Tracked", true);
    EXPECT_EQ(thread->target(), target.get());
    ASSERT_EQ(thread->start(), 0);
    thread->join();
    EXPECT_EQ(target->retains.load(), 1);
    EXPECT_EQ(target->releases.load(), 1);

    auto untracked = selector([] {});
    auto plain = YThread::threadWithTarget(untracked, "Untracked");
    ASSERT_EQ(plain->start(), 0);
    plain->join();
    EXPECT_EQ(untracked->retains.load(), 0);
}

TEST(YThread, SetPriorityOtherLevelsGiveNormalScheduling)
{
    int policy = -1;
    auto ready = YWaitHandle::waitHandle();
    auto release = YWaitHandle::waitHandle();
    auto thread = YThread::threadWithTarget(selector([&] {
                                                ready->signal();
                                                release->wait(kWait);
                                                sched_param seen{};
                                                pthread_getschedparam(pthread_self(), &policy, &seen);
                                            }),
                                            "Priority");
    EXPECT_EQ(thread->setPriority(1), -1); // not running
    ASSERT_EQ(thread->start(), 0);
    ASSERT_EQ(ready->wait(kWait), 0);
    EXPECT_EQ(thread->setPriority(5), 0);
    release->signal();
    thread->join();
    EXPECT_EQ(policy, SCHED_OTHER);
}

TEST(YThread, SetPriorityZeroAsksForTheTopRoundRobinLevel)
{
    HALVANE_REQUIRE(geteuid() == 0, "real-time scheduling needs root");
    int policy = -1;
    sched_param seen{};
    auto thread = YThread::threadWithTarget(nullptr, "RoundRobin");
    auto ready = YWaitHandle::waitHandle();
    auto release = YWaitHandle::waitHandle();
    thread->setTarget(selector([&] {
        ready->signal();
        release->wait(kWait);
        pthread_getschedparam(pthread_self(), &policy, &seen);
    }));
    ASSERT_EQ(thread->start(), 0);
    ASSERT_EQ(ready->wait(kWait), 0);
    YResult result = thread->setPriority(0);
    release->signal();
    thread->join();
    ASSERT_EQ(result, 0) << "setPriority(0) failed for root";
    EXPECT_EQ(policy, SCHED_RR);
    EXPECT_EQ(seen.sched_priority, sched_get_priority_max(SCHED_RR));
}

// Creation fails for a user over its process limit; root ignores the limit, so a forked child
// becomes "nobody" first. The child reports through its exit status.
TEST(YThread, FailedCreationReturnsTheResultAndLogs)
{
    HALVANE_REQUIRE(geteuid() == 0, "needs root to switch to an unprivileged user");
    passwd* nobody = getpwnam("nobody");
    HALVANE_REQUIRE(nobody, "no user nobody");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 0;
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(10);
        rlimit limit{1, 1};
        if (setrlimit(RLIMIT_NPROC, &limit) != 0) _exit(11);
        {
            halvane::test::LogCapture capture;
            std::atomic<int> runs{0};
            auto target = selector([&] { ++runs; });
            auto thread = YThread::threadWithTarget(target, "WillFail", true);
            YResult first = thread->start();
            YResult second = thread->start();
            thread->join(); // returns at once
            if (first >= 0) status |= 1;
            if (second != first) status |= 2;
            if (runs.load() != 0 || thread->isFinished()) status |= 4;
            if (target->retains.load() != target->releases.load()) status |= 8;
            if (!capture.contains("YThreadPosix", 1,
                                  std::string("[YThreadPosix] failed to create thread with reason ") +
                                      strerror(EAGAIN)))
                status |= 16;
        }
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
