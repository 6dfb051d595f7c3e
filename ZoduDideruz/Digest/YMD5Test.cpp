/*
 * Checks the MD5 wrapper against fixed digests, Python's hashlib and its own failure rules. The
 * one-shot digest goes through md5Hex, while the piecewise and context tests drive init, update
 * and final by hand, in that order. The last two tests cover the life of a context: what final
 * leaves behind, and what happens when final is not called.
 */
#include "ZoduDideruz/Digest/YMD5.h"

#include "RizuDuvadudova/YMutableString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

// Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a function
// that returns a string.
std::string md5Hex(const void* bytes, size_t length)
{
    uint8_t out[kYMD5DigestLength];
    EXPECT_EQ(YMD5::digest(bytes, length, out), 0);
    return halvane::test::hex(out, sizeof out);
}

TEST(YMD5, EqualsTheRFCTestSuite)
{
    // Lengths come from strlen, so a text with a zero byte would be cut short here. The 80 digits
    // of the last case run past one 64-byte block.
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(md5Hex(c.text, strlen(c.text)), c.digest) << c.text;
}

// Lengths around the 56-byte padding boundary and the 64-byte block, fed at once and in
// pieces of 1, 3 and 7 bytes, against Python's hashlib.
TEST(YMD5, BlockBoundariesAndPiecewiseFeedingMatchHashlib)
{
    HALVANE_REQUIRE_TOOL("python3");
    const size_t lengths[] = {0, 1, 55, 56, 63, 64, 65, 127, 128, 1000};
    const std::vector<uint8_t> bytes = halvane::test::patternBytes(1000, 5);
    std::string script = "import hashlib,sys\nd=open(sys.argv[1],\"rb\").read()\nfor n in [";
    for (size_t n : lengths)
        script += std::to_string(n) + ",";
    // Python prints one digest per line in the order of lengths, and the loop below reads them
    // back in that same order.
    std::istringstream output(
        halvane::test::runPython(script + "]: print(hashlib.md5(d[:n]).hexdigest())", bytes));
    for (size_t length : lengths) {
        std::string expected;
        ASSERT_TRUE(output >> expected) << "no digest from hashlib for " << length;
        EXPECT_EQ(md5Hex(bytes.data(), length), expected) << length;
        for (size_t piece : {1u, 3u, 7u}) {
            YSmartPtr<YMD5> md5 = YMake<YMD5>();
            YMD5::init(md5.get());
            // The last piece is cut to what is left: 1000 bytes in sevens end with a piece of 6.
            // For length 0 the loop does not run, so final follows init directly.
            for (size_t at = 0; at < length; at += piece)
                YMD5::update(md5.get(), bytes.data() + at, std::min(piece, length - at));
            uint8_t out[kYMD5DigestLength];
            EXPECT_EQ(YMD5::final(md5.get(), out), 0);
            EXPECT_EQ(halvane::test::hex(out, sizeof out), expected) << length << " in pieces of " << piece;
        }
    }
}

TEST(YMD5, HexDigestOfStringInBothCases)
{
    YSmartPtr<YString> empty = YString::string();
    // The std::string copies the characters while the temporary result is still alive, and makes
    // the comparison one of text, not of pointers.
    EXPECT_EQ(std::string(YMD5::hexDigestOfString(empty, false)->UTF8String()),
              "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(std::string(YMD5::hexDigestOfString(empty, true)->UTF8String()),
              "D41D8CD98F00B204E9800998ECF8427E");
    // The UTF-8 bytes of the text are digested: "é" is C3 A9.
    YSmartPtr<YString> accented = YString::stringWithUTF8String("caf\xc3\xa9");
    EXPECT_EQ(std::string(YMD5::hexDigestOfString(accented, false)->UTF8String()), md5Hex("caf\xc3\xa9", 5));
    EXPECT_FALSE(YMD5::hexDigestOfString(nullptr, false));
}

TEST(YMD5, FinalClearsTheContext)
{
    YMD5Context context;
    YMD5::init(&context);
    YMD5::update(&context, "abc", 3);
    uint8_t out[kYMD5DigestLength];
    EXPECT_EQ(YMD5::final(&context, out), 0);
    EXPECT_EQ(halvane::test::hex(out, sizeof out), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(context.state, nullptr);
    // A cleared context gives no digest until it is initialised again.
    EXPECT_EQ(YMD5::final(&context, out), -1);
    EXPECT_EQ(halvane::test::hex(out, sizeof out), std::string(32, '0'));
    // The digest that follows is that of no bytes, which shows that nothing of "abc" survived into
    // the restarted context.
    YMD5::init(&context);
    EXPECT_EQ(YMD5::final(&context, out), 0);
    EXPECT_EQ(halvane::test::hex(out, sizeof out), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(YMD5, ContextDroppedWithoutFinalLeaksNothing)
{
    // Nothing is asserted: the destructor runs at the end of the scope, and a leak checker such as
    // LeakSanitizer has to report a digest state left behind.
    YMD5Context context;
    YMD5::init(&context);
    YMD5::update(&context, "abc", 3);
}

} // namespace
