// The drdynvc manager on PDUs fed through a real static channel manager: capabilities, channel
// creation and refusal, the id and length forms, fragmentation both ways, close, the order of
// the plugin's calls, bad PDUs that are dropped while the session goes on, and lost static framing,
// which ends it.

#include "RDP/channels/RDPDVCMan.h"
#include "RDP/channels/RDPDynVC.h"
#include "RDP/channels/RDPDynVCTestSupport.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::Bytes;
using halvane::test::rdp::RDPDynVCTest;
using halvane::test::rdp::RecordingWTSPlugin;
using halvane::test::rdp::rdpDynVCCreatePDU;
using halvane::test::rdp::rdpDynVCDataPDU;

constexpr const char* kRDPDynVCTestName = "Test::Channel";

class RDPDynVCChannelTest : public RDPDynVCTest {
protected:
    void SetUp() override
    {
        RDPDynVCTest::SetUp();
        recorder = YMake<RecordingWTSPlugin>(kRDPDynVCTestName);
        connect({YSmartPtr<HVWTSPlugin>(recorder.get())});
    }
    RDPDVCMan* manager() { return plugin->dynVC()->manager(); }
    bool lastErrorSet() { return rdp_instance_get_last_error(instance.get()) != 0; }
    Bytes message(size_t size)
    {
        Bytes bytes(size);
        for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + 1);
        return bytes;
    }

    YSmartPtr<RecordingWTSPlugin> recorder;
};

TEST_F(RDPDynVCChannelTest, CapabilitiesAreAnsweredWithTheServersVersion)
{
    struct Case {
        Bytes request;
        Bytes answer;
    };
    const Case cases[] = {
        {{0x50, 0x00, 0x01, 0x00}, {0x50, 0x00, 0x01, 0x00}},
        {{0x50, 0x00, 0x02, 0x00, 0x33, 0x33, 0x11, 0x11, 0x3d, 0x0a, 0xa7, 0x04}, {0x50, 0x00, 0x02, 0x00}},
        {{0x50, 0x00, 0x03, 0x00, 0x33, 0x33, 0x11, 0x11, 0x3d, 0x0a, 0xa7, 0x04}, {0x50, 0x00, 0x03, 0x00}},
    };
    for (const Case& c : cases) {
        const std::vector<Bytes> answer = feed(c.request);
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0], c.answer);
        EXPECT_EQ(plugin->dynVC()->version(), c.request[2]);
    }
    EXPECT_FALSE(lastErrorSet());
}

TEST_F(RDPDynVCChannelTest, APluginSeesItsCallsInOrder)
{
    openChannel(kRDPDynVCTestName, 7);
    feed(rdpDynVCDataPDU(7, {1, 2, 3}));
    EXPECT_TRUE(feed({0x40, 7}).empty()); // a close has no answer
    plugin->terminate();
    const std::vector<std::string> expected = {"GetName",   "Initialize", "OnNewChannelConnection 7",
                                               "OnOpen",    "OnDataReceived 3", "OnClose", "Terminated"};
    EXPECT_EQ(recorder->calls(), expected);
    EXPECT_EQ(recorder->messages, std::vector<Bytes>{Bytes({1, 2, 3})});
}

TEST_F(RDPDynVCChannelTest, ChannelsWithoutAListenerOrRefusedGetTheFailureStatus)
{
    LogCapture logs;
    EXPECT_EQ(feed(rdpDynVCCreatePDU(9, "Nobody::Listens")), std::vector<Bytes>{Bytes({0x10, 9, 0xFF, 0xFF, 0xFF, 0xFF})});
    // The name is compared whole and case-sensitively.
    EXPECT_EQ(feed(rdpDynVCCreatePDU(9, "test::channel"))[0].back(), 0xFF);
    recorder->acceptFlag = 0;
    EXPECT_EQ(feed(rdpDynVCCreatePDU(9, kRDPDynVCTestName)),
              std::vector<Bytes>{Bytes({0x10, 9, 0xFF, 0xFF, 0xFF, 0xFF})});
    EXPECT_TRUE(logs.contains("RDPDVCMan", kYLogLevelWarn, "channel rejected by plugin"));
    EXPECT_EQ(manager()->FindChannelById(9), nullptr);
    for (const std::string& call : recorder->calls()) EXPECT_NE(call, "OnOpen");
    // A name whose terminator is missing matches nothing.
    Bytes unterminated = rdpDynVCCreatePDU(9, kRDPDynVCTestName);
    unterminated.pop_back();
    recorder->acceptFlag = 1;
    EXPECT_EQ(feed(unterminated)[0], (Bytes{0x10, 9, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(manager()->openChannelCount(), 0u);
    EXPECT_FALSE(lastErrorSet());
}

TEST_F(RDPDynVCChannelTest, ChannelIdsAreEchoedAndWrittenInTheirShortestForm)
{
    struct Case {
        uint32_t id;
        uint8_t cbChId;
        Bytes idBytes;
    };
    const Case cases[] = {{5, 0, {5}}, {300, 1, {0x2C, 0x01}}, {70000, 2, {0x70, 0x11, 0x01, 0x00}}};
    for (const Case& c : cases) {
        const std::vector<Bytes> answer = feed(rdpDynVCCreatePDU(c.id, kRDPDynVCTestName, c.cbChId));
        Bytes expected{uint8_t(0x10 | c.cbChId)};
        expected.insert(expected.end(), c.idBytes.begin(), c.idBytes.end());
        expected.insert(expected.end(), {0, 0, 0, 0});
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0], expected) << c.id;
        ASSERT_NE(manager()->FindChannelById(c.id), nullptr);
        EXPECT_EQ(manager()->FindChannelById(c.id)->Write(2, Bytes{0xAA, 0xBB}.data(), nullptr), 0u);
        Bytes data{uint8_t(0x30 | c.cbChId)};
        data.insert(data.end(), c.idBytes.begin(), c.idBytes.end());
        data.insert(data.end(), {0xAA, 0xBB});
        EXPECT_EQ(sent(), std::vector<Bytes>{data}) << c.id;
    }
}

TEST_F(RDPDynVCChannelTest, MessagesAreSplitIntoPDUsOfAtMost1600Bytes)
{
    openChannel(kRDPDynVCTestName);
    const Bytes fits = message(1597);
    ASSERT_EQ(plugin->dynVC()->writeData(5, fits.data(), uint32_t(fits.size())), 0u);
    std::vector<Bytes> pdus = sent();
    ASSERT_EQ(pdus.size(), 1u);
    EXPECT_EQ(pdus[0].size(), 1599u);
    EXPECT_EQ(Bytes(pdus[0].begin(), pdus[0].begin() + 2), (Bytes{0x30, 5}));
    EXPECT_EQ(Bytes(pdus[0].begin() + 2, pdus[0].end()), fits);

    const Bytes over = message(1599);
    ASSERT_EQ(plugin->dynVC()->writeData(5, over.data(), uint32_t(over.size())), 0u);
    pdus = sent();
    ASSERT_EQ(pdus.size(), 2u);
    ASSERT_EQ(pdus[0].size(), 1600u);
    // DATA_FIRST with a two-byte length (Sp 1): 0x20 | 1 << 2 | 0.
    EXPECT_EQ(Bytes(pdus[0].begin(), pdus[0].begin() + 4), (Bytes{0x24, 5, 0x3F, 0x06}));
    ASSERT_EQ(pdus[1].size(), 5u);
    EXPECT_EQ(Bytes(pdus[1].begin(), pdus[1].begin() + 2), (Bytes{0x30, 5}));
    Bytes joined(pdus[0].begin() + 4, pdus[0].end());
    joined.insert(joined.end(), pdus[1].begin() + 2, pdus[1].end());
    EXPECT_EQ(joined, over);

    // A message too long for a two-byte length announces it in four bytes.
    const Bytes large = message(70000);
    ASSERT_EQ(plugin->dynVC()->writeData(5, large.data(), uint32_t(large.size())), 0u);
    pdus = sent();
    EXPECT_EQ(Bytes(pdus[0].begin(), pdus[0].begin() + 6), (Bytes{0x28, 5, 0x70, 0x11, 0x01, 0x00}));
    size_t total = 0;
    for (const Bytes& pdu : pdus) {
        EXPECT_LE(pdu.size(), 1600u);
        total += pdu.size();
    }
    EXPECT_EQ(total, 70000u + 6 + 2 * (pdus.size() - 1));

    // A refused send stops the message.
    chanMan->closeChannel(plugin->openHandle());
    EXPECT_EQ(plugin->dynVC()->writeData(5, over.data(), uint32_t(over.size())), 1u);
    EXPECT_TRUE(sent().empty());
}

// The PDUs of one message written one after the other, each with its own header: what the
// client must send whatever way it lays them out.
std::vector<Bytes> rdpDynVCTestExpectedPDUs(uint32_t id, const Bytes& message)
{
    auto field = [](Bytes& pdu, uint32_t value) {
        const size_t bytes = value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : 4;
        for (size_t i = 0; i < bytes; ++i) pdu.push_back(uint8_t(value >> (8 * i)));
        return uint8_t(bytes == 1 ? 0 : bytes == 2 ? 1 : 2);
    };
    std::vector<Bytes> pdus;
    size_t done = 0;
    do {
        Bytes pdu{0};
        const uint8_t idCode = field(pdu, id);
        const bool dataFirst = done == 0 && pdu.size() + message.size() > 1600;
        pdu[0] = uint8_t(0x30 | idCode);
        if (dataFirst) pdu[0] = uint8_t(0x20 | field(pdu, uint32_t(message.size())) << 2 | idCode);
        const size_t chunk = std::min(message.size() - done, 1600 - pdu.size());
        pdu.insert(pdu.end(), message.begin() + long(done), message.begin() + long(done + chunk));
        pdus.push_back(pdu);
        done += chunk;
    } while (done < message.size());
    return pdus;
}

TEST_F(RDPDynVCChannelTest, EveryMessageLengthGoesAsItsPDUs)
{
    openChannel(kRDPDynVCTestName);
    // Lengths at the edges of one PDU, of the last PDU and of the length forms, on ids of every form.
    const uint32_t ids[] = {5, 300, 70000};
    const size_t sizes[] = {0, 1, 1595, 1596, 1597, 1598, 1599, 3193, 3194, 3195, 4791, 255, 256, 65535, 65536, 70000};
    for (uint32_t id : ids)
        for (size_t size : sizes) {
            const Bytes bytes = message(size);
            ASSERT_EQ(plugin->dynVC()->writeData(id, bytes.data(), uint32_t(bytes.size())), 0u);
            EXPECT_EQ(sent(), rdpDynVCTestExpectedPDUs(id, bytes)) << "id " << id << " size " << size;
        }
    // Messages written one after another keep their order, PDU for PDU.
    const Bytes first = message(4000), second = message(10);
    plugin->dynVC()->writeData(5, first.data(), uint32_t(first.size()));
    plugin->dynVC()->writeData(300, second.data(), uint32_t(second.size()));
    std::vector<Bytes> expected = rdpDynVCTestExpectedPDUs(5, first);
    expected.push_back(rdpDynVCTestExpectedPDUs(300, second)[0]);
    EXPECT_EQ(sent(), expected);
}

TEST_F(RDPDynVCChannelTest, FragmentsAreReassembledWithinTheDeclaredLength)
{
    openChannel(kRDPDynVCTestName);
    LogCapture logs;
    // Declared 10, carrying none, then 6 and 6: the second fragment overruns.
    feed({0x20, 5, 10});
    feed(rdpDynVCDataPDU(5, Bytes(6, 1)));
    EXPECT_FALSE(lastErrorSet());
    feed(rdpDynVCDataPDU(5, Bytes(6, 2)));
    EXPECT_TRUE(logs.contains("RDPDVCMan", kYLogLevelWarn, "data exceeding declared length!"));
    EXPECT_TRUE(recorder->messages.empty());
    EXPECT_FALSE(lastErrorSet());

    // A second DATA_FIRST drops the first message; the one it starts arrives whole.
    feed({0x20, 5, 4, 9, 9});
    feed({0x20, 5, 5, 1, 2});
    feed(rdpDynVCDataPDU(5, {3, 4}));
    EXPECT_TRUE(recorder->messages.empty());
    feed(rdpDynVCDataPDU(5, {5}));
    ASSERT_EQ(recorder->messages.size(), 1u);
    EXPECT_EQ(recorder->messages[0], (Bytes{1, 2, 3, 4, 5}));

    // DATA with no message begun is one whole message; so is a DATA_FIRST that carries it all.
    feed(rdpDynVCDataPDU(5, {7, 8}));
    feed({0x20, 5, 2, 6, 6});
    ASSERT_EQ(recorder->messages.size(), 3u);
    EXPECT_EQ(recorder->messages[1], (Bytes{7, 8}));
    EXPECT_EQ(recorder->messages[2], (Bytes{6, 6}));

    // What the client writes in pieces comes back whole.
    const Bytes big = message(5000);
    plugin->dynVC()->writeData(5, big.data(), uint32_t(big.size()));
    for (const Bytes& pdu : sent()) feed(pdu);
    ASSERT_EQ(recorder->messages.size(), 4u);
    EXPECT_EQ(recorder->messages[3], big);
}

TEST_F(RDPDynVCChannelTest, CloseReleasesTheChannelOnce)
{
    openChannel(kRDPDynVCTestName);
    LogCapture logs;
    feed({0x40, 5});
    EXPECT_EQ(manager()->FindChannelById(5), nullptr);
    feed({0x40, 5});
    EXPECT_TRUE(logs.contains("RDPDVCMan", kYLogLevelWarn, "ChannelId 5 not found!"));
    int closes = 0;
    for (const std::string& call : recorder->calls()) closes += call == "OnClose";
    EXPECT_EQ(closes, 1);
    // The id can be opened again.
    openChannel(kRDPDynVCTestName);
    feed(rdpDynVCDataPDU(5, {1}));
    EXPECT_EQ(recorder->messages.size(), 1u);
}

TEST_F(RDPDynVCChannelTest, BadPDUsAreDroppedAndTheNextOneIsHandled)
{
    openChannel(kRDPDynVCTestName);
    LogCapture logs;
    for (uint8_t command : {0, 6, 7, 8, 15}) {
        logs.clear();
        EXPECT_TRUE(feed({uint8_t(command << 4), 5, 1}).empty());
        char text[40];
        std::snprintf(text, sizeof text, "unknown drdynvc cmd 0x%x", command);
        EXPECT_TRUE(logs.contains("RDPDynVC", kYLogLevelWarn, text)) << int(command);
    }
    const Bytes shortPDUs[] = {
        {0x50},             // capabilities without its version
        {0x50, 0, 2, 0, 1}, // version 2 without its charges
        {0x11, 5},          // create with a two-byte id cut short
        {0x12, 5, 0, 0},    // create with a four-byte id cut short
        {0x24, 5, 1},       // data first with its length cut short
        {0x21, 5},          // data first with its id cut short
        {0x31},             // data without its id
        {0x42, 5},          // close with its id cut short
    };
    for (const Bytes& pdu : shortPDUs) {
        EXPECT_TRUE(feed(pdu).empty());
        char text[40];
        std::snprintf(text, sizeof text, "drdynvc cmd 0x%x dropped", unsigned(pdu[0] >> 4));
        EXPECT_TRUE(logs.contains("RDPDynVC", kYLogLevelWarn, text)) << int(pdu[0]);
    }
    // An empty message, data and a close for an id never opened, data for a channel just closed,
    // and a message its plugin refuses: each is logged and costs only itself.
    feed({});
    EXPECT_TRUE(logs.contains("RDPDynVC", kYLogLevelWarn, "empty drdynvc PDU dropped"));
    feed(rdpDynVCDataPDU(77, {1}));
    EXPECT_TRUE(logs.contains("RDPDVCMan", kYLogLevelWarn, "ChannelId 77 not found!"));
    feed({0x40, 77});
    openChannel(kRDPDynVCTestName, 9);
    feed({0x40, 9});
    feed(rdpDynVCDataPDU(9, {1}));
    feed({0x20, 9, 4, 1, 2});
    EXPECT_TRUE(logs.contains("RDPDVCMan", kYLogLevelWarn, "ChannelId 9 not found!"));
    recorder->dataStatus = 1;
    feed(rdpDynVCDataPDU(5, {3}));
    EXPECT_TRUE(logs.contains("RDPDynVC", kYLogLevelWarn, "channel 5 fail 1"));
    recorder->dataStatus = 0;
    EXPECT_FALSE(lastErrorSet());
    ASSERT_EQ(recorder->messages.size(), 1u);
    recorder->messages.clear();
    // The channel still works.
    feed(rdpDynVCDataPDU(5, {4, 2}));
    ASSERT_EQ(recorder->messages.size(), 1u);
    EXPECT_EQ(recorder->messages[0], (Bytes{4, 2}));
}

TEST_F(RDPDynVCChannelTest, AnAnnouncedLengthBeyondTheCapIsRefusedAndItsBytesSkipped)
{
    openChannel(kRDPDynVCTestName);
    // 0xFFFFFFFF announced in four bytes (Sp 2), then two more fragments of that message.
    feed({0x28, 5, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1});
    EXPECT_FALSE(lastErrorSet());
    feed(rdpDynVCDataPDU(5, Bytes(1500, 1)));
    EXPECT_TRUE(recorder->messages.empty());
    // A message that begins after it is read again.
    feed({0x20, 5, 3, 1});
    feed(rdpDynVCDataPDU(5, {2, 3}));
    ASSERT_EQ(recorder->messages.size(), 1u);
    EXPECT_EQ(recorder->messages[0], (Bytes{1, 2, 3}));
}

TEST_F(RDPDynVCChannelTest, AMessageLostToTheStaticFramingEndsTheSession)
{
    openChannel(kRDPDynVCTestName);
    const Bytes pdu = rdpDynVCDataPDU(5, {1, 2, 3, 4});
    auto chunk = [&](const Bytes& bytes, uint32_t flags, uint64_t total) {
        chanMan->receiveData(instance.get(), 1004, bytes.data(), bytes.size(), flags, total);
    };
    // Chunks that add up are one message, whatever their sizes.
    chunk(Bytes(pdu.begin(), pdu.begin() + 3), kChannelFlagFirst, pdu.size());
    chunk(Bytes(pdu.begin() + 3, pdu.end()), kChannelFlagLast, pdu.size());
    ASSERT_EQ(recorder->messages.size(), 1u);
    EXPECT_FALSE(lastErrorSet());

    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint64_t>> chunks; // flags and announced total, pdu's halves
    };
    const Case cases[] = {
        {"a chunk past its total", {{kChannelFlagFirst, 3}, {kChannelFlagLast, 3}}},
        {"a message cut short", {{kChannelFlagFirst, 40}, {kChannelFlagLast, 40}}},
        {"a chunk with no message begun", {{0, 6}, {kChannelFlagLast, 6}}},
        {"a message too long to take", {{kChannelFlagFirst, 1ull << 40}, {kChannelFlagLast, 1ull << 40}}},
    };
    for (const Case& c : cases) {
        instance->context->core->result.lastResult = 0;
        chunk(Bytes(pdu.begin(), pdu.begin() + 3), c.chunks[0].first, c.chunks[0].second);
        chunk(Bytes(pdu.begin() + 3, pdu.end()), c.chunks[1].first, c.chunks[1].second);
        EXPECT_TRUE(lastErrorSet()) << c.what;
        EXPECT_EQ(recorder->messages.size(), 1u) << c.what;
    }
}

} // namespace
