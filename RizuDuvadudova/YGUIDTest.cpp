/*
 * Checks the byte order of the text form, which texts parse, equality and hashing, and what
 * happens when no random bytes can be had. A fixed sample gives the exact expected texts, while
 * Python's uuid module serves as an independent judge for random values. The parsing helper goes
 * through the public string factory, so blanks are trimmed as they are for any caller.
 */
#include "RizuDuvadudova/YGUID.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RandomFailure.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Turns a missing string into "(null)", so a failure appears as a mismatch in the comparison.
std::string text(const YSmartPtr<YString>& s) {
    return s && s->UTF8String() ? s->UTF8String() : "(null)";
}

YSmartPtr<YGUID> parse(const char* utf8) {
    return YGUID::guidWithString(YString::stringWithUTF8String(utf8));
}

// Each byte is its index times 0x11, so a printed pair tells which byte it came from: a text
// starting with 33 starts with byte 3.
const uint8_t kSample[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                             0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

TEST(YGUID, TextFormsPrintTheFirstGroupsReversed) {
    YSmartPtr<YGUID> guid = YGUID::guidWithBytes(kSample, kSample + 8);
    ASSERT_TRUE(guid);
    EXPECT_EQ(std::memcmp(guid->bytes(), kSample, 16), 0);
    EXPECT_EQ(text(guid->string()), "33221100-5544-7766-8899-AABBCCDDEEFF");
    EXPECT_EQ(text(guid->description()), "{33221100-5544-7766-8899-AABBCCDDEEFF}");
    EXPECT_EQ(text(YGUID::guidWithInt(1)->string()), "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(text(YGUID::guidWithInt(0x01020304)->string()), "00000000-0000-0000-0000-000001020304");
    EXPECT_EQ(text(YMake<YGUID>()->string()), "00000000-0000-0000-0000-000000000000");

    YSmartPtr<YData> data = guid->data();
    ASSERT_TRUE(data);
    ASSERT_EQ(data->length(), 16u);
    EXPECT_EQ(std::memcmp(data->bytes(), kSample, 16), 0);
}

TEST(YGUID, ParsingAcceptsBlanksAndLowerCaseOnly) {
    // The last text passes because parsing ends after the sixteenth pair and never looks at
    // "}tail".
    for (const char* good :
         {"33221100-5544-7766-8899-AABBCCDDEEFF", "  33221100-5544-7766-8899-AABBCCDDEEFF\n",
          "\t33221100-5544-7766-8899-aabbccddeeff ", "33221100-5544-7766-8899-AABBCCDDEEFF}tail"}) {
        YSmartPtr<YGUID> guid = parse(good);
        ASSERT_TRUE(guid) << good;
        EXPECT_EQ(std::memcmp(guid->bytes(), kSample, 16), 0) << good;
    }
    // An opening brace is no hex digit, and a missing hyphen fails when the fifth pair is due. The
    // signs, inner blanks and "0x" would get past number readers such as strtoul, so they make
    // sure that only plain digits count.
    for (const char* bad : {"{33221100-5544-7766-8899-AABBCCDDEEFF}", "33221100-5544-7766-8899-AABBCCDDEE",
                            "33221100-5544-7766-8899", "", "   ", "33221100-5544-7766-8899-AABBCCDDEEGF",
                            "3322110G-5544-7766-8899-AABBCCDDEEFF", "33221100 5544-7766-8899-AABBCCDDEEFF",
                            "332211005544-7766-8899-AABBCCDDEEFF", "33221100-+544-7766-8899-AABBCCDDEEFF",
                            "33221100-5544-7766-8899- ABBCCDDEEFF", "0x221100-5544-7766-8899-AABBCCDDEEFF"}) {
        EXPECT_FALSE(parse(bad)) << '"' << bad << '"';
    }
    EXPECT_FALSE(YGUID::guidWithString(nullptr));
}

TEST(YGUID, EqualityHashAndCopy) {
    YSmartPtr<YGUID> a = YGUID::guidWithBytes(kSample, kSample + 8);
    YSmartPtr<YGUID> b = parse("33221100-5544-7766-8899-AABBCCDDEEFF");
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    // The words are the sample's bytes read four at a time on a little-endian machine: 00 11 22 33
    // becomes 0x33221100.
    EXPECT_EQ(a->hash(), uint64_t{0x33221100u ^ 0x77665544u ^ 0xBBAA9988u ^ 0xFFEEDDCCu});
    EXPECT_FALSE(a->isEqual(YGUID::guidWithInt(1)));
    // A string holding the same identifier as text is still an object of another class.
    EXPECT_FALSE(a->isEqual(a->string()));
    EXPECT_FALSE(a->isEqual(nullptr));
    // copy() returns a plain object, so it is cast back before comparing. It must be a separate
    // object with equal bytes.
    YSmartPtr<YGUID> copy = YCast<YGUID>(a->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), a.get());
    EXPECT_TRUE(copy->isEqual(a));
}

// Each call writes two digits and a terminator that the next one overwrites; the last ends at
// index 32, the 33rd byte.
std::string hex(const uint8_t* bytes) {
    char buffer[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(buffer + 2 * i, 3, "%02x", bytes[i]);
    return buffer;
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Python's uuid module prints bytes_le in exactly our byte order (in lower case).
TEST(YGUID, RandomGUIDsMatchPythonsLittleEndianUUIDText) {
    HALVANE_REQUIRE_TOOL("python3");
    std::vector<YSmartPtr<YGUID>> guids;
    // The script sits in single quotes, so the shell passes its line break on unchanged. The
    // arguments added later are hex digits only and need no quoting.
    std::string command =
        "python3 -c 'import sys, uuid\nfor h in sys.argv[1:]: print(uuid.UUID(bytes_le=bytes.fromhex(h)))'";
    guids.push_back(YGUID::guidWithBytes(kSample, kSample + 8));
    for (int i = 0; i < 24; ++i)
        guids.push_back(YGUID::guid());
    std::set<std::string> distinct;
    for (const YSmartPtr<YGUID>& guid : guids) {
        // Stops the test before a null identifier is used on the next line.
        ASSERT_TRUE(guid);
        command += " " + hex(guid->bytes());
        distinct.insert(hex(guid->bytes()));
    }
    // Among 128-bit random values a repeat is practically impossible, so a smaller set means the
    // generator repeats itself.
    EXPECT_EQ(distinct.size(), guids.size());

    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    // The output has been read to its end by now; a status other than 0 means the shell or the
    // script failed and the lines cannot be relied on.
    ASSERT_EQ(pclose(pipe), 0);

    std::istringstream lines(output);
    std::string line;
    size_t index = 0;
    while (std::getline(lines, line)) {
        // Python prints one line for each argument in order, so the index pairs line and
        // identifier. This check stops on surplus lines before the vector is read past its end,
        // and the count after the loop catches missing ones.
        ASSERT_LT(index, guids.size());
        EXPECT_EQ(text(guids[index]->string()), upper(line));
        YSmartPtr<YGUID> back = parse(line.c_str());
        ASSERT_TRUE(back) << line;
        EXPECT_TRUE(back->isEqual(guids[index])) << line;
        ++index;
    }
    EXPECT_EQ(index, guids.size());
}

// The kernel's generator failing must give no GUID at all (and a warning), never bytes from a
// weaker source.
TEST(YGUID, NoGUIDWhenTheRandomGeneratorFails)
{
    halvane::test::LogCapture log;
    bool filtered = false;
    YSmartPtr<YGUID> guid;
    // A seccomp filter cannot be taken off a thread again, so it goes on a short-lived one and the
    // other tests keep a working generator. Joining first makes both results readable here.
    std::thread([&] {
        filtered = halvane::test::failGetrandomOnThisThread();
        if (filtered) guid = YGUID::guid();
    }).join();
    // Without the filter no identifier is requested and guid is null anyway, so the check below
    // would pass without having tested anything.
    HALVANE_REQUIRE(filtered, "seccomp filters are not available here");
    EXPECT_FALSE(guid) << "a GUID was made without random bytes";
    EXPECT_TRUE(log.contains("YGUID", kYLogLevelWarn, "random"));
}

} // namespace
