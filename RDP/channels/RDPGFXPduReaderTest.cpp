/*
 * Checks the bytes RDPGFXPduWriter produces, and the records, hook calls and result codes
 * RDPGFXPduReader gives for messages built field by field. RDPGFXTestContext notes the calls it
 * gets as short strings and RDPGFXTestReader does the same for the hooks, so a test can compare
 * whole sequences, order included. Bitmap and bitstream pointers in the recorded commands lead
 * into the message, so a message has to stay alive and unchanged until the checks on them are
 * done.
 */
#include "RDP/channels/MRDPGFXClientContext.h"
#include "RDP/channels/RDPGFXPduReader.h"
#include "RDP/channels/RDPGFXPduWriter.h"
#include "RDP/portability/wStream.h"

#include "RDP/channels/RDPGFXTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using halvane::test::rdp::RDPGFXTestContext;
using halvane::test::rdp::RDPGFXTestMessage;
using halvane::test::rdp::rdpgfxTestBody;

// Writes down each hook call and returns 0, so the hooks do not end a message in these tests.
class RDPGFXTestReader : public RDPGFXPduReader {
public:
    std::vector<std::string> events;

protected:
    uint32_t capsConfirmed(uint32_t version, uint32_t flags) override
    {
        events.push_back("caps " + std::to_string(version) + " " + std::to_string(flags));
        return 0;
    }
    void frameStarted(uint32_t frameId) override { events.push_back("started " + std::to_string(frameId)); }
    uint32_t frameEnded(uint32_t frameId) override
    {
        events.push_back("ended " + std::to_string(frameId));
        return 0;
    }
};

Bytes rdpgfxTestStreamBytes(const wStream& s)
{
    return Bytes(s.data, s.data + s.used);
}

TEST(RDPGFXPduWriter, CapsAdvertiseBySwitches)
{
    // One stream serves the whole test. Each expectation holds a single PDU, so the writer has to
    // start over in s on every call and not append.
    wStream s;
    RDPGFXSettings all;
    ASSERT_TRUE(RDPGFXPduWriter::capsAdvertise(all, &s));
    RDPGFXTestMessage sets;
    // Five sets of 12 bytes: version, data length 4 and flags 0. With the 8-byte header and the
    // 2-byte count that makes the 70 in the expected length.
    for (uint32_t version : {0x00080004u, 0x00080105u, 0x000A0002u, 0x000A0200u, 0x000A0301u}) sets.u32(version).u32(4).u32(0);
    EXPECT_EQ(rdpgfxTestStreamBytes(s), RDPGFXTestMessage().u16(0x12).u16(0).u32(70).u16(5).raw(sets.bytes).bytes);

    // H.264 off: 8.0 and 8.1 only. Thin client and small cache mark them; a small cache and no
    // H.264 mark version 10.
    RDPGFXSettings off;
    // Two sets remain with these switches at 0: 8 + 2 + 2 * 12 = 34 bytes.
    off.h264Allowed = off.version10 = off.version103 = 0;
    off.thinClient = off.smallCache = 1;
    ASSERT_TRUE(RDPGFXPduWriter::capsAdvertise(off, &s));
    EXPECT_EQ(rdpgfxTestStreamBytes(s), RDPGFXTestMessage()
                                            .u16(0x12).u16(0).u32(34).u16(2)
                                            .u32(0x00080004).u32(4).u32(3)
                                            .u32(0x00080105).u32(4).u32(3)
                                            .bytes);
    RDPGFXSettings tenOnly;
    tenOnly.h264Allowed = tenOnly.version103 = 0;
    tenOnly.smallCache = 1;
    ASSERT_TRUE(RDPGFXPduWriter::capsAdvertise(tenOnly, &s));
    // Four sets now: 8 + 2 + 4 * 12 = 58. It is an ASSERT because the next check slices the buffer
    // up to byte 58. Offset 34 skips the header, the count and the 8.0 and 8.1 sets, which leaves
    // the two that version10 switches on.
    ASSERT_EQ(s.used, 58u);
    EXPECT_EQ(Bytes(s.data + 34, s.data + 58),
              RDPGFXTestMessage().u32(0x000A0002).u32(4).u32(0x22).u32(0x000A0200).u32(4).u32(0x22).bytes);

    ASSERT_TRUE(RDPGFXPduWriter::frameAcknowledge(7, 9, &s));
    EXPECT_EQ(rdpgfxTestStreamBytes(s), RDPGFXTestMessage().u16(0x0D).u16(0).u32(20).u32(0).u32(7).u32(9).bytes);
}

TEST(RDPGFXPduReader, ReadsEveryCommandIntoItsRecord)
{
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    RDPGFXTestMessage m;
    // One PDU for each of the 17 commands that have a size in the reader's table. The
    // ResetGraphics body needs Bytes(300) as its pad: 340 - 8 - 12 - 20 for one monitor.
    m.pdu(0x0013, rdpgfxTestBody().u32(0x000A0301).u32(4).u32(0x20))
        .pdu(0x000E, rdpgfxTestBody().u32(1024).u32(768).u32(1).u32(0).u32(0).u32(1023).u32(767).u32(1).raw(Bytes(300)))
        .pdu(0x0009, rdpgfxTestBody().u16(0).u16(64).u16(32).u8(0x21))
        .pdu(0x000F, rdpgfxTestBody().u16(0).u16(0).u32(10).u32(20))
        .pdu(0x000B, rdpgfxTestBody().u32(1234).u32(5))
        .pdu(0x0001, rdpgfxTestBody().u16(0).u16(0).u8(0x20).u16(2).u16(3).u16(4).u16(4).u32(8).raw(pixels))
        .pdu(0x0002, rdpgfxTestBody().u16(0).u16(9).u32(77).u8(0x21).u32(2).u8(0xAA).u8(0xBB))
        .pdu(0x0004, rdpgfxTestBody().u16(0).u8(1).u8(2).u8(3).u8(4).u16(2).u16(0).u16(0).u16(4).u16(4).u16(8).u16(8)
                         .u16(9).u16(9))
        .pdu(0x0005, rdpgfxTestBody().u16(0).u16(0).u16(0).u16(0).u16(8).u16(8).u16(2).u16(4).u16(4).u16(6).u16(6))
        .pdu(0x0006, rdpgfxTestBody().u16(0).u32(1).u32(2).u16(25600).u16(0).u16(0).u16(16).u16(16))
        .pdu(0x0007, rdpgfxTestBody().u16(25600).u16(0).u16(1).u16(100).u16(50))
        .pdu(0x0008, rdpgfxTestBody().u16(25600))
        .pdu(0x0011, rdpgfxTestBody().u16(3).u16(1).u16(2).u16(3))
        .pdu(0x0015, rdpgfxTestBody().u16(0).u32(7).u32(0).u32(64).u32(32))
        .pdu(0x0003, rdpgfxTestBody().u16(0).u32(77))
        .pdu(0x000A, rdpgfxTestBody().u16(0))
        .pdu(0x000C, rdpgfxTestBody().u32(5));
    RDPGFXTestContext context;
    RDPGFXTestReader reader;
    halvane::test::LogCapture log;
    ASSERT_EQ(reader.readMessage(m.bytes.data(), m.bytes.size(), &context), 0u);
    // Seventeen PDUs give sixteen calls, because the CapsConfirm goes to the reader's hook and not
    // to the context. The order has to be that of the message.
    EXPECT_EQ(context.calls,
              (std::vector<std::string>{"reset 1024x768", "create 0 64x32 33", "map 0 at 10,20", "start 5", "command 0",
                                        "command 9", "fill 2", "s2s 2", "s2c 25600", "c2s 25600 1", "evict 25600",
                                        "import 3", "window 0 7", "delete context", "delete 0", "end 5"}));
    EXPECT_EQ(reader.events, (std::vector<std::string>{"caps 656129 32", "started 5", "ended 5"}));
    // %04X sets a least width: 0xA0301 keeps its five digits and 0x20 is filled up to 0020. The
    // same two values appear in decimal above, as 656129 and 32.
    EXPECT_TRUE(log.contains("RDPGFX.Main", kYLogLevelDebug, "RecvCapsConfirmPdu: version: 0xA0301 flags: 0x0020"));
    ASSERT_EQ(context.lastReset.monitors.size(), 1u);
    EXPECT_EQ(context.lastReset.monitors[0].right, 1023);
    EXPECT_EQ(context.lastReset.monitors[0].flags, 1u);
    // SolidFill's pixel is B, G, R, XA.
    EXPECT_EQ(context.lastFill.b, 1);
    EXPECT_EQ(context.lastFill.xa, 4);
    // Index 1 is the second rectangle, 8, 8, 9, 9, so this also checks that the array reader moves
    // on by 8 bytes per entry.
    EXPECT_EQ(context.lastFill.fillRects[1].right, 9);
    ASSERT_EQ(context.commands.size(), 2u);
    const RDPGFXSurfaceCommand& one = context.commands[0];
    // Width and height are worked out by the reader: 4 - 2 = 2 and 4 - 3 = 1. The 0 is the context
    // id, which 0x0001 does not carry.
    EXPECT_EQ((std::vector<uint32_t>{one.left, one.top, one.right, one.bottom, one.width, one.height, one.format,
                                     one.contextId, one.length}),
              (std::vector<uint32_t>{2, 3, 4, 4, 2, 1, 0x20, 0, 8}));
    EXPECT_EQ(Bytes(one.data, one.data + one.length), pixels);
    const RDPGFXSurfaceCommand& two = context.commands[1];
    EXPECT_EQ((std::vector<uint32_t>{two.left, two.right, two.width, two.contextId, two.format, two.length}),
              (std::vector<uint32_t>{0, 0, 0, 77, 0x21, 2}));
    EXPECT_EQ(two.data[1], 0xBB);

    // Without a client context the same message is read and only the frames are counted.
    RDPGFXTestReader bare;
    EXPECT_EQ(bare.readMessage(m.bytes.data(), m.bytes.size(), nullptr), 0u);
    // The capabilities, the start and the end of frame 5: the hooks run without a context as well.
    EXPECT_EQ(bare.events.size(), 3u);
}

// A metablock of one rectangle with its quantization byte and quality.
RDPGFXTestMessage rdpgfxTestMetablock(uint16_t right, uint8_t qpVal)
{
    // The result is 14 bytes long: 4 for the count, 8 for the rectangle, 2 for the pair. The
    // AVC444 lengths below build on that.
    return rdpgfxTestBody().u32(1).u16(0).u16(0).u16(right).u16(16).u8(qpVal).u8(90);
}

RDPGFXTestMessage rdpgfxTestWire1(uint16_t codecId, const RDPGFXTestMessage& data)
{
    // The length field is taken from data, so the outer fields agree and a failure has to come
    // from the codec data inside.
    return rdpgfxTestBody().u16(1).u16(codecId).u8(0x20).u16(0).u16(0).u16(64).u16(64).u32(uint32_t(data.bytes.size()))
        .raw(data.bytes);
}

TEST(RDPGFXPduReader, H264MetablocksAndTheTwoAVC444Bitstreams)
{
    RDPGFXTestContext context;
    RDPGFXTestReader reader;
    // AVC420: the metablock, then the bitstream to the end of the data.
    const RDPGFXTestMessage avc420 = rdpgfxTestMetablock(64, 0xC5).raw({0, 0, 1, 0x65});
    RDPGFXTestMessage m;
    m.pdu(0x0001, rdpgfxTestWire1(0x000B, avc420));
    ASSERT_EQ(reader.readMessage(m.bytes.data(), m.bytes.size(), &context), 0u);
    // During SurfaceCommand the command points to a local of the reader, so the context has to
    // keep its own copy of the bitstream record for checks made after readMessage returns. The
    // data pointer in that copy still leads into m.
    ASSERT_EQ(context.avc420.size(), 1u);
    const RDPGFXH264Bitstream& first = context.avc420[0];
    ASSERT_EQ(first.meta.numRegionRects, 1u);
    EXPECT_EQ(first.meta.regionRects[0].right, 64);
    // 0xC5 is 1100 0101 in binary: the low six bits give 5, and bits 6 and 7 are both set.
    const RDPGFXH264Quant q = first.meta.quantQualityVals[0];
    EXPECT_EQ((std::vector<int>{q.qpVal, q.qp, q.progressive, q.reserved, q.qualityVal}),
              (std::vector<int>{0xC5, 5, 1, 1, 90}));
    EXPECT_EQ(Bytes(first.data, first.data + first.length), (Bytes{0, 0, 1, 0x65}));

    // AVC444 with LC 0: the first stream (metablock included) runs to its declared length, the
    // second metablock and stream follow. With LC 1 the first stream is all the rest.
    const RDPGFXTestMessage stream1 = rdpgfxTestMetablock(32, 22).raw({0, 0, 1, 0x65, 0x11});
    const RDPGFXTestMessage stream2 = rdpgfxTestMetablock(48, 23).raw({0, 0, 1, 0x41});
    // Both codecs use the same layout, so the same bytes must give the same records. stream1 is 14
    // + 5 = 19 bytes long; 19 as the info word leaves the top two bits 0, which is LC 0.
    for (uint16_t codec : {0x000E, 0x000F}) {
        RDPGFXTestMessage lc0;
        lc0.pdu(0x0001, rdpgfxTestWire1(codec, rdpgfxTestBody()
                                                   .u32(uint32_t(stream1.bytes.size()))
                                                   .raw(stream1.bytes)
                                                   .raw(stream2.bytes)));
        // 1 << 30 sets LC to 1 and the declared length to 0, which the reader does not look at for
        // a lone stream.
        lc0.pdu(0x0001, rdpgfxTestWire1(codec, rdpgfxTestBody().u32(1u << 30).raw(stream2.bytes)));
        // Emptied for each codec, so that index 0 is the LC 0 record and index 1 the LC 1 record
        // of this round.
        context.avc444.clear();
        ASSERT_EQ(reader.readMessage(lc0.bytes.data(), lc0.bytes.size(), &context), 0u);
        ASSERT_EQ(context.avc444.size(), 2u);
        const RDPGFXAVC444& both = context.avc444[0];
        EXPECT_EQ(both.LC, 0);
        EXPECT_EQ(both.bitstream[0].meta.regionRects[0].right, 32);
        EXPECT_EQ(Bytes(both.bitstream[0].data, both.bitstream[0].data + both.bitstream[0].length),
                  (Bytes{0, 0, 1, 0x65, 0x11}));
        EXPECT_EQ(both.bitstream[1].meta.regionRects[0].right, 48);
        EXPECT_EQ(Bytes(both.bitstream[1].data, both.bitstream[1].data + both.bitstream[1].length),
                  (Bytes{0, 0, 1, 0x41}));
        const RDPGFXAVC444& luma = context.avc444[1];
        EXPECT_EQ(luma.LC, 1);
        // stream2 has 18 bytes, and its metablock takes 14 of them.
        EXPECT_EQ(luma.bitstream[0].length, 4u);
        EXPECT_EQ(luma.bitstream[1].length, 0u);
    }
}

TEST(RDPGFXPduReader, ContinuesAtTheDeclaredEnd)
{
    RDPGFXTestContext context;
    RDPGFXTestReader reader;
    RDPGFXTestMessage m;
    // readMessage moves on by pduLength, not by the bytes a record used. If it followed the body's
    // cursor, bytes left over behind cache slot 3 would be taken for the next header and the
    // deletion of surface 4 would be lost.
    m.pdu(0x0008, rdpgfxTestBody().u16(3), 6).pdu(0x000A, rdpgfxTestBody().u16(4));
    ASSERT_EQ(reader.readMessage(m.bytes.data(), m.bytes.size(), &context), 0u);
    EXPECT_EQ(context.calls, (std::vector<std::string>{"evict 3", "delete 4"}));
}

TEST(RDPGFXPduReader, BadMessagesEndWithTheirCode)
{
    // A PDU that would succeed, put behind the failing ones: "delete 4" among the calls would show
    // that reading went on.
    const RDPGFXTestMessage after = RDPGFXTestMessage().pdu(0x000A, rdpgfxTestBody().u16(4));
    RDPGFXTestMessage shortW2S2 = rdpgfxTestBody().u16(0).u16(0).u32(0).u8(0x20).u32(5).u8(1);
    // 0x0000, 0x000D and 0x0010 have a 0 in the size table, while 0x0016 lies behind its last
    // entry. The 17 monitors come with the 340 bytes they need, so code 12 there is due to the
    // count. The two fill rectangles need 16 bytes and the body has 8; the 10 bytes appended below
    // would make up the rest if the body were not limited to its own PDU.
    const struct {
        const char* name;
        Bytes message;
        uint32_t code;
        const char* log; // a line of tag "RDPGFX.Codec", when one is expected
    } cases[] = {
        {"cmdId 0", RDPGFXTestMessage().pdu(0x0000, rdpgfxTestBody().u32(0)).bytes, 11, nullptr},
        {"frame acknowledge", RDPGFXTestMessage().pdu(0x000D, rdpgfxTestBody().u32(0).u32(0).u32(0)).bytes, 11, nullptr},
        {"cmdId 0x10", RDPGFXTestMessage().pdu(0x0010, rdpgfxTestBody().u32(0)).bytes, 11, nullptr},
        {"cmdId 0x16", RDPGFXTestMessage().pdu(0x0016, rdpgfxTestBody().u32(0)).bytes, 11, nullptr},
        {"caps confirm of 8 bytes", RDPGFXTestMessage().pdu(0x0013, rdpgfxTestBody().u32(0).u32(4)).bytes, 13, nullptr},
        {"17 monitors", RDPGFXTestMessage().pdu(0x000E, rdpgfxTestBody().u32(64).u32(64).u32(17).raw(Bytes(340))).bytes,
         12, nullptr},
        {"reset without its pad", RDPGFXTestMessage().pdu(0x000E, rdpgfxTestBody().u32(64).u32(64).u32(0)).bytes, 12,
         nullptr},
        {"a short header", Bytes{0x0A, 0, 0, 0, 10}, 12, nullptr},
        {"pduLength below the header", RDPGFXTestMessage().u16(0x000A).u16(0).u32(4).u16(0).bytes, 13, nullptr},
        {"pduLength past the message", RDPGFXTestMessage().u16(0x000A).u16(0).u32(40).u16(0).bytes, 13, nullptr},
        {"fill rectangles past the body", RDPGFXTestMessage().pdu(0x0004, rdpgfxTestBody().u16(0).u32(0).u16(2).raw(Bytes(8))).bytes, 13, nullptr},
        {"points past the body", RDPGFXTestMessage().pdu(0x0007, rdpgfxTestBody().u16(0).u16(0).u16(1).u16(0)).bytes, 13, nullptr},
        {"wire to surface 2 past the PDU", RDPGFXTestMessage().pdu(0x0002, shortW2S2).bytes, 13, nullptr},
        {"wire to surface 1 past the PDU", RDPGFXTestMessage().pdu(0x0001, rdpgfxTestBody().u16(0).u16(0).u8(0x20)
                                                                        .u16(0).u16(0).u16(4).u16(4).u32(9).raw(Bytes(8))).bytes,
         13, "wire_to_surface_1 not enough data!"},
        {"wire to surface 1 with a reversed rectangle", RDPGFXTestMessage().pdu(0x0001, rdpgfxTestBody().u16(0).u16(0)
                                                                        .u8(0x20).u16(5).u16(0).u16(4).u16(4).u32(0)).bytes,
         13, "wire_to_surface_1 rdpgfx_read_rect16 failed with error 13"},
        {"AVC444 with LC 3", RDPGFXTestMessage().pdu(0x0001, rdpgfxTestWire1(0x000E, rdpgfxTestBody().u32(3u << 30)
                                                                                   .raw(rdpgfxTestMetablock(8, 1).bytes))).bytes,
         13, "rdpgfx_decode_AVC444 failed with error 13"},
        {"AVC444 first stream past the data", RDPGFXTestMessage().pdu(0x0001, rdpgfxTestWire1(0x000F, rdpgfxTestBody().u32(40)
                                                                                   .raw(rdpgfxTestMetablock(8, 1).bytes))).bytes,
         13, "rdpgfx_decode_AVC444v2 failed with error 13"},
        {"metablock rectangles past the data", RDPGFXTestMessage().pdu(0x0001, rdpgfxTestWire1(0x000B, rdpgfxTestBody().u32(2)
                                                                                   .raw(Bytes(10)))).bytes,
         13, "rdpgfx_read_h264_metablock failed with error 13!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RDPGFXTestContext context;
        RDPGFXTestReader reader;
        halvane::test::LogCapture log;
        // A copy, since the case itself is const and the message may grow by 10 bytes. The
        // pduLength of 40 still fails then: 32 bytes are wanted and 12 are there.
        Bytes message = c.message;
        // A cut header can only end a message.
        if (message.size() >= 8) message.insert(message.end(), after.bytes.begin(), after.bytes.end());
        EXPECT_EQ(reader.readMessage(message.data(), message.size(), &context), c.code);
        // The PDUs after the failing one are not read.
        EXPECT_TRUE(context.calls.empty() || context.calls.back() != "delete 4");
        EXPECT_TRUE(log.contains("RDPGFX.Main", kYLogLevelDebug, "fail " + std::to_string(c.code)));
        // The reader uses this tag for 0x0001 alone, so cases with other commands give null.
        if (c.log) EXPECT_TRUE(log.contains("RDPGFX.Codec", kYLogLevelDebug, c.log));
    }
    // A client context's failure is the PDU's and ends the message.
    RDPGFXTestContext refusing;
    refusing.result = 1359;
    RDPGFXTestReader reader;
    RDPGFXTestMessage two = RDPGFXTestMessage().pdu(0x0008, rdpgfxTestBody().u16(1)).raw(after.bytes);
    // The reader makes no 1359 of its own, so this is the context's result passed through
    // unchanged.
    EXPECT_EQ(reader.readMessage(two.bytes.data(), two.bytes.size(), &refusing), 1359u);
    // The refused call is recorded, the deletion behind it is not reached.
    EXPECT_EQ(refusing.calls, (std::vector<std::string>{"evict 1"}));
}

} // namespace
