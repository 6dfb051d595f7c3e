/*
 * Checks the core message records against a separate Python agent and against hand-made bodies.
 * HVPTestCases pairs each listed record with the JSON the agent should read from it; the
 * round-trip test encodes the record, lets the agent decode it, then takes the agent's own
 * encoding back through a fresh record. The remaining tests decode literal bytes to fix the
 * optional tail of the authentication result, the error codes for malformed bodies and the
 * handling of empty strings, and finally run the agent's own unit tests.
 */
#include "Engine/HVP/Protocol/HVP.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/HVPAgentCoder.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A failed encode is reported but does not stop the caller, which then goes on with whatever bytes
// were written.
std::vector<uint8_t> HVPTestEncoded(const HVPCoreRecord& record)
{
    YWriteByteBuffer writer;
    EXPECT_EQ(record.encode(&writer), 0);
    return std::vector<uint8_t>(writer.bytes(), writer.bytes() + writer.length());
}

// The position is stored even when decoding fails, so a caller can see how far the reader came.
YResult HVPTestDecode(HVPCoreRecord* record, const std::vector<uint8_t>& bytes, uint64_t* position = nullptr)
{
    YReadByteBuffer reader(bytes.data(), bytes.size());
    const YResult result = record->decode(&reader);
    if (position) *position = reader.position;
    return result;
}

// T cannot be deduced from a lambda argument and must be named. The returned maker holds its own
// copy of fill and builds a new record at each call.
template <class T> std::function<std::unique_ptr<HVPCoreRecord>()> HVPTestMaker(std::function<void(T*)> fill)
{
    return [fill] {
        auto record = std::make_unique<T>();
        fill(record.get());
        return std::unique_ptr<HVPCoreRecord>(std::move(record));
    };
}

// Records are held as factories because they differ in type behind HVPCoreRecord and each use
// wants its own instance.
struct HVPTestCase {
    uint32_t type;
    std::function<std::unique_ptr<HVPCoreRecord>()> make; // the record with its values
    // Makes a record with default values to decode into, so a field that decoding misses shows up
    // as a difference.
    std::function<std::unique_ptr<HVPCoreRecord>()> fresh;
    std::string json;       // the agent's reading, sorted keys
    bool sameBytes = true;  // false where two correct writers may differ (property lists)
};

template <class T> std::function<std::unique_ptr<HVPCoreRecord>()> HVPTestFresh()
{
    return [] { return std::unique_ptr<HVPCoreRecord>(std::make_unique<T>()); };
}

// The JSON is compared as plain text, so the keys must be sorted and no spaces may stand between
// the tokens. Its key names are the agent's and can differ from the C++ fields: value appears as
// enable, authType or channel depending on the message.
std::vector<HVPTestCase> HVPTestCases()
{
    std::vector<HVPTestCase> cases;
    // T occurs only inside std::function, where a lambda gives nothing to deduce it from; hence
    // the explicit operator() calls below.
    auto add = [&cases]<class T>(uint32_t type, std::function<void(T*)> fill, std::string json, bool same = true) {
        cases.push_back({type, HVPTestMaker<T>(fill), HVPTestFresh<T>(), std::move(json), same});
    };
    add.operator()<HVPC_ClientHello>(0, [](auto* r) { r->version = {1, 4, 0}; }, R"({"version":[1,4,0]})");
    add.operator()<HVPC_ServerHello>(1, [](auto* r) { r->version = {2, 13, 999}; }, R"({"version":[2,13,999]})");
    // Leaves encrypted unset, so its default must reach the agent as 0.
    add.operator()<HVPC_RelayRequest>(2, [](auto* r) { r->inPlace = 1; r->port = 5900; },
                                      R"({"encrypted":0,"inPlace":1,"port":5900})");
    add.operator()<HVPC_RelayReply>(3, [](auto* r) { r->result = -7; r->encrypted = true; },
                                    R"({"encrypted":1,"result":-7})");
    add.operator()<HVPC_EncryptionRequest>(6, [](auto* r) { r->value = 1; }, R"({"enable":1})");
    add.operator()<HVPC_EncryptionReply>(7, [](auto* r) { r->result = -3; r->flag = 2; }, R"({"flag":2,"result":-3})");
    // 70000 does not fit in 16 bits, so a result narrowed on the way would be noticed.
    add.operator()<HVPC_VirtualDispatcherReply>(9, [](auto* r) { r->result = 70000; }, R"({"result":70000})");
    add.operator()<HVPC_AuthTypesRequest>(11, [](auto* r) { r->bytes = {1, 2}; }, R"({"kinds":"0102"})");
    add.operator()<HVPC_AuthTypes>(12, [](auto* r) { r->bytes = {3, 5, 200}; }, R"({"types":"0305c8"})");
    add.operator()<HVPC_AuthRequest>(13, [](auto* r) { r->value = 2; }, R"({"authType":2})");
    add.operator()<HVPC_AuthChallenge>(14, [](auto* r) { r->generator = 2; r->prime = {0xC5, 0xAB, 0x01}; r->serverPublicValue = {1, 7, 9}; },
                                       R"({"generator":2,"prime":"c5ab01","public":"010709"})");
    // Both optional parts are present here. The token's 64 bytes of 0xAA read as 128 letters a,
    // and the ï takes two bytes in UTF-8, so a count of characters (5) in place of bytes (6) would
    // fail.
    add.operator()<HVPC_AuthResult>(16, [](auto* r) {
        r->result = -2050;
        r->hasToken = true;
        r->token.assign(64, 0xAA);
        r->hasMessage = true;
        r->message = YStr("naïve");
    }, R"({"message":"naïve","result":-2050,"token":")" + std::string(128, 'a') + R"("})");
    add.operator()<HVPC_AuthResponse>(17, [](auto* r) { r->bytes = {0, 0xFF}; }, R"({"data":"00ff"})");
    add.operator()<HVPC_EncryptionStart>(18, [](auto* r) { r->value = 1; }, R"({"enable":1})");
    add.operator()<HVPC_EncryptionStarted>(19, [](auto* r) { r->result = 0; r->flag = 1; }, R"({"flag":1,"result":0})");
    // The configURL is not set; a null string is written as an empty one, which the agent reports
    // as "".
    add.operator()<HVPC_ClientInfo>(40, [](auto* r) { r->systemName = YStr("Linux"); r->systemVersion = YStr("12"); r->features = {1, -2, 300}; },
                                    R"({"configURL":"","features":[1,-2,300],"systemName":"Linux","systemVersion":"12"})");
    add.operator()<HVPC_ServerInfo>(41, [](auto* r) {
        r->systemName = YStr("Agent");
        r->systemVersion = YStr("2.0");
        r->features = {3};
        r->messageTypes = {42, 44, 52};
    }, R"({"features":[3],"messageTypes":[42,44,52],"systemName":"Agent","systemVersion":"2.0"})");
    // Built from the inside out: one session dictionary, the array holding it, then the outer
    // dictionary. The list travels as a property list, so only its content is compared, not its
    // bytes.
    add.operator()<HVPC_SessionList>(43, [](auto* r) {
        YSmartPtr<YDictionary> session = YDictionary::dictionaryWithObjectForKey(YStr("__newSession__").get(), YStr("sessionID").get());
        YSmartPtr<YArray> sessions = YArray::arrayWithObject(session.get());
        r->sessionList = YDictionary::dictionaryWithObjectForKey(sessions.get(), YStr("sessions").get());
    }, R"({"list":{"sessions":[{"sessionID":"__newSession__"}]}})", false);
    add.operator()<HVPC_SessionSelect>(44, [](auto* r) { r->sessionID = YStr("s-1"); }, R"({"sessionID":"s-1"})");
    add.operator()<HVPC_SessionSelectResult>(45, [](auto* r) { r->value = -1; }, R"({"result":-1})");
    add.operator()<HVPC_ChannelOpen>(50, [](auto* r) { r->channel = 3; r->parameters = {'S', 'O', 'U', 'N', 'D'}; },
                                     R"({"channel":3,"parameters":"534f554e44"})");
    add.operator()<HVPC_OpenConfirm>(51, [](auto* r) { r->channel = 3; r->result = -5; }, R"({"channel":3,"result":-5})");
    add.operator()<HVPC_ChannelClose>(52, [](auto* r) { r->value = 64; }, R"({"channel":64})");
    add.operator()<HVPC_RoundTripInfo>(60, [](auto* r) { r->value = -9; r->roundTrip = 1500; }, R"({"roundTrip":1500,"value":-9})");
    add.operator()<HVPC_ServerError>(101, [](auto* r) { r->code = 5; r->text = YStr("x"); }, R"({"code":5,"text":"x"})");
    return cases;
}

// Drops the opening brace and puts the type in front: {"result":-1} for type 45 becomes
// {"type":45,"result":-1}. The object needs at least one member, or a comma would be left before
// the closing brace.
std::string HVPTestWithType(uint32_t type, const std::string& json)
{
    return "{\"type\":" + std::to_string(type) + "," + json.substr(1);
}

} // namespace

// Every record both ways against the agent, which is written from the message table alone: what
// the client writes the agent reads as the same fields, and what the agent writes the client
// reads whole and writes back unchanged.
TEST(HVPCoreMessages, EveryRecordRoundTripsAgainstTheAgent)
{
    HALVANE_REQUIRE_TOOL("python3");
    for (const HVPTestCase& c : HVPTestCases()) {
        // The cases share the same assertions, so the type is what tells which record failed.
        SCOPED_TRACE("type " + std::to_string(c.type));
        const std::vector<uint8_t> ours = HVPTestEncoded(*c.make());
        EXPECT_EQ(halvane::test::agentDecodeCoreMessage(c.type, ours), c.json);

        std::string error;
        const std::vector<uint8_t> theirs = halvane::test::agentEncodeCoreMessage(HVPTestWithType(c.type, c.json), &error);
        // Stops the whole test here, since an empty body would only produce misleading failures
        // below.
        ASSERT_FALSE(theirs.empty()) << error;
        if (c.sameBytes) EXPECT_EQ(halvane::test::hex(theirs.data(), theirs.size()), halvane::test::hex(ours.data(), ours.size()));

        // Decodes into an untouched record and not the filled one, whose values would hide fields
        // that were never read.
        std::unique_ptr<HVPCoreRecord> read = c.fresh();
        uint64_t position = 0;
        ASSERT_EQ(HVPTestDecode(read.get(), theirs, &position), 0);
        // A decoder that succeeds but leaves trailing bytes unread has misjudged the layout.
        EXPECT_EQ(position, theirs.size());
        // Goes through the agent's JSON again, so this check also holds for records whose bytes
        // may differ.
        EXPECT_EQ(halvane::test::agentDecodeCoreMessage(c.type, HVPTestEncoded(*read)), c.json);
    }
}

TEST(HVPCoreMessages, AuthResultBodyMayEndAfterTheTokenFlag)
{
    HVPC_AuthResult result;
    // Planted so that decoding has to clear it: a missing message resets the field, unlike a
    // string with count zero, which keeps its old value.
    result.message = YStr("stale");
    // Four little-endian bytes for the result 7, then the token flag 0, and the body ends.
    ASSERT_EQ(HVPTestDecode(&result, {7, 0, 0, 0, 0}), 0);
    EXPECT_EQ(result.result, 7);
    EXPECT_FALSE(result.hasToken);
    EXPECT_TRUE(result.token.empty());
    EXPECT_FALSE(result.hasMessage);
    EXPECT_FALSE(result.message);
    // Any non-zero flag counts as set; a token needs its 64 bytes.
    std::vector<uint8_t> withToken = {0, 0, 0, 0, 9};
    // Four result bytes and one flag precede the token; resize fills just the 64 new bytes.
    withToken.resize(5 + 64, 0x11);
    ASSERT_EQ(HVPTestDecode(&result, withToken), 0);
    EXPECT_TRUE(result.hasToken);
    // Leaves 63 token bytes, which must count as a cut body and not as a missing token.
    withToken.pop_back();
    EXPECT_EQ(HVPTestDecode(&result, withToken), -10);
}

// Malformed bodies give an error result and read nothing outside the body.
TEST(HVPCoreMessages, BadBodiesAreRefused)
{
    // The valid 15-byte text for version 1.4.0; the variants below each change one thing about it.
    const std::vector<uint8_t> hello = {'H', 'V', 'P', '0', '0', '1', '.', '0', '0', '4', '.', '0', '0', '0', 0};
    std::vector<uint8_t> sixteen = hello;
    sixteen.push_back(0);
    std::vector<uint8_t> noPrefix = hello;
    noPrefix[0] = 'X';
    std::vector<uint8_t> badNumber = hello;
    badNumber[4] = 'a';
    // The varint is 8 << 14 = 131072, which un-zigzags to 65536.
    std::vector<uint8_t> bigResponse = {0x80, 0x80, 0x08}; // 65536
    // The data is really there, so the refusal has to come from the size limit (-4) and not from a
    // short body (-10).
    bigResponse.resize(3 + 65536);
    // The expected codes separate three causes: -10 when the body ends too early, -1 when a hello
    // text is malformed, and -4 when a length is negative or too large. Counts are zigzag varints:
    // 0x0A announces 5 bytes where two follow, 0x01 is -1, and 0x7E announces 63 features where
    // one byte is left.
    struct {
        const char* name;
        std::function<std::unique_ptr<HVPCoreRecord>()> fresh;
        std::vector<uint8_t> bytes;
        YResult expected;
    } cases[] = {
        {"hello of 14 bytes", HVPTestFresh<HVPC_ServerHello>(), std::vector<uint8_t>(hello.begin(), hello.end() - 1), -10},
        {"hello of 16 bytes", HVPTestFresh<HVPC_ServerHello>(), sixteen, -1},
        {"hello without HVP", HVPTestFresh<HVPC_ServerHello>(), noPrefix, -1},
        {"hello with a letter for a digit", HVPTestFresh<HVPC_ServerHello>(), badNumber, -1},
        {"string count past the body", HVPTestFresh<HVPC_SessionSelect>(), {0x0A, 'a', 'b'}, -10},
        {"server error text past the body", HVPTestFresh<HVPC_ServerError>(), {0x0A, 0x04, 'x'}, -10},
        {"auth response of 65536 bytes", HVPTestFresh<HVPC_AuthResponse>(), bigResponse, -4},
        {"negative byte count", HVPTestFresh<HVPC_ChannelOpen>(), {0x02, 0x01}, -4},
        {"byte count over the cap", HVPTestFresh<HVPC_AuthTypes>(), {0x82, 0x80, 0x80, 0x10}, -4},
        {"feature count past the body", HVPTestFresh<HVPC_ClientInfo>(), {0, 0, 0x7E, 2}, -10},
        {"challenge shorter than its length", HVPTestFresh<HVPC_AuthChallenge>(), {2, 0, 2, 0, 1, 2, 3}, -10},
        {"relay request cut", HVPTestFresh<HVPC_RelayRequest>(), {0, 1, 0x16}, -10},
        {"round trip without its varint", HVPTestFresh<HVPC_RoundTripInfo>(), {1, 0, 0, 0}, -10},
        {"session list count past the body", HVPTestFresh<HVPC_SessionList>(), {0x10, 'b'}, -10},
    };
    for (const auto& c : cases) {
        // A new record for each case keeps a half-decoded one from influencing the next.
        std::unique_ptr<HVPCoreRecord> record = c.fresh();
        EXPECT_EQ(HVPTestDecode(record.get(), c.bytes), c.expected) << c.name;
    }
}

TEST(HVPCoreMessages, StringsKeepTheOldValueForCountZeroAndAListThatIsNoDictionaryIsNoList)
{
    HVPC_ServerError error;
    error.text = YStr("previous");
    // Code 5 followed by a text count of 0.
    ASSERT_EQ(HVPTestDecode(&error, {0x0A, 0x00}), 0);
    EXPECT_EQ(error.code, 5);
    EXPECT_STREQ(YUTF8OrEmpty(error.text.get()), "previous");

    HVPC_SessionList list;
    // The count 3 matches the three bytes, so the framing is valid and decoding succeeds; the
    // content is no dictionary and the list stays null.
    ASSERT_EQ(HVPTestDecode(&list, {0x06, 'n', 'o', 't'}), 0);
    EXPECT_FALSE(list.sessionList);
}

// The agent's own checks of its coder against the wire examples, so a misreading that the client
// and the agent share still fails somewhere.
TEST(HVPCoreMessages, TheAgentsOwnTestsPass)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Climbs from Engine/HVP/Protocol to the root of the source tree, so moving this test to
    // another depth means changing the number of parents.
    const std::string folder = (halvane::test::sourceFolder(__FILE__).parent_path().parent_path().parent_path() / "Tests" / "HVPAgent").string();
    // unittest reports on stderr, so 2>&1 is needed to get its text into the output. The echo
    // follows a semicolon and therefore runs after a failure too, including a failed cd. The
    // closing # makes the shell ignore anything after it on that line.
    const std::string output = halvane::test::runOnBytes(
        "cd '" + folder + "' && /usr/bin/python3 -m unittest -q test_hvp_wire 2>&1; echo status $? #", {});
    EXPECT_NE(output.find("status 0"), std::string::npos) << output;
    EXPECT_NE(output.find("OK"), std::string::npos) << output;
}
