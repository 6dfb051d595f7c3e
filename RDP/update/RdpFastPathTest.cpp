// Fast-path output bodies: the walk over their updates, reassembly of fragments, bulk-compressed
// updates through the decompressor, unknown codes and the failures that end a PDU.

#include "RDP/update/RdpFastPath.h"
#include "RDP/update/RdpUpdateTestSupport.h"

#include "RDP/codec/BulkDecompression.h"
#include "RDP/codec/MppcCompressor.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include <memory>

namespace {

using halvane::test::rdp::addU16;
using halvane::test::rdp::bitmapUpdateBytes;
using halvane::test::rdp::surfaceBitsBytes;
using halvane::test::rdp::UpdateBytes;
using halvane::test::rdp::operator+;

// One update: its header (code, fragmentation, compression), the flags byte when compressed, the
// size and the data.
UpdateBytes fastPathUpdate(uint8_t code, uint8_t fragmentation, const UpdateBytes& data, int compressionFlags = -1)
{
    UpdateBytes b = {uint8_t(code | fragmentation << 4 | (compressionFlags >= 0 ? 0x80 : 0))};
    if (compressionFlags >= 0) b.push_back(uint8_t(compressionFlags));
    addU16(b, uint32_t(data.size()));
    return b + data;
}

class RdpFastPathTest : public halvane::test::rdp::RdpUpdateTest {
protected:
    void SetUp() override
    {
        RdpUpdateTest::SetUp();
        decompressor = bulk_context_new();
        state = fastpath_state_create(update, decompressor);
        ASSERT_TRUE(state);
    }
    void TearDown() override
    {
        fastpath_state_destroy(state);
        bulk_context_free(decompressor);
        RdpUpdateTest::TearDown();
    }
    int32_t process(UpdateBytes body)
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(body.data(), body.size(), false);
        return fastpath_process_updates(state, s.get());
    }

    rdp_mppc_dec* decompressor = nullptr;
    rdpFastPathState* state = nullptr;
};

TEST_F(RdpFastPathTest, ABodyOfTwoBytesOnlyPaints)
{
    EXPECT_EQ(process({0, 0}), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(RdpFastPathTest, UpdatesOfOnePduBetweenOnePaintBeginAndEnd)
{
    const UpdateBytes bitmap = bitmapUpdateBytes({{'a'}});
    EXPECT_EQ(process(fastPathUpdate(1, 0, bitmap) + fastPathUpdate(5, 0, {}) + fastPathUpdate(6, 0, {}) +
                      fastPathUpdate(8, 0, {1, 0, 2, 0})),
              0);
    EXPECT_EQ(events,
              (std::vector<std::string>{"begin", "bitmap a", "system 0", "system 32512", "position 1,2", "end"}));
}

TEST_F(RdpFastPathTest, FragmentsAreHandedOverOnceWithTheSummedSizeAndTheLastCode)
{
    const UpdateBytes whole = surfaceBitsBytes({'f', 'r', 'a', 'g', 's'});
    const UpdateBytes first(whole.begin(), whole.begin() + 10), next(whole.begin() + 10, whole.begin() + 20),
        last(whole.begin() + 20, whole.end());
    // A stale first fragment that is never finished is dropped by the next first one.
    EXPECT_EQ(process(fastPathUpdate(4, 2, {9, 9, 9})), 0);
    EXPECT_EQ(process(fastPathUpdate(1, 2, first) + fastPathUpdate(1, 3, next)), 0);
    EXPECT_EQ(process(fastPathUpdate(4, 1, last)), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end", "begin", "end", "begin", "bits 1 3 frags", "end"}));
}

TEST_F(RdpFastPathTest, UnknownCodesAreSkippedWithTheirWarning)
{
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    EXPECT_EQ(process(fastPathUpdate(12, 0, {1, 2, 3}) + fastPathUpdate(7, 0, {}) + fastPathUpdate(5, 0, {})), 0);
    EXPECT_EQ(diagnostics->messagesOf("hrdp.update"), "Warning recv_update (260): unknown updateCode 0xC\n"
                                                      "Warning recv_update (260): unknown updateCode 0x7\n");
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "system 0", "end"}));
}

TEST_F(RdpFastPathTest, CompressedUpdatesAreReadFromTheDecompressor)
{
    rdp_mppc_enc* encoder = mppc_enc_new(MPPC_PROTOCOL_RDP5);
    const UpdateBytes plain = bitmapUpdateBytes({UpdateBytes(300, 'z')});
    ASSERT_TRUE(compress_rdp(encoder, plain.data(), int(plain.size())));
    ASSERT_TRUE(encoder->flags & PACKET_COMPRESSED);
    const UpdateBytes packed(encoder->outputBufferPlus, encoder->outputBufferPlus + encoder->bytes_in_opb);
    const int flags = encoder->flags;
    mppc_enc_free(encoder);
    // A payload of the type that always fails costs only its own update.
    EXPECT_EQ(process(fastPathUpdate(1, 0, {1, 2, 3}, PACKET_COMPRESSED | PACKET_COMPR_TYPE_RDP61) +
                      fastPathUpdate(1, 0, packed, flags) + fastPathUpdate(5, 0, {})),
              0);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "bitmap " + std::string(300, 'z'), "system 0", "end"}));
}

TEST_F(RdpFastPathTest, FailuresEndThePdu)
{
    struct Case {
        const char* name;
        UpdateBytes body;
    } cases[] = {
        {"size past the body", fastPathUpdate(5, 0, {}) + UpdateBytes{0x05, 10, 0, 1}},
        {"a short pointer position", fastPathUpdate(8, 0, {1, 0, 2})},
        {"a bitmap update cut short", fastPathUpdate(1, 0, {1, 0, 1, 0, 0})},
        {"an unknown surface command", fastPathUpdate(4, 0, {9, 0, 0, 0})},
        {"a header without its size", UpdateBytes{0x85, 0x20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        auto diagnostics = std::make_unique<halvane::test::LogCapture>();
        EXPECT_EQ(process(c.body + fastPathUpdate(6, 0, {})), -1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "end"), 0);
        EXPECT_EQ(std::count(events.begin(), events.end(), "system 32512"), 0) << "nothing after the failure";
    }
}

TEST_F(RdpFastPathTest, ReassemblyStopsAtTheMultifragmentSize)
{
    state->reassemblyLimit = 100;
    EXPECT_EQ(process(fastPathUpdate(4, 2, UpdateBytes(60, 1))), 0);
    EXPECT_EQ(process(fastPathUpdate(4, 1, UpdateBytes(60, 1))), -1);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end", "begin"}));
    state->reassemblyLimit = 0;
    EXPECT_LE(kFastPathReassemblyLimit, 64ull << 20) << "with no size in force the fixed bound holds";
}

} // namespace
