// The MPPC compressor: its packets over one connection decode back to the input both with an
// independent Python decoder (Tests/RDPCodec/mppc.py) and with the client's own decompressor.

#include "RDP/codec/BulkDecompression.h"
#include "RDP/codec/MppcCompressor.h"
#include "RDP/codec/ScreenLikeBytesForTests.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The ASSERT macros return from a test early, so ownership sits in unique_ptr and both contexts
// are released on that path too.
struct EncDeleter {
    void operator()(rdp_mppc_enc* e) const { mppc_enc_free(e); }
};
using Enc = std::unique_ptr<rdp_mppc_enc, EncDeleter>;
struct DecDeleter {
    void operator()(rdp_mppc_dec* d) const { bulk_context_free(d); }
};
using Dec = std::unique_ptr<rdp_mppc_dec, DecDeleter>;

std::vector<uint8_t> noise(std::mt19937& rng, size_t size)
{
    std::vector<uint8_t> out(size);
    for (uint8_t& b : out) b = uint8_t(rng());
    return out;
}

// One compressor and one decompressor live through all 60 PDUs, since a copy may reach back into
// earlier packets. Only compressed packets are decoded, and their inputs are kept in the same
// order for the Python pass at the end.
TEST(MppcCompressor, PacketsOfOneConnectionDecodeBackTwice)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::mt19937 rng(11);
    Enc enc(mppc_enc_new(MPPC_PROTOCOL_RDP5));
    Dec dec(bulk_context_new());
    std::vector<std::vector<uint8_t>> inputs;
    std::string packets = "decode\n";
    bool expectRestart = false;
    int compressed = 0, plain = 0;
    for (int i = 0; i < 60; i++) {
        // Every ninth PDU, from i = 8 to i = 53, is noise: six of the 60, each meant to fail to
        // shrink and force a restart in mid-stream.
        std::vector<uint8_t> pdu = i % 9 == 8 ? noise(rng, 2000 + rng() % 4000)
                                              : halvane::test::screenLikeBytes(rng, 200 + rng() % 16000);
        ASSERT_TRUE(compress_rdp(enc.get(), pdu.data(), int(pdu.size())));
        int flags = enc->flags;
        if (i == 0) EXPECT_TRUE(flags & PACKET_AT_FRONT) << "the first packet starts the history";
        if (!(flags & PACKET_COMPRESSED)) {
            // Sent as it is; the next compressed packet restarts both histories.
            EXPECT_EQ(flags, PACKET_COMPR_TYPE_64K);
            expectRestart = true;
            plain++;
            continue;
        }
        if (expectRestart) {
            EXPECT_EQ(flags & (PACKET_FLUSHED | PACKET_AT_FRONT), PACKET_FLUSHED | PACKET_AT_FRONT) << "packet " << i;
            expectRestart = false;
        }
        compressed++;
        // Copied out because the next call to compress_rdp reuses the output buffer.
        std::vector<uint8_t> packet(enc->outputBufferPlus, enc->outputBufferPlus + enc->bytes_in_opb);
        EXPECT_LT(packet.size(), pdu.size());
        uint32_t offset = 0, length = 0;
        ASSERT_EQ(mppc_decompress(dec.get(), packet.data(), int(packet.size()), flags, &offset, &length), 1)
            << "packet " << i;
        // offset and length locate this packet's bytes in the decompressor's history. A mismatch
        // ends the test, because later packets could copy from the wrong history.
        ASSERT_EQ(std::vector<uint8_t>(dec->history_buf + offset, dec->history_buf + offset + length), pdu)
            << "packet " << i;
        packets += std::to_string(flags) + " " + halvane::test::hex(packet.data(), packet.size()) + "\n";
        inputs.push_back(pdu);
    }
    EXPECT_GT(compressed, 30);
    EXPECT_GT(plain, 0) << "the noise PDUs should not shrink";

    std::istringstream lines(halvane::test::runOnBytes(
        "/usr/bin/python3 " + halvane::test::sourcePath("Tests/RDPCodec/mppc.py").string(),
        std::vector<uint8_t>(packets.begin(), packets.end())));
    size_t index = 0;
    for (std::string line; std::getline(lines, line); index++) {
        std::istringstream fields(line);
        std::string offset, output;
        fields >> offset >> output;
        // Stops before an extra line would index past inputs; the count after the loop catches
        // missing lines. offset is read only to reach the output field.
        ASSERT_LT(index, inputs.size());
        EXPECT_EQ(output, halvane::test::hex(inputs[index].data(), inputs[index].size())) << "packet " << index;
    }
    EXPECT_EQ(index, inputs.size());
}

TEST(MppcCompressor, IncompressibleInputOfTheFullLengthStaysInsideTheOutput)
{
    std::mt19937 rng(3);
    Enc enc(mppc_enc_new(MPPC_PROTOCOL_RDP5));
    // Exactly the buffer's length of noise: ASan sees any byte written past the output buffer.
    std::vector<uint8_t> pdu = noise(rng, 65536);
    // A literal costs 8 bits below 0x80 and 9 from there up, about 8.5 on average for noise, so
    // the sink fills before the input is used up. The call still returns true, with the flush held
    // for the next compressed packet.
    ASSERT_TRUE(compress_rdp(enc.get(), pdu.data(), int(pdu.size())));
    EXPECT_FALSE(enc->flags & PACKET_COMPRESSED);
    EXPECT_EQ(enc->flagsHold & PACKET_FLUSHED, PACKET_FLUSHED);
    std::vector<uint8_t> text(1000, 'a');
    // Two literals take 16 bits, then one copy at offset 1 covers the other 998 bytes: 11 bits of
    // offset and 18 of length. That makes 45 bits, or 6 bytes, so this packet compresses and
    // carries the held flags.
    ASSERT_TRUE(compress_rdp(enc.get(), text.data(), int(text.size())));
    EXPECT_EQ(enc->flags, PACKET_COMPR_TYPE_64K | PACKET_COMPRESSED | PACKET_FLUSHED | PACKET_AT_FRONT);
}

TEST(MppcCompressor, RefusedCalls)
{
    EXPECT_EQ(mppc_enc_new(0), nullptr);
    EXPECT_EQ(mppc_enc_new(3), nullptr);
    mppc_enc_free(nullptr);
    // Creating an RDP 4.0 compressor works; the refusal comes from compress_rdp.
    Enc rdp4(mppc_enc_new(MPPC_PROTOCOL_RDP4));
    ASSERT_NE(rdp4, nullptr);
    EXPECT_EQ(rdp4->buf_len, 8192);
    const uint8_t data[16] = {1, 2, 3};
    EXPECT_FALSE(compress_rdp(rdp4.get(), data, 16)); // RDP 4.0 compression is not provided
    Enc enc(mppc_enc_new(MPPC_PROTOCOL_RDP5));
    // One byte above buf_len, the smallest length refused as too long.
    std::vector<uint8_t> tooLong(65537);
    EXPECT_FALSE(compress_rdp(enc.get(), tooLong.data(), int(tooLong.size())));
    EXPECT_FALSE(compress_rdp(enc.get(), data, 0));
    EXPECT_FALSE(compress_rdp(enc.get(), nullptr, 16));
    EXPECT_FALSE(compress_rdp(nullptr, data, 16));
}

} // namespace
