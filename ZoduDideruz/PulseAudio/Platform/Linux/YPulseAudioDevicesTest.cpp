/*
 * The device list and the event registry are run against a test server with two null sinks, and
 * their answers are compared with those of pactl, an independent client of the same server.
 * Changes go both ways: defaults set through the class are read back with pactl, and volumes set
 * with pactl must arrive as events. One test points the client library at a socket path where no
 * server listens, to see that failures leave nothing behind.
 */
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioDevices.h"

#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioDevice.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioEvents.h"

#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/PulseAudioTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

namespace {

using halvane::test::PulseTestServer;

// PulseAudio gives each sink a monitor source, so these two sinks make four devices: one, two,
// one.monitor and two.monitor.
const std::vector<halvane::test::PulseNullSink> kPulseDevicesSinks = {{"one", "One", 48000}, {"two", "Two", 44100}};

// A macro, so that the server is a local of the test itself and lives until the test ends.
#define PULSE_DEVICES_SERVER(server)                                                                              \
    PulseTestServer server(kPulseDevicesSinks);                                                                    \
    HALVANE_REQUIRE(server.failure().empty(), server.failure())

// "name|description|in|out" of every sink and source, as pactl reports them.
std::set<std::string> pactlDevices(const PulseTestServer& server)
{
    std::set<std::string> devices;
    for (const char* kind : {"sinks", "sources"}) {
        const std::string listing = server.tool(std::string("pactl -f json list ") + kind +
                                                " | /usr/bin/python3 -c \"import json,sys; [print(d['name'] + '|' + "
                                                "d['description']) for d in json.load(sys.stdin)]\"");
        size_t start = 0;
        // The second letter tells the kinds apart: the i of sinks marks an output, the o of
        // sources an input. The line "one|One" from the sinks thus becomes "one|One|0|1".
        for (size_t end; (end = listing.find('\n', start)) != std::string::npos; start = end + 1)
            devices.insert(listing.substr(start, end - start) + (kind[1] == 'i' ? "|0|1" : "|1|0"));
    }
    return devices;
}

// Builds the same layout as pactlDevices, so that the two sets can be compared directly.
std::string deviceLine(const YAudioDevice* device)
{
    return std::string(YUTF8OrEmpty(device->uid().get())) + "|" + YUTF8OrEmpty(device->name().get()) + "|" +
           (device->hasInput() ? "1" : "0") + "|" + (device->hasOutput() ? "1" : "0");
}

TEST(YPulseAudioDevices, ListsWhatPactlLists)
{
    PULSE_DEVICES_SERVER(server);
    auto devices = YMake<YPulseAudioDevices>()->devices();
    ASSERT_NE(devices, nullptr);
    std::set<std::string> listed;
    for (uint64_t i = 0; i < devices->count(); ++i) listed.insert(deviceLine(devices->objectAtIndexAs<YAudioDevice>(i).get()));
    // Two sinks and two monitors. The fixed number keeps two equally empty sets from passing the
    // comparison below.
    EXPECT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed, pactlDevices(server));
    EXPECT_EQ(YMake<YPulseAudioDevices>()->outputDevices()->count(), 2u);

    auto monitor = YPulseAudioDevices::deviceWithUID("one.monitor");
    ASSERT_NE(monitor, nullptr);
    auto types = monitor->inputTypes();
    ASSERT_EQ(types->count(), 1u);
    EXPECT_TRUE(types->objectAtIndexAs<YMediaType>(0)->isEqual(YMediaType::pcmType(2, 48000, 16).get()));
    // A sink has no capture types, and gives an empty array rather than null.
    EXPECT_EQ(YPulseAudioDevices::deviceWithUID("two")->inputTypes()->count(), 0u);
    const std::string description = YUTF8OrEmpty(monitor->description().get());
    EXPECT_EQ(description, "YPulseAudioDevice: name: Monitor of One, ID: " + std::to_string(monitor->index()) +
                               ", UID: one.monitor\n");
}

TEST(YPulseAudioDevices, DefaultsFollowTheServer)
{
    PULSE_DEVICES_SERVER(server);
    auto devices = YMake<YPulseAudioDevices>();
    auto output = devices->defaultOutputDevice();
    ASSERT_NE(output, nullptr);
    // pactl ends its answer with a line feed, so one is added to the uid before comparing.
    EXPECT_EQ(std::string(output->uid()->UTF8String()) + "\n", server.tool("pactl get-default-sink"));
    auto input = devices->defaultInputDevice();
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(std::string(input->uid()->UTF8String()) + "\n", server.tool("pactl get-default-source"));

    auto two = YPulseAudioDevices::deviceWithUID("two");
    ASSERT_EQ(two->makeDefaultOutput(), 0);
    EXPECT_EQ(server.tool("pactl get-default-sink"), "two\n");
    // The same devices object sees the new default, because each call asks the server again.
    EXPECT_STREQ(devices->defaultOutputDevice()->uid()->UTF8String(), "two");
    EXPECT_EQ(two->makeDefaultInput(), -1) << "a sink is no source";
    ASSERT_EQ(YPulseAudioDevices::deviceWithUID("two.monitor")->makeDefaultInput(), 0);
    EXPECT_EQ(server.tool("pactl get-default-source"), "two.monitor\n");
}

TEST(YPulseAudioDevices, NoServerGivesNothing)
{
    // PULSE_SERVER tells the client library where to connect. It is unset at the end so that later
    // tests in this process don't inherit the dead path.
    setenv("PULSE_SERVER", "unix:/nonexistent/halvane/native", 1);
    EXPECT_EQ(YMake<YPulseAudioDevices>()->devices(), nullptr);
    EXPECT_EQ(YMake<YPulseAudioDevices>()->defaultOutputDevice(), nullptr);
    auto events = YMake<YPulseAudioEvents>();
    EXPECT_EQ(events->addListener(0, 0, [](uint32_t, uint32_t, uint8_t, uint32_t, void*) { return 0; }, nullptr), -1);
    // The failed add must not leave an entry behind.
    EXPECT_EQ(events->subscriptionCount(), 0u);
    unsetenv("PULSE_SERVER");
}

// Written by listen on the connection's thread and awaited by the test, hence the mutex and
// condition variable.
struct PulseEventCount {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    // Starts at neither 0 nor 1, so a later 0 proves that a listener stored it.
    uint8_t input = 9;

    static int32_t listen(uint32_t, uint32_t, uint8_t input, uint32_t, void* context)
    {
        auto* count = static_cast<PulseEventCount*>(context);
        std::lock_guard<std::mutex> guard(count->mutex);
        ++count->calls;
        count->input = input;
        count->changed.notify_all();
        return 0;
    }
    bool waitFor(int wanted)
    {
        std::unique_lock<std::mutex> guard(mutex);
        // Accepts more calls than wanted, since one change may bring several events; false after
        // ten seconds without enough of them.
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return calls >= wanted; });
    }
};

TEST(YPulseAudioEvents, OneSubscriptionServesEveryListener)
{
    PULSE_DEVICES_SERVER(server);
    // Events carry the server's index and not the name, so listeners are registered by index.
    const uint32_t one = YPulseAudioDevices::deviceWithUID("one")->index();
    auto events = YMake<YPulseAudioEvents>();
    PulseEventCount first, second;
    ASSERT_EQ(events->addListener(one, 0, PulseEventCount::listen, &first), 0);
    ASSERT_EQ(events->addListener(one, 0, PulseEventCount::listen, &second), 0);
    EXPECT_EQ(events->subscriptionCount(), 1u);
    server.tool("pactl set-sink-volume one 50%");
    EXPECT_TRUE(first.waitFor(1));
    EXPECT_TRUE(second.waitFor(1));
    EXPECT_EQ(first.input, 0);

    events->removeListener(one, 0, PulseEventCount::listen, &first);
    EXPECT_EQ(events->subscriptionCount(), 1u);
    // Here the selector is wrong, and on the next line the device index; either mismatch must
    // leave the second listener in place.
    events->removeListener(one, 1, PulseEventCount::listen, &second);
    events->removeListener(one + 7, 0, PulseEventCount::listen, &second);
    EXPECT_EQ(events->subscriptionCount(), 1u) << "pairs never added change nothing";
    // Events are delivered under the mutex that removeListener takes, so once it has returned no
    // call to the first listener is running or can follow, and this number is final.
    const int firstCalls = first.calls;
    server.tool("pactl set-sink-volume one 60%");
    EXPECT_TRUE(second.waitFor(2));
    events->removeListener(one, 0, PulseEventCount::listen, &second);
    EXPECT_EQ(events->subscriptionCount(), 0u);
    std::lock_guard<std::mutex> guard(first.mutex);
    EXPECT_EQ(first.calls, firstCalls) << "a removed listener hears nothing";
}

} // namespace
