/*
 * Checks the Base64 encoder and decoder on padding, malformed text and embedded NULs, and against
 * Python's base64 module in both directions. The helpers encoded and decoded copy each result into
 * a standard container and free the C buffer, so the tests compare values and own no memory.
 */
#include "RDP/encoding/Base64.h"

#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string encoded(const std::vector<uint8_t>& bytes)
{
    char* text = crypto_base64_encode(bytes.data(), int(bytes.size()));
    // A null result becomes a text with parentheses, which no encoding can contain, so it cannot
    // pass for a valid one.
    std::string result = text ? text : "(null)";
    free(text);
    return result;
}

// The decoded bytes, or nullopt for a null buffer.
std::optional<std::vector<uint8_t>> decoded(const std::string& text)
{
    unsigned char* data = nullptr;
    // Starts at -1 so that the check for 0 proves the decoder set the length when it refused the
    // text.
    int length = -1;
    crypto_base64_decode(text.data(), int(text.size()), &data, &length);
    if (!data) {
        EXPECT_EQ(length, 0) << text;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(data, data + length);
    free(data);
    return bytes;
}

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

} // namespace

TEST(Base64, ShortInputsAndPadding)
{
    EXPECT_EQ(encoded(bytesOf("abc")), "YWJj");
    EXPECT_EQ(encoded(bytesOf("ab")), "YWI=");
    EXPECT_EQ(encoded(bytesOf("a")), "YQ==");
    // Encoding nothing gives an allocated empty text, not null, although decoding an empty text
    // does give null.
    EXPECT_EQ(encoded({}), "");
    EXPECT_EQ(decoded("YWI="), bytesOf("ab"));
    EXPECT_EQ(decoded("YQ=="), bytesOf("a"));
    EXPECT_EQ(decoded("YWJj"), bytesOf("abc"));
}

TEST(Base64, MalformedTextsGiveNull)
{
    const char* cases[] = {
        "YWI",      // length not a multiple of 4
        "Y=Ij",     // pad in the second place
        "YW=j",     // padded third place, unpadded fourth
        "YW*j",     // outside the alphabet
        "*WJj",     // outside the alphabet in the first place
        "YQ==YWJj", // pad before the last group
        "YWJj-A==", // dash of the URL-safe alphabet
        "",
    };
    for (const char* text : cases)
        EXPECT_EQ(decoded(text), std::nullopt) << text;
}

TEST(Base64, DecodingStopsAtAGroupStartingWithNul)
{
    // The explicit length keeps the NULs in the string; without it the text would end after
    // "YWJj".
    const std::string text("YWJj\0\0\0\0", 8);
    EXPECT_EQ(decoded(text), bytesOf("abc"));
}

TEST(Base64, AgreesWithPythonBothWays)
{
    // The lengths cover all three remainders modulo 3, and so each amount of padding.
    for (size_t length : {1u, 2u, 3u, 4u, 5u, 57u, 256u, 1000u}) {
        const auto bytes = halvane::test::patternBytes(length, uint32_t(length));
        const std::string ours = encoded(bytes);
        const std::string python = halvane::test::trimmed(halvane::test::runPython(
            "import base64,sys\nprint(base64.b64encode(open(sys.argv[1],\"rb\").read()).decode())", bytes));
        EXPECT_EQ(ours, python) << length;
        // With validate=True Python raises an error on characters outside the alphabet instead of
        // dropping them.
        const std::string back = halvane::test::trimmed(halvane::test::runPython(
            "import base64,sys\nprint(base64.b64decode(open(sys.argv[1],\"rb\").read(), "
            "validate=True).hex())",
            bytesOf(ours)));
        EXPECT_EQ(back, halvane::test::hex(bytes.data(), bytes.size())) << length;
        EXPECT_EQ(decoded(python), bytes) << length;
    }
}
