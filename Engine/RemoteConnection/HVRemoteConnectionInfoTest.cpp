// The statistics panel's texts over a recording session with statistics of its own, on a clock
// the test moves.

#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace remote_connection_test;

namespace {

// A session with a 1920x1080 renderer and an info object on a clock the test moves. Statistics
// stay unset until a test assigns them, so a bare panel has just the duration and resolution
// lines.
struct Fixture {
    Fixture()
    {
        session = YMake<RecordingSession>();
        YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
        args->settings = vncEntry("192.0.2.5");
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and
        // cannot be used in a constructor.
        EXPECT_EQ(session->init(args.get()), 0);
        renderer = YMake<FixedRenderer>(YMakeIntRect(0, 0, 1920, 1080));
        session->setRenderer(renderer.get());
        // The clock captures this and reads now at each call, so moving now is enough to let time
        // pass. A copied fixture would still read the first one's field; keep each fixture in
        // place.
        info = YMake<HVRemoteConnectionInfo>(session.get(), [this] { return now; });
    }
    std::string panel() const { return info->panelText()->UTF8String(); }

    // Far from zero, so that a duration counted from zero would show as about 277 hours instead of
    // passing for a short one.
    double now = 1'000'000.0;
    YSmartPtr<RecordingSession> session;
    YSmartPtr<FixedRenderer> renderer;
    YSmartPtr<HVRemoteConnectionInfo> info;
};

// Setting a key again replaces its value, which the tests use to move a counter between two
// samples.
void put(YMutableDictionary* dictionary, const char* key, YObject* value)
{
    dictionary->setObjectForKey(value, str(key).get());
}

YSmartPtr<YNumber> integer(int64_t value)
{
    return YNumber::numberWithLongLong(value);
}

// One display's statistics with fixed height, quality and video rate. The panel rounds the
// quality, 0.756 to 0.76, but cuts the rate: 5000 / 1024 is 4.88 and shows as 4 KB/s.
YSmartPtr<YMutableDictionary> display(int64_t width, int64_t rtt, const char* encoder)
{
    YSmartPtr<YMutableDictionary> values = YMutableDictionary::dictionary();
    put(values.get(), "kRemoteConnectionPhysWidth", integer(width).get());
    put(values.get(), "kRemoteConnectionPhysHeight", integer(1440).get());
    put(values.get(), "kRemoteConnectionHVPRTT", integer(rtt).get());
    put(values.get(), "kRemoteConnectionHVPVideoQuality", YNumber::numberWithDouble(0.756).get());
    put(values.get(), "kRemoteConnectionHVPVideoRate", integer(5000).get());
    put(values.get(), "kRemoteConnectionHVPVideoEncoderName", str(encoder).get());
    return values;
}

TEST(HVRemoteConnectionInfo, SizeAndRateTexts)
{
    // Pairs on both sides of each unit change. The unit follows from the byte count before
    // rounding: 1,048,575 bytes are still below a megabyte, and 1023.999 KB then rounds to 1024.0
    // KB.
    const std::pair<uint64_t, const char*> sizes[] = {{0, "0.0 KB"},
                                                      {1'048'575, "1024.0 KB"},
                                                      {1'048'576, "1.0 MB"},
                                                      {1'073'741'823, "1024.0 MB"},
                                                      {1'073'741'824, "1.00 GB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(std::string(HVRemoteConnectionInfo::sizeString(bytes)->UTF8String()), text) << bytes;
    // Rates use the same 1024 steps but more decimals higher up: none for bytes, one for KB, two
    // for MB. 1023.9 stays in bytes and rounds to 1024.
    const std::pair<float, const char*> rates[] = {
        {0.0f, "0 B/s"}, {1023.9f, "1024 B/s"}, {1024.0f, "1.0 KB/s"}, {1048576.0f, "1.00 MB/s"}};
    for (const auto& [rate, text] : rates)
        EXPECT_EQ(std::string(HVRemoteConnectionInfo::rateString(rate)->UTF8String()), text) << rate;
}

TEST(HVRemoteConnectionInfo, DurationLeavesOutReconnectsAndWaitsForTheFirstFrame)
{
    Fixture f;
    EXPECT_EQ(f.panel(), "Duration: 00:00\nResolution: 1920x1080") << "before the first frame";
    f.info->markStarted();
    // 3599 seconds are the last value without an hours field; one second more switches the text
    // from MM:SS to HH:MM:SS.
    f.now += 3599;
    EXPECT_EQ(f.panel(), "Duration: 59:59\nResolution: 1920x1080");
    f.now += 1;
    EXPECT_EQ(f.panel(), "Duration: 01:00:00\nResolution: 1920x1080");

    // Has to exist before markReconnectFinished runs, since that call writes the line checked
    // below.
    halvane::test::LogCapture log;
    f.info->markReconnectStarted();
    f.now += 30;
    f.info->markReconnectFinished();
    EXPECT_TRUE(log.contains("ConnectionInfo", kYLogLevelInfo, "reconnect duration: 30.0."));
    EXPECT_EQ(f.panel(), "Duration: 01:00:00\nResolution: 1920x1080")
        << "30 seconds of reconnect not counted";
    // 25 hours and 61 seconds on top of the hour already counted: 3600 + 90061 = 93661 seconds, or
    // 26:01:01. Hours run on past 24 with no field for days.
    f.now += 3600 * 25 + 61;
    EXPECT_EQ(f.panel(), "Duration: 26:01:01\nResolution: 1920x1080");

    // Without a renderer the resolution line stays and reads 0x0, so the panel keeps its first two
    // lines.
    f.session->setRenderer(nullptr);
    EXPECT_EQ(f.panel(), "Duration: 26:01:01\nResolution: 0x0");
}

TEST(HVRemoteConnectionInfo, RatesFromTheByteCounters)
{
    Fixture f;
    f.info->updateRates(); // without statistics only the sample time moves
    YSmartPtr<YMutableDictionary> statistics = YMutableDictionary::dictionary();
    put(statistics.get(), "kRemoteConnectionTotalBytesIn", integer(0).get());
    put(statistics.get(), "kRemoteConnectionTotalBytesOut", integer(0).get());
    // The session shares this dictionary with the test, so later puts reach the next sample
    // without assigning it again.
    f.session->statistics = statistics;
    f.info->markStarted();
    // The clock has not moved since the sample above, so there is no interval to divide by and the
    // rates keep their initial 0.
    f.info->updateRates();
    EXPECT_EQ(f.info->rateIn(), 0.0f) << "no time passed";

    // Two seconds for 4096 bytes in and 1000 out give 2048 and 500 bytes per second.
    f.now += 2;
    put(statistics.get(), "kRemoteConnectionTotalBytesIn", integer(4096).get());
    put(statistics.get(), "kRemoteConnectionTotalBytesOut", integer(1000).get());
    f.info->updateRates();
    EXPECT_EQ(f.info->rateIn(), 2048.0f);
    EXPECT_EQ(f.info->rateOut(), 500.0f);

    // A second sample at the same moment keeps the rates, and the bytes count in the next one.
    put(statistics.get(), "kRemoteConnectionTotalBytesIn", integer(8192).get());
    f.info->updateRates();
    EXPECT_EQ(f.info->rateIn(), 2048.0f);
    // Now 8192 - 4096 bytes over one second give 4096. Had the sample at the unchanged moment
    // stored the new counter, the difference here would be 0. The out counter still stands at
    // 1000, hence a rate of 0.
    f.now += 1;
    f.info->updateRates();
    EXPECT_EQ(f.info->rateIn(), 4096.0f);
    EXPECT_EQ(f.info->rateOut(), 0.0f);
}

// Compares the whole panel, so it fixes the wording and order of the lines as well as their
// values. A new statistic or a moved line has to be entered here too.
TEST(HVRemoteConnectionInfo, PanelLinesForEveryStatistic)
{
    Fixture f;
    YSmartPtr<YMutableDictionary> statistics = YMutableDictionary::dictionary();
    put(statistics.get(), "kRemoteConnectionPhysWidth", integer(3840).get());
    put(statistics.get(), "kRemoteConnectionPhysHeight", integer(2160).get());
    put(statistics.get(), "kRemoteConnectionTotalBytesIn", integer(1'048'576).get());
    put(statistics.get(), "kRemoteConnectionTotalBytesOut", integer(2048).get());
    put(statistics.get(), "kRemoteConnectionEncryption", str("AES-128").get());
    put(statistics.get(), "kRemoteConnectionRDPTransportLayer", str("direct").get());
    put(statistics.get(), "kRemoteConnectionRDPEGFXCodec", str("AVC420").get());
    put(statistics.get(), "kRemoteConnectionCloudConnectionType", str("Relay").get());
    put(statistics.get(), "kRemoteConnectionHVPAudioEncodingDelay", integer(5).get());
    put(statistics.get(), "kRemoteConnectionHVPAudioEncoderName", str("opus").get());
    put(statistics.get(), "kRemoteConnectionHVPAudioDecoderName", str("opus-dec").get());
    put(statistics.get(), "kRemoteConnectionHVPAudioBufferedTime", integer(40).get());
    // Jitter is given in seconds and shown in whole milliseconds, cut and not rounded: 0.0129
    // becomes 12 ms.
    put(statistics.get(), "kRemoteConnectionHVPAudioJitter", YNumber::numberWithDouble(0.0129).get());
    // Put in last but shown above the byte lines, so the order is the panel's own. A single
    // display gets no D0 prefix.
    put(statistics.get(), "kRemoteConnectionHVPVideoDisplay0", display(2560, 12, "h264").get());
    f.session->statistics = statistics;
    // Both rates read 0 B/s although the counters are set, because updateRates has not run.
    EXPECT_EQ(f.panel(), "Duration: 00:00\n"
                         "Resolution: 1920x1080\n"
                         "Phys resolution: 3840x2160\n"
                         "Phys resolution: 2560x1440\n"
                         "RTT: 12 ms\n"
                         "Quality: 0.76\n"
                         "Rate: 4 KB/s\n"
                         "VE: h264\n"
                         "Bytes in/out: 1.0 MB / 2.0 KB\n"
                         "Rate in/out: 0 B/s / 0 B/s\n"
                         "Encryption: AES-128\n"
                         "RDP Transport: direct\n"
                         "RDP EGFX: AVC420\n"
                         "Transport: Relay\n"
                         "AET: 5 ms\n"
                         "AEN: opus\n"
                         "ADN: opus-dec\n"
                         "ABT: 40 ms\n"
                         "AJ: 12 ms");
}

// The VESK session's statistics give one round trip for the connection, beside the displays.
TEST(HVRemoteConnectionInfo, TheConnectionsRoundTripIsShownOnce)
{
    Fixture f;
    YSmartPtr<YMutableDictionary> statistics = YMutableDictionary::dictionary();
    YSmartPtr<YMutableDictionary> screen = display(2560, 0, "h264");
    // Takes out the round trip that display() put in, which leaves the connection's 7 ms as the
    // only one.
    screen->removeObjectForKey(str("kRemoteConnectionHVPRTT").get());
    put(statistics.get(), "kRemoteConnectionHVPVideoDisplay0", screen.get());
    put(statistics.get(), "kRemoteConnectionHVPRTT", integer(7).get());
    f.session->statistics = statistics;
    const std::string panel = f.panel();
    // The leading line break ties the match to the start of a line, so a value under a display
    // prefix would not pass.
    EXPECT_NE(panel.find("\nRTT: 7 ms"), std::string::npos) << panel;
    // A display that carries its own is shown, and the connection's is not repeated.
    put(screen.get(), "kRemoteConnectionHVPRTT", integer(12).get());
    // The statistics hold the same screen object, so the value just added shows without putting
    // the display back.
    const std::string both = f.panel();
    EXPECT_NE(both.find("RTT: 12 ms"), std::string::npos) << both;
    EXPECT_EQ(both.find("RTT: 7 ms"), std::string::npos) << both;
}

// With more than one display present each line carries D and the display's index. Indexes 2 to 8
// are left empty here, and the gap does not disturb the others.
TEST(HVRemoteConnectionInfo, SeveralDisplaysArePrefixedAndOnlyNineAreShown)
{
    Fixture f;
    YSmartPtr<YMutableDictionary> statistics = YMutableDictionary::dictionary();
    put(statistics.get(), "kRemoteConnectionHVPVideoDisplay0", display(1000, 1, "a").get());
    put(statistics.get(), "kRemoteConnectionHVPVideoDisplay1", display(1001, 2, "b").get());
    // The tenth possible index, beyond the nine shown. Its width 1009 occurs nowhere else in the
    // panel, so a search for that number finds any trace of it.
    put(statistics.get(), "kRemoteConnectionHVPVideoDisplay9", display(1009, 9, "j").get());
    f.session->statistics = statistics;
    const std::string text = f.panel();
    EXPECT_NE(
        text.find(
            "\nD0 Phys resolution: 1000x1440\nD0 RTT: 1 ms\nD0 Quality: 0.76\nD0 Rate: 4 KB/s\nD0 VE: a\n"
            "D1 Phys resolution: 1001x1440\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("1009"), std::string::npos) << "display 9 is not shown";
    EXPECT_EQ(text.find("Bytes in/out"), std::string::npos) << "no counters, no byte lines";
}

TEST(HVRemoteConnectionInfo, NamesOfTheEntryAndTheRemoteUser)
{
    Fixture f;
    EXPECT_EQ(std::string(f.info->entryName()->UTF8String()), "entry");
    ASSERT_TRUE(f.info->userName());
    // No remote name has been set yet, so the display address of the session's own settings stands
    // in for it.
    EXPECT_EQ(std::string(f.info->userName()->UTF8String()),
              std::string(f.session->ownSettings()->displayAddress()->UTF8String()));
    // A null picture is accepted together with a name: the name takes over from the address, and
    // the picture stays null.
    f.info->setUserInfo(nullptr, str("Ann").get());
    EXPECT_EQ(std::string(f.info->userName()->UTF8String()), "Ann");
    EXPECT_FALSE(f.info->userPicture());
}

} // namespace
