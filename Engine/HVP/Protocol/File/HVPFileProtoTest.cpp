// The FILE channel's messages against a Python coder written from the channel's description
// (Tests/HVPAgent/file_messages.py): every type decodes what Python encodes to the same fields
// and encodes them back to the same bytes; the wire examples; cut and hostile messages.

#include "Engine/HVP/Protocol/File/HVPFileProto.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The single quotes keep a path with spaces together as one shell argument. The tool's whole
// output comes back as text, which the two callers below split into lines.
std::string pythonTool(const std::string& command, const std::string& file)
{
    const std::string tool = halvane::test::sourcePath("Tests/HVPAgent/file_tool.py").string();
    return halvane::test::commandOutput("python3 '" + tool + "' " + command + " '" + file + "'");
}

// Python's encoding of each record of the JSON list, one message a line.
std::vector<std::vector<uint8_t>> pythonEncode(const std::string& json)
{
    const std::string file = testing::TempDir() + "/file-records.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Python opens it.
    std::ofstream(file) << json;
    std::vector<std::vector<uint8_t>> messages;
    std::istringstream lines(pythonTool("encode", file));
    // Each line of hex becomes one message in the order of the records. Nothing is checked here,
    // so callers compare the number of messages with what they expect before they index into them.
    for (std::string line; std::getline(lines, line);) messages.push_back(halvane::test::fromHex(line));
    return messages;
}

// Python's reading of each message, in one run.
std::vector<std::string> pythonDecode(const std::vector<std::vector<uint8_t>>& messages)
{
    const std::string file = testing::TempDir() + "/file-messages.txt";
    {
        // The inner scope closes the stream, so the last lines are on disk before the tool reads
        // the file.
        std::ofstream out(file);
        for (const auto& message : messages) out << halvane::test::hex(message.data(), message.size()) << "\n";
    }
    std::vector<std::string> records;
    std::istringstream lines(pythonTool("decode-lines", file));
    // Line i is the reading of message i; the tests rely on this order when they pair the two
    // vectors by index.
    for (std::string line; std::getline(lines, line);) records.push_back(line);
    return records;
}

// A JSON object with sorted keys, as Python's json.dumps(sort_keys=True) writes it compactly.
class Json {
public:
    // Takes a value that is already JSON, and the typed setters end here too. Setting a key twice
    // keeps the later value. Returning the object lets calls be chained.
    Json& raw(const std::string& key, const std::string& value)
    {
        fields_[key] = value;
        return *this;
    }
    Json& number(const std::string& key, long long value) { return raw(key, std::to_string(value)); }
    Json& flag(const std::string& key, bool value) { return raw(key, value ? "true" : "false"); }
    Json& text(const std::string& key, const YString* value) { return raw(key, quoted(value)); }
    Json& hex(const std::string& key, const uint8_t* data, uint64_t length)
    {
        return raw(key, "\"" + halvane::test::hex(data, length) + "\"");
    }
    std::string str() const
    {
        std::string out = "{";
        // The size is above 1 as soon as something follows the opening brace, so a comma goes
        // before each field except the first: id 0 and type 1 give {"id":0,"type":1}.
        for (const auto& [key, value] : fields_) out += (out.size() > 1 ? "," : "") + ("\"" + key + "\":" + value);
        return out + "}";
    }
    static std::string quoted(const YString* value)
    {
        // An absent string becomes the bare word null, which keeps it distinct from an empty
        // string in quotes.
        if (!value) return "null";
        std::string out = "\"";
        for (const char* c = value->UTF8String(); *c; ++c) {
            // Only quotes and backslashes are escaped, so C:\Users\a comes out as C:\\Users\\a.
            // Other bytes, including those of non-ASCII letters, pass through as UTF-8, and the
            // Python side has to print them the same way for the texts to match.
            if (*c == '"' || *c == '\\') out += '\\';
            out += *c;
        }
        return out + "\"";
    }
    static std::string list(const std::vector<std::string>& items)
    {
        std::string out = "[";
        for (const std::string& item : items) out += (out.size() > 1 ? "," : "") + item;
        return out + "]";
    }

private:
    // The map keeps its keys sorted, so the text does not depend on the order in which a case of
    // dump sets its fields. Plain string comparison with Python's output needs this.
    std::map<std::string, std::string> fields_;
};

// Names the attributes that are present and leaves out the others, so an empty dictionary gives
// {}. The dictionary is used without a check and must not be null.
std::string attributesJson(const YDictionary* attributes)
{
    Json json;
    const std::pair<const char*, const char*> dates[] = {
        {kYFileManagerFileCreationDate, "creation"},
        {kYFileManagerFileModificationDate, "modification"},
        {kYFileManagerAttributeModificationDate, "attribute_modification"},
        {kYFileManagerAccessDate, "access"},
        {kHVPFileAttributeBackupDate, "backup"},
    };
    // Dates are held as seconds in a double, while the JSON has whole milliseconds. Rounding to
    // the nearest, instead of cutting off the fraction, recovers the integer when the product
    // falls just short of it; -1.5 seconds gives -1500.
    for (const auto& [key, name] : dates)
        if (YSmartPtr<YDate> date = attributes->objectForKeyAs<YDate>(YFileAttributeString(key).get()))
            json.number(name, std::llround(date->timeIntervalSinceReferenceDate() * 1000.0));
    // The mode is printed in decimal, so octal 0644 appears as 420.
    if (YSmartPtr<YNumber> mode = attributes->numberForKey(YFileAttributeString(kYFilePosixPermissions).get()))
        json.number("permissions", mode->longLongValue());
    return json.str();
}

template <class Message> YResult decodeInto(YReadByteBuffer* reader, Message* message)
{
    return message->decode(reader);
}

// Decodes one message and writes its fields as the Python decoder names them; "error N" when it
// fails. Every type but the read-directory reply is encoded again into `again`.
std::string dump(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* again = nullptr)
{
    // One reader serves both the envelope and the body: HVPFileReadEnvelope leaves it at the first
    // byte of the body, where run continues.
    YReadByteBuffer reader(bytes.data(), bytes.size());
    uint8_t type = 0;
    int64_t id = 0;
    if (YResult r = HVPFileReadEnvelope(&reader, &type, &id); r < 0) return "error " + std::to_string(r);
    Json json;
    json.number("type", type).number("id", id);
    // Measured before the body is decoded, because decoding moves the reader. The read-directory
    // reply needs this length to tell a missing entry count from a count of 0.
    const uint64_t bodyLength = reader.remaining();
    YWriteByteBuffer out;
    YResult result = kYResultNotImplemented;
    // Shared by all the cases: decodes the body into a fresh message, lets describe put its fields
    // into json, then encodes the message under the same id. A failed decode skips describe and
    // leaves its code in result, which is turned into the error text after the switch.
    auto run = [&](auto message, auto describe) {
        result = message.decode(&reader);
        if (result < 0) return;
        describe(message);
        // The bytes are copied because out is local to dump. When encoding fails, `again` keeps
        // what it held before, and dump still returns the fields.
        if (HVPFileWriteMessage(&out, id, message) == 0 && again)
            *again = std::vector<uint8_t>(out.bytes(), out.bytes() + out.length());
    };
    switch (type) {
    case 1:
        run(HVPFileMsgClientCaps(), [&](auto& m) { json.number("flags", m.flags); });
        break;
    case 2:
        run(HVPFileMsgServerCaps(), [&](auto& m) {
            std::vector<std::string> values;
            // The uint8_t is promoted to int for to_string, so 255 is written as the number 255
            // and not as a character.
            for (uint8_t v : m.values) values.push_back(std::to_string(v));
            json.number("flags", m.flags).raw("values", Json::list(values)).number("capability", m.capability);
        });
        break;
    case 3:
        run(HVPFileMsgStatus(), [&](auto& m) {
            json.number("result", m.result).text("first", m.firstText.get()).text("second", m.secondText.get());
        });
        break;
    case 10:
        run(HVPFileMsgOpenFile(), [&](auto& m) {
            json.number("disposition", m.disposition).number("access", m.access).text("path", m.path.get());
        });
        break;
    case 11:
        run(HVPFileMsgOpenFileReply(),
            [&](auto& m) { json.number("result", m.result).number("handle", m.handle).number("size", m.size); });
        break;
    case 12:
        run(HVPFileMsgReadFile(),
            [&](auto& m) { json.number("handle", m.handle).number("offset", m.offset).number("length", m.length); });
        break;
    case 13:
        run(HVPFileMsgReadFileReply(), [&](auto& m) { json.number("result", m.result).hex("data", m.data, m.length); });
        break;
    case 14:
        run(HVPFileMsgWriteFile(), [&](auto& m) {
            json.number("handle", m.handle).number("offset", m.offset).hex("data", m.data, m.length);
        });
        break;
    case 15:
        run(HVPFileMsgWriteFileReply(), [&](auto& m) { json.number("result", m.result).number("written", m.written); });
        break;
    case 18:
        run(HVPFileMsgCloseFile(), [&](auto& m) { json.number("handle", m.handle); });
        break;
    case 34:
        run(HVPFileMsgCloseDirectory(), [&](auto& m) { json.number("handle", m.handle); });
        break;
    case 19:
        run(HVPFileMsgGetIcon(), [&](auto& m) { json.text("path", m.path.get()); });
        break;
    case 30:
        run(HVPFileMsgOpenDirectory(), [&](auto& m) { json.text("path", m.path.get()); });
        break;
    case 40:
        run(HVPFileMsgDeleteItem(), [&](auto& m) { json.text("path", m.path.get()); });
        break;
    case 43:
        run(HVPFileMsgPathStats(), [&](auto& m) { json.text("path", m.path.get()); });
        break;
    case 20:
        run(HVPFileMsgGetIconReply(), [&](auto& m) {
            // Each part has its own presence flag and gets a key only when it was sent. A reply
            // with neither prints just its id and type.
            if (m.hasCacheId) json.number("cache_id", m.cacheId);
            if (m.hasData) json.hex("data", m.data, m.length);
        });
        break;
    case 31:
        run(HVPFileMsgOpenDirectoryReply(), [&](auto& m) { json.number("result", m.result).number("handle", m.handle); });
        break;
    case 32:
        run(HVPFileMsgReadDirectory(), [&](auto& m) { json.number("handle", m.handle).number("maximum", m.maximum); });
        break;
    case 33:
        run(HVPFileMsgReadDirectoryReply(), [&](auto& m) {
            json.number("result", m.result);
            // The result alone takes 4 bytes. With a body of exactly 4 no "entries" key is
            // written, while a body of 8 with a count of 0 gives "entries":[]; the decoded message
            // is not asked for the difference.
            if (bodyLength > 4) {
                std::vector<std::string> entries;
                for (uint64_t i = 0; i < m.entries->count(); ++i) {
                    YSmartPtr<HVPFileDirEntry> e = m.entries->template objectAtIndexAs<HVPFileDirEntry>(i);
                    Json entry;
                    entry.number("item_type", e->type).text("name", e->name.get()).flag("hidden", e->isHidden);
                    // A negative size marks an entry that came without one, so a real size of 0 is
                    // still printed.
                    if (e->size >= 0) entry.number("size", e->size);
                    if (e->hasLinkTargetType) entry.number("link_type", e->linkTargetType);
                    entries.push_back(entry.str());
                }
                json.raw("entries", Json::list(entries));
            }
        });
        break;
    case 36:
        run(HVPFileMsgCreateDirectory(),
            [&](auto& m) { json.text("path", m.path.get()).flag("intermediates", m.withIntermediates); });
        break;
    case 42:
        run(HVPFileMsgMoveItem(),
            [&](auto& m) { json.text("source", m.source.get()).text("destination", m.destination.get()); });
        break;
    case 44:
        // Carries the same five totals as the session statistics, type 65, plus the final field
        // that only this reply prints.
        run(HVPFileMsgPathStatsReply(), [&](auto& m) {
            json.number("bytes", m.bytes).number("files", m.files).number("forks", m.forks);
            json.number("folders", m.folders).number("links", m.symbolicLinks).number("final", m.final);
        });
        break;
    case 50:
        // This type and the three after it add no fields of their own, so the JSON is just the id
        // and type, but decode and encode still run.
        run(HVPFileMsgGetShares(), [](auto&) {});
        break;
    case 62:
        run(HVPFileMsgSessionFinish(), [](auto&) {});
        break;
    case 64:
        run(HVPFileMsgSessionCancel(), [](auto&) {});
        break;
    case 68:
        run(HVPFileMsgSessionLevelUp(), [](auto&) {});
        break;
    case 51:
        run(HVPFileMsgGetSharesReply(), [&](auto& m) {
            std::vector<std::string> shares;
            for (uint64_t i = 0; i < m.shares->count(); ++i) {
                YSmartPtr<HVPFileClientShare> s = m.shares->template objectAtIndexAs<HVPFileClientShare>(i);
                // The temporary Json lives until the end of this statement, and str() returns a
                // string of its own, so nothing in shares refers to it afterwards.
                shares.push_back(Json()
                                     .text("name", s->name.get())
                                     .text("path", s->path.get())
                                     .number("flags", s->flags)
                                     .text("native_path", s->nativePath.get())
                                     .str());
            }
            json.raw("shares", Json::list(shares));
        });
        break;
    case 60:
        run(HVPFileMsgStartSendSession(), [&](auto& m) { json.text("folder", m.folder.get()); });
        break;
    case 61:
        run(HVPFileMsgStartReceiveSession(), [&](auto& m) {
            std::vector<std::string> paths;
            for (uint64_t i = 0; i < m.paths->count(); ++i) paths.push_back(Json::quoted(m.paths->stringAtIndex(i).get()));
            json.raw("paths", Json::list(paths));
        });
        break;
    case 65:
        run(HVPFileMsgSessionStatistics(), [&](auto& m) {
            json.number("bytes", m.bytes).number("files", m.files).number("forks", m.forks);
            json.number("folders", m.folders).number("links", m.symbolicLinks);
        });
        break;
    case 66:
        run(HVPFileMsgSessionCreateItem(), [&](auto& m) {
            json.number("kind", m.kind).text("name", m.name.get()).raw("attributes", attributesJson(m.attributes.get()));
            // Size belongs to kind 0 and target to kind 1. Kind 2 has neither and ends with its
            // attributes.
            if (m.kind == 0) json.number("size", m.size);
            if (m.kind == 1) json.text("target", m.linkTarget.get());
        });
        break;
    case 67:
        run(HVPFileMsgSessionFileData(), [&](auto& m) { json.hex("data", m.data, m.length); });
        break;
    default:
        // Returned before result is looked at, so a type without a case here reads as "unknown"
        // and not as the starting error code.
        return "unknown";
    }
    if (result < 0) return "error " + std::to_string(result);
    return json.str();
}

// One of every type, with the values that matter at the edges.
const char* const kEveryType = R"([
 {"type":1,"id":0,"flags":1},
 {"type":2,"id":7,"flags":3,"values":[1,2,255],"capability":92},
 {"type":3,"id":5,"result":-9,"first":"one","second":"the reason"},
 {"type":3,"id":6,"result":0},
 {"type":10,"id":1,"disposition":0,"access":2,"path":"/home/u/ünï.txt"},
 {"type":11,"id":1,"result":-8,"handle":4294967295,"size":1099511627776},
 {"type":12,"id":300,"handle":3,"offset":10,"length":262144},
 {"type":13,"id":2,"result":0,"data":"00ff10"},
 {"type":13,"id":2,"result":-2,"data":""},
 {"type":14,"id":3,"handle":3,"offset":0,"data":"414243"},
 {"type":15,"id":3,"result":0,"written":3},
 {"type":18,"id":4,"handle":9},
 {"type":19,"id":5,"path":"C:\\Users\\a"},
 {"type":20,"id":5,"cache_id":12,"data":"89504e47"},
 {"type":20,"id":5},
 {"type":30,"id":6,"path":"/"},
 {"type":31,"id":6,"result":0,"handle":2},
 {"type":32,"id":7,"handle":2,"maximum":1000},
 {"type":33,"id":7,"result":0,"entries":[{"item_type":2,"name":"a","size":10,"hidden":false},
   {"item_type":3,"name":".l","hidden":true,"link_type":1},{"item_type":7,"name":"f","hidden":false}]},
 {"type":33,"id":7,"result":-2},
 {"type":34,"id":8,"handle":2},
 {"type":36,"id":9,"path":"/a/b","intermediates":true},
 {"type":40,"id":10,"path":"/a"},
 {"type":42,"id":11,"source":"/a","destination":"/b"},
 {"type":43,"id":12,"path":"/a"},
 {"type":44,"id":12,"bytes":10,"files":1,"forks":0,"folders":2,"links":3,"final":1},
 {"type":50,"id":13},
 {"type":51,"id":13,"shares":[{"name":"Home","path":"/home/u","flags":23,"native_path":"C:\\Users\\u"}]},
 {"type":60,"id":14,"folder":"/dest"},
 {"type":61,"id":15,"paths":["/a","/b c"]},
 {"type":62,"id":14},
 {"type":64,"id":14},
 {"type":65,"id":14,"bytes":600000,"files":1,"forks":0,"folders":0,"links":0},
 {"type":66,"id":14,"kind":0,"name":"f","size":600000,"attributes":{"modification":-1500,"permissions":420}},
 {"type":66,"id":14,"kind":1,"name":"l","target":"../x","attributes":{}},
 {"type":66,"id":14,"kind":2,"name":"d","attributes":{"attribute_modification":1,"access":2,"backup":3}},
 {"type":67,"id":14,"data":"0102030405"},
 {"type":68,"id":14}
])";

TEST(HVPFileProto, EveryTypeReadsWhatPythonWritesAndWritesItBackTheSame)
{
    std::vector<std::vector<uint8_t>> messages = pythonEncode(kEveryType);
    // Stops here if the tool gave too few or too many messages; otherwise an empty list would let
    // the loop below pass without testing anything. The number has to follow the records in
    // kEveryType.
    ASSERT_EQ(messages.size(), 38u) << "Python could not encode the records";
    // The comparison is with Python's reading of the bytes, not with the JSON above, because a
    // record may omit fields that dump still prints: a status without texts shows first and second
    // as null.
    std::vector<std::string> python = pythonDecode(messages);
    ASSERT_EQ(python.size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        const std::vector<uint8_t>& message = messages[i];
        const std::string hex = halvane::test::hex(message.data(), message.size());
        std::vector<uint8_t> again;
        EXPECT_EQ(dump(message, &again), python[i]) << hex;
        // The first byte of a message is its type. The read-directory reply cannot be encoded, so
        // `again` stays empty for it and only its fields are compared.
        if (message[0] != kHVPFileReadDirectoryReply)
            EXPECT_EQ(halvane::test::hex(again.data(), again.size()), hex);
    }
}

TEST(HVPFileProto, TheWireExamples)
{
    YWriteByteBuffer out;
    HVPFileMsgOpenFileReply reply;
    reply.result = -9;
    ASSERT_EQ(HVPFileWriteMessage(&out, 300, reply), 0);
    // 0b is type 11. The id is a zigzag varint: 300 becomes 600, which is 4 * 128 + 88, hence d8
    // 04. The result -9 follows as four little-endian bytes, f7ffffff, and the zeros are the
    // handle and size left unset.
    EXPECT_EQ(halvane::test::hex(out.bytes(), out.length()), "0bd804f7ffffff0000000000");
    YWriteByteBuffer minus;
    ASSERT_EQ(HVPFileWriteMessage(&minus, -1, HVPFileMsgSessionLevelUp()), 0);
    // 44 is type 68, and zigzag turns the id -1 into 1. The message has no body, so two bytes are
    // all of it.
    EXPECT_EQ(halvane::test::hex(minus.bytes(), minus.length()), "4401");
    // The read-directory reply is only ever read.
    YWriteByteBuffer none;
    EXPECT_EQ(HVPFileMsgReadDirectoryReply().encode(&none), -7);
}

TEST(HVPFileProto, TheEdgesOfTheDescription)
{
    // The adjacent hex literals join into one string; they are split only to show the fields. In
    // the capability case e0c508 is 140000, the zigzag form of 70000, and 70000 - 65536 leaves
    // 4464. In the kind 2 case 0e announces a block of 7 bytes, 38 is the mask 28 (bits 2, 3 and
    // 4), and d00f, a01f and f02e are 1000, 2000 and 3000 milliseconds.
    struct Case {
        const char* hex;
        const char* fields;
    } cases[] = {
        // A read-directory reply of the result alone, and with a count of 0.
        {"2100" "00000000", R"({"id":0,"result":0,"type":33})"},
        {"2100" "00000000" "00000000", R"({"entries":[],"id":0,"result":0,"type":33})"},
        // Presence bits 0: no size (-1), not hidden, no link type.
        {"2100" "00000000" "01000000" "08" "00" "02" "02" "61", R"({"entries":[{"hidden":false,"item_type":2,"name":"a"}],"id":0,"result":0,"type":33})"},
        // Capabilities without the trailing varint, and with 70000 (kept as 4464).
        {"0200" "00000000" "00", R"({"capability":0,"flags":0,"id":0,"type":2,"values":[]})"},
        {"0200" "00000000" "00" "e0c508", R"({"capability":4464,"flags":0,"id":0,"type":2,"values":[]})"},
        // Strings of length 0 and of bytes that are not UTF-8 read as absent.
        {"2a00" "00" "04fffe", R"({"destination":null,"id":0,"source":null,"type":42})"},
        // Kind 2: the attribute block follows the name; bits 2, 3 and 4 give exactly three dates.
        {"4200" "02" "0264" "0e" "38" "d00f" "a01f" "f02e", R"({"attributes":{"access":2000,"attribute_modification":1000,"backup":3000},"id":0,"kind":2,"name":"d","type":66})"},
    };
    std::vector<std::vector<uint8_t>> messages;
    for (const Case& c : cases) messages.push_back(halvane::test::fromHex(c.hex));
    std::vector<std::string> python = pythonDecode(messages);
    ASSERT_EQ(python.size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(dump(messages[i]), cases[i].fields) << cases[i].hex;
        // Python is held to the same literal text, so an expectation that suits only one of the
        // two coders fails.
        EXPECT_EQ(python[i], cases[i].fields) << cases[i].hex;
    }
    // The three dates carry the values written for them.
    std::vector<uint8_t> blockBytes = halvane::test::fromHex("38d00fa01ff02e");
    // The block is read directly here, without the length byte 0e that precedes it inside a
    // message.
    YReadByteBuffer reader(blockBytes.data(), blockBytes.size());
    YSmartPtr<YDictionary> attributes;
    ASSERT_EQ(HVPFileReadAttributeBlock(&reader, &attributes), 0);
    // dump names only the attributes it knows, so the count is what shows that no further key was
    // set.
    EXPECT_EQ(attributes->count(), 3u);
    YSmartPtr<YDate> access = attributes->objectForKeyAs<YDate>(YFileAttributeString(kYFileManagerAccessDate).get());
    ASSERT_TRUE(access);
    EXPECT_DOUBLE_EQ(access->timeIntervalSinceReferenceDate(), 2.0);
}

// A date read from the wire is written back as the same millisecond, however far from 2001; one
// too far for that is left out rather than sent as another.
TEST(HVPFileProto, DatesAreWrittenBackAsTheMillisecondRead)
{
    // The limit is 10^15 milliseconds either way, both ends included. That is 10^12 seconds, where
    // neighbouring doubles are about 0.00012 seconds apart, still finer than a millisecond, so
    // rounding finds the original value.
    const struct {
        int64_t milliseconds;
        bool kept;
    } cases[] = {
        {0, true},
        {-1, true},
        {1234567890123, true},
        {-63113904000000, true}, // the year 1
        {1000000000000000, true},
        {-1000000000000000, true},
        {1000000000000001, false},
        {INT64_MAX, false},
        {INT64_MIN, false},
    };
    for (const auto& c : cases) {
        YWriteByteBuffer wire;
        ASSERT_EQ(wire.writeVarInt(1), 0); // the creation date alone
        ASSERT_EQ(wire.writeVarInt(c.milliseconds), 0);
        YReadByteBuffer reader(wire.bytes(), wire.length());
        YSmartPtr<YDictionary> attributes;
        // Reading has to succeed even for the dates that are not kept; they are dropped only when
        // the block is written.
        ASSERT_EQ(HVPFileReadAttributeBlock(&reader, &attributes), 0) << c.milliseconds;
        YWriteByteBuffer again;
        ASSERT_EQ(HVPFileWriteAttributeBlock(&again, attributes.get()), 0);
        YWriteByteBuffer expected;
        // A dropped date must take its presence bit with it. The block is then the single mask 0,
        // since a bit left set would make a reader expect a date that is not there.
        ASSERT_EQ(expected.writeVarInt(c.kept ? 1 : 0), 0);
        if (c.kept) ASSERT_EQ(expected.writeVarInt(c.milliseconds), 0);
        EXPECT_EQ(std::vector<uint8_t>(again.bytes(), again.bytes() + again.length()),
                  std::vector<uint8_t>(expected.bytes(), expected.bytes() + expected.length()))
            << c.milliseconds;
    }
}

TEST(HVPFileProto, CutMessagesFailAtEveryFieldWithoutReadingPastTheEnd)
{
    std::vector<std::vector<uint8_t>> messages = pythonEncode(kEveryType);
    // Without this check a failed Python run would leave no messages, and the loops would pass
    // without cutting any.
    ASSERT_EQ(messages.size(), 38u);
    for (const std::vector<uint8_t>& message : messages) {
        // Starts at 0, so the empty message and cuts inside the envelope are covered as well as
        // cuts in the body. The full length is left out because it is the valid message.
        for (size_t length = 0; length < message.size(); ++length) {
            // An exact copy, so that a read past the cut is a read past the allocation.
            std::vector<uint8_t> cut(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(length));
            // Runs the same decoding as for whole messages, but without `again`, since only the
            // outcome matters here.
            const std::string fields = dump(cut);
            // Only the two optional tails may end early: the capability value and the entries.
            const bool optionalTail = (message[0] == kHVPFileServerCaps || message[0] == kHVPFileReadDirectoryReply) &&
                                      fields.rfind("error", 0) != 0;
            // rfind with position 0 tests whether the text starts with the given words. The
            // exemption holds only when a cut message of those two types decodes; if it fails, it
            // too must fail with -10.
            if (!optionalTail) EXPECT_EQ(fields.rfind("error -10", 0), 0u) << fields << " at " << length;
        }
    }
}

TEST(HVPFileProto, HostileLengthsAndValuesAreRefused)
{
    // In these cases -4 answers a value outside its range and -10 data that ends too early. The
    // offset 01 is zigzag for -1. The varint 8080808020 is 2^33, which zigzag halves to
    // 4294967296, one more than the maximum allows. The byte c8 has its continuation bit set with
    // nothing after it, and 0a announces 5 bytes where only 2 follow.
    struct Case {
        const char* hex;
        const char* error;
    } cases[] = {
        {"0c00" "01000000" "01", "error -4"},                      // a negative varuint64 offset
        {"2000" "01000000" "8080808020", "error -4"},              // a maximum above 4294967295
        {"0d00" "00000000" "c8", "error -10"},                     // a length varint cut off
        {"0d00" "00000000" "0a" "0102", "error -10"},              // data shorter than its length
        {"2100" "00000000" "00000080" "00", "error -10"},          // a count of 2^31 in ten bytes
        {"2100" "00000000" "01000000" "00", "error -10"},          // an entry record of length 0
        {"2100" "00000000" "01000000" "06" "00", "error -10"},     // an entry longer than the message
        {"3300" "02" "0a" "00", "error -10"},                      // a share record past the end
        {"3300" "02" "04" "00000000", "error -10"},                // a share record cut inside
        {"1400" "8080808020", "error -4"},                         // icon presence bits too large
        {"4200" "00" "0261" "00" "02" "02", "error -10"},          // a date bit with no date
    };
    // The whole text is compared, so a message refused with the wrong code fails as surely as one
    // that is accepted.
    for (const Case& c : cases) EXPECT_EQ(dump(halvane::test::fromHex(c.hex)), c.error) << c.hex;
}

// The agent side's own checks of its coder and of its FILE peer, so a misreading that the client
// and the agent share still fails somewhere.
TEST(HVPFileProto, TheAgentsOwnTestsPass)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string folder = halvane::test::sourcePath("Tests/HVPAgent").string();
    // The cd lets unittest find both modules by name. Its report goes to stderr, hence 2>&1, and
    // the final echo runs whether or not the tests passed, adding their exit code to the captured
    // text.
    const std::string output = halvane::test::commandOutput(
        "cd '" + folder + "' && /usr/bin/python3 -m unittest -q test_file_messages test_file_peer 2>&1; echo status $?");
    EXPECT_NE(output.find("status 0"), std::string::npos) << output;
    // The exit code and unittest's closing OK are both required, and the full output is shown if
    // either is absent.
    EXPECT_NE(output.find("OK"), std::string::npos) << output;
}

} // namespace
