// The RDP paint watch on the test clock: the picture waits for the validated frame, a screen
// painted whole and the quiet time after the last paint; a resize asks for the whole screen
// again; paints from another thread while the main thread asks.

#include "Client/Desktop/Sources/App/Screenshot/HVScreenshotCommandPaintWatch.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using halvane::test::FakeClock;

constexpr YIntSize kScreen{64, 48};

TEST(HVScreenshotCommandPaintWatchTest, ThePictureWaitsForTheFrameTheWholeScreenAndTheQuietTime)
{
    FakeClock clock;
    HVScreenshotCommandPaintWatch watch(0.5);
    watch.painted({0, 0, 64, 48});
    clock.advanceSeconds(1);
    EXPECT_FALSE(watch.isReady(kScreen)); // not validated yet
    watch.validated();
    EXPECT_TRUE(watch.isReady(kScreen));
    EXPECT_FALSE(watch.isReady({0, 0}));
    EXPECT_FALSE(watch.isReady({64, 49})); // a row more than was painted

    // A paint restarts the quiet time, to the microsecond.
    watch.painted({0, 0, 1, 1});
    clock.advanceMicroseconds(499999);
    EXPECT_FALSE(watch.isReady(kScreen));
    clock.advanceMicroseconds(1);
    EXPECT_TRUE(watch.isReady(kScreen));
}

TEST(HVScreenshotCommandPaintWatchTest, ANewSizeOrAClearAsksForTheWholeScreenAgain)
{
    FakeClock clock;
    HVScreenshotCommandPaintWatch watch(0.5);
    watch.validated();
    struct Case {
        const char* name;
        void (*change)(HVScreenshotCommandPaintWatch&);
        bool readyAfter;
    } cases[] = {
        {"a new size", [](HVScreenshotCommandPaintWatch& w) { w.sizeChanged(64, 48); }, false},
        {"a clear", [](HVScreenshotCommandPaintWatch& w) { w.clear(); }, false},
        {"an empty size changes nothing", [](HVScreenshotCommandPaintWatch& w) { w.sizeChanged(0, 48); },
         true},
        {"a negative size changes nothing", [](HVScreenshotCommandPaintWatch& w) { w.sizeChanged(64, -1); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        watch.painted({0, 0, 64, 48});
        clock.advanceSeconds(1);
        ASSERT_TRUE(watch.isReady(kScreen));
        c.change(watch);
        EXPECT_EQ(watch.isReady(kScreen), c.readyAfter);
        // Two halves painted again make it whole.
        watch.painted({0, 0, 64, 24});
        watch.painted({0, 24, 64, 24});
        clock.advanceSeconds(1);
        EXPECT_TRUE(watch.isReady(kScreen));
    }
}

TEST(HVScreenshotCommandPaintWatchTest, PaintsOfTheSessionThreadMeetTheMainThreadsQuestions)
{
    FakeClock clock;
    HVScreenshotCommandPaintWatch watch(0.5);
    watch.validated();
    std::atomic<bool> stop{false};
    std::thread session([&] {
        watch.painted({0, 0, 64, 48});
        for (int64_t y = 0; !stop.load(); y = (y + 1) % 48) {
            watch.painted({0, y, 64, 1});
            watch.sizeChanged(0, 0);
        }
    });
    // While paints keep coming the quiet time never passes.
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(watch.isReady(kScreen));
    stop = true;
    session.join();
    clock.advanceSeconds(1);
    EXPECT_TRUE(watch.isReady(kScreen));
}

} // namespace
