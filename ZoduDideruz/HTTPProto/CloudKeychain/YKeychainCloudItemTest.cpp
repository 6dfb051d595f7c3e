// Cloud keychain item files: what Python's plistlib writes as another computer is read (and a
// secret not marked encrypted is refused), what we write plistlib reads, and the attribute filter.

#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloudItem.h"

#include "ZoduDideruz/Keychain/YKeychain.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using namespace halvane::test;

YSmartPtr<YString> itemText(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

std::string itemString(const YDictionary* item, const char* key)
{
    YSmartPtr<YString> value = item ? item->stringForKey(itemText(key)) : nullptr;
    return value ? value->UTF8String() : "<none>";
}

// Bytes Python prints as hex.
YSmartPtr<YData> pythonBytes(const std::string& script)
{
    // Hex carries the binary property list through Python's text output unharmed; the trailing
    // newline is trimmed before decoding.
    const std::vector<uint8_t> bytes = fromHex(trimmed(runPython(script, {})));
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

// Takes itemOfFile through its outcomes: a complete item, a secret without the flag, an item
// without a secret, and data that holds no dictionary.
TEST(YKeychainCloudItem, FilesOfAnotherComputerAreRead)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YData> good = pythonBytes(
        "import plistlib\n"
        "print(plistlib.dumps({\"class\": \"genericPassword\", \"account\": \"ann\", \"service\": \"Halvane: pc\","
        " \"label\": \"Halvane: pc\", \"generic\": b\"\\x01\", \"data\": b\"0123456789abcdef\", \"isEncrypted\": True},"
        " fmt=plistlib.FMT_BINARY).hex())\n");
    YSmartPtr<YMutableDictionary> item = YKeychainCloudItem::itemOfFile(good, itemText("A.credentials"));
    ASSERT_TRUE(item);
    EXPECT_EQ(itemString(item, "account"), "ann");
    // The file has no "path" entry, so this value can only come from the argument given to
    // itemOfFile.
    EXPECT_EQ(itemString(item, "path"), "A.credentials");
    EXPECT_TRUE(YKeychainCloudItem::isProductItem(item));

    LogCapture log;
    // The class and label are acceptable and the dictionary loads; the one thing absent is
    // "isEncrypted", so the refusal must come from that check.
    YSmartPtr<YData> clear = pythonBytes(
        "import plistlib\n"
        "print(plistlib.dumps({\"class\": \"genericPassword\", \"label\": \"Halvane: x\", \"data\": b\"in clear\"},"
        " fmt=plistlib.FMT_BINARY).hex())\n");
    EXPECT_FALSE(YKeychainCloudItem::itemOfFile(clear, itemText("B.credentials")));
    EXPECT_TRUE(log.contains("YKeychainCloud", kYLogLevelDebug, "unencrypted keychain item B.credentials skipped"));
    // No secret at all is an item without one.
    YSmartPtr<YData> noSecret = pythonBytes(
        "import plistlib\nprint(plistlib.dumps({\"account\": \"bob\"}, fmt=plistlib.FMT_BINARY).hex())\n");
    EXPECT_TRUE(YKeychainCloudItem::itemOfFile(noSecret, itemText("C.credentials")));
    // The first input is no property list at all, the second a valid one with an array as its
    // root. Both have to end in the same log message.
    for (YSmartPtr<YData> bad : {YData::dataWithBytes("not a plist", 11),
                                 pythonBytes("import plistlib\nprint(plistlib.dumps([1], fmt=plistlib.FMT_BINARY).hex())\n")}) {
        // Without clearing, the message logged for the first input would satisfy the check for the
        // second.
        log.clear();
        EXPECT_FALSE(YKeychainCloudItem::itemOfFile(bad, itemText("D.credentials")));
        EXPECT_TRUE(log.contains("YKeychainCloud", kYLogLevelDebug, "failed to load keychain item D.credentials"));
    }
}

// Writes an item that carries a path and lets plistlib list its keys, which shows that the path is
// left out and that the bytes and the boolean keep their types.
TEST(YKeychainCloudItem, WrittenFilesReadInPythonWithoutThePath)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    item->setObjectForKey(itemText("genericPassword"), itemText("class"));
    item->setObjectForKey(itemText("ann"), itemText("account"));
    item->setObjectForKey(YData::dataWithBytes("0123456789abcdef", 16), itemText("data"));
    item->setObjectForKey(YNumber::numberTrue(), itemText("isEncrypted"));
    item->setObjectForKey(itemText("X.credentials"), itemText("path"));
    YSmartPtr<YData> data = YKeychainCloudItem::fileData(item);
    // The typed pointer allows the two-iterator vector constructor below to copy exactly length()
    // bytes.
    const uint8_t* bytes = static_cast<const uint8_t*>(data->bytes());
    EXPECT_EQ(trimmed(runPython("import plistlib, sys\nd = plistlib.load(open(sys.argv[1], \"rb\"))\n"
                                "print(sorted(d), d[\"data\"], d[\"isEncrypted\"])\n",
                                std::vector<uint8_t>(bytes, bytes + data->length()))),
              "['account', 'class', 'data', 'isEncrypted'] b'0123456789abcdef' True");
    // The caller's item keeps its path.
    EXPECT_EQ(itemString(item, "path"), "X.credentials");

    // regex_match has to cover the whole name, so lower-case digits or anything before or after
    // the GUID and extension fail.
    const std::regex name("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.credentials");
    YSmartPtr<YString> first = YKeychainCloudItem::newFileName();
    YSmartPtr<YString> second = YKeychainCloudItem::newFileName();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(std::regex_match(std::string(first->UTF8String()), name)) << first->UTF8String();
    // Two calls in a row must differ, since a repeated name would make two items share one file.
    EXPECT_FALSE(first->isEqualToString(second));
}

// Feeds known and unknown attributes through the filter, then uses the filtered result as the item
// for matches, and finally checks the label rule.
TEST(YKeychainCloudItem, FilterMatchAndTheProductsOwnItems)
{
    YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
    // Five of these keys are known, the other six must be dropped and logged. The value is the
    // same everywhere because the filter looks at values only for "class".
    for (const char* key : {"account", "service", "server", "label", "generic", "desc", "cdate", "mdate",
                            "isEncrypted", "path", "colour"})
        attributes->setObjectForKey(itemText("v"), itemText(key));
    attributes->setObjectForKey(YData::dataWithBytes("s", 1), itemText("data"));
    // A known key with a refused value: "class" must be missing from the result although the same
    // key is kept further down with "genericPassword".
    attributes->setObjectForKey(itemText("internetPassword"), itemText("class"));
    LogCapture log;
    YSmartPtr<YMutableDictionary> filtered = YKeychainCloudItem::filteredAttributes(attributes);
    YSmartPtr<YMutableArray> keys = filtered->allKeys();
    std::vector<std::string> names;
    for (uint64_t i = 0; i < keys->count(); ++i) names.push_back(keys->stringAtIndex(i)->UTF8String());
    // Sorting makes the comparison independent of the order in which the dictionary lists its
    // keys.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"account", "data", "generic", "label", "server", "service"}));
    EXPECT_TRUE(log.contains("YKeychainCloud", kYLogLevelDebug, "Unknown class attribute value internetPassword"));
    for (const char* dropped : {"desc", "cdate", "mdate", "isEncrypted", "path", "colour"})
        EXPECT_TRUE(log.contains("YKeychainCloud", kYLogLevelDebug, std::string("Unknown attribute ") + dropped)) << dropped;
    // The same dictionary with only the class value changed, so the value alone decides whether
    // the key is kept.
    attributes->setObjectForKey(itemText("genericPassword"), itemText("class"));
    EXPECT_TRUE(YKeychainCloudItem::filteredAttributes(attributes)->objectForKey(itemText("class")));

    YSmartPtr<YMutableDictionary> query = YMutableDictionary::dictionary();
    query->setObjectForKey(itemText("v"), itemText("account"));
    EXPECT_TRUE(YKeychainCloudItem::matches(filtered, query));
    // An empty query asks for nothing and so matches.
    EXPECT_TRUE(YKeychainCloudItem::matches(filtered, YDictionary::dictionary()));
    // The query now has two keys. "account" still agrees, but the item holds "v" for "service",
    // and one difference is enough to fail the match.
    query->setObjectForKey(itemText("other"), itemText("service"));
    EXPECT_FALSE(YKeychainCloudItem::matches(filtered, query));
    EXPECT_FALSE(YKeychainCloudItem::matches(nullptr, query));

    struct Case {
        const char* label;
        bool product;
    };
    // The cases cover the prefix with different continuations, the prefix in lower case, a foreign
    // label and, for the null entry, a dictionary without any label.
    for (const Case& item : {Case{"Halvane: office", true}, Case{"Halvane Cloud Keychain", true},
                             Case{"halvane: office", false}, Case{"Other app", false}, Case{nullptr, false}}) {
        YSmartPtr<YMutableDictionary> labelled = YMutableDictionary::dictionary();
        if (item.label) labelled->setObjectForKey(itemText(item.label), itemText("label"));
        EXPECT_EQ(YKeychainCloudItem::isProductItem(labelled), item.product) << (item.label ? item.label : "none");
    }
}

} // namespace
