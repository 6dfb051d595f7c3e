#include "Engine/Keymaps/HVKeymap.h"

#include "Engine/Keymaps/HVKeymapTables.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kShiftL = 0xFFE1, kControlR = 0xFFE4, kMetaL = 0xFFE7, kAltL = 0xFFE9, kAltR = 0xFFEA;

YSmartPtr<YString> str(const char* utf8) { return YString::stringWithUTF8String(utf8); }

// A chord as "k1,k2", a series as "[k1,k2][k3]", for readable comparisons.
std::string describe(const YArray* value)
{
    if (!value) return "none";
    std::string out;
    bool series = value->count() > 0 && YCastPtr<YArray>(value->objectAtIndex(0));
    for (uint64_t i = 0; i < value->count(); ++i) {
        if (series) {
            out += "[" + describe(YCastPtr<YArray>(value->objectAtIndex(i))) + "]";
            continue;
        }
        YNumber* number = YCastPtr<YNumber>(value->objectAtIndex(i));
        out += (i ? "," : "") + (number ? std::to_string(number->intValue()) : std::string("?"));
    }
    return out;
}

std::string chord(std::initializer_list<int> keys)
{
    std::string out;
    for (int key : keys) out += (out.empty() ? "" : ",") + std::to_string(key);
    return out;
}

class HVKeymapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        keymap = HVKeymap::create();
        ASSERT_TRUE(keymap);
        ASSERT_TRUE(keymap->tablesValid());
    }
    std::string lookup(const char* text, const char* layout, int kind)
    {
        return describe(keymap->keysForCharacter(str(text), layout ? str(layout).get() : nullptr, kind));
    }
    YSmartPtr<HVKeymap> keymap;
};

YResult unicodeToKeysym(uint16_t unit, uint16_t* keysym)
{
    uint32_t wide = 0;
    const YResult result = HVKeymap::keysymForUnicode(unit, &wide);
    if (result == 0) *keysym = uint16_t(wide);
    return result;
}

uint64_t rows(const HVKeymapTableEntry* entries)
{
    uint64_t count = 0;
    while (entries[count].text) ++count;
    return count;
}

} // namespace

TEST(HVKeyCodeTables, HoldTheirFullSize)
{
    using namespace HVKeyCodeTables;
    EXPECT_EQ(kVirtualKeyCount, 168u);
    EXPECT_EQ(kKeypadRowCount, 20u);
    EXPECT_EQ(kAndroidScanCodeCount, 57u);
    EXPECT_EQ(kAndroidKeysymCount, 96u);
    EXPECT_EQ(kShiftedPairCount, 47u);
    EXPECT_EQ(rows(kHVKeymapGeneralTable), 66u);
    EXPECT_EQ(rows(kHVKeymapWindowsTable), 18u);
    EXPECT_EQ(rows(kHVKeymapMacTable), 24u);
    EXPECT_EQ(kHVKeymapLayoutCount, 35u);
    // The keysym/Unicode table starts with the four control keys, then runs in keysym order from
    // (0x01A1, U+0104) to (0x20AC, U+20AC).
    ASSERT_GT(kKeysymUnicodeCount, 5u);
    EXPECT_EQ(kKeysymUnicode[0].keysym, 0xFF08);
    EXPECT_EQ(kKeysymUnicode[3].unicode, 0x000A);
    EXPECT_EQ(kKeysymUnicode[4].keysym, 0x01A1);
    EXPECT_EQ(kKeysymUnicode[4].unicode, 0x0104);
    EXPECT_EQ(kKeysymUnicode[kKeysymUnicodeCount - 1].keysym, 0x20AC);
    for (uint64_t i = 5; i < kKeysymUnicodeCount; ++i)
        EXPECT_LT(kKeysymUnicode[i - 1].keysym, kKeysymUnicode[i].keysym) << i;
    // No keysym twice in the virtual-key table.
    for (uint64_t i = 0; i < kVirtualKeyCount; ++i)
        for (uint64_t j = i + 1; j < kVirtualKeyCount; ++j) EXPECT_NE(kVirtualKeys[i].keysym, kVirtualKeys[j].keysym);
}

TEST(HVKeyCodeTables, LookupsTakeTheirFirstMatch)
{
    struct Case {
        const char* what;
        YResult (*call)(uint16_t, uint16_t*);
        uint16_t argument;
        YResult result;
        uint16_t value;
    };
    const Case cases[] = {
        {"mac code of Home", HVKeymap::macKeyCodeForKeysym, 0xFF50, 0, 115},
        {"mac code of Begin", HVKeymap::macKeyCodeForKeysym, 0xFF58, 0, 115},
        {"mac code of F13", HVKeymap::macKeyCodeForKeysym, 0xFFCA, 0, 105},
        {"mac code of KP_Delete", HVKeymap::macKeyCodeForKeysym, 0xFF9F, 0, 51},
        {"mac code of 0x10 (lowest code)", HVKeymap::macKeyCodeForKeysym, 0x10, 0, 108},
        {"mac code of KP_Begin", HVKeymap::macKeyCodeForKeysym, 0xFF9D, -1, 7777},
        {"keysym of mac 128", HVKeymap::keysymForMacKeyCode, 128, -1, 7777},
        {"keysym of mac 0xFFFF", HVKeymap::keysymForMacKeyCode, 0xFFFF, -1, 7777},
        {"keysym of mac 54", HVKeymap::keysymForMacKeyCode, 54, 0, 0},
        {"keysym of mac 10", HVKeymap::keysymForMacKeyCode, 10, 0, 0xA4},
        {"vk of KP_Home", HVKeymap::virtualKeyForKeysym, 0xFF95, 0, 0x24},
        {"vk of KP_Enter", HVKeymap::virtualKeyForKeysym, 0xFF8D, 0, 0x0D},
        {"vk of F13", HVKeymap::virtualKeyForKeysym, 0xFFCA, 0, 0x2C},
        {"vk of KP_Delete", HVKeymap::virtualKeyForKeysym, 0xFF9F, 0, 0x2E},
        {"vk of unknown", HVKeymap::virtualKeyForKeysym, 0x1234, -1, 7777},
        {"shifted 1", HVKeymap::shiftedCharacter, '1', 0, '!'},
        {"shifted a", HVKeymap::shiftedCharacter, 'a', 0, 'A'},
        {"shifted backquote", HVKeymap::shiftedCharacter, '`', 0, '~'},
        {"shifted apostrophe", HVKeymap::shiftedCharacter, '\'', 0, '"'},
        {"shifted A", HVKeymap::shiftedCharacter, 'A', -1, 7777},
        {"shifted 0", HVKeymap::shiftedCharacter, 0, -1, 7777},
        {"unicode e acute", unicodeToKeysym, 0x00E9, 0, 0xE9},
        {"unicode a ogonek", unicodeToKeysym, 0x0105, 0, 0x01B1},
        {"unicode euro", unicodeToKeysym, 0x20AC, 0, 0x20AC},
        {"unicode backspace", unicodeToKeysym, 0x0008, 0, 0xFF08},
        {"unicode lone surrogate", unicodeToKeysym, 0xD83D, -1, 7777},
        {"unicode DEL", unicodeToKeysym, 0x7F, -1, 7777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint16_t out = 7777;
        EXPECT_EQ(c.call(c.argument, &out), c.result);
        EXPECT_EQ(out, c.value);
    }
    EXPECT_EQ(HVKeymap::shiftedCharacter('z', nullptr), 0);
}

TEST(HVKeyCodeTables, CharactersBeyondLatin1TakeTheKeysymsXDefinesForThem)
{
    struct Case {
        const char* what;
        uint32_t codePoint;
        YResult result;
        uint32_t keysym;
    } cases[] = {
        {"euro sign", 0x20AC, 0, 0x20AC},
        {"OE ligature", 0x0152, 0, 0x13BC},
        {"left single quotation mark", 0x2018, 0, 0x0AD0},
        {"right single quotation mark", 0x2019, 0, 0x0AD1},
        {"left double quotation mark", 0x201C, 0, 0x0AD2},
        {"right double quotation mark", 0x201D, 0, 0x0AD3},
        {"em dash", 0x2014, 0, 0x0AA9},
        {"a CJK character without a named keysym", 0x4E2D, 0, 0x01004E2D},
        {"beyond the first plane", 0x1F600, 0, 0x0101F600},
        {"the last code point", 0x10FFFF - 2, 0, 0x0110FFFD},
        {"DEL", 0x7F, -1, 7777},
        {"a C1 control", 0x85, -1, 7777},
        {"a surrogate", 0xDC00, -1, 7777},
        {"a non-character", 0xFFFE, -1, 7777},
        {"past Unicode", 0x110000, -1, 7777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t out = 7777;
        EXPECT_EQ(HVKeymap::keysymForCodePoint(c.codePoint, &out), c.result);
        EXPECT_EQ(out, c.keysym);
    }
    // A unit that is half a surrogate pair has no keysym; the pair's code point does.
    uint32_t out = 7777;
    EXPECT_EQ(HVKeymap::keysymForUnicode(0xD83D, &out), -1);
    EXPECT_EQ(out, 7777u);
}

TEST(HVKeyCodeTables, AndroidKeysByCodeOrScanCode)
{
    struct Case {
        uint16_t keyCode, scanCode;
        YResult result;
        uint16_t keysym;
    };
    const Case cases[] = {
        {0, 0x1C, 0, 0xFF0D},   // Return found by its scan code
        {29, 0, 0, 'a'},        // the scan code is not consulted
        {29, 0x1C, 0, 'a'},
        {0, 0x79, 0, 0xFFAC},   // KP_Separator
        {0, 0x02, -1, 7777},    // a scan code the table does not know
        {200, 0, -1, 7777},     // a key code the table does not know
    };
    for (const Case& c : cases) {
        uint16_t out = 7777;
        EXPECT_EQ(HVKeymap::keysymForAndroidKey(c.keyCode, c.scanCode, &out), c.result) << c.keyCode;
        EXPECT_EQ(out, c.keysym) << c.keyCode;
    }
}

TEST(HVKeymapTables, RowsBecomeChordsOrSeries)
{
    const HVKeymapTableEntry entries[] = {
        {"chord", {kShiftL, 'a', 0}},
        {"one", {kShiftL, '3', -1, 0}},
        {"two", {kMetaL, 'e', -1, 'e', 0}},
        {"", {'x', 0}},
        {nullptr, {0}},
    };
    YSmartPtr<YDictionary> table;
    ASSERT_EQ(HVKeymap::buildTable(entries, &table), 0);
    EXPECT_EQ(table->count(), 3);
    EXPECT_EQ(describe(table->arrayForKey(str("chord"))), chord({kShiftL, 'a'}));
    EXPECT_EQ(describe(table->arrayForKey(str("one"))), "[" + chord({kShiftL, '3'}) + "]");
    EXPECT_EQ(describe(table->arrayForKey(str("two"))), "[" + chord({kMetaL, 'e'}) + "][" + chord({'e'}) + "]");
}

TEST(HVKeymapTables, RowWithoutItsEndIsRefused)
{
    const HVKeymapTableEntry entries[] = {
        {"fine", {'a', 0}},
        {"unended", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {nullptr, {0}},
    };
    YSmartPtr<YDictionary> table = YDictionary::dictionary();
    YDictionary* before = table;
    EXPECT_EQ(HVKeymap::buildTable(entries, &table), -1);
    EXPECT_EQ(table.get(), before); // left as it was
}

TEST_F(HVKeymapTest, BuiltInTablesAndLayouts)
{
    EXPECT_EQ(keymap->layoutCount(), 35);
    const char* names[] = {"ar_AR", "cs_CZ", "da_DK", "de_CH", "el_GR", "en_DV", "en_GB", "en_US", "fi_FI",
                           "fr_BE", "he_IL", "hu_HU", "jp_JP", "ko_KO", "nl_NL", "ru_RU", "tr_TR",
                           "de_DE_mac", "en_IE_mac", "es_ES_mac", "fr_CA_mac", "fr_CH_mac", "fr_FR_mac",
                           "it_IT_mac", "nb_NO_mac", "sv_SE_mac", "de_DE_win", "en_GB_win", "es_ES_win",
                           "fr_CA_win", "fr_CH_win", "fr_FR_win", "it_IT_win", "nb_NO_win", "sv_SE_win"};
    for (const char* name : names) {
        YSmartPtr<YDictionary> layout = keymap->layoutNamed(str(name));
        ASSERT_TRUE(layout) << name;
        EXPECT_GT(layout->count(), 0) << name;
    }
    EXPECT_EQ(keymap->layoutNamed(str("en_GB"))->count(), 4);
    EXPECT_EQ(keymap->layoutNamed(str("en_GB_win"))->count(), 1);
    for (const char* text : {"#", "£", "‰", "€"}) EXPECT_TRUE(keymap->layoutNamed(str("en_GB"))->arrayForKey(str(text)));
}

TEST_F(HVKeymapTest, TellingRows)
{
    struct Row {
        const char* layout;
        const char* text;
        std::string value;
    };
    const std::string backKeys = chord({kAltL, '['});
    const Row rows[] = {
        {"en_US", "A", chord({kShiftL, 0x41})},
        {"en_US", "é", "[" + chord({kMetaL, 'e'}) + "][" + chord({'e'}) + "]"},
        {"en_US", "Ñ", chord({kMetaL, 'n', 'N'})},
        {"en_US", "BACK", backKeys},
        {"en_US", "F1", chord({0xFFBE})},
        {"en_US", "F19", chord({0xFFD0})},
        {"en_US", "space", chord({' '})},
        {"en_US", "XK_space", chord({' '})},
        {"en_US", "tab", chord({0xFF09})},
        {"de_DE_mac", "A", chord({kShiftL, 'a'})},
        {"de_DE_mac", "y", chord({'z'})},
        {"de_DE_mac", "z", chord({'y'})},
        {"de_DE_mac", "@", chord({kMetaL, 'l'})},
        {"de_DE_mac", "=", "[" + chord({kShiftL, '0'}) + "]"},
        {"de_DE_mac", "â", "[" + chord({kMetaL, kShiftL, '6'}) + "][" + chord({'a'}) + "]"},
        {"de_DE_win", "@", chord({kControlR, kAltR, '@'})},
        {"sv_SE_win", "$", chord({kControlR, kAltR, '$'})},
        {"en_GB", "£", "[" + chord({kShiftL, '3'}) + "]"},
        {"en_GB", "€", "[" + chord({kMetaL, '2'}) + "]"},
        {"en_GB_win", "#", chord({'#'})},
    };
    for (const Row& row : rows)
        EXPECT_EQ(describe(keymap->layoutNamed(str(row.layout))->arrayForKey(str(row.text))), row.value)
            << row.layout << " " << row.text;
    // Lam-alef as two characters; Hebrew letters with one and two points.
    EXPECT_TRUE(keymap->layoutNamed(str("ar_AR"))->arrayForKey(str("\u0644\u0627")));
    EXPECT_TRUE(keymap->layoutNamed(str("he_IL"))->arrayForKey(str("\u05e9\u05c1")));
    EXPECT_TRUE(keymap->layoutNamed(str("he_IL"))->arrayForKey(str("\u05e9\u05bc\u05c1")));
    for (const char* letter : {"Ğ", "ğ", "İ", "ı", "Ş", "ş"})
        EXPECT_TRUE(keymap->layoutNamed(str("tr_TR"))->arrayForKey(str(letter))) << letter;
}

TEST_F(HVKeymapTest, LookupOrder)
{
    struct Case {
        const char* text;
        const char* layout;
        int kind;
        std::string value;
    };
    const std::string deMacAt = chord({kMetaL, 'l'});
    const Case cases[] = {
        {"@", "de-DE", 0, deMacAt},                                       // "-" read as "_", Mac layout
        {"@", "de-DE", 1, chord({kControlR, kAltR, '@'})},                // Windows layout first
        {"y", "de_DE", 1, chord({'z'})},                                  // not in the Windows table
        {"€", "en_GB", 0, "[" + chord({kMetaL, '2'}) + "]"},
        {"A", "no_SUCH", 0, chord({kShiftL, 0x41})},                       // unknown layout: en_US
        {"ą", nullptr, 0, chord({0x1B1})},                                // keysym table fallback
        {"ÿ", "en_GB", 1, describe(keymap->layoutNamed(str("en_US"))->arrayForKey(str("ÿ")))},
        {"copy", nullptr, 1, chord({0xFFE3, 'c'})},
        {"copy", nullptr, 0, chord({kAltL, 'c'})},
        {"F5", nullptr, 1, chord({0xFFC2})},                              // general table
        {"modifier_cmd", nullptr, 0, chord({kAltL})},
        {"modifier_cmd", nullptr, 1, "none"},
        {"modifier_cmd", nullptr, 7, "none"},
        {"\xF0\x9F\x98\x80", nullptr, 0, "none"},                         // a surrogate pair
        {"", nullptr, 0, "none"},
        {"\u4E00", nullptr, 0, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(lookup(c.text, c.layout, c.kind), c.value) << c.text << " " << c.kind;
    // Kind 1 with cs_CZ: no "_win" or "_mac" layout, so cs_CZ itself.
    YSmartPtr<YDictionary> czech = keymap->layoutNamed(str("cs_CZ"));
    EXPECT_EQ(lookup("ě", "cs_CZ", 1), describe(czech->arrayForKey(str("ě"))));
    EXPECT_NE(lookup("ě", "cs_CZ", 1), "none");
    YUniChar lone = 0xDC00;
    EXPECT_FALSE(keymap->keysForCharacter(YString::stringWithCharacters(&lone, 1), nullptr, 0));
    EXPECT_FALSE(keymap->keysForCharacter(nullptr, nullptr, 0));
    EXPECT_FALSE(keymap->keysForName(nullptr, 0));
}

TEST_F(HVKeymapTest, StringsBecomeSequences)
{
    YSmartPtr<YArray> sequences = keymap->keySequencesForString(str("a\xF0\x9F\x98\x80" "B"), nullptr, 0);
    ASSERT_TRUE(sequences);
    ASSERT_EQ(sequences->count(), 2u);
    EXPECT_EQ(describe(YCastPtr<YArray>(sequences->objectAtIndex(0))), describe(keymap->keysForCharacter(str("a"), nullptr, 0)));
    EXPECT_EQ(describe(YCastPtr<YArray>(sequences->objectAtIndex(1))), describe(keymap->keysForCharacter(str("B"), nullptr, 0)));
    EXPECT_FALSE(keymap->keySequencesForString(str("\xF0\x9F\x98\x80\u4E00"), nullptr, 0));
    EXPECT_FALSE(keymap->keySequencesForString(str(""), nullptr, 0));
    EXPECT_FALSE(keymap->keySequencesForString(nullptr, nullptr, 0));
}
