#pragma once
// The keyboard map: which keys produce a character, a shortcut or a modifier on the remote
// keyboard, as X keysyms. A chord is an array of keysym numbers, pressed in order and released in
// reverse; a series is an array of chords made one after another (dead keys use it). The key
// code conversions are pure functions over constant tables.
//
// Keyboard kind: 1 for a Windows-style remote keyboard, 0 for a Mac one. Nothing changes after
// the constructor, so lookups take no lock and may run on any thread.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class YArray;
class YDictionary;
class YMutableDictionary;
class YString;
struct HVKeymapTableEntry;

class HVKeymap : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    // A new keyboard map made through the class factory, or null.
    static YSmartPtr<HVKeymap> create();

    HVKeymap();
    ~HVKeymap() override;
    void* cast(YClassName name) const override;

    // The shortcut and modifier tables only (the one of the keyboard kind, then the general one).
    YSmartPtr<YArray> keysForName(const YString* text, int32_t keyboardKind) const;
    // The full lookup: names, then the layout (by suffix for the keyboard kind, then by its own
    // name), then "en_US", then the keysym of the one UTF-16 unit.
    YSmartPtr<YArray> keysForCharacter(const YString* text, const YString* layoutName, int32_t keyboardKind) const;
    // One value per UTF-16 unit that could be mapped, in order; null when none could.
    YSmartPtr<YArray> keySequencesForString(const YString* text, const YString* layoutName,
                                            int32_t keyboardKind) const;

    // False when a built-in table could not be built (then lookups in it find nothing).
    bool tablesValid() const { return tablesValid_; }
    // The layout of that exact name, or null.
    YSmartPtr<YDictionary> layoutNamed(const YString* name) const;
    int64_t layoutCount() const;

    // Builds a text -> chord-or-series dictionary from rows ending in a row with null text. A row
    // without its ending 0 within its 10 values fails the whole table: -1 and null.
    static YResult buildTable(const HVKeymapTableEntry* entries, YSmartPtr<YDictionary>* table);

    // Each returns 0 and writes the result, or -1 leaving the out-parameter unchanged.
    static YResult keysymForMacKeyCode(uint16_t macKeyCode, uint16_t* keysym);
    static YResult macKeyCodeForKeysym(uint16_t keysym, uint16_t* macKeyCode);
    static YResult virtualKeyForKeysym(uint16_t keysym, uint16_t* virtualKey);
    // An Android key code of 0 means: find the key by its scan code.
    static YResult keysymForAndroidKey(uint16_t androidKeyCode, uint16_t scanCode, uint16_t* keysym);
    // The character of the same key with Shift on a US keyboard; the out-parameter may be null.
    static YResult shiftedCharacter(uint16_t character, uint16_t* shifted);
    // The named keysym of a character: Latin-1 as itself, else the keysym table's.
    static YResult keysymForUnicode(YUniChar unit, uint32_t* keysym);
    // What an X server takes for a character: its named keysym, else the keysym X gives every
    // Unicode character (0x01000000 plus its code point); none for control characters,
    // surrogates and non-characters.
    static YResult keysymForCodePoint(uint32_t codePoint, uint32_t* keysym);
    static constexpr uint32_t kUnicodeKeysymBase = 0x01000000;
    static constexpr uint16_t kUnknownEuroKeysym = 0x13A4;

private:
    static YObject* createObject();
    YSmartPtr<YArray> keysInLayout(const YString* layoutName, const YString* text) const;

    YSmartPtr<YMutableDictionary> layouts_;
    YSmartPtr<YDictionary> generalTable_;
    YSmartPtr<YDictionary> windowsTable_;
    YSmartPtr<YDictionary> macTable_;
    bool tablesValid_ = true;
};
