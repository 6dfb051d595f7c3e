/*
 * Checks the clipboard through its public calls: the ordered type list, the bytes or promise
 * behind a type, the text encodings, file paths, dynamic types and the typed setters. Every test
 * builds its own clipboard, so nothing carries over from one to the next. Contents go in as
 * literals through S and D and come back through typesOf and bytesOf, which makes results compare
 * as plain vectors. As bytesOf gives an empty vector for null and for empty data alike, a test
 * that needs the difference must look at the pointer itself.
 */
#include "Engine/Clipboard/HVClipboard.h"

#include "Engine/Clipboard/HVClipboardTestSupport.h"
#include "RizuDuvadudova/YMutableDictionary.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using clipboard_test::Bytes;
using clipboard_test::bytesOf;
using clipboard_test::D;
using clipboard_test::S;
using clipboard_test::typesOf;

// Copies by length, not up to a terminator, so zero units and lone surrogates reach the comparison
// unchanged. The text must not be null.
std::u16string unitsOf(const YString* text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text->UTF16String()), text->length());
}

TEST(HVClipboardTest, EmptyClipboardHasNothing)
{
    auto clipboard = YMake<HVClipboard>();
    EXPECT_TRUE(clipboard->isEmpty());
    // With no types at all there is none that holds bytes, so an empty clipboard counts as
    // promise-only.
    EXPECT_TRUE(clipboard->isPromiseOnly());
    EXPECT_FALSE(clipboard->text());
    EXPECT_EQ(clipboard->totalDataSize(), 0u);
    EXPECT_FALSE(clipboard->largestType());
    EXPECT_FALSE(clipboard->dragImageData());
    YSmartPtr<YMutableArray> types = clipboard->types();
    // The exact match also shows that no contents line follows the types while nothing holds data.
    std::string expected = std::string("HVClipboard\ntypes: ") + types->description()->UTF8String();
    EXPECT_EQ(clipboard->description()->UTF8String(), expected);
}

TEST(HVClipboardTest, SettingAListedTypeKeepsItsPlaceAndDropsItsTags)
{
    auto clipboard = YMake<HVClipboard>();
    clipboard->setDataForType("a.one", D({1}));
    // The returned item is the one the clipboard keeps: tags put into it here are found by
    // tagsForType below.
    YSmartPtr<YMutableDictionary> item = clipboard->setDataForType("a.two", D({2}));
    item->setObjectForKey(YMutableArray::array().get(), S("tags").get());
    clipboard->setDataForType("a.three", D({3}));
    ASSERT_TRUE(clipboard->tagsForType(S("a.two").get()));

    // Setting a listed type again replaces its item but not its position, so the order stays one,
    // two, three while the tags of the old item are lost.
    clipboard->setDataForType("a.two", D({9, 9}));
    EXPECT_EQ(typesOf(*clipboard), (std::vector<std::string>{"a.one", "a.two", "a.three"}));
    EXPECT_EQ(bytesOf(clipboard->dataForType("a.two").get()), (Bytes{9, 9}));
    EXPECT_FALSE(clipboard->tagsForType(S("a.two").get()));

    clipboard->removeType(S("a.one").get());
    // Removing a type that is not listed changes nothing; the other two keep their order and data.
    clipboard->removeType(S("a.missing").get());
    EXPECT_EQ(typesOf(*clipboard), (std::vector<std::string>{"a.two", "a.three"}));
    EXPECT_EQ(bytesOf(clipboard->dataForType("a.three").get()), (Bytes{3}));
}

TEST(HVClipboardTest, TextWithoutStringAnnouncesTheThreeTypes)
{
    auto clipboard = YMake<HVClipboard>();
    // A null text still lists the text types, but without bytes. hasText therefore answers from
    // the list, and is true here although text has nothing to return.
    clipboard->setText(nullptr);
    EXPECT_EQ(typesOf(*clipboard),
              (std::vector<std::string>{HVClipboard::kUTF8TextType, HVClipboard::kExternalUTF16TextType,
                                        HVClipboard::kUTF16TextType}));
    EXPECT_TRUE(clipboard->isPromiseOnly());
    EXPECT_TRUE(clipboard->hasText());
    EXPECT_FALSE(clipboard->text());
}

TEST(HVClipboardTest, TextIsStoredInThreeEncodings)
{
    auto clipboard = YMake<HVClipboard>();
    clipboard->setText(S("A").get());
    // U+0041 is the single byte 41 in UTF-8, 00 41 in the external form, which is big-endian, and
    // 41 00 in the other, which is little-endian. No form gets a byte order mark.
    EXPECT_EQ(bytesOf(clipboard->dataForType(HVClipboard::kUTF8TextType).get()), (Bytes{0x41}));
    EXPECT_EQ(bytesOf(clipboard->dataForType(HVClipboard::kExternalUTF16TextType).get()),
              (Bytes{0x00, 0x41}));
    EXPECT_EQ(bytesOf(clipboard->dataForType(HVClipboard::kUTF16TextType).get()), (Bytes{0x41, 0x00}));
    EXPECT_FALSE(clipboard->isPromiseOnly());

    // Beyond the basic plane: a surrogate pair in both UTF-16 forms.
    clipboard->setText(S("\xF0\x9F\x98\x80").get());
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00. The two forms differ in the bytes within a unit, not in the order of the
    // units.
    EXPECT_EQ(bytesOf(clipboard->dataForType(HVClipboard::kExternalUTF16TextType).get()),
              (Bytes{0xD8, 0x3D, 0xDE, 0x00}));
    EXPECT_EQ(bytesOf(clipboard->dataForType(HVClipboard::kUTF16TextType).get()),
              (Bytes{0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_STREQ(clipboard->text()->UTF8String(), "\xF0\x9F\x98\x80");
}

TEST(HVClipboardTest, TextReadsTheFirstTypeThatHasBytes)
{
    struct Case {
        const char* type;
        Bytes bytes;
        std::u16string expected;
    };
    // A leading FF FE turns the external type to little-endian, so FF FE 41 00 reads as FEFF,
    // 0041; without a mark 00 41 is big-endian and reads as 0041. A last single byte makes no
    // unit: 42 00 43 gives just B.
    const Case cases[] = {
        {HVClipboard::kExternalUTF16TextType, {0xFF, 0xFE, 0x41, 0x00}, u"\uFEFFA"}, // mark kept
        {HVClipboard::kExternalUTF16TextType, {0x00, 0x41}, u"A"},
        {HVClipboard::kExternalUTF16TextType, {0x00, 0x41, 0x00}, u"A"}, // odd byte ignored
        {HVClipboard::kUTF16TextType, {0x42, 0x00, 0x43}, u"B"},
        {HVClipboard::kUTF16TextType, {0x00, 0xD8}, u"\xD800"}, // not validated
    };
    for (const Case& c : cases) {
        // A new clipboard for each case keeps a text type of an earlier case from being read in
        // place of this one.
        auto clipboard = YMake<HVClipboard>();
        clipboard->setDataForType(c.type, D(c.bytes));
        YSmartPtr<YString> text = clipboard->text();
        ASSERT_TRUE(text) << c.type;
        EXPECT_EQ(unitsOf(text.get()), c.expected) << c.type;
    }

    // Invalid UTF-8 wins over valid UTF-16: no text at all.
    auto clipboard = YMake<HVClipboard>();
    clipboard->setDataForType(HVClipboard::kUTF16TextType, D({0x41, 0x00}));
    // UTF-8 is set second and still read first, so the preference is fixed and does not follow the
    // list order. C3 needs a byte from 80 to BF after it, which 28 is not, and the failure does
    // not fall back to UTF-16.
    clipboard->setDataForType(HVClipboard::kUTF8TextType, D({0xC3, 0x28}));
    EXPECT_FALSE(clipboard->text());
}

TEST(HVClipboardTest, FilePathsListTheFileURLOnceWithTheLastPath)
{
    auto clipboard = YMake<HVClipboard>();
    clipboard->setFilePaths(
        YArray::arrayWithObjects({S("/a").get(), S("/b").get(), S("/tmp/c d").get()}).get());
    EXPECT_EQ(typesOf(*clipboard), (std::vector<std::string>{HVClipboard::kFileURLType}));
    // The data is the last path as it was given, with no file scheme and the space unescaped. The
    // whole list is read through filePaths.
    EXPECT_EQ(bytesOf(clipboard->dataForType(HVClipboard::kFileURLType).get()),
              (Bytes{'/', 't', 'm', 'p', '/', 'c', ' ', 'd'}));
    EXPECT_EQ(clipboard->filePaths()->count(), 3u);
    // The peer paths are a separate list that setFilePaths does not fill.
    EXPECT_EQ(clipboard->peerFilePaths()->count(), 0u);

    // Null empties the path list, yet the file URL type stays listed.
    clipboard->setFilePaths(nullptr);
    EXPECT_EQ(clipboard->filePaths()->count(), 0u);
    EXPECT_EQ(typesOf(*clipboard).size(), 1u);
}

TEST(HVClipboardTest, EmptyDataCountsAsData)
{
    auto clipboard = YMake<HVClipboard>();
    // The repeated x.a is deliberate: setTypes keeps duplicates, and lists every type as a
    // promise.
    YSmartPtr<YArray> types = YArray::arrayWithObjects({S("x.a").get(), S("x.a").get(), S("x.b").get()});
    clipboard->setTypes(types.get());
    EXPECT_EQ(typesOf(*clipboard), (std::vector<std::string>{"x.a", "x.a", "x.b"}));
    EXPECT_TRUE(clipboard->isPromiseOnly());

    // Clearing leaves x.b with data of length zero instead of none, so it is no longer a promise.
    // The total stays 0, and a type of zero length does not qualify as the largest.
    clipboard->clearDataForType(S("x.b").get());
    clipboard->clearDataForType(S("x.unlisted").get());
    EXPECT_FALSE(clipboard->isPromiseOnly());
    EXPECT_EQ(clipboard->totalDataSize(), 0u);
    EXPECT_FALSE(clipboard->largestType());
    ASSERT_TRUE(clipboard->dataForType("x.b"));
    EXPECT_EQ(clipboard->dataForType("x.b")->length(), 0u);
}

TEST(HVClipboardTest, LargestTypeIsTheEarliestOfTheLongest)
{
    auto clipboard = YMake<HVClipboard>();
    clipboard->setDataForType("t.five", D(Bytes(5)));
    clipboard->setDataForType("t.nine", D(Bytes(9)));
    clipboard->setDataForType("t.nine-too", D(Bytes(9)));
    clipboard->setDataForType("t.none", nullptr);
    // The two types of nine bytes tie and the earlier one wins. The total is 5 + 9 + 9 = 23, the
    // type without data adding nothing.
    EXPECT_STREQ(clipboard->largestType()->UTF8String(), "t.nine");
    EXPECT_EQ(clipboard->totalDataSize(), 23u);
    std::string description = clipboard->description()->UTF8String();
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(description.rfind("HVClipboard\ntypes: ", 0), 0u);
    EXPECT_NE(description.find("\ncontents: "), std::string::npos);
}

TEST(HVClipboardTest, DynamicTypesFollowTheFormatAndAreNeverListed)
{
    auto clipboard = YMake<HVClipboard>();
    const std::regex form("dyn\\.hv-[0-9a-f]{12}");
    for (int i = 0; i < 50; ++i) {
        YSmartPtr<YString> type = clipboard->uniqueDynamicType();
        ASSERT_TRUE(std::regex_match(std::string(type->UTF8String()), form)) << type->UTF8String();
        // Making a name does not list it. The loop lists it afterwards as a promise, so that later
        // names are checked against all the earlier ones.
        EXPECT_FALSE(clipboard->itemForType(type.get()));
        EXPECT_TRUE(HVClipboard::isDynamicType(type.get()));
        clipboard->setDataForType(type.get(), nullptr);
    }
    // A repeated name would keep its one place in the list and leave fewer than 50.
    EXPECT_EQ(clipboard->types()->count(), 50u);
}

TEST(HVClipboardTest, ItemsTakeTheDictionaryOrder)
{
    auto items = YMutableDictionary::dictionary();
    for (const char* type : {"k.one", "k.two", "k.three", "k.four"}) {
        auto item = YMutableDictionary::dictionary();
        // The payload is the character after the dot, so k.two and k.three hold the same byte; the
        // last check tells items apart by pointer.
        item->setObjectForKey(D({uint8_t(type[2])}).get(), S("data").get());
        items->setObjectForKey(item.get(), S(type).get());
    }
    auto clipboard = YMake<HVClipboard>();
    // This text is there to be replaced: its three types must not appear in the list after
    // setItems.
    clipboard->setText(S("gone").get());
    clipboard->setItems(items.get());

    std::vector<std::string> expected;
    // The expected order comes from the dictionary itself, so the test does not depend on what
    // that order is.
    YSmartPtr<YMutableArray> keys = items->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i)
        expected.push_back(keys->stringAtIndex(i)->UTF8String());
    EXPECT_EQ(typesOf(*clipboard), expected);
    // Equal pointers mean that the clipboard shares the item dictionaries and does not copy them.
    EXPECT_EQ(clipboard->itemForType(S("k.two").get()).get(), items->objectForKey(S("k.two").get()).get());
}

TEST(HVClipboardTest, TypedSettersGettersAndTests)
{
    auto clipboard = YMake<HVClipboard>();
    clipboard->setRTF(S("{\\rtf1 x}").get());
    clipboard->setHTML(D({'<', 'b', '>'}));
    // Null data makes PNG a promise: hasPNG is true while png returns nothing.
    clipboard->setPNG(nullptr);
    clipboard->setJPEG(D({1}));
    clipboard->setGIF(D({2}));
    clipboard->setTIFF(D({3}));
    clipboard->setBMP(D({4}));
    clipboard->setDataForType(HVClipboard::kURLType, D({'h', 't', 't', 'p', ':', '/', '/', 'x'}));
    EXPECT_STREQ(clipboard->rtf()->UTF8String(), "{\\rtf1 x}");
    EXPECT_STREQ(clipboard->url()->UTF8String(), "http://x");
    EXPECT_EQ(bytesOf(clipboard->html().get()), (Bytes{'<', 'b', '>'}));
    EXPECT_TRUE(clipboard->hasPNG());
    EXPECT_FALSE(clipboard->png());
    EXPECT_EQ(bytesOf(clipboard->jpeg().get()), Bytes{1});
    EXPECT_EQ(bytesOf(clipboard->gif().get()), Bytes{2});
    EXPECT_EQ(bytesOf(clipboard->tiff().get()), Bytes{3});
    EXPECT_EQ(bytesOf(clipboard->bmp().get()), Bytes{4});
    EXPECT_TRUE(clipboard->hasRTF() && clipboard->hasHTML() && clipboard->hasJPEG() && clipboard->hasGIF() &&
                clipboard->hasURL());
    // BMP data was set above, but it does not count as a DIB.
    EXPECT_FALSE(clipboard->hasText() || clipboard->hasDIB());

    // FF occurs nowhere in valid UTF-8, so no string can be made and rtf gives null although the
    // type has data.
    clipboard->setRTFData(D({0xFF}));
    EXPECT_FALSE(clipboard->rtf());

    EXPECT_TRUE(HVClipboard::isTextType(S("public.utf16-external-plain-text").get()));
    EXPECT_FALSE(HVClipboard::isTextType(S("public.text").get()));
    EXPECT_TRUE(HVClipboard::isRTFType(S("public.rtf").get()));
    EXPECT_TRUE(HVClipboard::isHTMLType(S("public.html").get()));
    EXPECT_TRUE(HVClipboard::isPNGType(S("public.png").get()));
    EXPECT_TRUE(HVClipboard::isJPEGType(S("public.jpeg").get()));
    EXPECT_FALSE(HVClipboard::isJPEGType(nullptr));

    clipboard->clear();
    EXPECT_TRUE(clipboard->isEmpty());
}

} // namespace
