// The capability exchange: the Confirm Active's sets and their lengths as the settings and the
// server's sets call for them, what a crafted server set changes in the settings, and the Demand
// Actives that must be refused.

#include "RDP/core/RdpCapabilities.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpPduBytesForTests.h"
#include "RDP/core/RdpShare.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::joined;
using halvane::test::rdp::PduBytes;
using halvane::test::rdp::putU16;
using halvane::test::rdp::putU32;
using halvane::test::rdp::serverPdu;

using CapsetList = std::vector<std::pair<uint16_t, uint16_t>>; // type, length

PduBytes capsetBytes(uint16_t type, PduBytes body)
{
    PduBytes b;
    putU16(b, type);
    putU16(b, uint32_t(body.size() + 4));
    return joined({b, body});
}

PduBytes zerosOf(size_t n)
{
    return PduBytes(n, 0);
}

// A Demand Active PDU (share id 0x103EA, source "RDP") around the given sets.
PduBytes demandActive(const std::vector<PduBytes>& sets, uint16_t channel = 1003, uint16_t type = 1)
{
    PduBytes combined;
    for (const PduBytes& set : sets)
        combined = joined({combined, set});
    PduBytes body;
    putU32(body, 0x103EA);
    putU16(body, 4);
    putU16(body, uint32_t(combined.size() + 4));
    body = joined({body, {'R', 'D', 'P', 0}});
    putU16(body, uint32_t(sets.size()));
    putU16(body, 0);
    body = joined({body, combined});
    PduBytes control;
    putU16(control, uint32_t(6 + body.size()));
    putU16(control, type | 0x10);
    putU16(control, 1002);
    return serverPdu(joined({control, body}), channel);
}

class RdpCapabilitiesTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    // The written Confirm Active, its sets in order; checks the count and the combined length.
    CapsetList confirmActive()
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        EXPECT_TRUE(s->initWithCapacity(4096));
        caps_put_confirm_active(s.get(), settings);
        const uint64_t end = ws_position(s.get());
        ws_to_start(s.get());
        ws_advance(s.get(), 4);
        EXPECT_EQ(ws_get_u16(s.get()), 0x03EA);
        EXPECT_EQ(ws_get_u16(s.get()), 8);
        const uint16_t combined = ws_get_u16(s.get());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->cursor)), "HALVANE");
        ws_advance(s.get(), 8);
        EXPECT_EQ(combined, end - ws_position(s.get())) << "counted from numberCapabilities";
        const uint16_t count = ws_get_u16(s.get());
        ws_advance(s.get(), 2);
        CapsetList sets;
        while (ws_position(s.get()) < end) {
            const uint16_t type = ws_get_u16(s.get());
            const uint16_t length = ws_get_u16(s.get());
            sets.emplace_back(type, length);
            ws_advance(s.get(), length - 4u);
        }
        EXPECT_EQ(ws_position(s.get()), end);
        EXPECT_EQ(count, sets.size());
        return sets;
    }

    bool take(PduBytes pdu)
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(pdu.data(), pdu.size(), false);
        return caps_take_demand_active(core, s.get());
    }

};

void sent(rdpClientSettings* settings, std::initializer_list<uint16_t> types)
{
    for (uint16_t type : types)
        settings->serverCapabilitySeen[type] = 1;
}

const CapsetList kAlwaysSent = {{1, 24}, {2, 28},  {3, 88}, {19, 40}, {8, 10}, {13, 88}, {15, 8}, {16, 52},
                                {20, 12}, {12, 8}, {9, 8},  {14, 8},  {5, 12}, {10, 8},  {7, 12}};

CapsetList withOptional(CapsetList sets, const CapsetList& more)
{
    sets.insert(sets.end(), more.begin(), more.end());
    return sets;
}

TEST_F(RdpCapabilitiesTest, ConfirmActiveSetsFollowTheSettingsAndTheServer)
{
    struct Case {
        const char* name;
        std::function<void(rdpClientSettings*)> setUp;
        CapsetList expected;
    };
    const std::vector<Case> cases = {
        {"defaults, nothing from the server", [](rdpClientSettings* s) { s->offscreenCache = false; },
         kAlwaysSent},
        {"offscreen and nine grid", [](rdpClientSettings* s) { s->drawNineGrid = true; },
         withOptional(kAlwaysSent, {{17, 12}, {21, 12}})},
        {"every server-dependent set",
         [](rdpClientSettings* s) {
             s->offscreenCache = false;
             s->remoteAppMode = true;
             s->remoteFxCodecOn = true;
             s->nsCodecOn = true;
             s->jpegCodecOn = true;
             s->cacheV3CodecIdentifier = 5;
             sent(s, {27, 26, 28, 29, 30, 6});
         },
         withOptional(kAlwaysSent,
                      {{27, 6}, {23, 8}, {24, 11}, {26, 8}, {28, 12}, {29, 5 + 68 + 22 + 20}, {30, 8}, {6, 5}})},
        {"large pointer off: 8-byte pointer set, no large pointer set",
         [](rdpClientSettings* s) {
             s->offscreenCache = false;
             s->largePointer = false;
             sent(s, {27});
         },
         [] {
             CapsetList sets = kAlwaysSent;
             sets[4] = {8, 8};
             return sets;
         }()},
        {"revision 4: bitmap cache revision 1",
         [](rdpClientSettings* s) {
             s->offscreenCache = false;
             s->rdpRevision = 4;
         },
         [] {
             CapsetList sets = kAlwaysSent;
             sets[3] = {4, 40};
             return sets;
         }()},
        {"frame acknowledge with a limit of 0 is left out",
         [](rdpClientSettings* s) {
             s->offscreenCache = false;
             s->unackedFrameLimit = 0;
             sent(s, {30});
         },
         kAlwaysSent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.setUp(settings);
        EXPECT_EQ(confirmActive(), c.expected);
    }
}

TEST_F(RdpCapabilitiesTest, FrameLimitIsClearedWhenTheServerDidNotSendItsSet)
{
    ASSERT_EQ(settings->unackedFrameLimit, 2u);
    confirmActive();
    EXPECT_EQ(settings->unackedFrameLimit, 0u);
}

// Field values that follow from settings: the bytes at an offset of a set's body.
TEST_F(RdpCapabilitiesTest, ConfirmActiveFieldValues)
{
    settings->rdpRevision = 5;
    settings->colorDepth = 32;
    settings->fastPathInputOn = false;
    settings->fastPathOutputOn = false;
    settings->frameMarkerSupport = true;
    YSmartPtr<wStream> s = YMake<wStream>();
    ASSERT_TRUE(s->initWithCapacity(4096));
    caps_put_confirm_active(s.get(), settings);
    const uint64_t end = ws_position(s.get());
    std::map<uint16_t, PduBytes> bodies;
    ws_move_to(s.get(), 22);
    while (ws_position(s.get()) < end) {
        const uint16_t type = ws_get_u16(s.get());
        const uint16_t length = ws_get_u16(s.get());
        bodies[type] = PduBytes(s->cursor, s->cursor + length - 4);
        ws_advance(s.get(), length - 4u);
    }
    auto u16At = [&](uint16_t type, size_t offset) { return bodies[type][offset] | bodies[type][offset + 1] << 8; };
    EXPECT_EQ(u16At(1, 10), 0x0400 | 0x0004 | 0x0008 | 0x0010) << "no fast-path output flag";
    EXPECT_EQ(u16At(2, 0), 8) << "revision 5 announces 8 bits per pixel";
    EXPECT_EQ(u16At(3, 30), 0x00AA) << "frame markers add the extra-flags bit";
    EXPECT_EQ(u16At(3, 66), 4);
    EXPECT_EQ(u16At(13, 0), 0x0015) << "slow-path input flags";
    EXPECT_EQ(u16At(20, 4), 1600);

    settings->rdpRevision = 4;
    ws_to_start(s.get());
    caps_put_confirm_active(s.get(), settings);
    ws_move_to(s.get(), 22 + 24 + 28 + 88 + 4 + 24);
    std::vector<uint16_t> cells;
    for (int i = 0; i < 6; ++i)
        cells.push_back(ws_get_u16(s.get()));
    EXPECT_EQ(cells, (std::vector<uint16_t>{200, 1024, 600, 4096, 1000, 16384})) << "cell sizes at 32 bits";
}

PduBytes generalSet(uint16_t extraFlags, uint8_t refresh, uint8_t suppress)
{
    PduBytes b = zerosOf(20);
    b[10] = uint8_t(extraFlags);
    b[11] = uint8_t(extraFlags >> 8);
    b[18] = refresh;
    b[19] = suppress;
    return capsetBytes(1, b);
}

PduBytes bitmapSet(uint16_t bpp, uint16_t width, uint16_t height, uint16_t resize)
{
    PduBytes b;
    putU16(b, bpp);
    b = joined({b, zerosOf(6)});
    putU16(b, width);
    putU16(b, height);
    putU16(b, 0);
    putU16(b, resize);
    return capsetBytes(2, joined({b, zerosOf(8)}));
}

PduBytes inputSet(uint16_t flags, uint32_t layout)
{
    PduBytes b;
    putU16(b, flags);
    putU16(b, 0);
    putU32(b, layout);
    putU32(b, 4);
    putU32(b, 0);
    putU32(b, 12);
    return capsetBytes(13, joined({b, zerosOf(64)}));
}

TEST_F(RdpCapabilitiesTest, ServerSetsMergeIntoTheSettings)
{
    struct Case {
        const char* name;
        std::vector<PduBytes> sets;
        std::function<void(const rdpClientSettings*)> check;
    };
    const std::vector<Case> cases = {
        {"general without fast-path output, refresh or suppress",
         {generalSet(0x0010, 0, 0)},
         [](const rdpClientSettings* s) {
             EXPECT_FALSE(s->fastPathOutputOn);
             EXPECT_FALSE(s->refreshRectOn);
             EXPECT_FALSE(s->suppressOutputOn);
             EXPECT_TRUE(s->serverSaltedMac);
         }},
        {"bitmap with a new size and depth",
         {bitmapSet(32, 1280, 1024, 1)},
         [](const rdpClientSettings* s) {
             EXPECT_EQ(s->colorDepth, 32u);
             EXPECT_EQ(s->desktopWidth, 1280u);
             EXPECT_EQ(s->desktopHeight, 1024u);
         }},
        {"bitmap refusing resize keeps the size",
         {bitmapSet(16, 0, 0, 0)},
         [](const rdpClientSettings* s) {
             EXPECT_FALSE(s->allowResize);
             EXPECT_EQ(s->desktopWidth, 1024u);
         }},
        {"order support byte 22 cleared",
         {capsetBytes(3, [] {
             PduBytes b = zerosOf(84);
             for (int i = 0; i < 32; ++i)
                 b[32 + i] = i == 22 ? 0 : 1;
             return b;
         }())},
         [](const rdpClientSettings* s) {
             EXPECT_EQ(s->drawingOrderSupport[22], 0);
             EXPECT_NE(s->drawingOrderSupport[0], 0) << "kept where the server supports it";
         }},
        {"input without fast-path flags",
         {inputSet(0x0001 | 0x0010 | 0x0100, 0x407)},
         [](const rdpClientSettings* s) {
             EXPECT_FALSE(s->fastPathInputOn);
             EXPECT_TRUE(s->unicodeKeyEvents);
             EXPECT_TRUE(s->horizontalWheel);
             EXPECT_EQ(s->keyboardLayoutId, 0x407u);
         }},
        {"virtual channel of 8 bytes, multifragment, surface commands, glyph level",
         {capsetBytes(20, zerosOf(4)), capsetBytes(26, {0, 0, 1, 0}), capsetBytes(28, zerosOf(8)),
          capsetBytes(16, [] {
              PduBytes b = zerosOf(48);
              b[44] = 3;
              return b;
          }())},
         [](const rdpClientSettings* s) {
             EXPECT_EQ(s->channelChunkSize, 1600u);
             EXPECT_EQ(s->multifragmentMaxSize, 0x10000u);
             EXPECT_TRUE(s->surfaceCommandsSeen);
             EXPECT_EQ(s->glyphCacheLevel, 3u);
             EXPECT_EQ(s->serverCapabilitySeen[26], 1);
         }},
        {"type 40 skipped by its length and not recorded",
         {capsetBytes(40, zerosOf(6)), capsetBytes(12, {0, 0, 0, 0})},
         [](const rdpClientSettings* s) {
             EXPECT_FALSE(s->soundBeeps) << "the set behind the unknown one is read";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_TRUE(take(demandActive(c.sets)));
        EXPECT_EQ(settings->shareIdentifier, 0x103EAu);
        EXPECT_EQ(settings->lastPduSource, 1002u);
        c.check(settings);
    }
}

TEST_F(RdpCapabilitiesTest, AnOffsetMismatchIsLoggedAndReadingGoesOnAtTheSetsEnd)
{
    LogCapture logs;
    PduBytes longSound = capsetBytes(12, {1, 0, 0, 0, 0xEE, 0xEE});
    ASSERT_TRUE(take(demandActive({longSound, capsetBytes(26, {0, 0, 2, 0})})));
    EXPECT_TRUE(logs.contains("capabilities", kYLogLevelDebug, "incorrect offset, type:0x0C actual:8 expected:10\n"));
    EXPECT_EQ(settings->multifragmentMaxSize, 0x20000u);
}

TEST_F(RdpCapabilitiesTest, MalformedDemandActivesAreRefused)
{
    PduBytes shortLength;
    putU16(shortLength, 12);
    putU16(shortLength, 3);
    PduBytes pastEnd;
    putU16(pastEnd, 12);
    putU16(pastEnd, 40);
    pastEnd = joined({pastEnd, zerosOf(4)});
    struct Case {
        const char* name;
        PduBytes pdu;
    } cases[] = {
        {"set length below its header", demandActive({shortLength})},
        {"set past the PDU", demandActive({pastEnd})},
        {"general set too short", demandActive({capsetBytes(1, zerosOf(10))})},
        {"pointer set too short", demandActive({capsetBytes(8, zerosOf(4))})},
        {"desktop width 0", demandActive({bitmapSet(16, 0, 768, 1)})},
        {"desktop of 65535 by 65535", demandActive({bitmapSet(16, 65535, 65535, 1)})},
        {"desktop 16385 wide", demandActive({bitmapSet(16, 16385, 768, 1)})},
        {"bitmap codecs past their set", demandActive({capsetBytes(29, {1, 0, 0})})},
        {"another channel", demandActive({generalSet(1, 1, 1)}, 1004)},
        {"more sets counted than sent", [] {
             PduBytes pdu = demandActive({generalSet(1, 1, 1)});
             pdu[15 + 6 + 12] = 2;
             return pdu;
         }()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t width = settings->desktopWidth;
        EXPECT_FALSE(take(c.pdu));
        EXPECT_EQ(settings->desktopWidth, width);
    }
    EXPECT_TRUE(take(demandActive({bitmapSet(16, 16384, 16384, 1)}))) << "the bound itself is allowed";
}

TEST_F(RdpCapabilitiesTest, AnotherShareControlTypeIsHandedBack)
{
    bool other = false;
    PduBytes pdu = demandActive({}, 1003, 7);
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(pdu.data(), pdu.size(), false);
    EXPECT_FALSE(caps_take_demand_active(core, s.get(), &other));
    EXPECT_TRUE(other);
    EXPECT_EQ(ws_position(s.get()), 15u) << "at the share control header";
}

} // namespace
