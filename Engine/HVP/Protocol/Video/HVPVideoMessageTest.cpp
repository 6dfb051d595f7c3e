/*
 * Checks the video messages against the agent's own coder. JSON text goes through the agent's
 * encoder to bytes; a helper reads the type, has HVPVideoMessageMake build the object and decodes
 * into it; the tests then look at its members, or code it again and let the agent read the
 * outcome. One test takes whole messages there and back, one looks at the defaults of absent
 * fields, and one at failures and what a message still holds after them. Within a test the result
 * variable is reused, so a check has to follow its own decoding.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoMessageMake.h"

#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageClientInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageDisplayInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageMediaType.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageNewCursorImage.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageServerInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageStartVideo.h"

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/HVPAgentCoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> HVPVideoMessageTestEncode(MDataCoding* message)
{
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    EXPECT_EQ(message->encodeWithEncoder(encoder.get()), 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(encoder->data()->bytes());
    // Copied, because the pointer leads into the encoder's data and the encoder is released on
    // return.
    return std::vector<uint8_t>(bytes, bytes + encoder->data()->length());
}

// Our decoding of the agent's bytes: the message made for its type, or the failure.
YSmartPtr<HVPVideoMessage> HVPVideoMessageTestDecode(const std::vector<uint8_t>& bytes, YResult* result)
{
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    *result = decoder->setData(bytes.data(), bytes.size());
    // The type is field 0. It is read here just to choose the class; the same decoder then goes on
    // to the message.
    uint8_t type = 0;
    if (*result >= 0) *result = decoder->decodeUInt8(&type, 0, 0);
    YSmartPtr<HVPVideoMessage> message = *result >= 0 ? HVPVideoMessageMake(type) : nullptr;
    // Null has two causes: the type could not be read, and the result is negative, or no message
    // has that type, and the result still says success.
    if (!message) return nullptr;
    *result = message->decodeWithDecoder(decoder.get());
    // Returned even when decoding failed, so that a test can look at what the refused message
    // holds.
    return message;
}

std::vector<uint8_t> HVPVideoMessageTestAgent(const std::string& messageJSON)
{
    std::string error;
    // The text before and after wraps the message in a record for the agent's coder:
    // {"type":"Beep"} becomes {"record":"video","message":{"type":"Beep"}}.
    std::vector<uint8_t> bytes = halvane::test::agentEncode(R"({"record":"video","message":)" + messageJSON + "}", &error);
    EXPECT_EQ(error, "") << messageJSON;
    return bytes;
}

} // namespace

// Every message the agent codes decodes here and, coded again by us, reads back at the agent as
// it did at first (display modes with every field, since ours always writes the optional ones).
TEST(HVPVideoMessage, RoundTripsThroughTheAgentsCoder)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The list covers edges as well as plain values: a ServerInfo with and without its lists, an
    // Error without text and with the largest unsigned 32-bit code (4294967295), rectangles with
    // negative origins, and a display that has no modes.
    const std::vector<std::string> messages = {
        R"({"type":"ClientHello","version":2})",
        R"({"type":"ServerInfo","value":7,"formats":[2,1],"features":[1],"extra":[9,10]})",
        R"({"type":"ServerInfo","value":7})",
        R"({"type":"ClientInfo","codecs":[2,5,1],"h264":[100,52,1920,1080],"flags":[2,4],"slots":32,"hevc":[1,153,4096,2160]})",
        R"({"type":"DisplayInfo","main":5,"physical":[0,0,4800,1800],"logical":[0,0,3360,900],"custom":true,"displays":[
            {"id":5,"physical":[0,0,2880,1800],"logical":[0,0,1440,900],"mode":26,"modes":[
              {"id":26,"physical":[2880,1800],"logical":[1440,900],"scale":2.0,"rate":60.0,"bpp":32,"interlaced":false},
              {"id":27,"physical":[1440,900],"logical":[1440,900],"scale":1.0,"rate":59.94,"bpp":16,"interlaced":true}]},
            {"id":6,"physical":[2880,-200,1920,1080],"logical":[1440,-200,1920,1080],"mode":3,"modes":[]}]})",
        R"({"type":"StartVideo","display":3,"logical":[-10,0,1440,900],"physical":[2880,1800],"quality":3})",
        R"({"type":"MediaType","value":4,"media":{"kind":1,"format":414,"attributes":[[1,{"int":640}],[2,{"int":480}]]}})",
        R"({"type":"FrameData","value":3,"ack":true,"sample":{"flags":8,"time":1.5,"bytes":"0102"},"timing":{"capture":11,
            "encoding":12,"quality":0.75,"encoder":"enc","encoder_delay":13,"input":"cap","rate":30,"processing":14}})",
        R"({"type":"FrameAck","time":1.5,"arrival":100.25,"delay":0.02})",
        R"({"type":"Error","code":5,"text":"no video"})",
        R"({"type":"Error","code":4294967295})",
        R"({"type":"WindowList","windows":{"windows":[{"id":4,"flag":1,"first":2,"frame":[1,2,3,4],"second":5,"text":"w"}]}})",
        R"({"type":"LockScreen","lock":1,"text":"away"})",
        R"({"type":"LockScreenStatus","state":1,"available":true})",
        R"({"type":"FrameMarker","flag":true})",
        R"({"type":"CursorLocation","x":10.5,"y":-3.25})",
        R"({"type":"NewCursorImage","width":2,"height":1,"format":0,"pixels":"0102030405060708","hot":[1,0],"slot":5,"scale":2.0})",
        R"({"type":"UseCachedCursor","slot":5})",
        R"({"type":"CursorVisibility","visible":true})",
        R"({"type":"Beep"})",
        R"({"type":"StateChange","state":true})",
        R"({"type":"SetScreenSize","width":1920,"height":1080})",
        R"({"type":"SetDisplayMode","display":5,"mode":27,"value":0.0,"size":[0,0]})",
    };
    for (const std::string& json : messages) {
        SCOPED_TRACE(json);
        const std::vector<uint8_t> agentBytes = HVPVideoMessageTestAgent(json);
        YResult result = 0;
        YSmartPtr<HVPVideoMessage> message = HVPVideoMessageTestDecode(agentBytes, &result);
        // These two must stop the test, not just note a failure, since the message is used below.
        // They end the whole loop, so the messages after a failing one are not tried.
        ASSERT_TRUE(message);
        ASSERT_EQ(result, 0);
        // Both sides are what the agent reads, not raw bytes, so our coding may differ from the
        // agent's in form as long as it means the same.
        EXPECT_EQ(halvane::test::agentDecode("video", HVPVideoMessageTestEncode(message.get())), halvane::test::agentDecode("video", agentBytes));
    }
}

// The defaults and the records the Part names, each read from the agent's bytes.
TEST(HVPVideoMessage, OptionalFieldsAndRecords)
{
    HALVANE_REQUIRE_TOOL("python3");
    YResult result = 0;
    YSmartPtr<HVPVideoMessage> decoded =
        HVPVideoMessageTestDecode(HVPVideoMessageTestAgent(R"({"type":"StartVideo","display":3,"logical":[0,0,8,8],"physical":[8,8]})"), &result);
    ASSERT_EQ(result, 0);
    // The JSON has no quality, so field 4 is absent and the member's initial value shows.
    EXPECT_EQ(YCastPtr<HVPVideoMessageStartVideo>(decoded.get())->quality(), -1);

    decoded = HVPVideoMessageTestDecode(
        HVPVideoMessageTestAgent(R"({"type":"NewCursorImage","width":1,"height":1,"format":0,"pixels":"01020304","hot":[0,0]})"), &result);
    ASSERT_EQ(result, 0);
    HVPVideoMessageNewCursorImage* cursor = YCastPtr<HVPVideoMessageNewCursorImage>(decoded.get());
    EXPECT_EQ(cursor->slot(), -1);
    EXPECT_EQ(cursor->scale(), 1.0);
    // The missing slot must stay missing when coded again: a written -1 would show up at the agent
    // as a "slot" key.
    EXPECT_EQ(halvane::test::agentDecode("video", HVPVideoMessageTestEncode(cursor)).find("\"slot\""), std::string::npos);

    decoded = HVPVideoMessageTestDecode(
        HVPVideoMessageTestAgent(R"({"type":"ClientInfo","codecs":[1],"h264":[0,0,0,0],"slots":32,"hevc":[7,8]})"), &result);
    ASSERT_EQ(result, 0);
    const HVPVideoMessageClientInfo::Values& info = YCastPtr<HVPVideoMessageClientInfo>(decoded.get())->values();
    // Only two of the four hevc numbers were sent. They fill the first two members in order, and
    // the width and height come out as 0.
    EXPECT_EQ(info.hevcFirst, 7);
    EXPECT_EQ(info.hevcSecond, 8);
    EXPECT_EQ(info.hevcWidth, 0);
    EXPECT_EQ(info.hevcHeight, 0);

    decoded = HVPVideoMessageTestDecode(HVPVideoMessageTestAgent(R"({"type":"ServerInfo","value":1})"), &result);
    ASSERT_EQ(result, 0);
    HVPVideoMessageServerInfo* server = YCastPtr<HVPVideoMessageServerInfo>(decoded.get());
    EXPECT_TRUE(server->formats().empty() && server->features().empty() && server->extra().empty());

    decoded = HVPVideoMessageTestDecode(
        HVPVideoMessageTestAgent(R"({"type":"FrameData","sample":{"flags":8,"time":2.0,"bytes":"aa"},"ack":false})"), &result);
    ASSERT_EQ(result, 0);
    HVPVideoMessageFrameData* frame = YCastPtr<HVPVideoMessageFrameData>(decoded.get());
    // The JSON has no timing at all, so the whole Timing keeps its defaults, and the two "has"
    // flags tell that quality and rate were not sent rather than sent as 0.
    EXPECT_EQ(frame->timing().captureDelay, 0);
    EXPECT_EQ(frame->timing().processingDelay, 0);
    EXPECT_FALSE(frame->timing().hasQuality);
    EXPECT_FALSE(frame->timing().hasRate);
    EXPECT_EQ(frame->sample()->time(), 2.0);

    decoded = HVPVideoMessageTestDecode(HVPVideoMessageTestAgent(R"({"type":"DisplayInfo","main":5,"physical":[0,0,2880,1800],
        "logical":[0,0,1440,900],"displays":[{"id":5,"physical":[0,0,2880,1800],"logical":[0,0,1440,900],"mode":26,"modes":[
        {"id":26,"physical":[2880,1800],"logical":[1440,900],"scale":2.0,"rate":60.0,"bpp":32}]}]})"),
                                        &result);
    ASSERT_EQ(result, 0);
    HVPVideoMessageDisplayInfo* layout = YCastPtr<HVPVideoMessageDisplayInfo>(decoded.get());
    ASSERT_EQ(layout->displays()->count(), 1u);
    HVDisplayInfo* display = YCastPtr<HVDisplayInfo>(layout->displays()->objectAtIndex(0));
    EXPECT_EQ(display->displayID(), 5);
    EXPECT_EQ(display->physicalRect(), (YIntRect{0, 0, 2880, 1800}));
    ASSERT_TRUE(display->currentMode());
    // The description starts with the mode's ID in hexadecimal: 26 is 1a. The mode is found by
    // matching the display's "mode":26 with the entry of that ID.
    EXPECT_STREQ(display->currentMode()->description()->UTF8String(),
                 "{1a: logical 1440x900, physical 2880x1800, 60.00 Hz, 32 bpp, scale 2.0000 i 0}\n");

    // A message with nothing but its type must still give an object, not null.
    decoded = HVPVideoMessageTestDecode(HVPVideoMessageTestAgent(R"({"type":"Beep"})"), &result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(decoded);
}

// Messages that must fail: a missing required field (-9), a FrameData without its acknowledgement
// flag after its sample was read, a DisplayInfo whose second display lacks its mode (keeping the
// displays it had), cursor bitmaps with a negative side or too few bytes.
TEST(HVPVideoMessage, RefusedMessagesKeepWhatTheyHad)
{
    HALVANE_REQUIRE_TOOL("python3");
    YResult result = 0;
    // A ServerInfo without field 1: type 00 02, then 20 02 (field 2 = 1).
    HVPVideoMessageTestDecode({0x00, 0x02, 0x20, 0x02}, &result);
    // Field 1 is the first that decodeFields reads, so the list in field 2 is never reached.
    EXPECT_EQ(result, -9);

    YSmartPtr<HVPVideoMessage> decoded =
        HVPVideoMessageTestDecode(HVPVideoMessageTestAgent(R"({"type":"FrameData","sample":{"flags":8,"time":2.0,"bytes":"aa"}})"), &result);
    EXPECT_EQ(result, -9);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(YCastPtr<HVPVideoMessageFrameData>(decoded.get())->sample());

    // Both messages go into this one object, so that the second finds displays it could lose. The
    // decoding helper makes a new object each time, hence the decoder set up by hand below.
    YSmartPtr<HVPVideoMessageDisplayInfo> layout = YMake<HVPVideoMessageDisplayInfo>();
    const std::string good = R"({"type":"DisplayInfo","main":1,"physical":[0,0,8,8],"logical":[0,0,8,8],"displays":[
        {"id":1,"physical":[0,0,8,8],"logical":[0,0,8,8],"mode":1}]})";
    const std::string bad = R"({"type":"DisplayInfo","main":1,"physical":[0,0,8,8],"logical":[0,0,8,8],"displays":[
        {"id":1,"physical":[0,0,8,8],"logical":[0,0,8,8],"mode":1},{"id":2,"physical":[8,0,8,8],"logical":[8,0,8,8]}]})";
    // The order matters: the good message must fill the layout first, and the result left after
    // the loop is that of the bad one.
    for (const std::string* json : {&good, &bad}) {
        const std::vector<uint8_t> bytes = HVPVideoMessageTestAgent(*json);
        YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
        ASSERT_EQ(decoder->setData(bytes.data(), bytes.size()), 0);
        result = layout->decodeWithDecoder(decoder.get());
    }
    EXPECT_EQ(result, -9);
    // Still 1: the bad message's valid first display was not added to the old list, which would
    // give 2.
    ASSERT_EQ(layout->displays()->count(), 1u);
    EXPECT_EQ(YCastPtr<HVDisplayInfo>(layout->displays()->objectAtIndex(0))->displayID(), 1);

    // Format 0 takes 4 bytes a pixel, as the 1 by 1 cursor with 4 bytes above shows. A 2 by 2
    // image therefore needs 16 bytes, and the second case brings 8.
    for (const char* cursor : {R"({"type":"NewCursorImage","width":-1,"height":1,"format":0,"pixels":"01020304","hot":[0,0]})",
                               R"({"type":"NewCursorImage","width":2,"height":2,"format":0,"pixels":"0102030405060708","hot":[0,0]})",
                               R"({"type":"NewCursorImage","width":20000,"height":1,"format":0,"pixels":"","hot":[0,0]})"}) {
        SCOPED_TRACE(cursor);
        HVPVideoMessageTestDecode(HVPVideoMessageTestAgent(cursor), &result);
        // Here the fields are present but their content does not fit together, so the code is -1
        // and not the -9 of a missing field.
        EXPECT_EQ(result, -1);
    }
}
