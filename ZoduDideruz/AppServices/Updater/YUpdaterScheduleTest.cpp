// The updater's own checks: their interval and timer.

#include "ZoduDideruz/AppServices/Updater/YUpdaterSchedule.h"

#include <gtest/gtest.h>

namespace {

// Gives the timer an object and a method to call.
class YUpdaterScheduleTestTarget : public YObject {
public:
    void fired(YTimer*) { ++calls; }
    int calls = 0;
};

TEST(YUpdaterSchedule, TheIntervalIsADayAndNeverBelowHalfAMinuteAndOneTimerRuns)
{
    YUpdaterSchedule schedule;
    EXPECT_EQ(schedule.firstCheckDelay(), 30.0);
    EXPECT_EQ(schedule.checkInterval(), 86400.0);
    // The first three are raised to 30; 30 itself is not above the limit, so it takes the same
    // branch and comes out unchanged.
    for (double asked : {0.0, -5.0, 29.0, 30.0}) {
        schedule.setCheckInterval(asked);
        EXPECT_EQ(schedule.checkInterval(), 30.0) << asked;
    }
    schedule.setCheckInterval(3600);
    EXPECT_EQ(schedule.checkInterval(), 3600.0);

    YSmartPtr<YUpdaterScheduleTestTarget> target = YMake<YUpdaterScheduleTestTarget>();
    EXPECT_FALSE(schedule.isArmed());
    // An hour is far longer than the test runs, so the timer is stopped before it can fire.
    schedule.arm(3600, YMakeSelectorMethod(target.get(), &YUpdaterScheduleTestTarget::fired));
    EXPECT_TRUE(schedule.isArmed());
    schedule.stop();
    EXPECT_FALSE(schedule.isArmed());
    // Arming and stopping leave this flag alone; only its setter changes it.
    EXPECT_FALSE(schedule.checkStarted());
    schedule.setCheckStarted(true);
    EXPECT_TRUE(schedule.checkStarted());
}

} // namespace
