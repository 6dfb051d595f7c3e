// The chat packets this client sends: the text limits and chunk cuts, the message hash against
// Python's hashlib, and the wire form of each packet as plistlib reads it.

#include "Client/Desktop/Sources/Models/Chat/HVChatPackets.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatTestSupport.h"

#include "RizuDuvadudova/YMutableString.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test;
using namespace halvane::test::chat;

// The result has count times the length of the unit, so 64000 emoji of two UTF-16 units each make
// 128,000 units.
std::u16string times(const std::u16string& unit, uint64_t count)
{
    std::u16string text;
    for (uint64_t i = 0; i < count; ++i) text += unit;
    return text;
}

// The length is passed in UTF-16 units, not characters. The cast relies on YUniChar being 16 bits
// wide like char16_t.
YSmartPtr<YString> text16(const std::u16string& text)
{
    return YString::stringWithCharacters(reinterpret_cast<const YUniChar*>(text.data()), text.size());
}

// No unit of a surrogate pair stands without its other half.
bool isValidUTF16(const YString* text)
{
    for (uint64_t i = 0; i < text->length(); ++i) {
        YUniChar unit = text->characterAtIndex(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high half at the very end is what a cut through a pair leaves on the first chunk;
            // the branch for a low half below catches the other side, at the start of the next
            // chunk.
            if (i + 1 >= text->length()) return false;
            // Steps over the low half too, or the next pass would take it for a lone one.
            YUniChar next = text->characterAtIndex(++i);
            if (next < 0xDC00 || next > 0xDFFF) return false;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

TEST(HVChatPackets, TextsAreLimitedAndCutBetweenCodePoints)
{
    const std::u16string emoji = u"\U0001F600";
    // In the case with a pair at the cut, 3999 letters, the emoji and "b" make 4002 units. Unit
    // 4000 is the emoji's second half, so the first chunk stops at 3999 and the second holds the
    // remaining 3.
    struct Case {
        const char* name;
        YSmartPtr<YString> text;
        std::vector<uint64_t> lengths; // of the chunks; a single entry repeats for `count` chunks
        uint64_t count;
    } cases[] = {
        {"empty", text16(u""), {}, 0},
        {"one chunk", text16(times(u"a", 4000)), {4000}, 1},
        {"one unit over", text16(times(u"a", 4001)), {4000, 1}, 2},
        {"beyond the limit", text16(times(u"a", 200000)), {4000}, 32},
        {"pair at the chunk cut", text16(times(u"a", 3999) + emoji + u"b"), {3999, 3}, 2},
        {"pairs all along, aligned", text16(times(emoji, 64000)), {4000}, 32},
        // "a" then pairs: every cut at an even index falls inside a pair, the 128,000 one too,
        // so 127,999 units go out.
        {"pairs all along, shifted", text16(u"a" + times(emoji, 70000)), {3999, 4000}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<YArray> chunks = HVChatPackets::textChunks(c.text);
        ASSERT_EQ(chunks->count(), c.count);
        uint64_t total = 0;
        for (uint64_t i = 0; i < chunks->count(); ++i) {
            YSmartPtr<YString> chunk = chunks->stringAtIndex(i);
            // Past the listed lengths the last one repeats: the shifted case is 3999 and then 31
            // times 4000, 127,999 in all. The empty case has no chunks, so back() is not reached
            // on its empty list.
            uint64_t expected = i < c.lengths.size() ? c.lengths[i] : c.lengths.back();
            EXPECT_EQ(chunk->length(), expected) << "chunk " << i;
            EXPECT_TRUE(isValidUTF16(chunk)) << "chunk " << i;
            total += chunk->length();
        }
        // Together the chunks are the start of the text.
        if (c.count) EXPECT_TRUE(c.text->substringToIndex(total)->isEqualToString(
                         YArray::arrayWithArray(chunks)->componentsJoinedByString(YStr(""))));
    }
    // Null gives an empty array, not a null pointer.
    EXPECT_EQ(HVChatPackets::textChunks(nullptr)->count(), 0u);
}

TEST(HVChatPackets, HashIsMD5OfChunkAndTimeAsPythonComputesIt)
{
    // The same number is written out again in the Python script below; the two must change
    // together.
    const double time = 787654321.123456;
    // The cases are plain ASCII, multi-byte UTF-8 and an empty chunk, where only the time is
    // hashed. The second literal is split before the "e" because a hexadecimal escape would
    // otherwise swallow it as another digit.
    struct Case {
        const char* chunk;
    } cases[] = {{"a"}, {"Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80"}, {""}};
    std::string script = "import hashlib\n";
    std::string ours;
    for (const Case& c : cases) {
        YSmartPtr<YString> hash = HVChatPackets::messageHash(YStr(c.chunk), time);
        ASSERT_TRUE(hash);
        EXPECT_EQ(hash->length(), 32u);
        ours += utf8(hash) + "\n";
        // The chunk travels as hexadecimal bytes, so quotes and non-ASCII text need no escaping in
        // the script. One script covers all cases, which starts Python once.
        script += "print(hashlib.md5(bytes.fromhex(\"" + hex(c.chunk, strlen(c.chunk)) +
                  "\") + (\"%f\" % 787654321.123456).encode()).hexdigest().upper())\n";
    }
    EXPECT_EQ(trimmed(ours), trimmed(runPython(script, {})));
}

TEST(HVChatPackets, PacketsOnTheWire)
{
    YSmartPtr<YString> chat = s("C1");
    YSmartPtr<YArray> uids = arr({num(7), num(9)});
    // The expected JSON has its keys in sorted order because wireJSON sorts them. The hash in the
    // "text" case belongs to "hi" at time 0.5, so changing either calls for a new digest.
    struct Case {
        const char* name;
        YSmartPtr<YDictionary> packet;
        const char* json;
    } cases[] = {
        {"typing", HVChatPackets::presencePacket(chat, "typing", nullptr),
         R"({"chatuid":"C1","content":[{"type":"typing"}],"tag":"presence"})"},
        {"delivered", HVChatPackets::presencePacket(chat, "delivered", uids),
         R"({"chatuid":"C1","content":[{"type":"delivered","uids":[7,9]}],"tag":"presence"})"},
        {"read", HVChatPackets::presencePacket(chat, "read", uids),
         R"({"chatuid":"C1","content":[{"type":"read","uids":[7,9]}],"tag":"presence"})"},
        {"chats", HVChatPackets::queryPacket("get-chats"), R"({"content":[{"query":"get-chats"}],"tag":"iq"})"},
        {"undelivered", HVChatPackets::queryPacket("get-undelivered"),
         R"({"content":[{"query":"get-undelivered"}],"tag":"iq"})"},
        {"history, nothing held", HVChatPackets::historyPacket(chat, nullptr),
         R"({"content":[{"chatuid":"C1","count":30,"from":0,"query":"get-history"}],"tag":"iq"})"},
        {"history from a uid", HVChatPackets::historyPacket(chat, num(4711)),
         R"({"content":[{"chatuid":"C1","count":30,"from":4711,"query":"get-history"}],"tag":"iq"})"},
        {"text", HVChatPackets::messagePacket(chat, arr({HVChatPackets::messageItem(s("hi"), 1, 0.5)})),
         R"({"chatuid":"C1","content":[{"body":"hi","hash":")"
         "957928FEBE1457DF9C943240E5046599"
         R"(","tmpuid":1,"type":"chat"}],"tag":"message"})"},
    };
    std::string expected = "[";
    std::vector<YSmartPtr<YDictionary>> packets;
    for (const Case& c : cases) {
        // The comma depends on packets still being empty for the first case, so the text is added
        // before the packet is.
        expected += std::string(packets.empty() ? "" : ",") + c.json;
        packets.push_back(c.packet);
    }
    expected += "]";
    EXPECT_EQ(wireJSON(packets), expected);
}

} // namespace
