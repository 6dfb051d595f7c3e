#include "Engine/Keymaps/HVKeymap.h"

#include "Engine/Keymaps/HVKeymapTables.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName HVKeymap::kClassName = "HVKeymap";

namespace {

constexpr int32_t kKindWindows = 1;
constexpr uint64_t kValuesPerEntry = sizeof(HVKeymapTableEntry::values) / sizeof(int32_t);

YSmartPtr<YArray> chordOfKeysym(uint32_t keysym)
{
    YSmartPtr<YNumber> number = YNumber::numberWithInt(int32_t(keysym));
    return YArray::arrayWithObject(number);
}

// The value of one row whose values end within the row: a flat chord, or a series when it holds
// a -1 (the chord after the last -1 only when not empty).
YSmartPtr<YArray> valueOfRow(const int32_t* values, uint64_t end)
{
    YSmartPtr<YMutableArray> chord = YMutableArray::array();
    YSmartPtr<YMutableArray> series;
    for (uint64_t i = 0; i < end; ++i) {
        if (values[i] != -1) {
            chord->addObject(YNumber::numberWithInt(values[i]));
            continue;
        }
        if (!series) series = YMutableArray::array();
        series->addObject(YArray::arrayWithArray(chord));
        chord = YMutableArray::array();
    }
    if (!series) return YArray::arrayWithArray(chord);
    if (chord->count() > 0) series->addObject(YArray::arrayWithArray(chord));
    return YArray::arrayWithArray(series);
}

template <class T, class Match> const T* findFirst(const T* table, uint64_t count, Match match)
{
    for (uint64_t i = 0; i < count; ++i)
        if (match(table[i])) return &table[i];
    return nullptr;
}

} // namespace

void HVKeymap::registerClass() { YClassFactory::sharedFactory()->registerClass(kClassName, &createObject); }

YObject* HVKeymap::createObject() { return new HVKeymap; }

YSmartPtr<HVKeymap> HVKeymap::create()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVKeymap>(factory->createInstance(true, kClassName, 0)) : nullptr;
}

HVKeymap::HVKeymap() : layouts_(YMutableDictionary::dictionary())
{
    auto build = [this](const HVKeymapTableEntry* entries) {
        YSmartPtr<YDictionary> table;
        if (buildTable(entries, &table) != 0) {
            tablesValid_ = false;
            return YDictionary::dictionary();
        }
        return table;
    };
    generalTable_ = build(kHVKeymapGeneralTable);
    windowsTable_ = build(kHVKeymapWindowsTable);
    macTable_ = build(kHVKeymapMacTable);
    for (uint64_t i = 0; i < kHVKeymapLayoutCount; ++i)
        layouts_->setObjectForKey(build(kHVKeymapLayouts[i].entries), YStr(kHVKeymapLayouts[i].name));
}

HVKeymap::~HVKeymap() = default;

void* HVKeymap::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult HVKeymap::buildTable(const HVKeymapTableEntry* entries, YSmartPtr<YDictionary>* table)
{
    if (!entries || !table) return -1;
    YSmartPtr<YMutableDictionary> built = YMutableDictionary::dictionary();
    for (const HVKeymapTableEntry* entry = entries; entry->text; ++entry) {
        uint64_t end = 0;
        while (end < kValuesPerEntry && entry->values[end] != 0) ++end;
        if (end == kValuesPerEntry) return -1;
        if (entry->text[0] == '\0') continue;
        YSmartPtr<YString> key = YStr(entry->text);
        if (!key) return -1;
        built->setObjectForKey(valueOfRow(entry->values, end), key);
    }
    *table = built;
    return 0;
}

YSmartPtr<YDictionary> HVKeymap::layoutNamed(const YString* name) const
{
    return name ? layouts_->dictionaryForKey(name) : nullptr;
}

int64_t HVKeymap::layoutCount() const { return layouts_->count(); }

YSmartPtr<YArray> HVKeymap::keysForName(const YString* name, int32_t keyboardKind) const
{
    if (!name) return nullptr;
    const YDictionary* kindTable = nullptr;
    if (keyboardKind == kKindWindows) kindTable = windowsTable_;
    if (keyboardKind == 0) kindTable = macTable_;
    if (kindTable)
        if (YSmartPtr<YArray> keys = kindTable->arrayForKey(name)) return keys;
    return generalTable_->arrayForKey(name);
}

YSmartPtr<YArray> HVKeymap::keysInLayout(const YString* layoutName, const YString* text) const
{
    YSmartPtr<YDictionary> layout = layoutNamed(layoutName);
    return layout ? layout->arrayForKey(text) : nullptr;
}

YSmartPtr<YArray> HVKeymap::keysForCharacter(const YString* chars, const YString* layoutName,
                                             int32_t keyboardKind) const
{
    if (!chars || chars->length() == 0) return nullptr;
    if (YSmartPtr<YArray> keys = keysForName(chars, keyboardKind)) return keys;
    if (layoutName) {
        YSmartPtr<YString> dash = YStr("-");
        YSmartPtr<YString> underscore = YStr("_");
        YSmartPtr<YString> name = layoutName->stringByReplacingOccurrencesOfString(dash, underscore);
        YSmartPtr<YString> suffixes[2] = {YStr(keyboardKind == kKindWindows ? "_win" : "_mac"),
                                          keyboardKind == kKindWindows ? YStr("_mac") : nullptr};
        for (const YSmartPtr<YString>& suffix : suffixes) {
            if (!suffix) continue;
            if (YSmartPtr<YArray> keys = keysInLayout(name->stringByAppendingString(suffix), chars)) return keys;
        }
        if (YSmartPtr<YArray> keys = keysInLayout(name, chars)) return keys;
    }
    if (YSmartPtr<YArray> keys = keysInLayout(YStr("en_US"), chars)) return keys;
    uint32_t keysym = 0;
    if (chars->length() == 1 && keysymForUnicode(chars->characterAtIndex(0), &keysym) == 0)
        return chordOfKeysym(keysym);
    return nullptr;
}

YSmartPtr<YArray> HVKeymap::keySequencesForString(const YString* chars, const YString* layoutName,
                                                  int32_t keyboardKind) const
{
    if (!chars) return nullptr;
    YSmartPtr<YMutableArray> sequences = YMutableArray::array();
    for (uint64_t i = 0; i < chars->length(); ++i) {
        YUniChar unit = chars->characterAtIndex(i);
        YSmartPtr<YString> one = YString::stringWithCharacters(&unit, 1);
        if (YSmartPtr<YArray> keys = keysForCharacter(one, layoutName, keyboardKind)) sequences->addObject(keys);
    }
    return sequences->count() > 0 ? YArray::arrayWithArray(sequences) : nullptr;
}

YResult HVKeymap::keysymForMacKeyCode(uint16_t macKeyCode, uint16_t* keysym)
{
    if (macKeyCode >= HVKeyCodeTables::kMacKeyCodeCount || !keysym) return -1;
    *keysym = HVKeyCodeTables::kMacKeysyms[macKeyCode];
    return 0;
}

YResult HVKeymap::macKeyCodeForKeysym(uint16_t keysym, uint16_t* macKeyCode)
{
    if (!macKeyCode) return -1;
    // Keypad navigation keys (and Home, which the table holds under its main-key code too) go to
    // the main keys of the same meaning.
    static constexpr HVKeyCodePair kNavigation[] = {
        {115, 0xFF95}, {115, 0xFF50}, {123, 0xFF96}, {126, 0xFF97}, {124, 0xFF98}, {125, 0xFF99},
        {116, 0xFF9A}, {121, 0xFF9B}, {119, 0xFF9C}, {114, 0xFF9E}, {51, 0xFF9F},
    };
    for (const HVKeyCodePair& pair : kNavigation) {
        if (pair.keysym != keysym) continue;
        *macKeyCode = pair.code;
        return 0;
    }
    for (uint16_t code = 0; code < HVKeyCodeTables::kMacKeyCodeCount; ++code) {
        if (HVKeyCodeTables::kMacKeysyms[code] != keysym) continue;
        *macKeyCode = code;
        return 0;
    }
    return -1;
}

YResult HVKeymap::virtualKeyForKeysym(uint16_t keysym, uint16_t* virtualKey)
{
    if (!virtualKey) return -1;
    using namespace HVKeyCodeTables;
    if (auto row = findFirst(kKeypadRows, kKeypadRowCount, [&](const HVKeypadRow& r) { return r.keysym == keysym; })) {
        *virtualKey = row->virtualKey;
        return 0;
    }
    auto pair = findFirst(kVirtualKeys, kVirtualKeyCount, [&](const HVKeyCodePair& p) { return p.keysym == keysym; });
    if (!pair) return -1;
    *virtualKey = pair->code;
    return 0;
}

YResult HVKeymap::keysymForAndroidKey(uint16_t androidKeyCode, uint16_t scanCode, uint16_t* keysym)
{
    if (!keysym) return -1;
    using namespace HVKeyCodeTables;
    if (androidKeyCode == 0) {
        auto byScan = findFirst(kAndroidScanCodes, kAndroidScanCodeCount,
                                [&](const HVKeyCodePair& p) { return p.keysym == scanCode; });
        if (!byScan) return -1;
        androidKeyCode = byScan->code;
    }
    auto pair = findFirst(kAndroidKeysyms, kAndroidKeysymCount,
                          [&](const HVKeyCodePair& p) { return p.code == androidKeyCode; });
    if (!pair) return -1;
    *keysym = pair->keysym;
    return 0;
}

YResult HVKeymap::shiftedCharacter(uint16_t character, uint16_t* shifted)
{
    using namespace HVKeyCodeTables;
    for (uint64_t i = 0; i < kShiftedPairCount; ++i) {
        if (static_cast<unsigned char>(kShiftedPairs[2 * i]) != character) continue;
        if (shifted) *shifted = static_cast<unsigned char>(kShiftedPairs[2 * i + 1]);
        return 0;
    }
    return -1;
}

YResult HVKeymap::keysymForUnicode(YUniChar unit, uint32_t* keysym)
{
    if (!keysym) return -1;
    if ((unit >= 32 && unit <= 126) || (unit >= 160 && unit <= 255)) {
        *keysym = unit;
        return 0;
    }
    using namespace HVKeyCodeTables;
    // The table's first Euro keysym is one X servers do not know (Xvnc adds it as an unknown
    // keysym and types nothing); the Euro sign's own keysym comes later in the table.
    auto pair = findFirst(kKeysymUnicode, kKeysymUnicodeCount, [&](const HVKeysymUnicodePair& p) {
        return p.unicode == unit && p.keysym != kUnknownEuroKeysym;
    });
    if (!pair) return -1;
    *keysym = pair->keysym;
    return 0;
}

YResult HVKeymap::keysymForCodePoint(uint32_t codePoint, uint32_t* keysym)
{
    if (!keysym) return -1;
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (codePoint <= 0xFFFF && !surrogate && keysymForUnicode(YUniChar(codePoint), keysym) == 0) return 0;
    // Any other character has the keysym X gives every Unicode character; control characters,
    // surrogates and non-characters have none.
    if (codePoint < 0x100 || codePoint > 0x10FFFF || surrogate || (codePoint & 0xFFFE) == 0xFFFE ||
        (codePoint >= 0xFDD0 && codePoint <= 0xFDEF))
        return -1;
    *keysym = kUnicodeKeysymBase + codePoint;
    return 0;
}
