/*
 * Checks that a run loop served by Qt's event loop handles posts, timers and descriptors, also
 * inside nested dialogs. The tests except the last share the process's main loop, so what they add
 * to it has to be finished or removed before their locals go. Handlers note what they got in a
 * Recorder, and the tests spin Qt until the expected entries are there. The dialogs have a time
 * limit, so a lost wake-up fails the test instead of hanging it.
 */
#include "Client/Desktop/Sources/Qt/HVQtRunLoop.h"

#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "Tests/Support/FakeClock.h"

#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using halvane::test::ensureQtApplication;
using halvane::test::processQtUntil;

namespace {

// Collects what the loop delivers. The handlers run on the thread that serves the loop, which is
// also the one that reads the vectors, so they need no lock.
class Recorder : public YObject {
public:
    void note(int value) { seen.push_back(value); }
    void fired(YRunLoop*, int32_t id) { timers.push_back(id); }
    void readable(YObject*, int32_t flags) { events.push_back(flags); }

    std::vector<int> seen;
    std::vector<int32_t> timers;
    std::vector<int32_t> events;
};

// A recorder whose note also tells another thread that it ran.
class PerformSignal : public Recorder {
public:
    // Hides Recorder::note, which isn't virtual, so a selector has to name PerformSignal::note to
    // get the signal. It may run only once: a second set_value throws.
    void note(int value)
    {
        Recorder::note(value);
        done.set_value();
    }

    std::promise<void> done;
    std::shared_future<void> performed = done.get_future().share();
};

YSmartPtr<HVQtRunLoop> hostedMainLoop()
{
    ensureQtApplication();
    return YCast<HVQtRunLoop>(YRunLoop::mainRunLoop().get());
}

struct Pipe {
    Pipe()
    {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            reader = YFileHandlePosix::fileHandleWithFileDescriptor(ends[0], true);
            writer = ends[1];
        }
    }
    ~Pipe()
    {
        if (writer >= 0) ::close(writer);
    }
    YSmartPtr<YFileHandlePosix> reader;
    int writer = -1;
};

} // namespace

TEST(HVQtRunLoop, IsTheMainLoopAndIsHostedInQt)
{
    YSmartPtr<HVQtRunLoop> loop = hostedMainLoop();
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->isHosted());
    // A loop made for a worker is one as well, and runs as the plain loop.
    YSmartPtr<HVQtRunLoop> other = YCast<HVQtRunLoop>(YRunLoop::create().get());
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->isHosted());
}

TEST(HVQtRunLoop, PostsFromFourThreadsArriveInTheirOrder)
{
    YSmartPtr<HVQtRunLoop> loop = hostedMainLoop();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    constexpr int kThreads = 4;
    constexpr int kPosts = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each value carries its thread and its place: post 37 of thread 2 is 2 * 500 + 37 =
            // 1037, which divides back into 2 and 37.
            for (int i = 0; i < kPosts; ++i)
                loop->performSelector(YMakeSelector(recorder.get(), &Recorder::note, t * kPosts + i), false);
        });
    for (std::thread& thread : threads) thread.join();
    // Only Qt's event loop runs here: nothing pumps the run loop itself.
    ASSERT_TRUE(processQtUntil([&] { return recorder->seen.size() == kThreads * kPosts; }));
    std::vector<int> last(kThreads, -1);
    for (int value : recorder->seen) {
        int thread = value / kPosts;
        // Starting from -1 lets place 0 pass. Strictly rising places below 500 allow at most 500
        // values a thread, so a total of 2000 also proves that none was lost or doubled.
        EXPECT_GT(value % kPosts, last[thread]);
        last[thread] = value % kPosts;
    }
}

TEST(HVQtRunLoop, SixtySecondTimerFiresOnTheTestClock)
{
    YSmartPtr<HVQtRunLoop> loop = hostedMainLoop();
    halvane::test::FakeClock clock;
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    int64_t id = loop->addTimer(YMakeSelectorMethod(recorder.get(), &Recorder::fired), false, "test", 60.0);
    // Half a second short of the due time nothing may fire; one second more makes 60.5, just past
    // it.
    clock.advanceSeconds(59.5);
    halvane::test::processQtPending();
    EXPECT_TRUE(recorder->timers.empty());
    clock.advanceSeconds(1.0);
    ASSERT_TRUE(processQtUntil([&] { return !recorder->timers.empty(); }));
    EXPECT_EQ(recorder->timers[0], id);
}

TEST(HVQtRunLoop, SocketsAndPostsAreServedInsideAModalDialog)
{
    YSmartPtr<HVQtRunLoop> loop = hostedMainLoop();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    Pipe pipe;
    ASSERT_TRUE(pipe.reader);
    ASSERT_EQ(loop->addSource(pipe.reader.get(), YMakeSelectorMethod(recorder.get(), &Recorder::readable), 1, "pipe"), 0);

    bool servedInside = false;
    QMessageBox box(QMessageBox::Information, "Modal", "Waiting");
    // Queued now, run once box.exec spins. The join holds the main thread until the write and the
    // post are done, so neither can be served before the dialog's loop gets control back.
    QTimer::singleShot(0, [&] {
        // Inside the dialog's own loop: a write to the watched pipe and a post from another thread.
        std::thread([&] {
            ASSERT_EQ(::write(pipe.writer, "x", 1), 1);
            loop->performSelector(YMakeSelector(recorder.get(), &Recorder::note, 7), false);
        }).join();
    });
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!recorder->events.empty() && !recorder->seen.empty()) {
            servedInside = true;
            box.done(0);
        }
    });
    check.start(5);
    // Closes the dialog after five seconds with servedInside still false. Naming box as the
    // context cancels the call if the box is destroyed first.
    QTimer::singleShot(5000, &box, [&] { box.done(0); });
    box.exec();
    EXPECT_TRUE(servedInside);
    EXPECT_EQ(recorder->seen, std::vector<int>{7});
    // The byte is never read, so the pipe may be reported more than once; only the first report is
    // checked.
    ASSERT_FALSE(recorder->events.empty());
    EXPECT_EQ(recorder->events[0] & 1, 1);
    // The main loop outlives this test, so the source goes before the pipe and the recorder do.
    EXPECT_EQ(loop->removeSource(pipe.reader.get(), 1), 0);
}

// A panel's dialog runs from inside something the loop called (a session event, a menu action):
// what arrives while it is up is served all the same.
class ModalFromInside : public Recorder {
public:
    // Runs as a post itself, so the loop's iteration is still on the stack while the dialog is up,
    // and the 7 has to be delivered by a nested one.
    void runModal(int)
    {
        QMessageBox box(QMessageBox::Information, "Modal", "Waiting");
        QTimer::singleShot(0, [this] {
            std::thread([this] {
                HVQtRunLoop* main = YCast<HVQtRunLoop>(YRunLoop::mainRunLoop().get()).get();
                main->performSelector(YMakeSelector(static_cast<Recorder*>(this), &Recorder::note, 7), false);
            }).join();
        });
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            if (!seen.empty()) {
                servedInside = true;
                box.done(0);
            }
        });
        check.start(5);
        QTimer::singleShot(5000, &box, [&] { box.done(0); });
        box.exec();
        finished = true;
    }

    bool servedInside = false;
    bool finished = false;
};

TEST(HVQtRunLoop, PostsAreServedInsideAModalDialogRunFromAPost)
{
    YSmartPtr<HVQtRunLoop> loop = hostedMainLoop();
    YSmartPtr<ModalFromInside> recorder = YMake<ModalFromInside>();
    loop->performSelector(YMakeSelector(recorder.get(), &ModalFromInside::runModal, 0), false);
    ASSERT_TRUE(processQtUntil([&] { return recorder->finished; }));
    EXPECT_TRUE(recorder->servedInside);
    EXPECT_EQ(recorder->seen, std::vector<int>{7});
}

TEST(HVQtRunLoop, ATimerAddedFromAQtEventFiresOnTime)
{
    YSmartPtr<HVQtRunLoop> loop = hostedMainLoop();
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    // Let the host arm its own timer for the loop's long wait first.
    halvane::test::processQtPending();
    // The host's timer may already be set as far as 60 seconds ahead. Adding the timer has to
    // shorten that wait, or the five-second limit closes the dialog first and the count stays 0.
    QTimer::singleShot(0, [&] { loop->addTimer(YMakeSelectorMethod(recorder.get(), &Recorder::fired), false, "soon", 0.05); });
    QMessageBox box(QMessageBox::Information, "Modal", "Waiting");
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!recorder->timers.empty()) box.done(0);
    });
    check.start(5);
    QTimer::singleShot(5000, &box, [&] { box.done(0); });
    box.exec();
    EXPECT_EQ(recorder->timers.size(), 1u);
}

TEST(HVQtRunLoop, HostedRunEndsWhenAnotherThreadStopsTheLoop)
{
    ensureQtApplication();
    // A loop of its own, because a stopped loop isn't served again and the other tests need the
    // main one.
    YSmartPtr<HVQtRunLoop> loop = YMake<HVQtRunLoop>();
    loop->hostInQtEventLoop();
    ASSERT_TRUE(loop->isHosted());
    YSmartPtr<PerformSignal> recorder = YMake<PerformSignal>();
    loop->performSelector(YMakeSelector(recorder.get(), &PerformSignal::note, 1), false);
    std::atomic<bool> started{false};
    std::thread stopper;
    QTimer::singleShot(0, [&] {
        started = true;
        // A stop ends the run but promises nothing about what is still queued: stop only once
        // the perform has run (bounded in case it never does).
        stopper = std::thread([&] {
            recorder->performed.wait_for(std::chrono::seconds(10));
            loop->stop();
        });
    });
    // Bounded in case the stop were lost.
    EXPECT_EQ(loop->runWithTimeout(10.0), 0);
    // The thread uses locals of this test and has to end before they go. It isn't joinable if the
    // Qt event never ran.
    if (stopper.joinable()) stopper.join();
    EXPECT_TRUE(started);
    EXPECT_TRUE(loop->isStopped());
    EXPECT_EQ(recorder->seen, std::vector<int>{1});
}
