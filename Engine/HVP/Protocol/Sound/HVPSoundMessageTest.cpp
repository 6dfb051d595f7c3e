/*
 * Checks the sound messages against the agent's own coder, so that both sides are known to agree
 * on the bytes. A message written as JSON is encoded by the agent, decoded here, checked field by
 * field, encoded again here and read back by the agent as JSON. Further tests cover messages built
 * here from their constructors, and input that has to be refused. The helpers below do the
 * conversions, and the tests ask for python3 before using them.
 */
#include "Engine/HVP/Protocol/Sound/HVPSoundMessage.h"

#include "Engine/HVP/Protocol/Sound/HVPSoundMessageClientFormats.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageClientHello.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageError.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageReinit.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageSample.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageSampleAck.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageServerFormats.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageTraining.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageTrainingAck.h"

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/HVPAgentCoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Returns a copy of the encoded bytes, because the encoder that holds them goes away with this
// function. It uses EXPECT since gtest's ASSERT macros cannot be used in a function that returns a
// value, so a failed encoding is reported and the test goes on.
std::vector<uint8_t> HVPSoundMessageTestEncode(MDataCoding* message)
{
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    EXPECT_EQ(message->encodeWithEncoder(encoder.get()), 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(encoder->data()->bytes());
    return std::vector<uint8_t>(bytes, bytes + encoder->data()->length());
}

// The message's fields read from the agent's bytes (after the type, as the client reads it).
YResult HVPSoundMessageTestDecode(MDataCoding* message, const std::vector<uint8_t>& bytes, uint8_t* type = nullptr)
{
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    YResult result = decoder->setData(bytes.data(), bytes.size());
    uint8_t read = 0;
    // The type in field 0 is read apart from the message, whose decodeFields starts at field 1. It
    // is not compared with the message's class here; a caller that cares passes type.
    if (result >= 0) result = decoder->decodeUInt8(&read, 0, 0);
    // After a failed read this is 0, which is also kHVPSoundClientHello, so the result has to be
    // looked at before the type.
    if (type) *type = read;
    return result < 0 ? result : message->decodeWithDecoder(decoder.get());
}

// Wraps the message in the record the agent's coder expects: {"type":"Reinit"} becomes
// {"record":"sound","message":{"type":"Reinit"}}. An error from the agent fails the test with the
// JSON beside it.
std::vector<uint8_t> HVPSoundMessageTestAgent(const std::string& messageJSON)
{
    std::string error;
    std::vector<uint8_t> bytes = halvane::test::agentEncode(R"({"record":"sound","message":)" + messageJSON + "}", &error);
    EXPECT_EQ(error, "") << messageJSON;
    return bytes;
}

// Encodes the message here and returns the agent's reading as JSON text. The tests compare this
// text exactly, so expected strings must follow its form, with the keys in alphabetical order.
std::string HVPSoundMessageTestAgentReads(MDataCoding* message)
{
    return halvane::test::agentDecode("sound", HVPSoundMessageTestEncode(message));
}

// One Opus media type, shared by the tests so that they can look for kYMediaFormatOpus after
// decoding.
const char* const kHVPSoundMessageTestOpus = R"({"kind":1,"format":1106,"attributes":[[18,{"int":48000}],[19,{"int":2}]]})";

} // namespace

// Each message the agent codes decodes here into the fields it was given, and coded again by us
// reads back at the agent as it was: the optional fields absent and present.
TEST(HVPSoundMessage, RoundTripsThroughTheAgentsCoder)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        std::string json;
        // make gives an empty message to decode into, and check casts it with static_cast, which
        // verifies nothing at run time. Both must therefore name the same class in a case.
        std::function<YSmartPtr<HVPSoundMessage>()> make;
        std::function<void(HVPSoundMessage*)> check;
        // What the agent reads of our coding (the JSON itself when empty).
        std::string again;
    };
    // Three formats with Opus in the middle, so that a lost or reordered element shows, the last
    // one without attributes. The integers 7 and -8 cover both signs.
    const std::string formats = std::string(R"({"type":"ServerFormats","param":3,"formats":[)") +
                                R"({"kind":1,"format":1000,"attributes":[[18,{"int":48000}],[19,{"int":2}],[20,{"int":16}]]},)" +
                                kHVPSoundMessageTestOpus + R"(,{"kind":1,"format":1103,"attributes":[]}],"params":[7,-8]})";
    const std::vector<Case> cases = {
        {R"({"type":"ClientHello","value":2})", [] { return YMake<HVPSoundMessageClientHello>(); },
         [](HVPSoundMessage* m) { EXPECT_EQ(static_cast<HVPSoundMessageClientHello*>(m)->value(), 2); }, ""},
        {formats, [] { return YMake<HVPSoundMessageServerFormats>(); },
         [](HVPSoundMessage* m) {
             YArray* list = static_cast<HVPSoundMessageServerFormats*>(m)->formats();
             // Stops this check when the list is short, before the element at index 1 is used. An
             // ASSERT inside the lambda leaves only the lambda, not the test.
             ASSERT_EQ(list->count(), 3u);
             EXPECT_EQ(YCastPtr<YMediaType>(list->objectAtIndex(1))->format(), kYMediaFormatOpus);
             EXPECT_EQ(YCastPtr<YMediaType>(list->objectAtIndex(1))->longAttribute(kYMediaAttributeSampleRate), 48000);
             // The param of 3 has no getter, so it is covered only by the agent's reading of the
             // message encoded again.
             EXPECT_EQ(static_cast<HVPSoundMessageServerFormats*>(m)->paramList(), (std::vector<int64_t>{7, -8}));
         },
         ""},
        // Without field 2: an empty list.
        {R"({"type":"ServerFormats","param":3})", [] { return YMake<HVPSoundMessageServerFormats>(); },
         [](HVPSoundMessage* m) { EXPECT_EQ(static_cast<HVPSoundMessageServerFormats*>(m)->formats()->count(), 0u); },
         R"({"message":{"formats":[],"param":3,"params":[],"type":"ServerFormats"},"record":"sound"})"},
        {std::string(R"({"type":"ClientFormats","param":0,"formats":[)") + kHVPSoundMessageTestOpus + "]}",
         [] { return YMake<HVPSoundMessageClientFormats>(); },
         [](HVPSoundMessage* m) { EXPECT_EQ(static_cast<HVPSoundMessageClientFormats*>(m)->formats()->count(), 1u); }, ""},
        // Without fields 3 and 4: no delay and no text (ours writes the delay always).
        {R"({"type":"Sample","index":1,"sample":{"flags":8,"time":0.5,"bytes":"0102"}})", [] { return YMake<HVPSoundMessageSample>(); },
         [](HVPSoundMessage* m) {
             auto* sample = static_cast<HVPSoundMessageSample*>(m);
             EXPECT_EQ(sample->formatIndex(), 1);
             // Field 3 was absent, so this is the 0 that decodeFields starts from. Encoding writes
             // that 0, which is why the expected JSON of this case has a delay that its input
             // lacks.
             EXPECT_EQ(sample->encodingDelay(), 0);
             EXPECT_EQ(sample->text(), nullptr);
             EXPECT_DOUBLE_EQ(sample->sample()->time(), 0.5);
             EXPECT_EQ(sample->sample()->length(), 2u);
         },
         R"({"message":{"delay":0,"index":1,"sample":{"bytes":"0102","flags":8,"record":"sample","time":0.5},"type":"Sample"},"record":"sound"})"},
        {R"({"type":"Sample","index":0,"sample":{"flags":0,"bytes":""},"delay":2500,"text":"enc"})", [] { return YMake<HVPSoundMessageSample>(); },
         [](HVPSoundMessage* m) {
             auto* sample = static_cast<HVPSoundMessageSample*>(m);
             EXPECT_EQ(sample->encodingDelay(), 2500);
             EXPECT_STREQ(YUTF8OrEmpty(sample->text()), "enc");
             // The JSON gives no time, and the decoded sample reports -1 for it. The expected JSON
             // has no time either, so the -1 must not be written out as a real one.
             EXPECT_DOUBLE_EQ(sample->sample()->time(), -1.0);
         },
         R"({"message":{"delay":2500,"index":0,"sample":{"bytes":"","flags":0,"record":"sample"},"text":"enc","type":"Sample"},"record":"sound"})"},
        {R"({"type":"SampleAck","time":1.25,"buffered":40000})", [] { return YMake<HVPSoundMessageSampleAck>(); },
         [](HVPSoundMessage* m) { EXPECT_EQ(static_cast<HVPSoundMessageSampleAck*>(m)->bufferedTime(), 40000); }, ""},
        {R"({"type":"Training","stamp":-5})", [] { return YMake<HVPSoundMessageTraining>(); },
         [](HVPSoundMessage* m) { EXPECT_EQ(static_cast<HVPSoundMessageTraining*>(m)->payload(), nullptr); }, ""},
        {R"({"type":"Training","stamp":9,"payload":"00ff00"})", [] { return YMake<HVPSoundMessageTraining>(); },
         [](HVPSoundMessage* m) { EXPECT_EQ(static_cast<HVPSoundMessageTraining*>(m)->payload()->length(), 3u); }, ""},
        {R"({"type":"TrainingAck","stamp":9,"size":1000})", [] { return YMake<HVPSoundMessageTrainingAck>(); },
         [](HVPSoundMessage* m) { EXPECT_EQ(static_cast<HVPSoundMessageTrainingAck*>(m)->payloadSize(), 1000); }, ""},
        // A code of -1 is the sign-extended 64-bit value on the wire both ways.
        {R"({"type":"Error","code":-1,"message":"gone"})", [] { return YMake<HVPSoundMessageError>(); },
         [](HVPSoundMessage* m) {
             EXPECT_EQ(static_cast<HVPSoundMessageError*>(m)->code(), -1);
             EXPECT_STREQ(YUTF8OrEmpty(static_cast<HVPSoundMessageError*>(m)->text()), "gone");
         },
         ""},
        {R"({"type":"Reinit"})", [] { return YMake<HVPSoundMessageReinit>(); }, [](HVPSoundMessage*) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::vector<uint8_t> bytes = HVPSoundMessageTestAgent(c.json);
        YSmartPtr<HVPSoundMessage> message = c.make();
        // Not a value of HVPSoundMessageType, which ends at 8, so a type that was never stored
        // cannot pass the comparison below.
        uint8_t type = 0xff;
        // Ends the whole test at the first message that does not decode, since the checks after it
        // would look at fields that were never filled.
        ASSERT_EQ(HVPSoundMessageTestDecode(message.get(), bytes, &type), 0);
        EXPECT_EQ(type, message->messageType());
        c.check(message.get());
        // Without a text of its own, a case is compared with the agent's reading of its own bytes
        // rather than with the input JSON. Differences in key order or left-out defaults then do
        // not matter.
        const std::string expected =
            c.again.empty() ? halvane::test::agentDecode("sound", bytes) : c.again;
        EXPECT_EQ(HVPSoundMessageTestAgentReads(message.get()), expected);
    }
    // A Reinit is the type field alone.
    HVPSoundMessageReinit reinit;
    // Compared byte for byte without the agent, which pins the encoding itself and shows that
    // encodeFields adds nothing.
    EXPECT_EQ(HVPSoundMessageTestEncode(&reinit), (std::vector<uint8_t>{0x00, 0x10}));
}

// What the client sends: ClientHello 2 and ClientFormats with param 0, as the agent reads them.
TEST(HVPSoundMessage, TheClientsMessagesAsTheAgentReadsThem)
{
    HALVANE_REQUIRE_TOOL("python3");
    HVPSoundMessageClientHello hello(2);
    EXPECT_EQ(HVPSoundMessageTestAgentReads(&hello), R"({"message":{"type":"ClientHello","value":2},"record":"sound"})");
    YSmartPtr<YMutableArray> formats = YMake<YMutableArray>();
    // The arguments 2, 44100 and 16 come out as attributes 19, 18 and 20 in the expected JSON, so
    // the list there is in order of key and not of argument.
    formats->addObject(YMediaType::pcmType(2, 44100, 16).get());
    HVPSoundMessageClientFormats answer(formats.get());
    EXPECT_EQ(HVPSoundMessageTestAgentReads(&answer),
              R"({"message":{"formats":[{"attributes":[[18,{"int":44100}],[19,{"int":2}],[20,{"int":16}]],"format":1000,"kind":1,"record":"type"}],"param":0,"type":"ClientFormats"},"record":"sound"})");
    // A size of 0 is still written and read back as 0, not left out.
    HVPSoundMessageTrainingAck ack(77, 0);
    EXPECT_EQ(HVPSoundMessageTestAgentReads(&ack), R"({"message":{"size":0,"stamp":77,"type":"TrainingAck"},"record":"sound"})");
}

// Missing mandatory fields give -9; a format element that does not decode fails the message and
// leaves the list it had; a truncated sample fails.
TEST(HVPSoundMessage, RefusesWhatIsMissingOrBroken)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        std::string json;
        std::function<YSmartPtr<HVPSoundMessage>()> make;
        YResult expected;
    };
    // An Unknown record carries just the type number, so each decode gets past field 0 and stops
    // at the missing field 1. The numbers are those of HVPSoundMessageType: 3 goes with the
    // sample, 7 with the error. A message without required fields, such as the Reinit, has no
    // place here.
    const std::vector<Case> cases = {
        {R"({"type":"Unknown","number":3})", [] { return YMake<HVPSoundMessageSample>(); }, -9},
        {R"({"type":"Unknown","number":0})", [] { return YMake<HVPSoundMessageClientHello>(); }, -9},
        {R"({"type":"Unknown","number":5})", [] { return YMake<HVPSoundMessageTraining>(); }, -9},
        {R"({"type":"Unknown","number":4})", [] { return YMake<HVPSoundMessageSampleAck>(); }, -9},
        {R"({"type":"Unknown","number":6})", [] { return YMake<HVPSoundMessageTrainingAck>(); }, -9},
        {R"({"type":"Unknown","number":7})", [] { return YMake<HVPSoundMessageError>(); }, -9},
        {R"({"type":"Unknown","number":1})", [] { return YMake<HVPSoundMessageServerFormats>(); }, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        YSmartPtr<HVPSoundMessage> message = c.make();
        EXPECT_EQ(HVPSoundMessageTestDecode(message.get(), HVPSoundMessageTestAgent(c.json)), c.expected);
    }
    // Field 1 without field 2.
    std::vector<uint8_t> noSample = HVPSoundMessageTestAgent(R"({"type":"Unknown","number":3})");
    // With field 1 now present, the -9 has to come from the missing nested sample.
    noSample.insert(noSample.end(), {0x10, 0x02});
    HVPSoundMessageSample sample;
    EXPECT_EQ(HVPSoundMessageTestDecode(&sample, noSample), -9);
    // An Error without its text.
    std::vector<uint8_t> noText = HVPSoundMessageTestAgent(R"({"type":"Unknown","number":7})");
    // The code is there now, so the refusal comes from the text, which decodeFields requires even
    // though encodeFields leaves out a null one.
    noText.insert(noText.end(), {0x10, 0x01});
    HVPSoundMessageError error;
    EXPECT_EQ(HVPSoundMessageTestDecode(&error, noText), -9);

    // The same object is decoded twice on purpose: first with one good Opus format, then with a
    // broken one, to see what the failure leaves behind.
    HVPSoundMessageServerFormats formats;
    ASSERT_EQ(HVPSoundMessageTestDecode(&formats, HVPSoundMessageTestAgent(std::string(R"({"type":"ServerFormats","formats":[)") +
                                                                              kHVPSoundMessageTestOpus + "]}")),
              0);
    // An empty record has no kind: the element, and so the message, fails.
    EXPECT_LT(HVPSoundMessageTestDecode(&formats, HVPSoundMessageTestAgent(R"({"type":"ServerFormats","formats":[{"raw":""}]})")), 0);
    // Still the list of the first decode, because decodeFields replaces formats_ only after the
    // whole list was accepted.
    ASSERT_EQ(formats.formats()->count(), 1u);
    EXPECT_EQ(YCastPtr<YMediaType>(formats.formats()->objectAtIndex(0))->format(), kYMediaFormatOpus);

    std::vector<uint8_t> cut = HVPSoundMessageTestAgent(R"({"type":"Sample","index":0,"sample":{"flags":8,"time":0.5,"bytes":"010203"}})");
    // Takes the last byte off a message that was complete. The test asks only for a negative
    // result, not for a particular code.
    cut.pop_back();
    EXPECT_LT(HVPSoundMessageTestDecode(&sample, cut), 0);
}
