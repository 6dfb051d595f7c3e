// Audio input redirection over a real drdynvc channel: server messages from the Python encoder of
// Tests/RDPPeer (written from the protocol's description) go in as DATA PDUs, the client's
// messages are put together again from the PDUs the manager sends and decoded by that module.
// Capture devices and encoders are recording stand-ins of a private class factory that deliver
// on a thread of the test; one test captures PulseAudio's sine source.

#include "RDP/channels/RDPAudinChannelCallback.h"
#include "RDP/channels/RDPAudinListenerCallback.h"
#include "RDP/channels/RDPAudinPlugin.h"
#include "RDP/channels/RDPChannelPeerFixtures.h"
#include "RDP/channels/RDPDynVCTestSupport.h"

#include "ZoduDideruz/Media/YAudioEncoder.h"
#include "ZoduDideruz/Media/YAudioIn.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/PulseAudio/Platform/Linux/PulseAudioTestServer.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::Bytes;
using halvane::test::rdp::RDPDynVCTest;
using halvane::test::rdp::rdpDynVCDataPDU;
using Strings = std::vector<std::string>;

// The encoder script is run once, at the first call, and its messages are kept by name for the
// later tests. SetUp checks that the map is not empty, as at() in message() and direct() would
// throw on a missing name.
const std::map<std::string, Bytes>& rdpAudinTestFixtures()
{
    static const std::map<std::string, Bytes> fixtures = halvane::test::rdp::peerFixtures("audin_pdus.py");
    return fixtures;
}

std::string rdpAudinTestDecode(const Bytes& message)
{
    return halvane::test::rdp::peerDecode("audin_pdus.py", message);
}

// The same format the tests offer as hex: 44ac0000 there is 44100 in little-endian order, 0200 the
// two channels and 1000 the 16 bits.
YSmartPtr<YMediaType> rdpAudinTestAAC()
{
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::audioType(kYMediaFormatMP4A);
    type->setIntAttribute(kYMediaAttributeSampleRate, 44100);
    type->setIntAttribute(kYMediaAttributeChannels, 2);
    type->setIntAttribute(kYMediaAttributeDepthBits, 16);
    return type;
}

// A capture device that takes the types it lists (AAC it lists but refuses, as a device that only
// an encoder can serve) and delivers what the test gives it, on the test's thread, while started.
class RDPAudinTestInput : public YAudioIn {
public:
    // Guards the list below, because a test's capture thread may call latest() while a server
    // message makes a new device.
    static inline std::mutex madeMutex;
    // Holds every device made since SetUp, so a test can still look at one that the plugin has
    // replaced or let go.
    static inline std::vector<YSmartPtr<RDPAudinTestInput>> made;
    // How many of the next make() calls answer null; each such call counts it down, so a value of
    // 1 fails one creation and the following one succeeds.
    static inline std::atomic<int> nullsToMake{0};
    static inline bool listsAAC = false;

    static YObject* make()
    {
        if (nullsToMake > 0) {
            --nullsToMake;
            return nullptr;
        }
        auto* input = new RDPAudinTestInput();
        std::lock_guard<std::mutex> lock(madeMutex);
        made.push_back(YSmartPtr<RDPAudinTestInput>(input));
        return input;
    }
    static YSmartPtr<RDPAudinTestInput> latest()
    {
        // The smart pointer is copied under the lock, so the device stays alive for the caller
        // even when a newer one is added right after.
        std::lock_guard<std::mutex> lock(madeMutex);
        return made.empty() ? nullptr : made.back();
    }

    YClassName className() const override { return "RDPAudinTestInput"; }
    YSmartPtr<YArray> supportedTypes() const override
    {
        YSmartPtr<YMutableArray> types = YMutableArray::array();
        // Put first, so that a caller going through the list in order meets the type that
        // setMediaType refuses before it reaches the PCM ones.
        if (listsAAC) types->addObject(rdpAudinTestAAC().get());
        types->addObject(YMediaType::pcmType(2, 44100, 16).get());
        types->addObject(YMediaType::pcmType(1, 22050, 16).get());
        return types;
    }
    YResult setMediaType(YMediaType* type) override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // A refused type leaves the earlier one in place.
        if (!type || type->format() != kYMediaFormatPCM) return -1;
        type_ = type;
        return 0;
    }
    YResult setState(int32_t state) override
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // The state is stored even when no type is set and the answer is -1, which is why
        // deliver() checks both.
        state_ = state;
        return type_ ? 0 : -1;
    }
    // As the device's thread would: the handlers get the block only while capturing.
    bool deliver(const Bytes& bytes)
    {
        // Held while the handlers run. A setState() on another thread therefore waits for the
        // block in progress, and once a stop has returned no handler is running or will be started
        // by this device.
        std::lock_guard<YMutexInline> lock(mutex_);
        if (state_ != kStateStart || !type_) return false;
        YSmartPtr<YMediaSample> sample =
            YMediaSample::sampleWithBytes(type_.get(), bytes.data(), bytes.size(), 0, nullptr, -1.0);
        sampleCallback.call(this, sample.get());
        return true;
    }
    YSmartPtr<YMediaType> type() const
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        return type_;
    }
    // Counts both kinds of handler together: 2 after an open means one for samples and one for
    // failures, and 0 means that the channel has taken itself off the device.
    uint64_t handlerCount() const
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        return sampleCallback.count() + failureCallback.count();
    }

private:
    int32_t state_ = kStateStop;
    YSmartPtr<YMediaType> type_;
};

// An "AAC encoder" from PCM 44100 Hz stereo: each block comes out behind the bytes "AAC".
class RDPAudinTestEncoder : public YAudioEncoder {
public:
    static YObject* make() { return new RDPAudinTestEncoder(); }
    YClassName className() const override { return "RDPAudinTestEncoder"; }
    YResult setOutputType(YMediaType* type) override { return type && type->format() == kYMediaFormatMP4A ? 0 : -1; }
    // Of the types the test device lists, this takes the 44100 Hz stereo one alone; the AAC and
    // the 22050 Hz mono type are turned down.
    YResult setInputType(YMediaType* type) override
    {
        return type && type->isCompatible(YMediaType::pcmType(2, 44100, 16).get()) ? 0 : -1;
    }
    YResult putSample(YMediaSample* sample) override
    {
        Bytes coded{'A', 'A', 'C'};
        coded.insert(coded.end(), sample->bytes(), sample->bytes() + sample->length());
        // One block waits at a time, so each putSample has to be followed by a pullSample before
        // the next.
        pending_ = YMediaSample::sampleWithBytes(rdpAudinTestAAC().get(), coded.data(), coded.size(), 0, nullptr, -1.0);
        return 0;
    }
    YSmartPtr<YMediaSample> pullSample() override
    {
        // Gives the block out once and null after that, so a caller that pulls until null comes to
        // an end.
        YSmartPtr<YMediaSample> out = pending_;
        pending_ = nullptr;
        return out;
    }
    YSmartPtr<YArray> outputTypes() override { return YMutableArray::array(); }
    YSmartPtr<YMediaType> outputType() override { return rdpAudinTestAAC(); }

private:
    YSmartPtr<YMediaSample> pending_;
};

// An encoder to AAC that takes only AAC in: it accepts the listed AAC type, which the device then
// refuses, so every attempt with it fails at the device.
class RDPAudinTestAACInEncoder : public RDPAudinTestEncoder {
public:
    static YObject* make() { return new RDPAudinTestAACInEncoder(); }
    YClassName className() const override { return "RDPAudinTestAACInEncoder"; }
    YResult setInputType(YMediaType* type) override { return type && type->format() == kYMediaFormatMP4A ? 0 : -1; }
};

// Connects a plugin with a private class factory to the drdynvc test session and turns its traffic
// into readable strings. A test calls open(), feeds server messages with message() and compares
// the decoded answers; direct() is for the return codes, and messages() for raw bytes such as
// captured blocks.
class RDPAudinPluginTest : public RDPDynVCTest {
protected:
    void SetUp() override
    {
        RDPDynVCTest::SetUp();
        ASSERT_FALSE(rdpAudinTestFixtures().empty()) << "the fixture encoder did not run";
        {
            std::lock_guard<std::mutex> lock(RDPAudinTestInput::madeMutex);
            RDPAudinTestInput::made.clear();
        }
        // These switches are static and outlive a test, so each test starts by putting them back.
        RDPAudinTestInput::nullsToMake = 0;
        RDPAudinTestInput::listsAAC = false;
        // A new factory for each test: an encoder registered in one is unknown to the next, and by
        // default there is none at all.
        factory = YMake<YClassFactory>();
        factory->registerImplementation("RDPAudinTestInput", YAudioIn::kClassName, RDPAudinTestInput::make, 1);
    }
    void TearDown() override
    {
        // The base's TearDown comes first, while audin still holds the plugin that was given to
        // connect().
        RDPDynVCTest::TearDown();
        audin = nullptr;
    }
    void open(const YClassFactory* from = nullptr)
    {
        audin = YMake<RDPAudinPlugin>(from ? from : factory.get());
        connect({YSmartPtr<HVWTSPlugin>(audin.get())});
        openChannel(RDPAudinPlugin::kChannelName);
        // A fatal assertion here leaves only open(); the calling test carries on.
        ASSERT_NE(audin->listener()->channelCallback(), nullptr);
    }
    RDPAudinChannelCallback* callback() const { return audin->listener()->channelCallback(); }
    // One server message in; the client's messages since the last call, decoded.
    Strings message(const std::string& fixture) { return message(rdpAudinTestFixtures().at(fixture)); }
    Strings message(const Bytes& bytes)
    {
        // Each call also takes in whatever the client had sent before and nobody had read, so a
        // test that expects an exact list has to read earlier traffic first.
        Strings out;
        for (const Bytes& m : messages(feed(rdpDynVCDataPDU(5, bytes)))) out.push_back(rdpAudinTestDecode(m));
        return out;
    }
    // For use after direct(), which does not go through feed(): reads what the client has sent
    // meanwhile, and an empty list shows that it stayed silent.
    Strings replies()
    {
        Strings out;
        for (const Bytes& m : messages()) out.push_back(rdpAudinTestDecode(m));
        return out;
    }
    // The client's whole messages on channel 5, put together from DATA_FIRST and DATA PDUs.
    std::vector<Bytes> messages() { return messages(sent()); }
    std::vector<Bytes> messages(const std::vector<Bytes>& pdus)
    {
        std::vector<Bytes> out;
        for (const Bytes& pdu : pdus) {
            // The high four bits of the first byte hold the command: 2 is DATA_FIRST, 3 is DATA. A
            // captured block of 3528 bytes becomes a message of 3529 with its id, which may start
            // as 24 05 c9 0d: command 2, a two-byte length, channel 5, length 0x0dc9.
            const uint8_t command = pdu[0] >> 4;
            EXPECT_EQ(pdu[1], 5) << "channel id";
            if (command == 2) {
                const uint8_t lengthCode = (pdu[0] >> 2) & 3;
                // Length codes 0, 1 and 2 stand for 1, 2 and 4 bytes.
                const size_t lengthBytes = lengthCode == 0 ? 1 : lengthCode == 1 ? 2 : 4;
                assembling_.assign(pdu.begin() + 2 + long(lengthBytes), pdu.end());
                expected_ = 0;
                // The length is little-endian: c9 0d gives 0xc9 + (0x0d << 8) = 3529.
                for (size_t i = 0; i < lengthBytes; ++i) expected_ |= size_t(pdu[2 + i]) << (8 * i);
            } else if (command == 3 && expected_ > 0) {
                assembling_.insert(assembling_.end(), pdu.begin() + 2, pdu.end());
                // Still incomplete: the rest is in later PDUs, perhaps in a later call.
                if (assembling_.size() < expected_) continue;
                out.push_back(assembling_);
                // Zero means that no message is being put together, so the next DATA PDU is taken
                // as a whole message.
                expected_ = 0;
            } else if (command == 3) {
                out.emplace_back(pdu.begin() + 2, pdu.end());
            } else {
                ADD_FAILURE() << "unexpected drdynvc command " << int(command);
            }
        }
        return out;
    }
    // Hands the message straight to the callback, because the return code cannot be seen when it
    // goes through the channel.
    uint32_t direct(const std::string& fixture)
    {
        const Bytes& bytes = rdpAudinTestFixtures().at(fixture);
        return callback()->OnDataReceived(uint32_t(bytes.size()), bytes.data());
    }

    // With the encoders the test registered: the device lists AAC (and refuses it), the server offers
    // AAC 44.1 kHz stereo alone, and the open succeeds through the test encoder, which turns the
    // device's PCM blocks into "AAC" ones.
    void expectOpenThroughTheTestEncoder()
    {
        // Set before the formats message, which is what makes the device and reads its list of
        // types.
        RDPAudinTestInput::listsAAC = true;
        open();
        // Id 2, one format, and a packet size of 0x1d = 29: 9 bytes of header, 18 of format and
        // the 2 extra bytes that the format's last field announces.
        message(halvane::test::fromHex("0201000000" "1d000000" "06a1020044ac000010b10200040010000200" "1210"));
        EXPECT_EQ(message("open_0"), (Strings{R"({"id":7,"bytes":5,"value":0})", R"({"id":4,"bytes":5,"value":0})"}));
        ASSERT_NE(audin->encoder(), nullptr);
        EXPECT_STREQ(audin->encoder()->className(), "RDPAudinTestEncoder");
        YSmartPtr<RDPAudinTestInput> device = RDPAudinTestInput::latest();
        ASSERT_TRUE(device->type());
        EXPECT_TRUE(device->type()->isCompatible(YMediaType::pcmType(2, 44100, 16).get()));
        // Delivered from another thread, as a real device would; the join makes sure that both
        // messages are out before they are read.
        std::thread([&] { device->deliver(Bytes{9, 8}); }).join();
        EXPECT_EQ(messages(), (std::vector<Bytes>{Bytes{5}, Bytes{6, 'A', 'A', 'C', 9, 8}}));
    }

    YSmartPtr<YClassFactory> factory;
    YSmartPtr<RDPAudinPlugin> audin;
    // Kept between calls of messages(), since a message begun in one call may be finished in
    // another.
    Bytes assembling_;
    size_t expected_ = 0;
};

const std::string kRDPAudinTestPCMFormat =
    R"({"tag":1,"channels":2,"rate":44100,"bits":16,"hex":"0100020044ac000010b10200040010000000"})";

TEST_F(RDPAudinPluginTest, VersionIsEchoedAndOnlyFormatsTheDeviceTakesAreAgreed)
{
    LogCapture log;
    open();
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "Initialize"));
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "OnNewChannelConnection"));
    EXPECT_EQ(message("version"), Strings{R"({"id":1,"bytes":5,"value":1})"});
    // The incoming-data message goes out ahead of the client's formats. Of the two formats offered
    // only the PCM one comes back: 9 bytes of header and 18 of format make the 27.
    EXPECT_EQ(message("formats_pcm_adpcm"),
              (Strings{R"({"id":5,"bytes":1})", R"({"id":2,"bytes":27,"count":1,"packetSize":27,"formats":[)" +
                                                    kRDPAudinTestPCMFormat + "]}"}));
    ASSERT_EQ(callback()->agreedFormats().size(), 1u);
    EXPECT_EQ(callback()->agreedFormats()[0].nSamplesPerSec, 44100u);
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "format ok"));
}

TEST_F(RDPAudinPluginTest, BadMessagesFailAndKeepTheAgreedFormats)
{
    LogCapture log;
    open();
    message("formats_pcm_adpcm");
    ASSERT_EQ(callback()->agreedFormats().size(), 1u);
    // The count is compared after the loop to show that no bad formats message got as far as
    // making a device.
    const size_t devices = RDPAudinTestInput::made.size();
    // Both limits of the format count are tried, 0 and one above kMaximumFormats. The open and the
    // format change with index 1 fail because one format is agreed and only index 0 is valid.
    for (const char* bad : {"formats_0", "formats_1001", "formats_cbsize_past", "formats_packet_past", "formats_short",
                            "open_1", "open_short", "formatchange_1", "unknown", "open_reply_from_server"}) {
        EXPECT_EQ(direct(bad), 1u) << bad;
        EXPECT_EQ(replies(), Strings{}) << bad;
        EXPECT_EQ(callback()->agreedFormats().size(), 1u) << bad;
    }
    EXPECT_EQ(RDPAudinTestInput::made.size(), devices) << "no device replaced";
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "bad NumFormats 0"));
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "bad NumFormats 1001"));
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "format 0 runs past the message"));
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "cbSizeFormatsPacket 400 past the message"));
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "invalid format index 1 (total 1)"));
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "unknown MessageId=0x42"));
}

TEST_F(RDPAudinPluginTest, AnOpenRepliesThenEveryCapturedBlockFollowsItsIncomingMessage)
{
    open();
    message("formats_pcm_adpcm");
    // The format change is confirmed first and the open reply follows; a value of 0 in the reply
    // means that capture has started.
    EXPECT_EQ(message("open_0"), (Strings{R"({"id":7,"bytes":5,"value":0})", R"({"id":4,"bytes":5,"value":0})"}));
    YSmartPtr<RDPAudinTestInput> device = RDPAudinTestInput::latest();
    ASSERT_TRUE(device && device->type());
    EXPECT_TRUE(device->type()->isCompatible(YMediaType::pcmType(2, 44100, 16).get()));
    // The device takes the agreed PCM itself, so no encoder is put in between.
    EXPECT_EQ(audin->encoder(), nullptr);
    // Two blocks, one larger than a DATA PDU.
    std::thread capture([&] {
        EXPECT_TRUE(device->deliver(Bytes{1, 2, 3, 4}));
        // 3528 bytes are 882 stereo frames of 16 bits, or 20 ms at 44100 Hz.
        EXPECT_TRUE(device->deliver(halvane::test::patternBytes(3528)));
    });
    capture.join();
    const std::vector<Bytes> sent = messages();
    // Two messages for each block: the one-byte incoming message and then the data.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], Bytes{5});
    EXPECT_EQ(sent[1], (Bytes{6, 1, 2, 3, 4}));
    EXPECT_EQ(sent[2], Bytes{5});
    Bytes big{6};
    const Bytes pattern = halvane::test::patternBytes(3528);
    big.insert(big.end(), pattern.begin(), pattern.end());
    EXPECT_EQ(sent[3], big);
}

TEST_F(RDPAudinPluginTest, WithoutADeviceOrAFormatItTakesTheOpenIsRefused)
{
    open();
    message("formats_both_pcm");
    // The format change makes a new device; none comes, and the open finds none.
    RDPAudinTestInput::nullsToMake = 1;
    // The server's format change is echoed even though no device could be made; the failure shows
    // only at the open that follows.
    EXPECT_EQ(message("formatchange_1"), Strings{R"({"id":7,"bytes":5,"value":1})"});
    EXPECT_EQ(audin->device(), nullptr);
    // 2147500037 is 0x80004005, the value of kOpenFailed.
    EXPECT_EQ(message("open_0"), (Strings{R"({"id":7,"bytes":5,"value":0})", R"({"id":4,"bytes":5,"value":2147500037})"}));

    // A device that lists AAC but cannot give it, and no encoder: refused as well.
    RDPAudinTestInput::listsAAC = true;
    const Strings agreed =
        message(halvane::test::fromHex("0201000000" "1d000000" "06a1020044ac000010b10200040010000200" "1210"));
    ASSERT_EQ(agreed.size(), 2u);
    // AAC is agreed because the device lists it; whether the device can really give it is found
    // out at the open.
    EXPECT_NE(agreed[1].find(R"("count":1,)"), std::string::npos) << agreed[1];
    EXPECT_EQ(message("open_0"), (Strings{R"({"id":7,"bytes":5,"value":0})", R"({"id":4,"bytes":5,"value":2147500037})"}));
}

TEST_F(RDPAudinPluginTest, AnEncoderServesAFormatTheDeviceCannotGive)
{
    // Registered before the helper opens the channel, as the open looks for encoders in this
    // factory.
    factory->registerImplementation("RDPAudinTestEncoder", YAudioEncoder::kClassName, RDPAudinTestEncoder::make, 1);
    LogCapture log;
    expectOpenThroughTheTestEncoder();
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "encoder found - RDPAudinTestEncoder"));
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "media type set"));
}

TEST_F(RDPAudinPluginTest, TheFirstEncoderTheDeviceCanFeedIsKept)
{
    // The test rests on the factory putting the encoder registered with 1 ahead of the one
    // registered with 2.
    factory->registerImplementation("RDPAudinTestEncoder", YAudioEncoder::kClassName, RDPAudinTestEncoder::make, 1);
    factory->registerImplementation("RDPAudinTestAACInEncoder", YAudioEncoder::kClassName,
                                    RDPAudinTestAACInEncoder::make, 2);
    LogCapture log;
    expectOpenThroughTheTestEncoder();
    // The one after it, whose every input the device refuses, is never asked.
    EXPECT_FALSE(log.contains("Audin", kYLogLevelDebug, "encoder found - RDPAudinTestAACInEncoder"));
}

TEST_F(RDPAudinPluginTest, ASecondFormatsMessageReplacesTheListAndAFormatChangeKeepsSamplesFlowing)
{
    open();
    message("formats_both_pcm");
    EXPECT_EQ(callback()->agreedFormats().size(), 2u);
    // Starts capture on the first device, so the format change below has to move a running capture
    // to another one.
    message("open_0");
    YSmartPtr<RDPAudinTestInput> first = RDPAudinTestInput::latest();
    EXPECT_EQ(message("formatchange_1"), Strings{R"({"id":7,"bytes":5,"value":1})"});
    YSmartPtr<RDPAudinTestInput> second = RDPAudinTestInput::latest();
    ASSERT_NE(first, second) << "a new device for the new format";
    // The old device has lost its handlers, so nothing it might still capture can reach the
    // channel in the wrong format.
    EXPECT_EQ(first->handlerCount(), 0u);
    ASSERT_TRUE(second->type());
    EXPECT_TRUE(second->type()->isCompatible(YMediaType::pcmType(1, 22050, 16).get()));
    std::thread([&] {
        EXPECT_FALSE(first->deliver(Bytes{1}));
        EXPECT_TRUE(second->deliver(Bytes{2, 2}));
    }).join();
    // Only the new device's block was sent; the one offered to the stopped device left no trace.
    EXPECT_EQ(messages(), (std::vector<Bytes>{Bytes{5}, Bytes{6, 2, 2}}));

    // The second list holds one format only: index 1 is gone.
    message("formats_mono");
    EXPECT_EQ(callback()->agreedFormats().size(), 1u);
    EXPECT_EQ(direct("open_1"), 1u);
    EXPECT_EQ(replies(), Strings{});
    // The same index 0 now opens the mono format, the only one on the new list.
    EXPECT_EQ(message("open_0"), (Strings{R"({"id":7,"bytes":5,"value":0})", R"({"id":4,"bytes":5,"value":0})"}));
}

TEST_F(RDPAudinPluginTest, CloseStopsCaptureAndNoHandlerRunsAfterIt)
{
    LogCapture log;
    open();
    message("formats_pcm_adpcm");
    message("open_0");
    YSmartPtr<RDPAudinTestInput> device = RDPAudinTestInput::latest();
    EXPECT_EQ(device->handlerCount(), 2u);
    // The high four bits of 0x40 are command 4, a close; the second byte is the channel id.
    feed(Bytes{0x40, 5}); // the server closes channel 5
    EXPECT_TRUE(log.contains("Audin", kYLogLevelDebug, "OnClose"));
    EXPECT_EQ(device->handlerCount(), 0u);
    EXPECT_EQ(audin->device(), nullptr);
    // The test's own reference keeps the device alive after the plugin has let it go, so a late
    // block can still be tried.
    std::thread([&] { EXPECT_FALSE(device->deliver(Bytes{1, 2})); }).join();
    EXPECT_EQ(messages(), std::vector<Bytes>{});
}

TEST_F(RDPAudinPluginTest, OpensAndFormatChangesDuringCaptureLeaveTheCaptureThreadAlone)
{
    open();
    message("formats_both_pcm");
    message("open_0");
    // Atomic because the capture thread and the test's thread both use them without a lock.
    std::atomic<bool> done{false};
    std::atomic<int> delivered{0};
    // The device's thread: it delivers on whichever device is the newest.
    std::thread capture([&] {
        const Bytes block(64, 7);
        while (!done) {
            // The smart pointer keeps this device alive through the delivery even if a format
            // change replaces it meanwhile. A device already stopped answers false and is not
            // counted; the next turn picks up the newest.
            if (YSmartPtr<RDPAudinTestInput> device = RDPAudinTestInput::latest())
                if (device->deliver(block)) ++delivered;
            std::this_thread::yield();
        }
    });
    // Each change arrives while blocks are being delivered, and delivery goes on after it.
    const auto delivering = [&] {
        // Waits for a block newer than this count, for ten seconds at most, so a capture that has
        // stalled fails the test and does not hang it.
        const int before = delivered;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (delivered <= before && std::chrono::steady_clock::now() < deadline) {
            // Empties the list of sent PDUs, which would otherwise grow with every block while
            // waiting.
            sent();
            std::this_thread::yield();
        }
        return delivered > before;
    };
    for (int i = 0; i < 40; ++i) {
        if (!delivering()) {
            ADD_FAILURE() << "no block delivered before round " << i;
            // Leaves the loop but not the test: the thread must still be joined below, as
            // destroying a joinable std::thread ends the process.
            break;
        }
        // Rounds 0 to 5 send open, change to 1, change to 0, open, change to 0, change to 1, and
        // so on: opens during capture are mixed with changes to a new format and to the current
        // one.
        feed(rdpDynVCDataPDU(5, rdpAudinTestFixtures().at(i % 3 == 0 ? "open_0" : i % 2 ? "formatchange_1" : "formatchange_0")));
    }
    EXPECT_TRUE(delivering());
    done = true;
    capture.join();
    sent();
}

TEST_F(RDPAudinPluginTest, CapturedBlocksOfPulseAudiosSineSourceHoldTheSine)
{
    halvane::test::PulseTestServer server({{"speakers", "Speakers", 44100}},
                                          {"module-sine-source source_name=sine rate=44100 frequency=1000"});
    // Checked before the server is used: without it there is no source to capture.
    HALVANE_REQUIRE(server.failure().empty(), server.failure());
    server.tool("pactl set-default-source sine");
    // The shared factory supplies the real capture device here, not the recording one.
    open(YClassFactory::sharedFactory().get());
    const Strings agreed = message("formats_pcm_adpcm");
    ASSERT_EQ(agreed.size(), 2u);
    ASSERT_NE(agreed[1].find(R"("count":1,)"), std::string::npos) << agreed[1];
    // The capture runs on its own thread from the open on: on a loaded machine its first blocks may
    // already follow the two replies.
    const std::vector<Bytes> opened = messages(feed(rdpDynVCDataPDU(5, rdpAudinTestFixtures().at("open_0"))));
    ASSERT_GE(opened.size(), 2u);
    EXPECT_EQ(rdpAudinTestDecode(opened[0]), R"({"id":7,"bytes":5,"value":0})");
    EXPECT_EQ(rdpAudinTestDecode(opened[1]), R"({"id":4,"bytes":5,"value":0})");
    // Half a second of capture, each block behind its incoming message.
    std::vector<int16_t> samples;
    int incoming = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Begins with the blocks that came along with the two replies, then keeps reading new messages
    // until there are enough samples or the time is up.
    for (std::vector<Bytes> arrived(opened.begin() + 2, opened.end());; arrived = messages()) {
        for (const Bytes& m : arrived) {
            if (m == Bytes{5}) {
                ++incoming;
                continue;
            }
            ASSERT_EQ(m[0], 6);
            // A stereo frame of 16-bit samples takes 4 bytes, so no block may end within a frame.
            // The 1 taken off is the message id.
            ASSERT_EQ((m.size() - 1) % 4, 0u);
            const size_t at = samples.size();
            samples.resize(at + (m.size() - 1) / 2);
            // Copied bytewise, since the samples start behind the one-byte id and need not be
            // aligned for int16_t.
            std::memcpy(samples.data() + at, m.data() + 1, m.size() - 1);
        }
        // 44100 interleaved samples are 22050 stereo frames, half a second. When the deadline ends
        // the loop early, the assertion below reports the shortage.
        if (samples.size() >= 44100 || std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::yield();
    }
    ASSERT_GE(samples.size(), 44100u);
    EXPECT_GT(incoming, 0);
    const auto tone = halvane::test::measureTone(samples, 44100, 2);
    EXPECT_NEAR(tone.frequency, 1000, 1);
    // Closes the channel while the sound server still exists: server is a local and goes at the
    // end of this body, before TearDown runs.
    feed(Bytes{0x40, 5});
}

} // namespace
