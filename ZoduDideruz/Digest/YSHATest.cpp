/*
 * Checks the SHA wrapper against fixed digests, hashlib and the openssl command, then its refusals
 * and the reuse of its buffer. hexOf turns each result into text, so a refused digest shows up as
 * a mismatch instead of a crash. The comparisons with other tools walk kSizes, and the hashlib
 * test relies on the order of that array.
 */
#include "ZoduDideruz/Digest/YSHA.h"

#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

std::string hexOf(const YData* data)
{
    return data ? halvane::test::hex(data->bytes(), data->length()) : std::string("<null>");
}

const int32_t kSizes[] = {160, 224, 256};

// Any size but 160 and 224 is named sha256, which is enough for the values in kSizes.
const char* opensslName(int32_t size)
{
    return size == 160 ? "sha1" : size == 224 ? "sha224" : "sha256";
}

TEST(YSHA, EqualsThePublishedExamples)
{
    // The 56-byte text is the shortest here that needs a second block: padding takes at least 9
    // bytes, and 56 + 9 is more than 64.
    const struct {
        int32_t size;
        const char* text;
        const char* digest;
    } cases[] = {
        {160, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {160, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {224, "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        {224, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {256, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases) {
        YSmartPtr<YData> data = YData::dataWithBytes(c.text, strlen(c.text));
        EXPECT_EQ(hexOf(YSHA::digestOfData(c.size, data)), c.digest) << c.size << " " << c.text;
    }
    // The three named shortcuts must agree with digestOfData for the same text.
    YSmartPtr<YData> abc = YData::dataWithBytes("abc", 3);
    EXPECT_EQ(hexOf(YSHA::sha1OfData(abc)), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hexOf(YSHA::sha224OfData(abc)), "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7");
    EXPECT_EQ(hexOf(YSHA::sha256OfData(abc)),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(YSHA, BlockBoundariesAndPiecewiseFeedingMatchHashlib)
{
    HALVANE_REQUIRE_TOOL("python3");
    // With 9 bytes of padding at least, 55 bytes still fill one block (55 + 9 = 64) and 56 need
    // two. 119 and 120 are the same edge one block later.
    const size_t lengths[] = {0, 55, 56, 63, 64, 65, 119, 120, 1000};
    const std::vector<uint8_t> bytes = halvane::test::patternBytes(1000, 9);
    std::string script = "import hashlib,sys\nd=open(sys.argv[1],\"rb\").read()\nfor n in [";
    for (size_t n : lengths)
        script += std::to_string(n) + ",";
    // Each line holds the three digests of one length. Reading with >> skips spaces and newlines
    // alike, so the nested loops must take lengths first and then sizes in the order 160, 224,
    // 256.
    std::istringstream output(halvane::test::runPython(
        script + "]: print(hashlib.sha1(d[:n]).hexdigest(), hashlib.sha224(d[:n]).hexdigest(), "
                 "hashlib.sha256(d[:n]).hexdigest())",
        bytes));
    for (size_t length : lengths) {
        for (int32_t size : kSizes) {
            std::string expected;
            ASSERT_TRUE(output >> expected) << "no digest from hashlib for " << length;
            YSmartPtr<YData> data = YData::dataWithBytes(bytes.data(), length);
            EXPECT_EQ(hexOf(YSHA::digestOfData(size, data)), expected) << size << "/" << length;
            // Pieces of 64 match the block size, while pieces of 5 straddle it: the thirteenth
            // covers bytes 60 to 64.
            for (size_t piece : {1u, 5u, 64u}) {
                YSmartPtr<YSHA> sha = YMake<YSHA>(size);
                for (size_t at = 0; at < length; at += piece)
                    ASSERT_EQ(sha->update(bytes.data() + at, std::min(piece, length - at)), 0);
                EXPECT_EQ(hexOf(sha->finish()), expected)
                    << size << "/" << length << " in pieces of " << piece;
            }
        }
    }
}

TEST(YSHA, MatchesOpenSSLDgst)
{
    HALVANE_REQUIRE_TOOL("openssl");
    const std::vector<uint8_t> bytes = halvane::test::patternBytes(5000, 7);
    for (int32_t size : kSizes) {
        // With -r the command prints the digest first, then a space and the input's name, so the
        // text before the first space is compared.
        const std::string line =
            halvane::test::runOnBytes(std::string("openssl dgst -r -") + opensslName(size), bytes);
        YSmartPtr<YData> data = YData::dataWithBytes(bytes.data(), bytes.size());
        EXPECT_EQ(hexOf(YSHA::digestOfData(size, data)), line.substr(0, line.find(' '))) << size;
    }
}

TEST(YSHA, UnsupportedSizesRefuse)
{
    // 384 and 512 are real SHA-2 sizes, yet this class does not take them. 128 divides evenly into
    // 32-bit words, which shows that the list of sizes decides and not the division.
    for (int32_t size : {384, 512, 0, -1, 128}) {
        YSHA sha(size);
        EXPECT_EQ(sha.update("abc", 3), -1) << size;
        EXPECT_FALSE(sha.finish()) << size;
        EXPECT_FALSE(YSHA::digestOfData(size, YData::dataWithBytes("abc", 3))) << size;
    }
}

TEST(YSHA, FinishReusesItsBufferAndNeedsAReset)
{
    YSmartPtr<YSHA> sha = YSHA::sha256();
    ASSERT_EQ(sha->update("abc", 3), 0);
    YSmartPtr<YMutableData> first = sha->finish();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->length(), 32u);
    // Feeding a finished object without a reset would continue a closed message: refused.
    EXPECT_EQ(sha->update("x", 1), -1);
    EXPECT_FALSE(sha->finish());
    sha->reset();
    // Empty data is accepted after the reset and adds nothing, so the second digest is that of the
    // empty message.
    ASSERT_EQ(sha->updateWithData(YData::dataWithBytes("", 0)), 0);
    YSmartPtr<YMutableData> second = sha->finish();
    ASSERT_TRUE(second);
    // Both pointers name one buffer, so first now reads as the second digest as well.
    EXPECT_EQ(second.get(), first.get());
    EXPECT_EQ(hexOf(second), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

} // namespace
