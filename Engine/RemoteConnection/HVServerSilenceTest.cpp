// The silence rule: probes every five seconds of silence, lost at fifteen, and anything heard
// starts it over.

#include "Engine/RemoteConnection/HVServerSilence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Step = HVServerSilence::Step;

std::string name(Step step)
{
    return step == Step::Wait ? "wait" : step == Step::Probe ? "probe" : "lost";
}

TEST(HVServerSilence, ProbesEveryFiveSecondsOfSilenceAndIsLostAtFifteen)
{
    HVServerSilence silence;
    silence.heard(100);
    const struct {
        double now;
        Step step;
    } steps[] = {{100, Step::Wait},   {104.9, Step::Wait}, {105, Step::Probe},
                 {105.1, Step::Wait}, {109.9, Step::Wait}, {110, Step::Probe},
                 {114.9, Step::Wait}, {115, Step::Lost},   {200, Step::Lost}};
    for (const auto& s : steps)
        EXPECT_EQ(name(silence.check(s.now)), name(s.step)) << s.now;
    EXPECT_EQ(silence.silentFor(200), 100);
}

TEST(HVServerSilence, AnythingHeardStartsTheSilenceOver)
{
    HVServerSilence silence;
    silence.heard(100);
    EXPECT_EQ(name(silence.check(106)), "probe");
    silence.heard(107);
    EXPECT_EQ(name(silence.check(111)), "wait");
    EXPECT_EQ(name(silence.check(112)), "probe");
    EXPECT_EQ(name(silence.check(121.9)), "probe");
    EXPECT_EQ(name(silence.check(122)), "lost");
    // A clock read before the last thing heard (another thread's) is no silence.
    silence.heard(130);
    EXPECT_EQ(silence.silentFor(129), 0);
    EXPECT_EQ(name(silence.check(129)), "wait");
}

// A clock that jumps a minute (a test's, or a long wait of the session's own) finds a long
// silence, but it is lost only once the probe that follows went unanswered for ten seconds.
TEST(HVServerSilence, AJumpOfTheClockGivesTheProbeItsTime)
{
    HVServerSilence silence;
    silence.heard(100);
    EXPECT_EQ(name(silence.check(161)), "probe");
    EXPECT_EQ(name(silence.check(166)), "probe");
    EXPECT_EQ(name(silence.check(170.9)), "wait");
    EXPECT_EQ(name(silence.check(171)), "lost");
    silence.heard(200);
    EXPECT_EQ(name(silence.check(300)), "probe");
    silence.heard(300.1);
    EXPECT_EQ(name(silence.check(310)), "probe");
}

} // namespace
