// The Bonjour scanner's own rules, without a daemon: what a TXT record gives, which service
// types make which service kinds, and the service types it keeps.

#include "ZoduDideruz/NetScanner/YNetScannerBonjour.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

YSmartPtr<YString> str(const char* text) { return YString::stringWithUTF8String(text); }

// The record as an ordered map, or "none" for no dictionary.
std::string parsed(const std::string& bytes)
{
    YSmartPtr<YDictionary> record = YNetScannerBonjour::parseTXTRecord(bytes.data(), bytes.size());
    if (!record) return "none";
    // Sorted by key, so the resulting text does not depend on the order in which the dictionary
    // lists its keys.
    std::map<std::string, std::string> entries;
    YSmartPtr<YMutableArray> keys = record->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        YSmartPtr<YString> key = keys->objectAtIndexAs<YString>(i);
        entries[key->UTF8String()] = record->stringForKey(key)->UTF8String();
    }
    std::string text;
    for (const auto& [key, value] : entries)
        text += (text.empty() ? "" : " ") + key + "=" + value;
    // An empty dictionary gives "{}", which keeps it apart from no dictionary at all.
    return "{" + text + "}";
}

// One TXT entry: a length byte, then the text. The text may have at most 255 bytes, since its
// length must fit in that byte.
std::string entry(const std::string& text) { return std::string(1, char(text.size())) + text; }

} // namespace

TEST(YNetScannerBonjour, ParsesTXTRecords)
{
    // 510 bytes of entries without "=": the record is there but empty, not null.
    std::string manyOneByte;
    for (int i = 0; i < 255; ++i)
        manyOneByte += entry("x");
    // The bytes are a std::string because records may hold zeros. The row with a NUL in its key
    // passes the length 5, as the literal would otherwise end at the NUL. In the row whose length
    // runs past the end, 9 bytes are claimed and 3 follow.
    const struct {
        const char* name;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"empty", "", "none"},
        {"one zero byte", std::string(1, '\0'), "none"},
        {"one byte", "\x05", "none"},
        {"the agent's record", entry("uid=ABC") + entry("hvp=1") + entry("os=linux"), "{hvp=1 os=linux uid=ABC}"},
        {"two equals signs", entry("a=b=c") + entry("d=e"), "{d=e}"},
        {"no equals sign", entry("flag") + entry("d=e"), "{d=e}"},
        {"empty value", entry("a=") + entry("=b"), "{=b a=}"},
        {"later key wins", entry("a=1") + entry("a=2"), "{a=2}"},
        {"length past the end", entry("a=1") + "\x09" + "b=2", "{a=1}"},
        {"not UTF-8", entry("a=\xff\xfe") + entry("k\xc3=v") + entry("b=2"), "{b=2}"},
        {"NUL inside a key", entry(std::string("a\0b=1", 5)) + entry("c=3"), "{c=3}"},
        {"255 one-byte entries", manyOneByte, "{}"},
        {"zero-length entries", std::string(3, '\0') + entry("a=1"), "{a=1}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.bytes), c.expected) << c.name;
    // The pointer is checked as well as the length: 4 bytes would otherwise be enough to start
    // reading.
    EXPECT_FALSE(YNetScannerBonjour::parseTXTRecord(nullptr, 4));
}

TEST(YNetScannerBonjour, MapsServiceTypesToKinds)
{
    // The kinds are written as numbers, not as the YNetScannerService names, so a changed constant
    // shows up here.
    const struct {
        const char* type;
        int32_t kind;
    } cases[] = {
        {"_rfb._tcp", 0},          {"_rfb._tcp.", 0},     {"_rfb._tcp..", -1}, {"_ssh._tcp", 1},
        {"_net-assistant._udp", 3}, {"_hvp._tcp", 5},     {"_hvp._udp", 5},    {"_halvaneagent._tcp.", 5},
        {"_http._tcp", -1},        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(YNetScannerBonjour::serviceKindForType(str(c.type)), c.kind) << c.type;
    // Null is tested apart from the table, whose rows all go through str() and so start from real
    // text.
    EXPECT_EQ(YNetScannerBonjour::serviceKindForType(nullptr), -1);
}
