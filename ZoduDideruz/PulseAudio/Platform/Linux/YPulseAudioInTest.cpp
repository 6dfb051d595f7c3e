/*
 * One test covers what can be checked without a server: the default types and the refusals. The
 * other goes the whole way: pacat plays a tone into a null sink, the sink's monitor is captured,
 * and the joined blocks are measured for pitch and level. The handlers run on the connection's
 * thread, so the collector stores the samples under a mutex and the test waits on its condition
 * variable.
 */
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioIn.h"

#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioDevice.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioDevices.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"

#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/PulseAudioTestServer.h"
#include "Tests/Support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using halvane::test::PulseTestServer;

// Keeps what a handler of the capture is given.
class PulseInCollector : public YObject {
public:
    void got(YAudioIn* input, YMediaSample* sample)
    {
        std::lock_guard<std::mutex> guard(mutex);
        from = input;
        // The stored smart pointer keeps the sample for the checks made after the handler has
        // returned.
        samples.push_back(sample);
        changed.notify_all();
    }
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(mutex);
        // False when fifteen seconds pass without enough blocks, so a silent capture fails the
        // test instead of hanging it.
        return changed.wait_for(guard, std::chrono::seconds(15), [&] { return samples.size() >= count; });
    }
    size_t count()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return samples.size();
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<YSmartPtr<YMediaSample>> samples;
    YAudioIn* from = nullptr;
};

TEST(YPulseAudioIn, TypesAndStatesWithoutAStream)
{
    auto input = YMake<YPulseAudioIn>();
    std::string types;
    auto supported = input->supportedTypes();
    for (uint64_t i = 0; i < supported->count(); ++i) {
        auto type = supported->objectAtIndexAs<YMediaType>(i);
        EXPECT_EQ(type->intAttribute(kYMediaAttributeDepthBits), 16);
        // Joined as channels/rate, so that one comparison checks both the types and their order.
        types += std::to_string(type->intAttribute(kYMediaAttributeChannels)) + "/" +
                 std::to_string(type->intAttribute(kYMediaAttributeSampleRate)) + " ";
    }
    EXPECT_EQ(types, "1/44100 2/44100 1/48000 2/48000 1/22050 2/22050 ");
    EXPECT_EQ(input->setState(YAudioIn::kStateStart), -1);
    // Refused for its format before any connection is tried. The PCM type below passes that check
    // and fails at the connection instead.
    EXPECT_EQ(input->setMediaType(YMediaType::audioType(kYMediaFormatOpus).get()), -1);
    setenv("PULSE_SERVER", "unix:/nonexistent/halvane/native", 1);
    EXPECT_EQ(input->setMediaType(YMediaType::pcmType(2, 48000, 16).get()), -1);
    unsetenv("PULSE_SERVER");
}

TEST(YPulseAudioIn, CapturesWhatIsPlayedOnTheMonitor)
{
    PulseTestServer server({{"one", "One", 48000}});
    HALVANE_REQUIRE(server.failure().empty(), server.failure());
    HALVANE_REQUIRE_TOOL("pacat");
    auto monitor = YPulseAudioDevices::deviceWithUID("one.monitor");
    ASSERT_NE(monitor, nullptr);
    auto input = YMake<YPulseAudioIn>();
    ASSERT_EQ(input->setDevice(monitor.get()), 0);
    EXPECT_EQ(input->supportedTypes()->count(), 1u) << "the device's own types";
    // Two handlers, to show that a block reaches both and isn't used up by the first.
    auto first = YMake<PulseInCollector>(), second = YMake<PulseInCollector>();
    input->sampleCallback.addSynchronous(first.get(), &PulseInCollector::got);
    input->sampleCallback.addSynchronous(second.get(), &PulseInCollector::got);
    ASSERT_EQ(input->setMediaType(YMediaType::pcmType(2, 48000, 16).get()), 0);
    // The stream is open now, so even the same device is refused.
    EXPECT_EQ(input->setDevice(monitor.get()), -1);
    // 20 ms at 48000 Hz are 960 frames, each of two 16-bit channels: 960 times 4 bytes.
    EXPECT_EQ(input->bufferSize(), 3840);
    ASSERT_EQ(input->setState(YAudioIn::kStateStart), 0);

    const std::vector<int16_t> tone = halvane::test::sineTone(1000, 48000, 2, 48000, 0.5);
    const std::string file = server.path("tone.raw");
    // The length is in bytes, two for each 16-bit value.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(tone.data()), std::streamsize(tone.size() * 2));
    const std::string play = "timeout 20 pacat -d one --raw --format=s16le --rate=48000 --channels=2 '" + file + "'";
    server.tool(play);
    // Fifty blocks of 20 ms make one second of captured sound.
    ASSERT_TRUE(first->waitFor(50));
    ASSERT_TRUE(second->waitFor(50));
    input->setState(YAudioIn::kStateStop);

    std::vector<int16_t> captured;
    {
        // A block already on its way may still be delivered after the stop, so the lock is needed
        // here too.
        std::lock_guard<std::mutex> guard(first->mutex);
        EXPECT_EQ(first->from, input.get());
        for (size_t i = 0; i < first->samples.size(); ++i) {
            const YMediaSample* sample = first->samples[i].get();
            EXPECT_EQ(sample->length(), 3840u);
            EXPECT_EQ(sample->flags() & 0x8, 0x8u);
            // Block 0 is timed 0 and block 49 is timed 0.98, whatever the real time of arrival.
            EXPECT_NEAR(sample->time(), double(i) * 0.02, 1e-9) << "times from the frames captured";
            const auto* values = reinterpret_cast<const int16_t*>(sample->bytes());
            captured.insert(captured.end(), values, values + sample->length() / 2);
        }
    }
    // The tone begins somewhere after the capture started.
    size_t start = 0;
    while (start < captured.size() / 2 && std::abs(captured[start * 2]) < 1000) ++start;
    // start counts frames while captured holds two values for each, hence the halving. The
    // measurement needs 2400 + 24000 = 26400 frames after start, which 30000 covers. If no tone
    // was heard, start has run to the end and this fails.
    ASSERT_LT(start + 30000, captured.size() / 2);
    // Skips 2400 frames, 50 ms, to get past the onset, then measures half a second, which lies
    // well inside the tone.
    const auto measured = halvane::test::measureTone(captured, 48000, 2, 0, start + 2400, 24000);
    EXPECT_NEAR(measured.frequency, 1000, 1);
    EXPECT_NEAR(measured.levelDB, halvane::test::sineLevelDB(0.5), 1);

    // Stopped, the capture runs dry.
    const size_t stopped = first->count();
    server.tool(play);
    // One more block is allowed, as it may have been in delivery when the count was read.
    EXPECT_LE(first->count(), stopped + 1);
}

} // namespace
