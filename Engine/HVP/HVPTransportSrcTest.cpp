#include "Engine/HVP/HVPTransportSrc.h"

#include "Engine/HVP/HVPTestStreams.h"
#include "Engine/HVP/HVPTransportDest.h"
#include "Engine/HVP/Protocol/HVP.h"

#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "ZoduDideruz/Sockets/MMultichannelSource.h"
#include "ZoduDideruz/Sockets/MStreamSocketInfo.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kHVPTransportSrcTestBound = 20.0;

std::string HVPTransportSrcTestAgentFolder()
{
    return (halvane::test::sourceFolder(__FILE__).parent_path().parent_path() / "Tests" / "HVPAgent").string();
}

// What the source handed out: messages, channel bytes, errors and events, in order.
class HVPSrcTestEvents : public YObject, public MHVPTransportCallback {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    using YObject::className;
    // The reader thread may have added its last event after the test last looked: taking the
    // lock orders that write before the list goes.
    ~HVPSrcTestEvents() override { std::lock_guard<std::mutex> lock(mutex_); }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MHVPTransportCallback::kClassName) return static_cast<MHVPTransportCallback*>(const_cast<HVPSrcTestEvents*>(this));
        return YObject::cast(name);
    }
    void transportData(uint64_t channel, const uint8_t* bytes, uint64_t length) override
    {
        add("data " + std::to_string(channel) + " " + std::string(reinterpret_cast<const char*>(bytes), length));
    }
    void onMessage(uint32_t type, const uint8_t* bytes, uint64_t length)
    {
        add("message " + std::to_string(type) + " " + halvane::test::hex(bytes, length));
        if (onMessageHook) onMessageHook(type, bytes, length);
    }
    void onError(YResult result) { add("error " + std::to_string(result)); }
    void onOpen(uint64_t channel, YData* parameters)
    {
        add("open " + std::to_string(channel) + " " + std::string(static_cast<const char*>(parameters->bytes()), parameters->length()));
    }
    void onClose(uint64_t channel) { add("close " + std::to_string(channel)); }
    void onEnd() { add("end"); }
    void onType3(int64_t value) { add("type3 " + std::to_string(value)); }
    void onType5(int32_t value, YDictionary* dictionary) { add("type5 " + std::to_string(value) + (dictionary ? " dict" : " null")); }
    void onType7(int64_t value, uint8_t byte) { add("type7 " + std::to_string(value) + " " + std::to_string(byte)); }
    void onType9(bool flag, YString* text) { add(std::string("type9 ") + (flag ? "1 " : "0 ") + (text ? text->UTF8String() : "null")); }
    void onType10(bool a, bool b, int32_t value) { add("type10 " + std::to_string(a) + std::to_string(b) + " " + std::to_string(value)); }
    void onPeerInfo(YDictionary* info) { add("peer " + std::to_string(info->count())); }
    void onType6(int32_t value) { add("type6 " + std::to_string(value)); }

    void subscribe(HVPTransportSrc* source)
    {
        source->messages().addSynchronous(this, &HVPSrcTestEvents::onMessage);
        source->errors().addSynchronous(this, &HVPSrcTestEvents::onError);
        source->recordedChannelOpenEvents().addSynchronous(this, &HVPSrcTestEvents::onOpen);
        source->recordedChannelCloseEvents().addSynchronous(this, &HVPSrcTestEvents::onClose);
        source->recordingEndEvents().addSynchronous(this, &HVPSrcTestEvents::onEnd);
        source->type3Events().addSynchronous(this, &HVPSrcTestEvents::onType3);
        source->type5Events().addSynchronous(this, &HVPSrcTestEvents::onType5);
        source->type7Events().addSynchronous(this, &HVPSrcTestEvents::onType7);
        source->type9Events().addSynchronous(this, &HVPSrcTestEvents::onType9);
        source->type10Events().addSynchronous(this, &HVPSrcTestEvents::onType10);
        source->peerInfoEvents().addSynchronous(this, &HVPSrcTestEvents::onPeerInfo);
        source->type6Events().addSynchronous(this, &HVPSrcTestEvents::onType6);
    }
    bool waitForCount(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(kHVPTransportSrcTestBound), [&] { return events_.size() >= count; });
    }
    std::vector<std::string> events()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

    std::function<void(uint32_t, const uint8_t*, uint64_t)> onMessageHook;

private:
    void add(std::string event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
};
const YClassName HVPSrcTestEvents::kClassName = "HVPSrcTestEvents";

// The agent on a free loopback port with its scenario, and the client's streams to it.
struct HVPSrcTestSession {
    halvane::test::TestDaemon agent{"hvp-agent"};
    YSmartPtr<YSocketPosix> socket;
    YSmartPtr<HVPTransportDest> dest = YMake<HVPTransportDest>();
    YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(dest.get());
    YSmartPtr<HVPSrcTestEvents> events = YMake<HVPSrcTestEvents>();

    explicit HVPSrcTestSession(const std::string& scenario, bool proxyRate = false)
    {
        agent.writeFile("scenario.json", scenario);
        const std::string why = agent.start({"/usr/bin/python3", HVPTransportSrcTestAgentFolder() + "/hvp_agent.py", "scenario.json"}, 0);
        EXPECT_EQ(why, "");
        socket = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
        EXPECT_EQ(socket->connectWithTimeout(YSocketEndpoint::endpointWithString(YStr("127.0.0.1").get(), agent.port()).get(),
                                             kHVPTransportSrcTestBound),
                  0);
        events->subscribe(source.get());
        dest->replaceOutputStream(YSocketOutputStream::streamWithSocket(socket.get()).get(), proxyRate);
        source->replaceTransportStreams(YSocketInputStream::streamWithSocket(socket.get()).get());
    }
    ~HVPSrcTestSession()
    {
        source->cancel();
        dest->cancel();
    }
    // Switches both sides to transport packets after asking the agent to.
    void startTransport()
    {
        dest->writeMessage(kHVPCStartTransport, nullptr);
        source->setTransportMode();
        dest->switchToTransport();
    }
    bool agentLogged(const std::string& text) { return agent.waitForText("agent.log", text, kHVPTransportSrcTestBound); }
};

} // namespace

// Message mode in the legacy framing (the hellos), then the varint framing, then transport
// packets: a message cut across three packets arrives once, two in one packet in order, data
// for a channel without handler is logged and skipped, as is an unknown packet type.
TEST(HVPTransportSrc, MessageModeInBothFramingsThenTransportPackets)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    HVPSrcTestSession session(R"({"steps":[
        {"frame":1,"fields":{"version":[1,4,0]},"framing":"legacy"},
        {"await_frame":0},
        {"frame":101,"fields":{"code":5,"text":"x"},"framing":"varint"},
        {"await_frame":10},
        {"frame_in_packets":101,"fields":{"code":7,"text":"cut in three"},"framing":"varint","pieces":3},
        {"frames_in_one_packet":[[45,{"result":1}],[45,{"result":2}]]},
        {"packet":0,"channel":7,"payload":"616263"},
        {"packet":77,"channel":0,"payload":"00"},
        {"packet":0,"channel":3,"payload":"646566"},
        {"close":true}]})");
    YSmartPtr<HVPSrcTestEvents> channel3 = YMake<HVPSrcTestEvents>();
    session.source->addChannelHandler(3, channel3.get(), nullptr);
    session.events->onMessageHook = [&](uint32_t type, const uint8_t*, uint64_t) {
        // What the client core does: answer the hello in the legacy framing, then switch.
        if (type == kHVPCServerHello) {
            HVPC_ClientHello hello;
            hello.version = {1, 4, 0};
            session.dest->writeMessage(kHVPCClientHello, &hello);
            session.source->setVarintFraming();
            session.dest->setVarintFraming();
        } else if (type == kHVPCServerError) {
            session.startTransport();
        }
    };
    ASSERT_EQ(session.source->start(), 0);
    ASSERT_TRUE(session.events->waitForCount(6)) << testing::PrintToString(session.events->events());
    ASSERT_TRUE(channel3->waitForCount(1));
    const std::vector<std::string> expected = {
        "message 1 " + halvane::test::hex("HVP001.004.000", 15),
        "message 101 0a0278",
        "message 101 0e18" + halvane::test::hex("cut in three", 12),
        "message 45 02",
        "message 45 04",
        "error -103",
    };
    EXPECT_EQ(session.events->events(), expected);
    EXPECT_EQ(channel3->events(), std::vector<std::string>({"data 3 def"}));
    EXPECT_TRUE(logs.contains("HVPTransportSrc", 3, "ignoring channel data on unknown channel 7"));
    EXPECT_TRUE(logs.contains("HVPTransportSrc", 3, "unknown packet type 77, ignoring"));
    // The agent read the client's hello in the legacy framing and the switch in the varint one.
    EXPECT_TRUE(session.agentLogged(R"({"frame": {"body": ")" + halvane::test::hex("HVP001.004.000", 15) + R"(", "type": 0}})"));
    EXPECT_TRUE(session.agentLogged(R"({"frame": {"body": "", "type": 10}})"));
}

// Acks on the test clock: one per elapsed interval with the count unchanged while no data comes;
// -1 stops them. Peer acks of 12 bytes reach the writer's rate, an 11-byte one does not.
TEST(HVPTransportSrc, AckRequestsAndAcks)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    halvane::test::LogCapture logs;
    HVPSrcTestSession session(R"({"steps":[
        {"await_frame":10},
        {"control":1,"interval":500000},
        {"packet":0,"channel":3,"payload":"3132333435"},
        {"await_packets":2},
        {"control":1,"interval":-1},
        {"control":2,"received":1000,"last_data":0,"sent":1},
        {"packet":2,"channel":0,"payload":"0000000000000000000000"},
        {"control":2,"received":3000,"last_data":1000,"sent":2},
        {"packet":0,"channel":3,"payload":"646f6e65"}]})");
    YSmartPtr<HVPSrcTestEvents> channel3 = YMake<HVPSrcTestEvents>();
    session.source->addChannelHandler(3, channel3.get(), nullptr);
    session.startTransport();
    ASSERT_EQ(session.source->start(), 0);
    ASSERT_TRUE(channel3->waitForCount(1));
    EXPECT_TRUE(logs.contains("HVPTransportSrc", 3, "ack request - every 500 ms"));
    const uint64_t lastData = clock.nowMicroseconds() % 1000000;
    for (int ack = 1; ack <= 2; ++ack) {
        clock.advanceMicroseconds(500000);
        ASSERT_TRUE(session.agent.waitForContent("agent.log", [&](const std::string& log) {
            size_t count = 0;
            for (size_t at = log.find(R"("type": 2)"); at != std::string::npos; at = log.find(R"("type": 2)", at + 1)) ++count;
            return count >= size_t(ack);
        }, kHVPTransportSrcTestBound)) << ack;
    }
    // Both acks carry the 5 bytes received and the time of that packet.
    const std::string log = session.agent.readFile("agent.log");
    const std::string payload = halvane::test::hex(std::vector<uint8_t>{5, 0, 0, 0, uint8_t(lastData), uint8_t(lastData >> 8),
                                                                      uint8_t(lastData >> 16), uint8_t(lastData >> 24)}.data(), 8);
    size_t first = log.find(payload);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(payload, first + 1), std::string::npos) << log;
    ASSERT_TRUE(channel3->waitForCount(2));
    EXPECT_TRUE(logs.contains("HVPTransportSrc", 3, "ack request - no acking"));
    EXPECT_EQ(session.dest->ownWriter()->rateInfo().bytesPerSecond, 2000000);
}

// Control packets of types 3 to 12 raise their events with the decoded values; type 4 fills the
// destination's proxy rate information.
TEST(HVPTransportSrc, ControlPacketEvents)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    HVPSrcTestSession session(R"({"steps":[
        {"await_frame":10},
        {"control":3,"value":-4000000000},
        {"control":4,"round_trip":30000,"rate":900000,"buffered":77},
        {"control":5,"value":12,"dict":{"k":"v"}},
        {"control":5,"value":13},
        {"control":7,"value":99,"byte":200},
        {"control":9,"flag":2,"text":"locked"},
        {"control":9,"flag":0},
        {"control":10,"a":1,"b":0,"value":-6},
        {"control":10,"a":0,"b":1},
        {"control":11},
        {"control":12,"dict":{"name":"agent","os":"x"}},
        {"packet":12,"channel":0,"payload":"00"},
        {"control":6,"value":1}]})", true);
    session.startTransport();
    ASSERT_EQ(session.source->start(), 0);
    ASSERT_TRUE(session.events->waitForCount(10));
    EXPECT_EQ(session.events->events(), std::vector<std::string>({"type3 -4000000000", "type5 12 dict", "type5 13 null",
                                                                  "type7 99 200", "type9 1 locked", "type9 0 null",
                                                                  "type10 10 -6", "type10 01 0", "peer 2", "type6 1"}));
    const YNetworkRateInfo rate = session.dest->networkRateInfo()->rateInfo();
    EXPECT_EQ(rate.roundTripMicroseconds, 30000);
    EXPECT_EQ(rate.bytesPerSecond, 900000);
    EXPECT_EQ(rate.bytesWaiting, 77);
    EXPECT_TRUE(logs.contains("HVPTransportSrc", 3, "query lock screen status"));
    EXPECT_TRUE(logs.contains("HVPTransportSrc", 3, "Got peer info"));
    EXPECT_TRUE(logs.contains("HVPTransportSrc", 3, "Bad peer info"));
}

// A complete packet that does not decode ends the reader with -10 and the error event; a
// connection dropped inside a packet ends it with the stream's end, delivering nothing of it.
TEST(HVPTransportSrc, MalformedPacketsAndADroppedConnection)
{
    HALVANE_REQUIRE_TOOL("python3");
    const struct {
        const char* name;
        const char* step;
        const char* error;
    } cases[] = {
        {"type 9 without payload", R"({"packet":9,"channel":0,"payload":""})", "error -10"},
        {"type 10 of one byte", R"({"packet":10,"channel":0,"payload":"01"})", "error -10"},
        {"dropped mid-packet", R"({"drop_mid_packet":0,"channel":3,"payload":"6162636465666768"})", "error -103"},
    };
    for (const auto& c : cases) {
        HVPSrcTestSession session(std::string(R"({"steps":[{"await_frame":10},)") + c.step + "]}");
        YSmartPtr<HVPSrcTestEvents> channel3 = YMake<HVPSrcTestEvents>();
        session.source->addChannelHandler(3, channel3.get(), nullptr);
        session.startTransport();
        ASSERT_EQ(session.source->start(), 0);
        ASSERT_TRUE(session.events->waitForCount(1)) << c.name;
        EXPECT_EQ(session.events->events(), std::vector<std::string>({c.error})) << c.name;
        EXPECT_TRUE(channel3->events().empty()) << c.name;
    }
}

namespace {

// A socket that carries channels itself, as the UDP transport's does, read one step at a time:
// a channel's bytes, a wake-up with nothing to read, or a failure. Steps are queued before the
// reader starts, so the reader thread is their only user.
class HVPSrcTestChannelSocket : public HVPTestSocketBase, public MMultichannelSource {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    struct Step {
        uint8_t channel = 0;
        std::string bytes;
        YResult result = kYResultOK; // kYResultSocketEmpty: a wake-up with nothing there
    };
    using YSocket::className;
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MMultichannelSource::kClassName) return static_cast<MMultichannelSource*>(const_cast<HVPSrcTestChannelSocket*>(this));
        return HVPTestSocketBase::cast(name);
    }
    YResult readFromChannel(uint8_t* channel, void* buffer, uint64_t capacity, uint64_t* count) override
    {
        *count = 0;
        if (steps.empty()) return kYResultSocketEmpty;
        const Step step = steps.front();
        steps.erase(steps.begin());
        if (step.result != kYResultOK) return step.result;
        *channel = step.channel;
        *count = std::min<uint64_t>(capacity, step.bytes.size());
        std::copy_n(step.bytes.data(), *count, static_cast<char*>(buffer));
        return kYResultOK;
    }
    YResult readMessage(uint16_t*, uint32_t*, YSmartPtr<YMutableData>*) override { return kYResultSocketEmpty; }


    std::vector<Step> steps;
};
const YClassName HVPSrcTestChannelSocket::kClassName = "HVPSrcTestChannelSocket";

// The socket's input stream: readable while steps are left; its own bytes are never read.
class HVPSrcTestChannelInput : public YInputStream, public MStreamSocketInfo {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit HVPSrcTestChannelInput(HVPSrcTestChannelSocket* socket) : socket_(socket) {}
    using YInputStream::className;
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MStreamSocketInfo::kClassName) return static_cast<MStreamSocketInfo*>(const_cast<HVPSrcTestChannelInput*>(this));
        return YInputStream::cast(name);
    }
    YResult waitForBytes(double) override { return socket_->steps.empty() ? kYResultSocketEmpty : kYResultOK; }
    YResult read(void*, uint64_t, uint64_t* count) override
    {
        *count = 0;
        return kYResultNotImplemented;
    }
    YSmartPtr<YSocket> socket() const override { return socket_; }

private:
    YSmartPtr<HVPSrcTestChannelSocket> socket_;
};
const YClassName HVPSrcTestChannelInput::kClassName = "HVPSrcTestChannelInput";

} // namespace

// Over a socket with channels of its own the source reads each channel's bytes from the socket:
// channel 0 carries the messages (one cut across two reads arrives once), another channel's bytes
// go to its handler, a channel without one is skipped, a wake-up with nothing to read is no
// failure, and the socket's failure ends the reader with it.
TEST(HVPTransportSrc, ASocketWithChannelsIsReadChannelByChannel)
{
    halvane::test::LogCapture logs;
    YSmartPtr<HVPSrcTestChannelSocket> socket = YMake<HVPSrcTestChannelSocket>();
    socket->steps = {
        {0, std::string("\x0A\xCA", 2)},
        {0, std::string("\x01\x0A\x02\x78", 4)},
        {3, "def"},
        {0, "", kYResultSocketEmpty},
        {7, "abc"},
        {3, "ghi"},
        {0, "", kYResultEOF},
    };
    YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(nullptr);
    YSmartPtr<HVPSrcTestEvents> events = YMake<HVPSrcTestEvents>();
    YSmartPtr<HVPSrcTestEvents> channel3 = YMake<HVPSrcTestEvents>();
    events->subscribe(source.get());
    source->addChannelHandler(3, channel3.get(), nullptr);
    source->replaceTransportStreams(YMake<HVPSrcTestChannelInput>(socket.get()).get());
    source->setVarintFraming();
    source->setTransportMode();
    ASSERT_EQ(source->start(), 0);
    ASSERT_TRUE(events->waitForCount(2)) << testing::PrintToString(events->events());
    EXPECT_EQ(events->events(), std::vector<std::string>({"message 101 0a0278", "error -103"}));
    ASSERT_TRUE(channel3->waitForCount(2));
    EXPECT_EQ(channel3->events(), std::vector<std::string>({"data 3 def", "data 3 ghi"}));
    EXPECT_TRUE(logs.contains("HVPTransportSrc", 3, "ignoring channel data on unknown channel 7"));
    source->cancel();
}

// Stop or cancel while the reader waits for the stream: it ends with no error event.
TEST(HVPTransportSrc, StopOrCancelDuringAReadRaisesNoError)
{
    HALVANE_REQUIRE_TOOL("python3");
    for (bool cancel : {false, true}) {
        halvane::test::LogCapture logs;
        HVPSrcTestSession session(R"({"steps":[{"await_frame":10},{"await_packets":1},{"packet":0,"channel":3,"payload":"61"}]})");
        session.startTransport();
        ASSERT_EQ(session.source->start(), 0);
        ASSERT_TRUE(session.agentLogged(R"("type": 10)"));
        if (cancel) {
            session.source->cancel();
        } else {
            session.source->stop();
            // The agent answers this one, which wakes the reader.
            HVPC_ChannelClose close;
            close.value = 3;
            session.dest->writeMessage(kHVPCChannelClose, &close);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!logs.contains("HVPTransportSrc", 3, "thread finished") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(logs.contains("HVPTransportSrc", 3, "thread finished")) << cancel;
        EXPECT_TRUE(session.events->events().empty()) << cancel;
    }
}

namespace {

// A recording written by the agent from a JSON recipe of its records (see hvp_tool.py write-recording).
std::string HVPSrcTestAgentRecording(const halvane::test::TestDaemon& folder, const std::string& spec)
{
    folder.writeFile("spec.json", spec);
    const std::string out = folder.path("agent.hvrec");
    const std::string printed = halvane::test::runOnBytes(
        "/usr/bin/python3 '" + HVPTransportSrcTestAgentFolder() + "/hvp_tool.py' write-recording '" + folder.path("spec.json") + "' '" + out + "' #",
        {});
    EXPECT_NE(printed.find("written"), std::string::npos) << printed;
    return out;
}

struct HVPSrcTestPlayer {
    halvane::test::TestDaemon folder{"hvp-recording"};
    YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(nullptr);
    YSmartPtr<HVPSrcTestEvents> events = YMake<HVPSrcTestEvents>();
    YSmartPtr<HVPSrcTestEvents> channel = YMake<HVPSrcTestEvents>();
    HVPVersion version;
    YSmartPtr<YDictionary> info;

    YResult open(const std::string& spec, uint64_t handlerChannel = 5)
    {
        const std::string path = HVPSrcTestAgentRecording(folder, spec);
        events->subscribe(source.get());
        source->addChannelHandler(handlerChannel, channel.get(), nullptr);
        return source->readPlaybackInfo(YFileInputStream::inputStreamWithPath(YStr(path.c_str()).get()).get(), &version, &info);
    }
    ~HVPSrcTestPlayer() { source->cancel(); }
};

// Lets the reader look at the clock again (it does at least every 0.1 s and whenever the test
// clock moves) without waiting on time: the clock's read count must grow.
void HVPSrcTestLetTheReaderLook(const halvane::test::FakeClock& clock)
{
    const uint64_t reads = clock.reads();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (clock.reads() < reads + 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
}

} // namespace

// At rate 2/1 a packet stamped one second after the first is due half a second after it.
TEST(HVPTransportSrcPlayback, RateScalesTheRecordedTime)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    HVPSrcTestPlayer player;
    ASSERT_EQ(player.open(R"({"version":[1,3,2],"records":[["data",5,1000000,"6161"],["data",5,2000000,"6262"],["end",2000000]],"info":{"duration":2000,"machineuid":"m"}})"), 0);
    EXPECT_EQ(player.version.major, 1);
    EXPECT_EQ(player.version.minor, 3);
    EXPECT_EQ(player.version.patch, 2);
    ASSERT_TRUE(player.info);
    EXPECT_STREQ(YUTF8OrEmpty(player.info->objectForKeyAs<YString>(YStr("machineuid").get()).get()), "m");
    player.source->setPlaybackRate(2, 1);
    ASSERT_EQ(player.source->start(), 0);
    ASSERT_TRUE(player.channel->waitForCount(1));
    EXPECT_EQ(player.channel->events()[0], "data 5 \x04" "aa");
    clock.advanceMicroseconds(499999);
    HVPSrcTestLetTheReaderLook(clock);
    EXPECT_EQ(player.channel->events().size(), 1u);
    clock.advanceMicroseconds(1);
    ASSERT_TRUE(player.channel->waitForCount(2));
    ASSERT_TRUE(player.events->waitForCount(1));
    EXPECT_EQ(player.events->events(), std::vector<std::string>({"end"}));
    EXPECT_TRUE(player.source->isPaused());
}

// A pause freezes the playback clock: the packet being waited for stays until its time comes
// after the pause, and after the pause nothing is skipped. Falling more than 100 ms behind
// restarts the clock at the late packet instead of rushing through what follows.
TEST(HVPTransportSrcPlayback, PausesSkipNothingAndALatePacketRestartsTheClock)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    HVPSrcTestPlayer player;
    ASSERT_EQ(player.open(R"({"version":[1,4,0],"records":[["data",5,0,"61"],["data",5,1000000,"62"],["data",5,2000000,"63"],)"
                          R"(["data",5,3000000,"64"],["data",5,4000000,"65"]]})"), 0);
    ASSERT_EQ(player.source->start(), 0);
    ASSERT_TRUE(player.channel->waitForCount(1));
    HVPSrcTestLetTheReaderLook(clock); // now waiting for the second packet's time
    player.source->pause();
    clock.advanceSeconds(10);
    HVPSrcTestLetTheReaderLook(clock);
    EXPECT_EQ(player.channel->events().size(), 1u) << "a paused player handed on the packet it waited for";
    player.source->resume();
    HVPSrcTestLetTheReaderLook(clock);
    EXPECT_EQ(player.channel->events().size(), 1u) << "the pause was counted as playing time";
    EXPECT_EQ(player.source->playbackPosition(), 0);
    clock.advanceSeconds(1);
    ASSERT_TRUE(player.channel->waitForCount(2));
    clock.advanceSeconds(1);
    ASSERT_TRUE(player.channel->waitForCount(3));

    // Four seconds late for the fourth packet: it comes at once and the clock restarts there.
    clock.advanceSeconds(5);
    ASSERT_TRUE(player.channel->waitForCount(4));
    HVPSrcTestLetTheReaderLook(clock);
    EXPECT_EQ(player.channel->events().size(), 4u) << "the fifth packet was rushed";
    clock.advanceSeconds(1);
    ASSERT_TRUE(player.channel->waitForCount(5));
}

// Each recorded channel open and close pauses the source until the player resumes it.
TEST(HVPTransportSrcPlayback, RecordedOpenAndCloseWaitForResume)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    HVPSrcTestPlayer player;
    ASSERT_EQ(player.open(R"({"version":[1,4,0],"records":[["open",4,0,"534f554e44"],["data",4,0,"78"],["close",4,0],["marker",0],["end",0]]})", 4), 0);
    ASSERT_EQ(player.source->start(), 0);
    ASSERT_TRUE(player.events->waitForCount(1));
    EXPECT_EQ(player.events->events()[0], "open 4 SOUND");
    EXPECT_TRUE(player.source->isPaused());
    EXPECT_TRUE(player.channel->events().empty());
    player.source->resume();
    ASSERT_TRUE(player.events->waitForCount(2));
    EXPECT_EQ(player.channel->events(), std::vector<std::string>({"data 4 \x02x"}));
    EXPECT_EQ(player.events->events()[1], "close 4");
    EXPECT_TRUE(player.source->isPaused());
    player.source->resume();
    ASSERT_TRUE(player.events->waitForCount(3));
    EXPECT_EQ(player.events->events()[2], "end");
}

namespace {

// An input stream over bytes that cannot seek.
class HVPSrcTestPlainInput : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPSrcTestPlainInput(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    void* cast(YClassName name) const override { return name == kClassName ? self() : YInputStream::cast(name); }
    YResult waitForBytes(double) override { return at_ < bytes_.size() ? kYResultOK : kYResultEOF; }
    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        if (at_ >= bytes_.size()) return kYResultEOF;
        const uint64_t n = std::min<uint64_t>(length, bytes_.size() - at_);
        std::copy(bytes_.begin() + int64_t(at_), bytes_.begin() + int64_t(at_ + n), static_cast<uint8_t*>(buffer));
        at_ += n;
        *count = n;
        return kYResultOK;
    }

private:
    std::vector<uint8_t> bytes_;
    uint64_t at_ = 0;
};
const YClassName HVPSrcTestPlainInput::kClassName = "HVPSrcTestPlainInput";

} // namespace

TEST(HVPTransportSrcPlayback, BadPlaybackInfoIsRefused)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::TestDaemon folder("hvp-recording");
    std::ifstream file(HVPSrcTestAgentRecording(folder, R"({"version":[1,4,0],"records":[["data",5,0,"61"]],"info":{"a":1}})"), std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> notHVP = good;
    notHVP[0] = 'X';
    const std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 15);
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool seekable;
        YResult expected;
    } cases[] = {
        {"empty file", {}, true, -103},
        {"no HVP header", notHVP, true, -1},
        {"file ends with the header", headerOnly, true, -10},
        {"stream that cannot seek", good, false, -7},
    };
    for (const auto& c : cases) {
        halvane::test::LogCapture logs;
        YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(nullptr);
        YSmartPtr<YInputStream> stream;
        if (c.seekable)
            stream = YDataInputStream::inputStreamWithData(YData::dataWithBytes(c.bytes.data(), c.bytes.size()).get());
        else
            stream = YMake<HVPSrcTestPlainInput>(c.bytes);
        HVPVersion version;
        YSmartPtr<YDictionary> info;
        EXPECT_EQ(source->readPlaybackInfo(stream.get(), &version, &info), c.expected) << c.name;
        EXPECT_TRUE(logs.contains("HVPTransportSrc", 3, "bad playback info")) << c.name;
        EXPECT_FALSE(info) << c.name;
    }
    // The good file reads (from memory too).
    YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(nullptr);
    HVPVersion version;
    YSmartPtr<YDictionary> info;
    EXPECT_EQ(source->readPlaybackInfo(YDataInputStream::inputStreamWithData(YData::dataWithBytes(good.data(), good.size()).get()).get(), &version, &info), 0);
    EXPECT_TRUE(info);
    EXPECT_FALSE(source->isCutShort());
}

// A recording without a whole trailer (cut by a crash or a full disk, or with a damaged trailer)
// plays every whole record it holds and then ends, cut short; the format of whole files stays.
// One without a single whole record is no recording.
TEST(HVPTransportSrcPlayback, ARecordingCutShortPlaysUpToItsLastWholeRecord)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::TestDaemon folder("hvp-recording");
    std::ifstream file(HVPSrcTestAgentRecording(
                           folder, R"({"version":[1,4,0],"records":[["data",5,0,"61"],["data",5,0,"6262"],["data",5,0,"636363"],)"
                                   R"(["end",0]],"info":{"duration":0}})"),
                       std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Each data record: type, channel, time, length, then the message (its own length and bytes).
    const size_t first = 15 + 4 + 2, second = first + 4 + 3, third = second + 4 + 4;
    std::vector<uint8_t> tagSix = good;
    tagSix[good.size() - 4 - (good[good.size() - 4] | good[good.size() - 3] << 8)] = 0x06;
    std::vector<uint8_t> longTrailer = good;
    longTrailer[good.size() - 2] = 0x7F;
    std::vector<uint8_t> notADictionary = good;
    notADictionary[good.size() - 10] ^= 0xFF; // inside the list's trailer
    auto cut = [&](size_t length) { return std::vector<uint8_t>(good.begin(), good.begin() + int64_t(length)); };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t records;
    } cases[] = {
        {"inside the first record", cut(first - 1), 0},
        {"after the first record", cut(first), 1},
        {"inside the third record's message", cut(third - 2), 2},
        {"after the third record", cut(third), 3},
        {"inside the trailer", cut(good.size() - 6), 3},
        {"a trailer whose tag is not the trailer's", tagSix, 3},
        {"a trailer longer than the file", longTrailer, 3},
        {"a trailer that is no property list", notADictionary, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(nullptr);
        YSmartPtr<HVPSrcTestEvents> events = YMake<HVPSrcTestEvents>();
        YSmartPtr<HVPSrcTestEvents> channel = YMake<HVPSrcTestEvents>();
        events->subscribe(source.get());
        source->addChannelHandler(5, channel.get(), nullptr);
        HVPVersion version;
        YSmartPtr<YDictionary> info;
        ASSERT_EQ(source->readPlaybackInfo(YDataInputStream::inputStreamWithData(
                                               YData::dataWithBytes(c.bytes.data(), c.bytes.size()).get()).get(),
                                           &version, &info),
                  0);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->count(), 0u);
        EXPECT_TRUE(source->isCutShort());
        ASSERT_EQ(source->start(), 0);
        ASSERT_TRUE(events->waitForCount(1)) << "the end is told";
        EXPECT_EQ(events->events(), std::vector<std::string>({c.records ? "end" : "error -10150"}));
        EXPECT_EQ(channel->events().size(), c.records);
        if (c.records) EXPECT_TRUE(source->isPaused());
        source->cancel();
    }
}

namespace {

// An input that hands out its pieces one read at a time, with a time-out where a piece is empty.
class HVPSrcTestPiecesInput : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPSrcTestPiecesInput(std::vector<std::vector<uint8_t>> pieces) : pieces_(std::move(pieces)) {}
    void* cast(YClassName name) const override { return name == kClassName ? self() : YInputStream::cast(name); }
    YResult waitForBytes(double) override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (next_ >= pieces_.size()) return kYResultEOF;
        if (pieces_[next_].empty()) {
            ++next_;
            return kYResultTimeout;
        }
        return kYResultOK;
    }
    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (next_ >= pieces_.size()) return kYResultEOF;
        std::vector<uint8_t>& piece = pieces_[next_];
        const uint64_t n = std::min<uint64_t>(length, piece.size());
        std::copy(piece.begin(), piece.begin() + int64_t(n), static_cast<uint8_t*>(buffer));
        piece.erase(piece.begin(), piece.begin() + int64_t(n));
        if (piece.empty()) ++next_;
        *count = n;
        return kYResultOK;
    }

private:
    std::vector<std::vector<uint8_t>> pieces_;
    size_t next_ = 0;
};
const YClassName HVPSrcTestPiecesInput::kClassName = "HVPSrcTestPiecesInput";

} // namespace

// A time-out inside a frame's header or body keeps what was read: the frame still arrives whole.
// Ten length bytes that do not end the varint are a broken stream ("bad varint", -1).
TEST(HVPTransportSrc, MessageModeKeepsBytesAcrossATimeOut)
{
    halvane::test::LogCapture logs;
    const struct {
        bool varint;
        std::vector<std::vector<uint8_t>> pieces;
        std::vector<std::string> expected;
    } cases[] = {
        {false, {{0x2D, 0x00, 0x02}, {}, {0x00, 'a'}, {}, {'b'}}, {"message 45 6162", "error -103"}},
        {true, {{0x06}, {}, {0x5A, 'a'}, {}, {'b', 0x02, 0x14}}, {"message 45 6162", "message 10 ", "error -103"}},
        {true, {std::vector<uint8_t>(10, 0x80)}, {"error -1"}},
    };
    for (const auto& c : cases) {
        YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(nullptr);
        YSmartPtr<HVPSrcTestEvents> events = YMake<HVPSrcTestEvents>();
        events->subscribe(source.get());
        source->replaceTransportStreams(YMake<HVPSrcTestPiecesInput>(c.pieces).get());
        if (c.varint) source->setVarintFraming();
        ASSERT_EQ(source->start(), 0);
        ASSERT_TRUE(events->waitForCount(c.expected.size()));
        EXPECT_EQ(events->events(), c.expected);
    }
    EXPECT_TRUE(logs.contains("HVPTransportSrc", 3, "bad varint"));
}
