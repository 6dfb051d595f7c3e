// The sound client's target delay on its own, on times the test chooses: the worst jitter of the
// window rules until it leaves the window, a smaller later one does not replace it, a larger one
// does at once, and the target is held to 2 s.

#include "Engine/HVP/Client/SoundClient/HVPSoundClientJitter.h"

#include <gtest/gtest.h>

namespace {

struct HVPSoundClientJitterStep {
    int64_t arrival;
    int64_t sampleTime;
    int64_t target;
};

} // namespace

TEST(HVPSoundClientJitter, TheWorstJitterOfTheLastTenSecondsIsTheTarget)
{
    const int64_t s = 1000000;
    const HVPSoundClientJitterStep steps[] = {
        {0, 0, 0},                          // the first sample has nothing to differ from
        {1 * s, 1 * s, 0},                  // on time
        {2 * s + 40000, 2 * s, 40000},      // 40 ms late
        {3 * s, 3 * s, 40000},              // 40 ms early again: as bad, and it replaces the late one
        {4 * s, 4 * s + 10000, 40000},      // 10 ms: smaller, the worst stays
        {13 * s, 13 * s + 10000, 40000},    // the 40 ms of second 3 is exactly 10 s old: still inside
        {14 * s, 14 * s + 10000, 10000},    // it has left: the 10 ms of second 4 is the worst
        {20 * s + 3 * s, 20 * s, 2000000},  // a 3 s spike is held to 2 s
    };
    HVPSoundClientJitter jitter;
    EXPECT_EQ(jitter.targetDelay(), HVPSoundClientJitter::kInitialTargetDelay);
    for (const HVPSoundClientJitterStep& step : steps) {
        jitter.note(step.arrival, step.sampleTime, step.arrival);
        EXPECT_EQ(jitter.targetDelay(), step.target) << "arrival " << step.arrival;
    }
}

TEST(HVPSoundClientJitter, ASampleAfterALongSilenceDiffersFromTheLastOneBeforeIt)
{
    HVPSoundClientJitter jitter;
    jitter.note(0, 0, 0);
    jitter.note(500000, 0, 500000);
    EXPECT_EQ(jitter.targetDelay(), 500000);
    // A minute later and 300 ms late against the last sample, though that one is far outside the window.
    jitter.note(60500000, 59700000, 60500000);
    EXPECT_EQ(jitter.targetDelay(), 300000);
}
