#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageClientCaps.h"
#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageData.h"
#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessagePromises.h"
#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageServerCaps.h"
#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageStatus.h"

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string HVPClipboardMessageTestEncode(MDataCoding* message)
{
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    EXPECT_EQ(message->encodeWithEncoder(encoder.get()), 0);
    return halvane::test::hex(encoder->data()->bytes(), encoder->data()->length());
}

std::vector<uint8_t> HVPClipboardMessageTestBytes(const std::string& hexText)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hexText.size(); i += 2) bytes.push_back(uint8_t(std::stoi(hexText.substr(i, 2), nullptr, 16)));
    return bytes;
}

YResult HVPClipboardMessageTestDecode(MDataCoding* message, const std::vector<uint8_t>& bytes)
{
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    const YResult indexed = decoder->setData(bytes.data(), bytes.size());
    return indexed < 0 ? indexed : message->decodeWithDecoder(decoder.get());
}

// The types of a clipboard with the length of each one's data ("-" for none).
std::string HVPClipboardMessageTestContents(HVClipboard* clipboard)
{
    std::string text;
    YSmartPtr<YMutableArray> types = clipboard->types();
    for (uint64_t i = 0; i < types->count(); ++i) {
        YSmartPtr<YData> data = clipboard->dataForType(types->stringAtIndex(i).get());
        text += (i ? " " : "") + std::string(YUTF8OrEmpty(types->stringAtIndex(i).get())) + ":" +
                (data ? std::to_string(data->length()) : "-");
    }
    return text;
}

} // namespace

// The wire forms: Status (7, 0); a clipboard record with one type with data and one without; a
// missing clipboard as an empty record; capabilities as key and value pairs by their kinds.
TEST(HVPClipboardMessage, EncodesTheWireForm)
{
    HVPClipboardMessageStatus status(7, 0);
    EXPECT_EQ(HVPClipboardMessageTestEncode(&status), "000a100e2000");

    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    clipboard->setDataForType("t", YData::dataWithBytes("ab", 2).get());
    clipboard->setDataForType("u", nullptr);
    HVPClipboardMessageData data(1, clipboard.get());
    // 00 08 (type 4), 10 02 (number 1), 2c 18 (record of 12 bytes): 08 02 74 ("t"), 16 04 61 62
    // ("ab"), 08 02 75 ("u"), 16 00 (no bytes).
    EXPECT_EQ(HVPClipboardMessageTestEncode(&data), "000810022c18" "080274" "16046162" "080275" "1600");
    HVPClipboardMessagePromises empty(2, nullptr);
    EXPECT_EQ(HVPClipboardMessageTestEncode(&empty), "000410042c00");

    YSmartPtr<YMutableDictionary> caps = YMutableDictionary::dictionary();
    caps->setObjectForKey(YNumber::numberWithUnsignedInt(3).get(), YStr("m").get());
    HVPClipboardMessageClientCaps clientCaps(caps.get());
    // 18 02 6d: key "m"; 20 06: value 3 unsigned.
    EXPECT_EQ(HVPClipboardMessageTestEncode(&clientCaps), "0000" "18026d" "2006");
}

// Decoding: two types without data give both types without data; a type listed twice keeps its
// last item; capability values by wire type; the failures of the Part (count mismatch -1, a
// missing number, record or data occurrence -9).
TEST(HVPClipboardMessage, DecodesAndRefusesBrokenRecords)
{
    HVPClipboardMessagePromises promises;
    // Number 5; record: "a" with no bytes, "b" with no bytes.
    ASSERT_EQ(HVPClipboardMessageTestDecode(&promises, HVPClipboardMessageTestBytes("100a2c14" "08026116" "00" "08026216" "00")), 0);
    EXPECT_EQ(promises.transactionID(), 5u);
    ASSERT_TRUE(promises.clipboard());
    std::string contents = HVPClipboardMessageTestContents(promises.clipboard());
    EXPECT_TRUE(contents == "a:- b:-" || contents == "b:- a:-") << contents;
    EXPECT_TRUE(promises.clipboard()->isPromiseOnly());

    HVPClipboardMessageData twice;
    ASSERT_EQ(HVPClipboardMessageTestDecode(&twice, HVPClipboardMessageTestBytes("10022c18" "080261160278" "080261160279")), 0);
    EXPECT_EQ(HVPClipboardMessageTestContents(twice.clipboard()), "a:1");
    EXPECT_EQ(std::string(static_cast<const char*>(twice.clipboard()->dataForType("a")->bytes()), 1), "y");

    HVPClipboardMessageServerCaps caps;
    // "f" = 1.5 as float, "s" = "x" as string, "n" = -2 as integer.
    ASSERT_EQ(HVPClipboardMessageTestDecode(&caps, HVPClipboardMessageTestBytes("180266220000c03f" "1802732802" "78" "18026e2003")),
              0);
    EXPECT_EQ(caps.capabilities()->numberForKey(YStr("f").get())->doubleValue(), 1.5);
    EXPECT_STREQ(YUTF8OrEmpty(caps.capabilities()->stringForKey(YStr("s").get()).get()), "x");
    EXPECT_EQ(caps.capabilities()->numberForKey(YStr("n").get())->longValue(), -2);

    struct Case {
        const char* name;
        bool capabilities;
        const char* bytes;
        YResult result;
    };
    const std::vector<Case> cases = {
        {"two keys, one value", true, "1802611802622002", -1},
        {"value without key", true, "2002", -1},
        {"key of another type", true, "10022002", -9},
        {"no number", false, "2c00", -9},
        {"no record", false, "1002", -9},
        {"type without data", false, "10022c06080261", -9},
        {"record past the end", false, "10022c20", -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<YMutableDictionary> before = YMutableDictionary::dictionary();
        before->setObjectForKey(YNumber::numberTrue().get(), YStr("kept").get());
        HVPClipboardMessageServerCaps failingCaps(before.get());
        HVPClipboardMessageData failingData;
        MDataCoding* message = c.capabilities ? static_cast<MDataCoding*>(&failingCaps) : &failingData;
        EXPECT_EQ(HVPClipboardMessageTestDecode(message, HVPClipboardMessageTestBytes(c.bytes)), c.result);
        if (c.capabilities) EXPECT_EQ(failingCaps.capabilities(), before.get());
    }
}
