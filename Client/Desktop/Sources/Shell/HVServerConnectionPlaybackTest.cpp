// The playback side of a server connection: a new playback starts at its beginning, and the speed
// table goes from 1/4x to 64x in its order, starts at 1x and stops at either end.

#include "Client/Desktop/Sources/Shell/HVServerConnectionPlayback.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Joins name and fraction into one string, such as "2x 2/1", so that a single comparison covers
// all three values of a row. Without a row it gives "none".
std::string playbackRowText(const HVServerConnectionPlayback& playback)
{
    const YDictionary* row = playback.speedEntry();
    if (!row) return "none";
    YSmartPtr<YNumber> numerator = row->numberForKey(YStr("numer").get());
    YSmartPtr<YNumber> denominator = row->numberForKey(YStr("denom").get());
    return std::string(playback.speedName()->UTF8String()) + " " + std::to_string(numerator->intValue()) + "/" +
           std::to_string(denominator->intValue());
}

} // namespace

TEST(ServerConnectionPlayback, TheSpeedTableRunsFromAQuarterToSixtyFourTimesAndStopsAtItsEnds)
{
    HVServerConnectionPlayback playback;
    EXPECT_EQ(playbackRowText(playback), "1x 1/1");
    playback.slower();
    playback.slower();
    // The index goes 2, 1, 0 and then stays at 0, so this third call is the one that tests the
    // lower end.
    playback.slower();
    EXPECT_EQ(playback.speedIndex(), 0);
    std::vector<std::string> rows;
    // Eleven reads of ten rows: the row is noted before each step, so the tenth faster() already
    // meets the upper end and the eleventh read repeats "64x 64/1".
    for (int i = 0; i < 11; ++i) {
        rows.push_back(playbackRowText(playback));
        playback.faster();
    }
    const std::vector<std::string> expected = {"1/4x 1/4", "1/2x 1/2", "1x 1/1",   "2x 2/1",   "3x 3/1",  "4x 4/1",
                                               "8x 8/1",   "16x 16/1", "32x 32/1", "64x 64/1", "64x 64/1"};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(playback.speedIndex(), 9);
}

TEST(ServerConnectionPlayback, ANewPlaybackStartsAtTheBeginningOfItsRecording)
{
    HVServerConnectionPlayback playback;
    EXPECT_FALSE(playback.isPlayback());
    EXPECT_FALSE(playback.recordingPath());
    playback.startPlaying(YStr("/tmp/first.hvrec").get());
    // Sets the mark so that the second startPlaying has something to clear; otherwise the check
    // for false below would pass by the default value alone.
    playback.setRecordingEnded(true);
    playback.startPlaying(YStr("/tmp/second.hvrec").get());
    EXPECT_TRUE(playback.isPlayback());
    EXPECT_FALSE(playback.recordingEnded());
    EXPECT_STREQ(playback.recordingPath()->UTF8String(), "/tmp/second.hvrec");
}
