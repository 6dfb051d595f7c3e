/*
 * Runs HVPVideoClient against a scripted Python agent, against a recording that agent wrote, and
 * on a fake clock with messages delivered directly. A watcher turns each callback into a line of
 * text; a test waits for a line and then lets the held video thread go on. Cues tell the agent
 * what to send, and its log shows what the client sent back. Drawn pictures are compared with
 * reference pictures and per-pixel tolerances the agent computes. The thread is held after
 * display, media type and new-frame events, so the order of waits and go-aheads in a test is part
 * of what it checks.
 */
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"

#include "Engine/HVP/Client/HVPChannelTestSupport.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageDisplayInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageMediaType.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Media/MH264DecoderParams.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Media/YVideoDecoder.h"
#include "ZoduDideruz/OpenH264/YOpenH264Decoder.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/HVPAgentCoder.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using hvp_channel_test::LoggedInSession;
using hvp_channel_test::Recorder;

namespace {

// What the client fires, as text; handlers run on the video thread as the events fire. With
// `autoResume` every event that waits is answered at once, as a session that shows everything.
class HVPVideoClientTestEvents : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    // Every test calls this before start() or before the first delivered message, since an event
    // fired earlier would leave no entry.
    void watch(HVPVideoClient* client)
    {
        client->displayInfoCallback.addSynchronous(this, &HVPVideoClientTestEvents::onDisplays);
        client->startVideoCallback.addSynchronous(this, &HVPVideoClientTestEvents::onStartVideo);
        client->stateChangeCallback.addSynchronous(this, &HVPVideoClientTestEvents::onState);
        client->mediaTypeCallback.addSynchronous(this, &HVPVideoClientTestEvents::onMediaType);
        client->newFrameCallback.addSynchronous(this, &HVPVideoClientTestEvents::onNewFrame);
        client->cursorLocationCallback.addSynchronous(this, &HVPVideoClientTestEvents::onLocation);
        client->cursorImageCallback.addSynchronous(this, &HVPVideoClientTestEvents::onImage);
        client->cursorVisibilityCallback.addSynchronous(this, &HVPVideoClientTestEvents::onVisibility);
        client->lockScreenStatusCallback.addSynchronous(this, &HVPVideoClientTestEvents::onLock);
        client->beepCallback.addSynchronous(this, &HVPVideoClientTestEvents::onBeep);
        client->errorCallback.addSynchronous(this, &HVPVideoClientTestEvents::onError);
    }
    void onDisplays(HVPVideoClient* client, HVPVideoDisplaySetup* setup)
    {
        // One display with id 1 that is also the main one, with a custom mode allowed, gives
        // "displays 1 1 custom".
        recorder.add("displays " + std::to_string(setup->mainDisplay) + " " + std::to_string(setup->displays->count()) +
                     (setup->hasCustom ? " custom" : ""));
        // The entry is added before the go-ahead, so nothing the thread does afterwards can be
        // recorded ahead of it. The other two waiting events keep the same order.
        if (autoResume) client->resume();
    }
    void onStartVideo(HVPVideoClient*, uint32_t display) { recorder.add("start video " + std::to_string(display)); }
    void onState(bool state) { recorder.add(std::string("state ") + (state ? "true" : "false")); }
    void onMediaType(HVPVideoClient* client, YMediaType* type)
    {
        // A null type is recorded as -1, which keeps it apart from a real format number.
        recorder.add("media type " + std::to_string(type ? type->format() : -1));
        if (autoResume) client->resume();
    }
    void onNewFrame(HVPVideoClient* client)
    {
        recorder.add("new frame");
        if (autoResume) client->resume();
    }
    void onLocation(HVPVideoClient*, double x, double y)
    {
        recorder.add("location " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
    void onImage(HVPVideoClient*, YBitmap* image, int64_t x, int64_t y, double scale)
    {
        // The scale is written as ten times its value without decimals, so 2.0 reads "scale 20"
        // and 1.0 reads "scale 10". A null image, which a cache miss gives, reads "cursor null".
        recorder.add("cursor " + (image ? std::to_string(image->size().width) + "x" + std::to_string(image->size().height) : std::string("null")) +
                     " hot " + std::to_string(x) + "," + std::to_string(y) + " scale " + std::to_string(int(scale * 10)));
        // The text entry comes before the image is stored, so a test must wait for a later event
        // before it reads the list. The lock is needed because this runs on the video thread while
        // the test reads on its own.
        std::lock_guard<std::mutex> lock(mutex);
        images.emplace_back(image);
    }
    void onVisibility(HVPVideoClient*, bool visible) { recorder.add(std::string("visible ") + (visible ? "true" : "false")); }
    void onLock(HVPVideoClient*, bool locked, bool available)
    {
        recorder.add(std::string("lock ") + (locked ? "1" : "0") + " " + (available ? "1" : "0"));
    }
    void onBeep(HVPVideoClient*) { recorder.add("beep"); }
    void onError(HVPClientModule*, int32_t code, YString* text)
    {
        // An error without text reads "error 5 (null)", so the tests can tell a missing text from
        // an empty one.
        recorder.add("error " + std::to_string(code) + " " + (text ? YUTF8OrEmpty(text) : "(null)"));
    }
    Recorder recorder;
    // Read by handlers on the video thread without a lock; it is set before the client starts and
    // left alone afterwards.
    bool autoResume = false;
    std::mutex mutex;
    // Holds references, so that comparing pointers proves the same bitmap came back: a freed one
    // could otherwise have its address used again by a new bitmap.
    std::vector<YSmartPtr<YBitmap>> images;
};
const YClassName HVPVideoClientTestEvents::kClassName = "HVPVideoClientTestEvents";

YSmartPtr<HVPSettings> HVPVideoClientTestSettings(bool h264, bool noHardwareEncoding)
{
    // Both switches are written explicitly, so a test doesn't depend on the settings' defaults.
    YSmartPtr<HVPSettings> settings = YMake<HVPSettings>();
    settings->setBool(h264, YStr("hvp.enableH264").get());
    settings->setBool(noHardwareEncoding, YStr("hvp.disableH264HWEnc").get());
    return settings;
}

// The agent's video channel: ServerInfo answers the hello.
const char* const kHVPVideoClientTestChannels = R"({"VIDEO":{"result":0,"replies":{"ClientHello":[
    {"type":"ServerInfo","value":1,"formats":[2,1],"features":[1]}]}}})";

// Describes one display, id 1 and the main one, with a single mode. Logical and physical
// rectangles are the same and the scale is 1.0, so a test that passes 64 and 64 can expect 64 x 64
// everywhere.
std::string HVPVideoClientTestDisplayInfo(int width, int height)
{
    const std::string w = std::to_string(width), h = std::to_string(height);
    return R"({"type":"DisplayInfo","main":1,"physical":[0,0,)" + w + "," + h + R"(],"logical":[0,0,)" + w + "," + h +
           R"(],"custom":true,"displays":[{"id":1,"physical":[0,0,)" + w + "," + h + R"(],"logical":[0,0,)" + w + "," + h +
           R"(],"mode":1,"modes":[{"id":1,"physical":[)" + w + "," + h + R"(],"logical":[)" + w + "," + h + R"(],"scale":1.0}]}]})";
}

// A video client started on a session with the agent, its events watched, once the agent has its
// client information.
struct HVPVideoClientTestLive {
    // A failed login returns early with `started` still false. A constructor can't stop the test
    // itself, so each test asserts `started` before it uses anything else.
    explicit HVPVideoClientTestLive(bool h264, bool autoResume = false)
    {
        if (!session.loggedIn) return;
        events->autoResume = autoResume;
        events->watch(video.get());
        EXPECT_EQ(video->start(session.source(), session.destination(), HVPVideoClientTestSettings(h264, false).get()), 0);
        // The client information answers the agent's ServerInfo, so once it is logged the greeting
        // is over and cues can't mix with it.
        started = session.agentLogged(R"("type": "ClientInfo")");
        EXPECT_TRUE(started);
    }
    // Counts as a cue of its own, which matters to tests that wait with cueDone(): the display
    // message is number 1 there.
    void sendDisplays(int width, int height) { session.cue(R"({"send":"VIDEO","message":)" + HVPVideoClientTestDisplayInfo(width, height) + "}"); }
    // Declared first and so destroyed last: the client was started on this session's source and
    // destination and lets go of them before the session goes.
    LoggedInSession session{kHVPVideoClientTestChannels};
    YSmartPtr<HVPVideoClient> video = YMake<HVPVideoClient>(false, false);
    YSmartPtr<HVPVideoClientTestEvents> events = YMake<HVPVideoClientTestEvents>();
    bool started = false;
};

// The unattached renderer a session draws through before any view exists.
YSmartPtr<HVGLRenderer> HVPVideoClientTestRenderer()
{
    // Created through the factory under the renderer interface's name, as no view exists here. The
    // cast gives null if the registered implementation is of another class, so tests that draw
    // check the result.
    return YCast<HVGLRenderer>(YClassFactory::sharedFactory()->createInstance(true, MHVPRenderer::kClassName).get());
}

// The session's framebuffer, of the 32-bit format the tile decoder draws.
YSmartPtr<RFBFramebuffer> HVPVideoClientTestFramebuffer()
{
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    // Tests that compare pixels need this format, since the comparison reads four bytes per pixel.
    // Tests that look only at events, layers or statistics pass a plain framebuffer instead.
    framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
    return framebuffer;
}

// A file that can't be opened gives an empty vector and no failure here; the size checks of the
// picture comparison report it for a framebuffer that has pixels.
std::vector<uint8_t> HVPVideoClientTestRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every pixel of the framebuffer equal to the agent's reconstruction within the tolerance it gives.
void HVPVideoClientTestExpectPicture(RFBFramebuffer* framebuffer, const std::vector<uint8_t>& picture, const std::vector<uint8_t>& tolerance)
{
    const YIntSize size = framebuffer->size();
    // The picture has four bytes per pixel and the tolerance one: 64 x 64 pixels need 16384 and
    // 4096 bytes. A failed ASSERT leaves only this helper, so the calling test runs on, but the
    // loops below never read past a short file.
    ASSERT_EQ(size.width * size.height * 4, int64_t(picture.size()));
    ASSERT_EQ(size.width * size.height, int64_t(tolerance.size()));
    // The agent's pictures are in red, green, blue order. A BGRA framebuffer has its first and
    // third byte exchanged before comparing; the fourth byte is not compared at all.
    const bool swapped = framebuffer->pixelFormat() == kYBitmapFormatBGRA32;
    // Counts up only on a mismatch and limits the output to the first five, so a wholly wrong
    // picture doesn't flood the log.
    int failures = 0;
    for (int64_t y = 0; y < size.height; ++y)
        for (int64_t x = 0; x < size.width; ++x) {
            // Rows are stepped by rowBytes() rather than by four times the width, because a row
            // may be padded. The two reference arrays are packed and use y * width + x.
            const uint8_t* p = framebuffer->pixelData() + y * framebuffer->rowBytes() + 4 * x;
            const uint8_t got[3] = {swapped ? p[2] : p[0], p[1], swapped ? p[0] : p[2]};
            const size_t at = size_t(y * size.width + x);
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(got[c]) - int(picture[at * 4 + c])) > tolerance[at] && failures++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c;
        }
}

// Finds a number in one line of the agent's log. The key's length plus 4 skips two quotes, the
// colon and the space, so for "delay" the number starts 9 characters on. A missing key gives NAN,
// for which every greater-or-equal or less-or-equal check fails, so it can't pass unnoticed.
double HVPVideoClientTestNumberAfter(const std::string& line, const std::string& key)
{
    const size_t at = line.find("\"" + key + "\": ");
    return at == std::string::npos ? NAN : std::stod(line.substr(at + key.size() + 4));
}

// Test H.264 decoders with given limits, registered after the real ones. Each makes an instance
// only while a test has set its limits, so that every other test sees the real decoders alone.
struct HVPVideoClientTestLimits {
    // Reported unchanged by the test decoder: {77, 40, {1920, 1080}} must reach the agent as [77,
    // 40, 1920, 1080].
    int32_t profile, level;
    YIntSize size;
};
// Needed because create() reads the limits on whatever thread asks the factory for a decoder,
// while the test's thread sets and clears them.
std::mutex gHVPVideoClientTestLimitsMutex;
// Entry N belongs to create<N>. Two of these are registered, so a third entry would have no
// effect.
std::vector<HVPVideoClientTestLimits> gHVPVideoClientTestLimits;

// Exists only to report limits. It refuses every input type and yields no samples, so it can't
// take over a stream while it is registered next to the real decoders.
class HVPVideoClientTestDecoder : public YVideoDecoder, public MH264DecoderParams {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit HVPVideoClientTestDecoder(HVPVideoClientTestLimits limits) : limits_(limits) {}
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        // MH264DecoderParams is the second base, and its part of the object lies at another
        // address than the YVideoDecoder part. static_cast makes that adjustment while the type is
        // still known; once the pointer is a void* it can't be made any more. const_cast is there
        // only because cast() is const.
        if (name == MH264DecoderParams::kClassName) return const_cast<MH264DecoderParams*>(static_cast<const MH264DecoderParams*>(this));
        return YVideoDecoder::cast(name);
    }
    YResult setInputType(YMediaType*) override { return kYResultFail; }
    YResult putSample(YMediaSample*) override { return kYResultFail; }
    YSmartPtr<YMediaSample> pullSample() override { return nullptr; }
    YSmartPtr<YArray> outputTypes() override { return nullptr; }
    YSmartPtr<YMediaType> outputType() override { return nullptr; }
    YResult setOutputType(YMediaType*) override { return kYResultFail; }
    YResult profileLevel(int32_t* profile, int32_t* level) override
    {
        *profile = limits_.profile;
        *level = limits_.level;
        return kYResultOK;
    }
    YResult maxSize(YIntSize* size) override
    {
        *size = limits_.size;
        return kYResultOK;
    }

    // The factory calls this without arguments, so the entry to use is fixed as a template
    // argument at registration. Null means the entry has no limits at present, which keeps the
    // decoder out of sight of the other tests.
    template <size_t N> static YObject* create()
    {
        std::lock_guard<std::mutex> lock(gHVPVideoClientTestLimitsMutex);
        return N < gHVPVideoClientTestLimits.size() ? new HVPVideoClientTestDecoder(gHVPVideoClientTestLimits[N]) : nullptr;
    }
    static void registerOnce()
    {
        // The registrations stay in the shared factory for the rest of the process. Without the
        // flag, each new set of limits would add the same two decoders again.
        static std::once_flag once;
        std::call_once(once, [] {
            YClassFactory* factory = YClassFactory::sharedFactory().get();
            // A later registration of a priority goes directly after the first one: the second
            // decoder is registered first so that the two follow the real ones in order.
            factory->registerImplementation("HVPVideoClientTestDecoder1", YVideoDecoder::kClassName, &create<1>, 1);
            factory->registerImplementation("HVPVideoClientTestDecoder0", YVideoDecoder::kClassName, &create<0>, 1);
        });
    }

private:
    HVPVideoClientTestLimits limits_;
};
const YClassName HVPVideoClientTestDecoder::kClassName = "HVPVideoClientTestDecoder";

// Puts the limits in force for its own lifetime. Two of these alive at once would share the one
// list, and the first to be destroyed would clear it for both, so only one may exist at a time.
struct HVPVideoClientTestDecoders {
    explicit HVPVideoClientTestDecoders(std::vector<HVPVideoClientTestLimits> limits)
    {
        HVPVideoClientTestDecoder::registerOnce();
        std::lock_guard<std::mutex> lock(gHVPVideoClientTestLimitsMutex);
        gHVPVideoClientTestLimits = std::move(limits);
    }
    ~HVPVideoClientTestDecoders()
    {
        std::lock_guard<std::mutex> lock(gHVPVideoClientTestLimitsMutex);
        gHVPVideoClientTestLimits.clear();
    }
};

class HVPVideoClientTestEndWatcher : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVPVideoClientTestEndWatcher(Recorder* recorder) : recorder_(recorder) {}
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void onEnd() { recorder_->add("end"); }

private:
    // Not owned: the recorder must outlive the watcher, so the playback test declares it first.
    Recorder* recorder_;
};
const YClassName HVPVideoClientTestEndWatcher::kClassName = "HVPVideoClientTestEndWatcher";

// A varint-prefixed message of a data record: the message alone.
std::vector<uint8_t> HVPVideoClientTestWithoutLength(std::vector<uint8_t> bytes)
{
    // A varint's bytes have the high bit set except for its last, so the loop stops on the last
    // one. For 0x85 0x01 it stops with `used` at 1, and two bytes are removed.
    size_t used = 0;
    while (used < bytes.size() && (bytes[used] & 0x80)) ++used;
    // min() keeps the range inside the vector when no last byte is found, as in empty input; the
    // result is then empty.
    bytes.erase(bytes.begin(), bytes.begin() + long(std::min(used + 1, bytes.size())));
    return bytes;
}

} // namespace

// Hello 2 on open; the agent's information answered with the codecs and limits of the registered
// decoders: H.264 (OpenH264's limits) and YVS with "hvp.enableH264", YVS alone without; flags 2
// and 4 for an additional display without hardware encoding. Of several H.264 decoders the
// smallest largest picture wins, on equal widths the first.
TEST(HVPVideoClient, IntroducesItselfWithItsDecoders)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The expected limits are read from a decoder made here, so the test holds for whatever limits
    // the OpenH264 library in use reports.
    YSmartPtr<YOpenH264Decoder> h264 = YMake<YOpenH264Decoder>();
    int32_t profile = 0, level = 0;
    YIntSize size;
    ASSERT_EQ(YCastPtr<MH264DecoderParams>(h264.get())->profileLevel(&profile, &level), 0);
    ASSERT_EQ(YCastPtr<MH264DecoderParams>(h264.get())->maxSize(&size), 0);
    struct Case {
        bool h264;
        bool additional;
        std::vector<HVPVideoClientTestLimits> decoders;
        std::string expected;
    };
    // An empty list leaves the real decoders alone. In the third case the second entry wins, as
    // 1920 is less than 4096; in the fourth both are 1920 wide and the first is kept, so 66 and 30
    // are expected although the other has the higher profile and level.
    const std::vector<Case> cases = {
        {true, false, {}, R"("codecs": [2, 1], "flags": [], "h264": [)" + std::to_string(profile) + ", " + std::to_string(level) + ", " +
                              std::to_string(size.width) + ", " + std::to_string(size.height) + R"(], "hevc_limits": [0, 0], "hevc_size": [0, 0], "slots": 32)"},
        {false, true, {}, R"("codecs": [1], "flags": [2, 4])"},
        {true, false, {{100, 51, {4096, 2304}}, {77, 40, {1920, 1080}}}, R"("codecs": [2, 1], "flags": [], "h264": [77, 40, 1920, 1080])"},
        {true, false, {{66, 30, {1920, 1080}}, {77, 40, {1920, 1080}}}, R"("h264": [66, 30, 1920, 1080])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The limits must be in force before the client asks the factory for its decoders.
        // Declared ahead of the session and the client, this is destroyed after them, so they
        // can't vanish while the client still runs.
        HVPVideoClientTestDecoders decoders(c.decoders);
        LoggedInSession session(kHVPVideoClientTestChannels);
        ASSERT_TRUE(session.loggedIn);
        YSmartPtr<HVPVideoClient> video = YMake<HVPVideoClient>(false, c.additional);
        // `additional` is used twice, for the client's own flag and for the setting against
        // hardware encoding, so the second case must show both numbers in its flags.
        EXPECT_EQ(video->start(session.source(), session.destination(), HVPVideoClientTestSettings(c.h264, c.additional).get()), 0);
        EXPECT_TRUE(session.agentLogged(R"({"open": {"name": "VIDEO", "number": 1}})"));
        EXPECT_TRUE(session.agentLogged(R"({"type": "ClientHello", "version": 2})"));
        EXPECT_TRUE(session.agentLogged(c.expected));
        // These are the lists from ServerInfo in the channel script. They can be read now because
        // the client information logged above is sent only after ServerInfo has been handled.
        EXPECT_EQ(video->serverFormats(), std::vector<int64_t>({2, 1}));
        EXPECT_EQ(video->serverFeatures(), std::vector<int64_t>({1}));
        video->stop();
    }
}

// The first display information starts the thread and waits for the go-ahead; start video
// reaches the agent; a YVS media type waits, then the agent's frames are drawn into the
// framebuffer (marked complete), the first frame waiting once more; acknowledgements go out
// exactly for the frames that ask, with the sample's time, the arrival and the decode delay.
TEST(HVPVideoClient, DrawsTheAgentsYVSFramesIntoTheFramebuffer)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    // H.264 is enabled but autoResume stays off, so the thread stands still at each waiting event
    // until the test moves it.
    HVPVideoClientTestLive live(true);
    ASSERT_TRUE(live.started);
    LoggedInSession& session = live.session;
    HVPVideoClient* video = live.video.get();
    HVPVideoClientTestEvents* events = live.events.get();
    live.sendDisplays(64, 64);
    ASSERT_TRUE(events->recorder.waitFor("displays 1 1 custom"));
    EXPECT_TRUE(video->hasVideoThread());
    // In seconds, the unit the acknowledgements use, and taken before the frames are cued, so it
    // is a lower bound for every arrival.
    const double before = double(YMonotonicMicroseconds()) / 1e6;
    // The middle frame asks for no acknowledgement, so exactly two are expected at the end, for
    // times 1.5 and 3.5.
    session.cue(R"({"video_stream":"VIDEO","stream":{"codec":"yvs","width":64,"height":64,"seed":3,"frames":[
        {"ack":true,"time":1.5,"yvs":{"tables":"default","factor":4,"rects":[{"x":0,"y":0,"w":64,"h":64}]}},
        {"ack":false,"time":2.5,"yvs":{"rects":[{"x":0,"y":0,"w":64,"h":64,"step":8}]}},
        {"ack":true,"time":3.5,"yvs":{"rects":[{"x":0,"y":0,"w":64,"h":64,"step":8}]}}]}})");
    // The display message was cue 1 and the stream is cue 2. Once it is done the agent has sent
    // the media type and all frames, which gives the next check its meaning: they have been sent,
    // yet no event has fired.
    ASSERT_TRUE(session.cueDone(2)) << session.agent.readFile("output.log");
    // Nothing moves before the go-ahead.
    EXPECT_EQ(events->recorder.entries(), std::vector<std::string>({"displays 1 1 custom"}));

    YSmartPtr<RFBFramebuffer> framebuffer = HVPVideoClientTestFramebuffer();
    YSmartPtr<HVGLRenderer> renderer = HVPVideoClientTestRenderer();
    ASSERT_TRUE(renderer);
    // Besides sending the request this hands over the output and is the go-ahead after the display
    // event: the media type follows without a resume().
    video->sendStartVideo(framebuffer.get(), 1, 64, 64, 3, YIntRect{0, 0, 64, 64}, renderer.get());
    EXPECT_TRUE(session.agentLogged(R"({"display": 1, "logical": [0, 0, 64, 64], "physical": [64, 64], "quality": 3, "type": "StartVideo"})"));
    ASSERT_TRUE(events->recorder.waitFor("media type 414"));
    // The media type event fires before a decoder is set up for the type, so there is no name yet.
    EXPECT_EQ(video->decoderName(), nullptr);
    video->resume();
    ASSERT_TRUE(events->recorder.waitFor("new frame"));
    EXPECT_TRUE(session.agentLogged(R"("time": 1.5, "type": "FrameAck")"));
    EXPECT_STREQ(YUTF8OrEmpty(video->decoderName().get()), "YVS");
    // The thread is held at the new-frame event with the first picture drawn, so the framebuffer
    // can be read here without the next frame changing it.
    EXPECT_TRUE(framebuffer->isComplete());
    EXPECT_EQ(renderer->layerCount(), 1);
    EXPECT_TRUE(YCastPtr<HVGLFrameBufferLayer>(renderer->layerAtIndex(0).get()));
    EXPECT_EQ(video->contentSize(), (YIntSize{64, 64}));
    HVPVideoClientTestExpectPicture(framebuffer.get(), HVPVideoClientTestRead(session.agent.path("picture0.rgba")),
                                    HVPVideoClientTestRead(session.agent.path("tolerance0.bin")));
    video->resume();
    ASSERT_TRUE(session.agentLogged(R"("time": 3.5, "type": "FrameAck")"));
    // Taken once the last acknowledgement is in the agent's log, which makes it an upper bound for
    // both arrivals.
    const double after = double(YMonotonicMicroseconds()) / 1e6;
    // The comparison below reads the framebuffer, so no frame may still be in work.
    video->waitUntilQueueEmpty();
    HVPVideoClientTestExpectPicture(framebuffer.get(), HVPVideoClientTestRead(session.agent.path("picture2.rgba")),
                                    HVPVideoClientTestRead(session.agent.path("tolerance2.bin")));
    const std::vector<std::string> acks = session.loggedMessages("FrameAck");
    ASSERT_EQ(acks.size(), 2u);
    for (const std::string& ack : acks) {
        const double arrival = HVPVideoClientTestNumberAfter(ack, "arrival");
        EXPECT_GE(arrival, before) << ack;
        EXPECT_LE(arrival, after) << ack;
        EXPECT_GE(HVPVideoClientTestNumberAfter(ack, "delay"), 0.0) << ack;
        // Decoding starts after arrival and ends before `after`, so a longer delay would mean that
        // the units or the clocks don't agree.
        EXPECT_LE(HVPVideoClientTestNumberAfter(ack, "delay"), after - arrival) << ack;
    }
    video->stop();
    // Stopping takes the client's layer out of the renderer, although the renderer itself lives
    // on.
    EXPECT_EQ(renderer->layerCount(), 0);
    EXPECT_TRUE(logs.contains("HVPVideoClient", 3, "stopped"));
}

// MediaType 410 of x264's stream goes through OpenH264 into a video layer, which receives each
// picture whole; an NV12 type (304) that the layer shows as it is follows without a decoder and
// its frames are never acknowledged.
TEST(HVPVideoClient, ShowsH264ThroughTheDecoderAndNV12AsItIs)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("x264");
    halvane::test::LogCapture logs;
    // With autoResume on, the thread never stands still for the test, so all checks wait for a
    // later event instead.
    HVPVideoClientTestLive live(true, true);
    ASSERT_TRUE(live.started);
    LoggedInSession& session = live.session;
    HVPVideoClient* video = live.video.get();
    HVPVideoClientTestEvents* events = live.events.get();
    YSmartPtr<HVGLRenderer> renderer = HVPVideoClientTestRenderer();
    ASSERT_TRUE(renderer);
    // Rectangle and output are set before the first message is sent: the thread is resumed from
    // within the events, so there would be no pause later in which to set them.
    video->setDisplayRect(YIntRect{0, 0, 96, 64});
    video->setOutput(YMake<RFBFramebuffer>(0).get(), renderer.get());
    live.sendDisplays(96, 64);
    session.cue(R"({"video_stream":"VIDEO","stream":{"codec":"h264","width":96,"height":64,"seed":4,"frames":[
        {"ack":true,"time":0.5},{"ack":false,"time":0.54},{"ack":true,"time":0.58}]}})");
    // A beep after the frames: once it fired, the frames before it are done.
    session.cue(R"({"send":"VIDEO","message":{"type":"Beep"}})");
    ASSERT_TRUE(events->recorder.waitFor("beep"));
    // Three frames give one "new frame" entry, because only the first after a set-up is announced.
    EXPECT_EQ(events->recorder.entries(), std::vector<std::string>({"displays 1 1 custom", "media type 410", "new frame", "beep"}));
    EXPECT_STREQ(YUTF8OrEmpty(video->decoderName().get()), "OpenH264");
    ASSERT_TRUE(session.agentLogged(R"("time": 0.58, "type": "FrameAck")"));
    // Two of the three frames asked, those at 0.5 and 0.58.
    EXPECT_EQ(session.loggedMessages("FrameAck").size(), 2u);
    ASSERT_EQ(renderer->layerCount(), 1);
    // A plain pointer that is good only while the renderer keeps the layer. It also serves below
    // to prove that the second stream reuses the same layer.
    HVGLVideoLayer* layer = YCastPtr<HVGLVideoLayer>(renderer->layerAtIndex(0).get());
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->frameRect(), (YIntRect{0, 0, 96, 64}));
    EXPECT_EQ(layer->contentRect(), (YIntRect{0, 0, 96, 64}));
    EXPECT_TRUE(layer->hasContent());

    // Without this the next wait for "beep" would be met at once by the first stream's beep.
    events->recorder.clear();
    session.cue(R"({"video_stream":"VIDEO","stream":{"codec":"nv12","width":64,"height":48,"seed":4,"frames":[
        {"ack":true,"time":1.0},{"ack":true,"time":1.04}]}})");
    session.cue(R"({"send":"VIDEO","message":{"type":"Beep"}})");
    ASSERT_TRUE(events->recorder.waitFor("beep"));
    // There is no "new frame" here: a type shown without a decoder doesn't set the new-stream
    // flag.
    EXPECT_EQ(events->recorder.entries(), std::vector<std::string>({"media type 304", "beep"}));
    EXPECT_TRUE(logs.contains("HVPVideoClient", 3, "video renderer accepted direct type"));
    EXPECT_EQ(video->decoderName(), nullptr);
    // The same layer shows the pictures as they came, each with its whole size.
    ASSERT_EQ(renderer->layerCount(), 1);
    EXPECT_EQ(renderer->layerAtIndex(0).get(), static_cast<HVGLLayer*>(layer));
    EXPECT_EQ(layer->contentRect(), (YIntRect{0, 0, 64, 48}));
    EXPECT_EQ(video->contentSize(), (YIntSize{64, 48}));
    // Still the two of the H.264 stream, though both NV12 frames asked for an acknowledgement.
    EXPECT_EQ(session.loggedMessages("FrameAck").size(), 2u);
    video->stop();
}

// Cursor images, the cache and the other events; an error without text; an unknown type logged;
// frame data before any media type dropped; a type no decoder takes ends the thread with -10120;
// stop twice logs once.
TEST(HVPVideoClient, CursorCacheEventsAndFailures)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    HVPVideoClientTestLive live(false);
    ASSERT_TRUE(live.started);
    LoggedInSession& session = live.session;
    HVPVideoClient* video = live.video.get();
    HVPVideoClientTestEvents* events = live.events.get();
    live.sendDisplays(64, 64);
    ASSERT_TRUE(events->recorder.waitFor("displays 1 1 custom"));
    video->resume();
    // Two pixels of four bytes each, so eight bytes.
    const char* image = R"("width":2,"height":1,"format":0,"pixels":"0102030405060708")";
    // Slot 5 is filled and found; 9 was never filled and 40 not yet, so both give a null image
    // with hot spot -1,-1. An image without a slot, or with 40, which is beyond the 32 slots the
    // client announces, is shown all the same, and -3 is a miss. The last use of 5 proves that
    // nothing in between replaced it. The frame comes before any media type, and format 999 has no
    // decoder.
    for (const std::string& message : std::vector<std::string>{
             std::string(R"({"type":"NewCursorImage",)") + image + R"(,"hot":[1,0],"slot":5,"scale":2.0})",
             R"({"type":"UseCachedCursor","slot":5})", R"({"type":"UseCachedCursor","slot":9})",
             std::string(R"({"type":"NewCursorImage",)") + image + R"(,"hot":[0,0]})", R"({"type":"UseCachedCursor","slot":40})",
             std::string(R"({"type":"NewCursorImage",)") + image + R"(,"hot":[0,0],"slot":40})", R"({"type":"UseCachedCursor","slot":-3})",
             R"({"type":"UseCachedCursor","slot":5})", R"({"type":"Error","code":5})",
             R"({"type":"WindowList","windows":{"windows":[{"id":1,"flag":0,"first":0,"frame":[0,0,1,1],"second":0}]}})",
             R"({"type":"FrameMarker","flag":true})", R"({"type":"CursorLocation","x":10,"y":20})",
             R"({"type":"CursorVisibility","visible":true})", R"({"type":"LockScreenStatus","state":1,"available":true})",
             R"({"type":"LockScreenStatus","state":2,"available":false})", R"({"type":"StateChange","state":true})",
             R"({"type":"Beep"})", R"({"type":"FrameData","ack":true,"sample":{"flags":8,"time":1.0,"bytes":"00"}})",
             R"({"type":"MediaType","media":{"kind":2,"format":999,"attributes":[]}})",
             R"({"type":"Beep"})"})
        session.cue(R"({"send":"VIDEO","message":)" + message + "}");
    ASSERT_TRUE(events->recorder.waitFor("media type 999"));
    // The thread looks for a decoder only after this go-ahead, so the failure can't come before
    // it.
    video->resume();
    ASSERT_TRUE(events->recorder.waitFor("error -10120 (null)"));
    // One display message and the twenty of the list. Waiting for all of them makes sure that the
    // beep after the failing media type was sent too, so that its missing event means something.
    ASSERT_TRUE(session.cueDone(21));
    EXPECT_EQ(events->recorder.entries(),
              std::vector<std::string>({"displays 1 1 custom", "cursor 2x1 hot 1,0 scale 20", "cursor 2x1 hot 1,0 scale 20",
                                        "cursor null hot -1,-1 scale 10", "cursor 2x1 hot 0,0 scale 10", "cursor null hot -1,-1 scale 10",
                                        "cursor 2x1 hot 0,0 scale 10", "cursor null hot -1,-1 scale 10", "cursor 2x1 hot 1,0 scale 20",
                                        "error 5 (null)", "location 10,20", "visible true", "lock 1 1", "lock 0 0", "state true", "beep",
                                        "media type 999", "error -10120 (null)"}));
    {
        std::lock_guard<std::mutex> lock(events->mutex);
        // One for each "cursor" entry, null images included, so the indexes below follow the order
        // of the entries.
        ASSERT_EQ(events->images.size(), 8u);
        EXPECT_EQ(events->images[0].get(), events->images[1].get());
        // Index 7 is the last use of slot 5: the cache hands out the very bitmap it stored, not a
        // copy.
        EXPECT_EQ(events->images[0].get(), events->images[7].get());
    }
    EXPECT_TRUE(logs.contains("HVPVideoClient", 3, "error from server 5 ((null))"));
    EXPECT_TRUE(logs.contains("HVPVideoClient", 3, "unknown message 11, ignoring"));
    EXPECT_TRUE(logs.contains("HVPVideoClient", 3, "frame before any media type, dropping it"));
    EXPECT_TRUE(logs.contains("HVPVideoClient", 3, "cannot find video decoder for format 999"));
    // The thread ended with the failure; the beep after it stays queued.
    EXPECT_TRUE(logs.waitForCount("HVPVideoClient", "beep", 2, hvp_client_test::kBound));
    // The error event fires before the thread has ended, so its end has to be waited for.
    EXPECT_TRUE(hvp_channel_test::eventually([&] { return !video->hasVideoThread(); }));
    video->stop();
    video->stop();
    size_t stops = 0;
    for (const halvane::test::LogRecord& record : logs.records())
        if (record.tag == "HVPVideoClient" && (record.message == "stop" || record.message == "stopped")) ++stops;
    // One full stop() logs both messages, so a second one that did any work would raise the count
    // above two.
    EXPECT_EQ(stops, 2u);
}

// A frame the decoder refuses (a white rectangle, then a tile of type 15) is no picture: it is
// acknowledged, the error event names the failure, the framebuffer stays incomplete, no frame is
// announced, and the thread ends before the good frame behind it. A good frame that draws only
// part of the screen is not announced either: the first announced frame is the one that makes
// the picture whole.
TEST(HVPVideoClient, AFrameThatFailsIsNeverAPicture)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Covers the whole 32 x 32 screen and comes second in both cases: behind the bad frame it must
    // never be drawn, behind the partial one it completes the picture.
    const std::string whole = R"({"ack":true,"time":2.5,"yvs":{"rects":[{"x":0,"y":0,"w":32,"h":32}]}})";
    // Both first frames begin with the same valid 16 x 8 rectangle, 128 of the 1024 pixels. In the
    // bad one the failure comes only after it, so the decoder has already accepted part of the
    // frame when it gives up.
    const struct {
        const char* what;
        std::string first;
        bool fails;
    } cases[] = {
        {"a bad frame first",
         R"({"ack":true,"time":1.5,"yvs":{"tables":"default","factor":4,"rects":[{"x":0,"y":0,"w":16,"h":8,"tiles":[{"t":"white"},{"t":"white"}]},)"
         R"({"x":0,"y":1,"w":8,"h":8,"tiles":[{"t":"raw","type":15}]}]}})",
         true},
        {"part of the screen first",
         R"({"ack":true,"time":1.5,"yvs":{"tables":"default","factor":4,"rects":[{"x":0,"y":0,"w":16,"h":8,"tiles":[{"t":"white"},{"t":"white"}]}]}})",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HVPVideoClientTestLive live(false);
        ASSERT_TRUE(live.started);
        HVPVideoClient* video = live.video.get();
        HVPVideoClientTestEvents* events = live.events.get();
        live.sendDisplays(32, 32);
        ASSERT_TRUE(events->recorder.waitFor("displays 1 1 custom"));
        YSmartPtr<RFBFramebuffer> framebuffer = HVPVideoClientTestFramebuffer();
        YSmartPtr<HVGLRenderer> renderer = HVPVideoClientTestRenderer();
        // Setting the output also serves as the go-ahead after the display event; the media type
        // arrives without a resume().
        video->setOutput(framebuffer.get(), renderer.get());
        live.session.cue(R"({"video_stream":"VIDEO","stream":{"codec":"yvs","width":32,"height":32,"seed":2,"frames":[)" + c.first + "," +
                         whole + "]}}");
        ASSERT_TRUE(events->recorder.waitFor("media type 414"));
        video->resume();
        // Expected in both cases, as a frame is acknowledged whether or not it could be decoded.
        EXPECT_TRUE(live.session.agentLogged(R"("time": 1.5, "type": "FrameAck")"));
        if (c.fails) {
            ASSERT_TRUE(events->recorder.waitFor("error -1 a video frame could not be decoded"));
            EXPECT_TRUE(hvp_channel_test::eventually([&] { return !video->hasVideoThread(); }));
            EXPECT_FALSE(framebuffer->isComplete());
            // Counted only after the thread has ended, so no later acknowledgement can slip past
            // the check: the good frame behind the bad one stays unanswered.
            EXPECT_EQ(live.session.loggedMessages("FrameAck").size(), 1u);
            EXPECT_EQ(events->recorder.entries(), std::vector<std::string>({"displays 1 1 custom", "media type 414",
                                                                            "error -1 a video frame could not be decoded"}));
        } else {
            // If the partial first frame were announced, the thread would be held there and the
            // acknowledgement for 2.5 would never come.
            ASSERT_TRUE(events->recorder.waitFor("new frame"));
            // Announced only after the second frame was drawn (the thread now waits for the go-ahead).
            EXPECT_TRUE(live.session.agentLogged(R"("time": 2.5, "type": "FrameAck")"));
            EXPECT_TRUE(framebuffer->isComplete());
            HVPVideoClientTestExpectPicture(framebuffer.get(), HVPVideoClientTestRead(live.session.agent.path("picture1.rgba")),
                                            HVPVideoClientTestRead(live.session.agent.path("tolerance1.bin")));
        }
        video->stop();
    }
}

// On the test clock: a frame that waited 20 ms in the queue has a buffer delay of 20000 µs and
// the statistics carry the frame's timing; with the rate last computed at T, the 26th frame at
// T + 1.04 s sets it to 25.
TEST(HVPVideoClient, FrameStatisticsOnTheTestClock)
{
    // From here on time moves only when the test advances it. Declared before the client, the
    // clock also outlives it.
    halvane::test::FakeClock clock;
    YSmartPtr<HVPVideoClient> video = YMake<HVPVideoClient>(false, false);
    YSmartPtr<HVPVideoClientTestEvents> events = YMake<HVPVideoClientTestEvents>();
    events->watch(video.get());
    YSmartPtr<HVGLRenderer> renderer = HVPVideoClientTestRenderer();
    // Encodes a message and hands it to the client as if it had been received. The client is never
    // started, so there is no agent and no network in the timing.
    auto deliver = [&](MDataCoding* message) { hvp_channel_test::deliverMessage(video.get(), hvp_channel_test::coded(message)); };
    // A null display list counts as no displays, hence "displays 1 0" below.
    HVPVideoMessageDisplayInfo layout(1, YIntRect{0, 0, 8, 8}, YIntRect{0, 0, 8, 8}, nullptr, false);
    deliver(&layout);
    ASSERT_TRUE(events->recorder.waitFor("displays 1 0"));
    video->setOutput(YMake<RFBFramebuffer>(0).get(), renderer.get());
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatNV12);
    type->setIntAttribute(kYMediaAttributeWidth, 8);
    type->setIntAttribute(kYMediaAttributeHeight, 8);
    HVPVideoMessageMediaType change(type.get());
    deliver(&change);
    ASSERT_TRUE(events->recorder.waitFor("media type 304"));
    // An 8 x 8 NV12 picture takes 64 bytes of brightness and 32 of colour, 96 in all. Only the
    // size is used, for the sample's length.
    const std::vector<uint8_t> picture(96, 0x80);
    YSmartPtr<YMutableMediaSample> sample = YMutableMediaSample::sampleWithType(nullptr, nullptr, 0, 0.25);
    ASSERT_EQ(sample->setLength(picture.size()), 0);
    sample->setAttachment(YStr("debugInfo").get(), YStr("frame 1").get());
    HVPVideoMessageFrameData::Timing timing;
    timing.captureDelay = 1000;
    timing.encodingDelay = 2000;
    timing.processingDelay = 3000;
    timing.hasQuality = true;
    timing.quality = 0.75;
    timing.encoderName = YStr("enc");
    timing.encoderFrameDelay = 4;
    timing.inputName = YStr("screen");
    timing.hasRate = true;
    timing.rate = 7;
    HVPVideoMessageFrameData timed(static_cast<YMediaSample*>(sample.get()), false, &timing);
    deliver(&timed);
    // The thread is held at the media type event, so the frame lies in the queue while the clock
    // moves on by 20 ms.
    clock.advanceMicroseconds(20000);
    // The clock now stands still until the loop below, so this is the very time at which the frame
    // is taken.
    const int64_t taken = int64_t(clock.nowMicroseconds());
    video->resume();
    video->waitUntilQueueEmpty();
    const HVPVideoFrameStatistics first = video->frameStatistics();
    EXPECT_EQ(first.bufferDelay, 20000);
    // No decoder is used for a type shown directly, and the clock doesn't move meanwhile.
    EXPECT_EQ(first.decodingDelay, 0);
    EXPECT_EQ(first.captureDelay, 1000);
    EXPECT_EQ(first.encodingDelay, 2000);
    EXPECT_EQ(first.processingDelay, 3000);
    EXPECT_TRUE(first.hasQuality);
    EXPECT_DOUBLE_EQ(first.quality, 0.75);
    EXPECT_STREQ(YUTF8OrEmpty(first.encoderName.get()), "enc");
    EXPECT_EQ(first.encoderFrameDelay, 4);
    EXPECT_STREQ(YUTF8OrEmpty(first.inputName.get()), "screen");
    EXPECT_TRUE(first.hasRate);
    EXPECT_EQ(first.rate, 7);
    EXPECT_STREQ(YUTF8OrEmpty(YCastPtr<YString>(first.debugInfo.get())), "frame 1");
    EXPECT_EQ(first.arrivalTime, taken - 20000);
    // The first processed frame computed a rate already (close to 0).
    EXPECT_LT(video->framesPerSecond(), 0.01);

    // Carries the same sample but no timing, so its record must wipe out the first frame's quality
    // and encoder name.
    HVPVideoMessageFrameData plain(static_cast<YMediaSample*>(sample.get()), false);
    // Frames come 40 ms apart. The 25th is at exactly 1.0 s, which is not yet enough for a new
    // rate; the 26th is at 1.04 s, and 26 / 1.04 gives 25.
    for (int n = 1; n <= 26; ++n) {
        clock.advanceMicroseconds(40000);
        deliver(&plain);
        // Each frame must be shown before the clock moves again; otherwise several would count at
        // one time and have a buffer delay.
        video->waitUntilQueueEmpty();
        if (n == 25) EXPECT_LT(video->framesPerSecond(), 0.01);
    }
    EXPECT_DOUBLE_EQ(video->framesPerSecond(), 25.0);
    const HVPVideoFrameStatistics last = video->frameStatistics();
    // Each frame was taken at the same clock time at which it was delivered.
    EXPECT_EQ(last.bufferDelay, 0);
    EXPECT_FALSE(last.hasQuality);
    EXPECT_EQ(last.encoderName, nullptr);
    video->stop();
}

// A live session with a recording: every received message (also the ones the client ignores), the
// client's own StartVideo and the pointer positions it is told are recorded between the channel's
// open and close, as the agent reads the recording back.
TEST(HVPVideoClient, RecordsWhatItReceivesAndItsOwnRequests)
{
    HALVANE_REQUIRE_TOOL("python3");
    LoggedInSession session(kHVPVideoClientTestChannels);
    ASSERT_TRUE(session.loggedIn);
    const std::string path = session.agent.path("session.hvrec");
    // The recording is kept in memory and written to a file only once it is finished, as the
    // agent's tool needs a path.
    YSmartPtr<YMutableData> recorded = YMutableData::data();
    YSmartPtr<HVPRecording> recording = YMake<HVPRecording>(YMake<YDataOutputStream>(recorded.get()).get());
    ASSERT_EQ(recording->writeHeader(1, 3, 0), 0);
    // Set before the client starts, so that the opening of the channel is recorded too.
    session.source()->setRecording(recording.get());
    YSmartPtr<HVPVideoClient> video = YMake<HVPVideoClient>(false, false);
    YSmartPtr<HVPVideoClientTestEvents> events = YMake<HVPVideoClientTestEvents>();
    events->watch(video.get());
    video->start(session.source(), session.destination(), HVPVideoClientTestSettings(false, false).get());
    ASSERT_TRUE(session.agentLogged(R"("type": "ClientInfo")"));
    session.cue(R"({"send":"VIDEO","message":)" + HVPVideoClientTestDisplayInfo(64, 64) + "}");
    ASSERT_TRUE(events->recorder.waitFor("displays 1 1 custom"));
    video->sendStartVideo(YMake<RFBFramebuffer>(0).get(), 1, 64, 64, 2, YIntRect{0, 0, 64, 64}, HVPVideoClientTestRenderer().get());
    // Both numbers are exact in binary, so they can be compared as text after the agent has
    // decoded them.
    video->recordCursorLocation(12.5, 7.25);
    // The client does nothing with this message and the frame marker after it; they are sent to
    // show that recording doesn't depend on handling.
    session.cue(R"({"send":"VIDEO","message":{"type":"WindowList","windows":{"windows":[{"id":1,"flag":0,"first":0,"frame":[0,0,1,1],"second":0}]}}})");
    session.cue(R"({"send":"VIDEO","message":{"type":"FrameMarker","flag":true}})");
    // Messages arrive in order, so once the beep has fired everything before it has been received
    // and recorded.
    session.cue(R"({"send":"VIDEO","message":{"type":"Beep"}})");
    ASSERT_TRUE(events->recorder.waitFor("beep"));
    video->stop();
    // Taken off only after stop(), so that the channel's close is still recorded, and before
    // finish() completes the recording.
    session.source()->setRecording(nullptr);
    ASSERT_EQ(recording->finish(nullptr), 0);
    const uint8_t* recordedBytes = static_cast<const uint8_t*>(recorded->bytes());
    // The string is built from a start and an end pointer, so zero bytes in the recording don't
    // cut it short.
    session.agent.writeFile("session.hvrec", std::string(recordedBytes, recordedBytes + recorded->length()));

    const std::string printed = halvane::test::commandOutput("/usr/bin/python3 '" + hvp_client_test::agentFolder() +
                                                             "/hvp_tool.py' recording '" + path + "'");
    std::vector<std::string> records;
    const size_t list = printed.find("\"records\":[");
    ASSERT_NE(list, std::string::npos) << printed;
    // The searched text is 11 characters long, so `at` starts on the opening bracket of the first
    // record, or on the closing bracket of an empty list, which ends the loop at once.
    for (size_t at = list + 11; at != std::string::npos && at < printed.size() && printed[at] == '[';) {
        const size_t end = printed.find(']', at);
        const std::string record = printed.substr(at + 1, end - at - 1);
        // The payload is the last field, in quotes. For 128,5,"0a0b" the last comma is at 5 and
        // the size is 12: the text starts at 7 and is 12 - 5 - 3 = 4 characters long, which leaves
        // out the comma and both quotes.
        const std::string payload = record.substr(record.rfind(',') + 2, record.size() - record.rfind(',') - 3);
        std::vector<uint8_t> bytes;
        // Two hexadecimal digits make one byte, so "0a0b" gives 10 and 11. The bound i + 1 never
        // reads half a pair.
        for (size_t i = 0; i + 1 < payload.size(); i += 2) bytes.push_back(uint8_t(std::stoi(payload.substr(i, 2), nullptr, 16)));
        if (record.rfind("128,", 0) == 0) {
            // A data record: the message's length, then the message.
            const std::string decoded = halvane::test::agentDecode("video", HVPVideoClientTestWithoutLength(bytes));
            const size_t type = decoded.find("\"type\":\"");
            // The name starts 8 characters after the match, the length of the searched text, and
            // ends at the next quote. A message without a type is kept whole, so the failing
            // comparison shows it.
            records.push_back(type == std::string::npos ? decoded : decoded.substr(type + 8, decoded.find('"', type + 8) - type - 8));
            if (records.back() == "StartVideo") EXPECT_NE(decoded.find(R"("display":1)"), std::string::npos) << decoded;
            if (records.back() == "CursorLocation") EXPECT_NE(decoded.find(R"("x":12.5,"y":7.25)"), std::string::npos) << decoded;
        } else {
            // Other kinds of record are compared by their three-digit number alone.
            records.push_back(record.substr(0, 3));
        }
        // After a comma the next record's bracket is two characters past this one's; anything else
        // ends the list.
        at = printed[end + 1] == ',' ? end + 2 : std::string::npos;
    }
    // The client's hello and its client information are absent: of what the client sends, only the
    // start request is recorded, together with the pointer position it was told.
    EXPECT_EQ(records, std::vector<std::string>({"129", "ServerInfo", "DisplayInfo", "StartVideo", "CursorLocation", "WindowList",
                                                 "FrameMarker", "Beep", "130", "132"}))
        << printed;
}

// Playback of a recording the agent wrote: the server information is answered with nothing, the
// recorded start request reaches the session as the start-video event, the frames are drawn, and
// while the video thread waits the reader stays at most one frame ahead of it.
TEST(HVPVideoClient, PlaysARecordingOneFrameAhead)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    halvane::test::TestDaemon folder("hvp-video-playback");
    // The agent's frames of a picture, and the messages of the recording in the agent's coding.
    const std::string scenario = R"({"width":32,"height":32,"source":{"kind":"screen","seed":2},"frames":[
        {"tables":"default","factor":4,"rects":[{"x":0,"y":0,"w":32,"h":32}]},{"rects":[{"x":0,"y":0,"w":32,"h":32,"step":4}]},
        {"rects":[{"x":0,"y":0,"w":32,"h":32,"step":4}]},{"rects":[{"x":0,"y":0,"w":32,"h":32,"step":4}]}]})";
    folder.writeFile("scenario.json", scenario);
    // Standard error is merged into the output, so an empty text means that the tool ran without
    // any complaint, and a failure shows the tool's own message.
    ASSERT_EQ(halvane::test::commandOutput("/usr/bin/python3 '" + hvp_client_test::agentFolder() + "/yvs_tool.py' frames '" +
                                           folder.path("scenario.json") + "' '" + folder.dir() + "' 2>&1"),
              "");
    // The third message is one that a client sends, not the agent; in playback it comes back as
    // the "start video 1" event.
    std::vector<std::string> messages = {
        R"({"type":"ServerInfo","value":1,"formats":[1],"features":[]})",
        HVPVideoClientTestDisplayInfo(32, 32),
        R"({"type":"StartVideo","display":1,"logical":[0,0,32,32],"physical":[32,32],"quality":2})",
        R"({"type":"MediaType","media":{"kind":2,"format":414,"attributes":[[1,{"int":32}],[2,{"int":32}]]}})",
    };
    // Every frame asks for an acknowledgement, as it would in a live session, though playback has
    // nobody to answer.
    for (int n = 0; n < 4; ++n)
        messages.push_back(R"({"type":"FrameData","ack":true,"sample":{"flags":8,"time":)" + std::to_string(n) + R"(,"bytes":")" +
                           hvp_channel_test::hex(HVPVideoClientTestRead(folder.path("frame" + std::to_string(n) + ".yvs"))) + R"("}})");
    const std::string path = hvp_channel_test::agentRecording(folder, "video", 3, messages);
    ASSERT_NE(path, "");

    // Made without a transport: it reads from the file given below.
    YSmartPtr<HVPTransportSrc> source = YMake<HVPTransportSrc>(nullptr);
    HVPVersion version;
    YSmartPtr<YDictionary> info;
    ASSERT_EQ(source->readPlaybackInfo(YFileInputStream::inputStreamWithPath(YStr(path.c_str()).get()).get(), &version, &info), 0);
    // Declared before the watcher, which keeps only a plain pointer to it.
    Recorder ended;
    YSmartPtr<HVPVideoClientTestEndWatcher> watcher = YMake<HVPVideoClientTestEndWatcher>(&ended);
    source->recordingEndEvents().addSynchronous(watcher.get(), &HVPVideoClientTestEndWatcher::onEnd);
    YSmartPtr<HVPVideoClient> video = YMake<HVPVideoClient>(false, false);
    YSmartPtr<HVPVideoClientTestEvents> events = YMake<HVPVideoClientTestEvents>();
    events->watch(video.get());
    // The client is attached to channel 3, the number the recording was written with, before the
    // source starts reading, so it can't miss the first message.
    ASSERT_EQ(video->startRecorded(source.get(), 3), 0);
    EXPECT_TRUE(logs.contains("HVPVideoClient", 3, "starting recorded video chan 3"));
    ASSERT_EQ(source->start(), 0);
    ASSERT_TRUE(events->recorder.waitFor("displays 1 1 custom"));
    video->resume();
    ASSERT_TRUE(events->recorder.waitFor("start video 1"));
    YSmartPtr<RFBFramebuffer> framebuffer = HVPVideoClientTestFramebuffer();
    YSmartPtr<HVGLRenderer> renderer = HVPVideoClientTestRenderer();
    // The output must be in place before the media type's go-ahead, since the frames after it are
    // drawn into it.
    video->setOutput(framebuffer.get(), renderer.get());
    ASSERT_TRUE(events->recorder.waitFor("media type 414"));
    video->resume();
    ASSERT_TRUE(events->recorder.waitFor("new frame"));
    // Frame 0 is taken; 1 and 2 wait, and the reader holds 3 back.
    EXPECT_TRUE(hvp_channel_test::eventually([&] { return video->pendingFrameCount() >= 2; }));
    // The wait above accepts two or more, so it is this check that fails if the reader ran further
    // ahead.
    EXPECT_EQ(video->pendingFrameCount(), 2u);
    // The reader still holds the last frame, so it can't have come to the end of the recording.
    EXPECT_TRUE(ended.entries().empty());
    video->resume();
    ASSERT_TRUE(ended.waitFor("end"));
    // "end" says only that the reader has handed over everything; the last frames may still be
    // waiting to be drawn.
    video->waitUntilQueueEmpty();
    EXPECT_EQ(video->pendingFrameCount(), 0u);
    HVPVideoClientTestExpectPicture(framebuffer.get(), HVPVideoClientTestRead(folder.path("picture3.rgba")),
                                    HVPVideoClientTestRead(folder.path("tolerance3.bin")));
    // Nothing was answered: no client information, no acknowledgements.
    for (const halvane::test::LogRecord& record : logs.records()) EXPECT_EQ(record.message.find("max h264 res"), std::string::npos);
    video->stop();
    source->cancel();
}
