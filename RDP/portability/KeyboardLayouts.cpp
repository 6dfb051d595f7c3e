// The Windows keyboard layout identifiers with their names: standard layouts, layout variants and
// input method editors, listed and looked up by identifier.

#include "RDP/portability/Keyboard.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct StandardLayout {
    uint32_t code;
    const char* name;
};

struct LayoutVariant {
    uint32_t code;
    uint32_t variant;
    const char* name;
};

struct InputMethod {
    uint32_t code;
    const char* file;
    const char* name;
};

const StandardLayout kStandardLayouts[] = {
    {0x00000401, "Arabic (101)"},
    {0x00000402, "Bulgarian"},
    {0x00000404, "Chinese (Traditional) - US Keyboard"},
    {0x00000405, "Czech"},
    {0x00000406, "Danish"},
    {0x00000407, "German"},
    {0x00000408, "Greek"},
    {0x00000409, "US"},
    {0x0000040A, "Spanish"},
    {0x0000040B, "Finnish"},
    {0x0000040C, "French"},
    {0x0000040D, "Hebrew"},
    {0x0000040E, "Hungarian"},
    {0x0000040F, "Icelandic"},
    {0x00000410, "Italian"},
    {0x00000411, "Japanese"},
    {0x00000412, "Korean"},
    {0x00000413, "Dutch"},
    {0x00000414, "Norwegian"},
    {0x00000415, "Polish (Programmers)"},
    {0x00000416, "Portuguese (Brazilian ABNT)"},
    {0x00000418, "Romanian"},
    {0x00000419, "Russian"},
    {0x0000041A, "Croatian"},
    {0x0000041B, "Slovak"},
    {0x0000041C, "Albanian"},
    {0x0000041D, "Swedish"},
    {0x0000041E, "Thai Kedmanee"},
    {0x0000041F, "Turkish Q"},
    {0x00000420, "Urdu"},
    {0x00000422, "Ukrainian"},
    {0x00000423, "Belarusian"},
    {0x00000424, "Slovenian"},
    {0x00000425, "Estonian"},
    {0x00000426, "Latvian"},
    {0x00000427, "Lithuanian IBM"},
    {0x00000429, "Farsi"},
    {0x0000042A, "Vietnamese"},
    {0x0000042B, "Armenian Eastern"},
    {0x0000042C, "Azeri Latin"},
    {0x0000042F, "FYRO Macedonian"},
    {0x00000437, "Georgian"},
    {0x00000438, "Faeroese"},
    {0x00000439, "Devanagari - INSCRIPT"},
    {0x0000043A, "Maltese 47-key"},
    {0x0000043B, "Norwegian with Sami"},
    {0x0000043F, "Kazakh"},
    {0x00000440, "Kyrgyz Cyrillic"},
    {0x00000444, "Tatar"},
    {0x00000445, "Bengali"},
    {0x00000446, "Punjabi"},
    {0x00000447, "Gujarati"},
    {0x00000449, "Tamil"},
    {0x0000044A, "Telugu"},
    {0x0000044B, "Kannada"},
    {0x0000044C, "Malayalam"},
    {0x0000044E, "Marathi"},
    {0x00000450, "Mongolian Cyrillic"},
    {0x00000452, "United Kingdom Extended"},
    {0x0000045A, "Syriac"},
    {0x00000461, "Nepali"},
    {0x00000463, "Pashto"},
    {0x00000465, "Divehi Phonetic"},
    {0x0000046E, "Luxembourgish"},
    {0x00000481, "Maori"},
    {0x00000804, "Chinese (Simplified) - US Keyboard"},
    {0x00000807, "Swiss German"},
    {0x00000809, "United Kingdom"},
    {0x0000080A, "Latin American"},
    {0x0000080C, "Belgian French"},
    {0x00000813, "Belgian (Period)"},
    {0x00000816, "Portuguese"},
    {0x0000081A, "Serbian (Latin)"},
    {0x0000082C, "Azeri Cyrillic"},
    {0x0000083B, "Swedish with Sami"},
    {0x00000843, "Uzbek Cyrillic"},
    {0x0000085D, "Inuktitut Latin"},
    {0x00000C0C, "Canadian French (legacy)"},
    {0x00000C1A, "Serbian (Cyrillic)"},
    {0x00001009, "Canadian French"},
    {0x0000100C, "Swiss French"},
    {0x0000141A, "Bosnian"},
    {0x00001809, "Irish"},
    {0x0000201A, "Bosnian Cyrillic"},
};

const LayoutVariant kLayoutVariants[] = {
    {0x00010401, 0x0028, "Arabic (102)"},
    {0x00010402, 0x0004, "Bulgarian (Latin)"},
    {0x00010405, 0x0005, "Czech (QWERTY)"},
    {0x00010407, 0x0012, "German (IBM)"},
    {0x00010408, 0x0016, "Greek (220)"},
    {0x00010409, 0x0002, "United States-Dvorak"},
    {0x0001040A, 0x0086, "Spanish Variation"},
    {0x0001040E, 0x0006, "Hungarian 101-key"},
    {0x00010410, 0x0003, "Italian (142)"},
    {0x00010415, 0x0007, "Polish (214)"},
    {0x00010416, 0x001D, "Portuguese (Brazilian ABNT2)"},
    {0x00010419, 0x0008, "Russian (Typewriter)"},
    {0x0001041B, 0x0013, "Slovak (QWERTY)"},
    {0x0001041E, 0x0021, "Thai Pattachote"},
    {0x0001041F, 0x0014, "Turkish F"},
    {0x00010426, 0x0015, "Latvian (QWERTY)"},
    {0x00010427, 0x0027, "Lithuanian"},
    {0x0001042B, 0x0025, "Armenian Western"},
    {0x00010439, 0x000C, "Hindi Traditional"},
    {0x0001043A, 0x002B, "Maltese 48-key"},
    {0x0001043B, 0x002C, "Sami Extended Norway"},
    {0x00010445, 0x002A, "Bengali (Inscript)"},
    {0x0001045A, 0x000E, "Syriac Phonetic"},
    {0x00010465, 0x000D, "Divehi Typewriter"},
    {0x0001080C, 0x001E, "Belgian (Comma)"},
    {0x0001083B, 0x002D, "Finnish with Sami"},
    {0x00011009, 0x0020, "Canadian Multilingual Standard"},
    {0x00011809, 0x0026, "Gaelic"},
    {0x00020401, 0x0030, "Arabic (102) AZERTY"},
    {0x00020405, 0x000A, "Czech Programmers"},
    {0x00020408, 0x0018, "Greek (319)"},
    {0x00020409, 0x0001, "United States-International"},
    {0x0002041E, 0x0022, "Thai Kedmanee (non-ShiftLock)"},
    {0x0002083B, 0x002E, "Sami Extended Finland-Sweden"},
    {0x00030408, 0x0017, "Greek (220) Latin"},
    {0x00030409, 0x001A, "United States-Dvorak for left hand"},
    {0x0003041E, 0x0023, "Thai Pattachote (non-ShiftLock)"},
    {0x00040408, 0x0011, "Greek (319) Latin"},
    {0x00040409, 0x001B, "United States-Dvorak for right hand"},
    {0x00050408, 0x0019, "Greek Latin"},
    {0x00050409, 0x000B, "US English Table for IBM Arabic 238_L"},
    {0x00060408, 0x001F, "Greek Polytonic"},
    {0xB0000407, 0x00C0, "German Neo"},
};

const InputMethod kInputMethods[] = {
    {0xE0010404, "phon.ime", "Chinese (Traditional) - Phonetic"},
    {0xE0010411, "imjp81.ime", "Japanese Input System (MS-IME2002)"},
    {0xE0010412, "imekr61.ime", "Korean Input System (IME 2000)"},
    {0xE0010804, "pintlgnt.ime", "Chinese (Simplified) - QuanPin"},
    {0xE0020404, "chajei.ime", "Chinese (Traditional) - ChangJie"},
    {0xE0020804, "winsp.ime", "Chinese (Simplified) - ShuangPin"},
    {0xE0030404, "quick.ime", "Chinese (Traditional) - Quick"},
    {0xE0030804, "winzm.ime", "Chinese (Simplified) - ZhengMa"},
    {0xE0040404, "cintlgnt.ime", "Chinese (Traditional) - Big5 Code"},
    {0xE0050404, "phonetic.ime", "Chinese (Traditional) - New Phonetic"},
    {0xE0050804, "winabc.ime", "Chinese (Simplified) - Microsoft Pinyin ABC"},
    {0xE0060404, "pinyin.ime", "Chinese (Traditional) - Pinyin"},
    {0xE0080404, "changjei.ime", "Chinese (Traditional) - New ChangJie"},
    {0xE0080804, "winpy.ime", "Chinese (Simplified) - MS-PinYin98"},
    {0xE00B0404, "array.ime", "Chinese (Traditional) - Array"},
    {0xE00D0404, "dayi.ime", "Chinese (Traditional) - DaYi"},
    {0xE00F0404, "romanime.ime", "Chinese (Traditional) - Alphanumeric"},
};

template <class Table> bool appendLayouts(std::vector<RDP_KEYBOARD_LAYOUT>* out, const Table& table)
{
    for (const auto& entry : table) {
        char* name = strdup(entry.name);
        if (!name) return false;
        out->push_back({entry.code, name});
    }
    return true;
}

void freeNames(std::vector<RDP_KEYBOARD_LAYOUT>& layouts)
{
    for (RDP_KEYBOARD_LAYOUT& layout : layouts)
        std::free(layout.name);
}

} // namespace

RDP_KEYBOARD_LAYOUT* hrdp_keyboard_get_layouts(uint32_t types)
{
    std::vector<RDP_KEYBOARD_LAYOUT> layouts;
    const bool made = (!(types & kKeyboardLayoutStandard) || appendLayouts(&layouts, kStandardLayouts)) &&
                      (!(types & kKeyboardLayoutVariant) || appendLayouts(&layouts, kLayoutVariants)) &&
                      (!(types & kKeyboardLayoutIme) || appendLayouts(&layouts, kInputMethods));
    auto* result = made ? static_cast<RDP_KEYBOARD_LAYOUT*>(std::calloc(layouts.size() + 1, sizeof(RDP_KEYBOARD_LAYOUT)))
                        : nullptr;
    if (!result) {
        freeNames(layouts);
        return nullptr;
    }
    if (!layouts.empty()) std::memcpy(result, layouts.data(), layouts.size() * sizeof(RDP_KEYBOARD_LAYOUT));
    return result;
}

void hrdp_keyboard_layouts_free(RDP_KEYBOARD_LAYOUT* layouts)
{
    if (!layouts) return;
    for (RDP_KEYBOARD_LAYOUT* entry = layouts; entry->code != 0; ++entry)
        std::free(entry->name);
    std::free(layouts);
}

const char* hrdp_keyboard_get_layout_name_from_id(uint32_t identifier)
{
    for (const StandardLayout& entry : kStandardLayouts)
        if (entry.code == identifier) return entry.name;
    for (const LayoutVariant& entry : kLayoutVariants)
        if (entry.code == identifier) return entry.name;
    for (const InputMethod& entry : kInputMethods)
        if (entry.code == identifier) return entry.name;
    return "unknown";
}
