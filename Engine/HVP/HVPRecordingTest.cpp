#include "Engine/HVP/HVPRecording.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct HVPRecordingTestFile {
    YSmartPtr<YMutableData> data = YMutableData::data();
    YSmartPtr<HVPRecording> recording = YMake<HVPRecording>(YMake<YDataOutputStream>(data.get()).get());

    std::vector<uint8_t> bytes() const
    {
        const uint8_t* start = static_cast<const uint8_t*>(data->bytes());
        return std::vector<uint8_t>(start, start + data->length());
    }
};

// The agent's reading of a recording: header, records and trailer as JSON.
std::string HVPRecordingTestAgentReading(const std::vector<uint8_t>& bytes)
{
    const std::string tool =
        (halvane::test::sourceFolder(__FILE__).parent_path().parent_path() / "Tests" / "HVPAgent" / "hvp_tool.py").string();
    return halvane::test::trimmed(halvane::test::runOnBytes("/usr/bin/python3 '" + tool + "' recording", bytes));
}

uint32_t HVPRecordingTestLastU32(const std::vector<uint8_t>& bytes)
{
    const size_t n = bytes.size();
    return uint32_t(bytes[n - 4]) | uint32_t(bytes[n - 3]) << 8 | uint32_t(bytes[n - 2]) << 16 | uint32_t(bytes[n - 1]) << 24;
}

} // namespace

// A channel opened and closed without traffic: header once, the open record at 0, the close,
// the end record and a trailer whose "duration" is the clock in milliseconds, read by the agent
// (plistlib for the dictionary).
TEST(HVPRecording, ChannelOpenAndCloseLayoutAsTheAgentReadsIt)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    HVPRecordingTestFile file;
    ASSERT_EQ(file.recording->writeHeader(1, 4, 0), 0);
    ASSERT_EQ(file.recording->writeHeader(9, 9, 9), 0);
    EXPECT_EQ(file.data->length(), 15u);
    clock.advanceSeconds(4); // the clock starts with the first record, not with the header
    ASSERT_EQ(file.recording->recordChannelOpen(3, YData::dataWithBytes("SOUND", 5).get()), 0);
    clock.advanceMicroseconds(1500000);
    ASSERT_EQ(file.recording->recordChannelClose(3), 0);
    clock.advanceMicroseconds(250999);
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setObjectForKey(YStr("m-1").get(), YStr("machineuid").get());
    ASSERT_EQ(file.recording->finish(info.get()), 0);

    const std::vector<uint8_t> bytes = file.bytes();
    EXPECT_EQ(halvane::test::hex(bytes.data(), 15), halvane::test::hex("HVP001.004.000", 15));
    EXPECT_EQ(HVPRecordingTestAgentReading(bytes),
              R"({"records":[[129,0,0,"060a534f554e44"],[130,0,1500000,"06"],[132,0,1750999,""]],)"
              R"("trailer":{"duration":1750,"machineuid":"m-1"},"trailerCount":)" +
                  std::to_string(HVPRecordingTestLastU32(bytes)) + R"(,"version":[1,4,0]})");

    // Finished: records are dropped and a second finish writes nothing.
    EXPECT_EQ(file.recording->recordChannelData(1, "x", 1), 0);
    EXPECT_EQ(file.recording->finish(nullptr), 0);
    EXPECT_EQ(file.data->length(), bytes.size());
}

// A reconnect pauses the clock; the time spent reconnecting does not show in later stamps.
TEST(HVPRecording, APausedClockLeavesNoGap)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    HVPRecordingTestFile file;
    file.recording->writeHeader(1, 3, 2);
    ASSERT_EQ(file.recording->recordChannelData(5, "hi", 2), 0);
    clock.advanceSeconds(1);
    file.recording->pauseClock();
    file.recording->pauseClock(); // a second pause keeps the first frozen value
    clock.advanceSeconds(30);
    ASSERT_EQ(file.recording->writeReconnectMarker(), 0);
    file.recording->resumeClock();
    clock.advanceSeconds(2);
    ASSERT_EQ(file.recording->recordChannelData(5, "", 0), 0);
    ASSERT_EQ(file.recording->finish(nullptr), 0);
    EXPECT_EQ(HVPRecordingTestAgentReading(file.bytes()),
              R"({"records":[[128,5,0,"046869"],[131,0,1000000,""],[128,5,3000000,"00"],[132,0,3000000,""]],)"
              R"("trailer":{"duration":3000},"trailerCount":)" +
                  std::to_string(HVPRecordingTestLastU32(file.bytes())) + R"(,"version":[1,3,2]})");
}

// The trailer's count covers the tag byte and the property list, not itself.
TEST(HVPRecording, TrailerCountOfAHundredByteList)
{
    halvane::test::FakeClock clock;
    for (int size = 1; size < 100; ++size) {
        YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
        info->setObjectForKey(YStr(std::string(size, 'v').c_str()).get(), YStr("k").get());
        YSmartPtr<YMutableDictionary> written = YMutableDictionary::dictionaryWithDictionary(info.get());
        written->setObjectForKey(YNumber::numberWithInt(0).get(), YStr("duration").get());
        if (YPropertyListWriter::binaryDataWithObject(written.get())->length() != 100) continue;
        HVPRecordingTestFile file;
        file.recording->writeHeader(1, 4, 0);
        ASSERT_EQ(file.recording->finish(info.get()), 0);
        const std::vector<uint8_t> bytes = file.bytes();
        EXPECT_EQ(HVPRecordingTestLastU32(bytes), 101u);
        EXPECT_EQ(bytes[bytes.size() - 4 - 101], 0x04);
        return;
    }
    FAIL() << "no dictionary of 100 bytes";
}
