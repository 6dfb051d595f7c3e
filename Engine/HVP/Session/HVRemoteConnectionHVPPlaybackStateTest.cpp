// What an HVP session keeps of the recording it plays back: the rate takes only positive
// numerators and denominators, the duration comes from the header in milliseconds, and a stream
// makes the session a playback.

#include "Engine/HVP/Session/HVRemoteConnectionHVPPlaybackState.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

// Sets 3/2 first, which differs from the initial 1/1, so a refused call that reset the rate or
// wrote one term would show.
TEST(HVRemoteConnectionHVPPlaybackState, TheRateTakesOnlyPositiveTerms)
{
    HVRemoteConnectionHVPPlaybackState playback;
    EXPECT_EQ(playback.rateNumerator(), 1);
    EXPECT_EQ(playback.rateDenominator(), 1);
    ASSERT_TRUE(playback.setRate(3, 2));
    // Zero and negative values appear in each position beside a valid other term, so a check of
    // one term alone would not pass.
    const struct {
        int64_t numerator, denominator;
    } refused[] = {{0, 1}, {1, 0}, {-2, 1}, {2, -1}, {0, 0}};
    for (const auto& r : refused) {
        SCOPED_TRACE(testing::Message() << r.numerator << "/" << r.denominator);
        EXPECT_FALSE(playback.setRate(r.numerator, r.denominator));
        EXPECT_EQ(playback.rateNumerator(), 3) << "the rate before is kept";
        EXPECT_EQ(playback.rateDenominator(), 2);
    }
}

// One object goes through all the steps, so each expectation also covers what the earlier headers
// left behind.
TEST(HVRemoteConnectionHVPPlaybackState, TheDurationComesFromTheHeaderInMilliseconds)
{
    HVRemoteConnectionHVPPlaybackState playback;
    playback.takeInfo(nullptr);
    EXPECT_EQ(playback.durationSeconds(), 0.0);

    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setObjectForKey(YStr("machine").get(), YStr("machineuid").get());
    playback.takeInfo(info.get());
    EXPECT_EQ(playback.durationSeconds(), 0.0) << "a header without a duration";

    info->setObjectForKey(YNumber::numberWithInt(90500).get(), YStr("duration").get());
    playback.takeInfo(info.get());
    EXPECT_EQ(playback.durationSeconds(), 90.5);

    // Replaces the number under the same key by a string with the same digits. The 90.5 expected
    // below is the value kept from the step before, not a parsed one.
    info->setObjectForKey(YStr("90500").get(), YStr("duration").get());
    playback.takeInfo(info.get());
    EXPECT_EQ(playback.durationSeconds(), 90.5) << "a duration that is no number is ignored";
}

// Only the presence of a stream counts for isPlayback; its three bytes are not read here.
TEST(HVRemoteConnectionHVPPlaybackState, AStreamMakesAPlaybackAndTheVolumeIsKept)
{
    HVRemoteConnectionHVPPlaybackState playback;
    EXPECT_FALSE(playback.isPlayback());
    EXPECT_EQ(playback.volume(), 1.0);
    const char bytes[] = "HVP";
    // The length 3 leaves out the terminating zero of the array.
    YSmartPtr<YDataInputStream> stream = YDataInputStream::inputStreamWithData(YData::dataWithBytes(bytes, 3).get());
    playback.setStream(stream.get());
    EXPECT_TRUE(playback.isPlayback());
    EXPECT_EQ(playback.stream(), stream.get());
    playback.setVolume(0.25);
    EXPECT_EQ(playback.volume(), 0.25);
}
