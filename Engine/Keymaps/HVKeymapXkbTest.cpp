// The key tables against libxkbcommon: the keysym/Unicode pairs against its keysym conversion, and
// every layout row pressed on the xkb keymap of the layout it was read from.

#include "Engine/Keymaps/HVKeymap.h"
#include "Engine/Keymaps/HVKeymapTables.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// libxkbcommon is loaded at run time, so the program links nothing beyond the module.
struct Xkb {
    void* handle = dlopen("libxkbcommon.so.0", RTLD_NOW | RTLD_LOCAL);
#define XKB_FN(name) decltype(&::name) name = handle ? reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)) : nullptr
    XKB_FN(xkb_keysym_to_utf32);
    XKB_FN(xkb_context_new);
    XKB_FN(xkb_context_unref);
    XKB_FN(xkb_keymap_new_from_names);
    XKB_FN(xkb_keymap_unref);
    XKB_FN(xkb_keymap_min_keycode);
    XKB_FN(xkb_keymap_max_keycode);
    XKB_FN(xkb_keymap_key_get_syms_by_level);
    XKB_FN(xkb_keymap_num_levels_for_key);
    XKB_FN(xkb_state_new);
    XKB_FN(xkb_state_unref);
    XKB_FN(xkb_state_update_key);
    XKB_FN(xkb_state_key_get_one_sym);
    XKB_FN(xkb_state_key_get_utf8);
    XKB_FN(xkb_compose_table_new_from_locale);
    XKB_FN(xkb_compose_table_unref);
    XKB_FN(xkb_compose_state_new);
    XKB_FN(xkb_compose_state_unref);
    XKB_FN(xkb_compose_state_feed);
    XKB_FN(xkb_compose_state_get_status);
    XKB_FN(xkb_compose_state_get_utf8);
    XKB_FN(xkb_compose_state_reset);
#undef XKB_FN
    bool loaded() const { return handle && xkb_compose_state_reset; }
};

Xkb& xkb()
{
    static Xkb library;
    return library;
}

#define REQUIRE_XKB() HALVANE_REQUIRE(xkb().loaded(), "libxkbcommon missing")

constexpr int32_t kShiftL = 0xFFE1, kControlR = 0xFFE4, kMetaL = 0xFFE7, kAltR = 0xFFEA;
constexpr xkb_keycode_t kLeftShiftKey = 50, kIsoExtraKey = 94;

std::string utf8(uint32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

// Lam-alef keys give the presentation-form ligature; the tables hold its two letters.
std::string unligated(const std::string& text)
{
    static const std::map<std::string, std::string> ligatures = {
        {utf8(0xFEFB), utf8(0x644) + utf8(0x627)}, {utf8(0xFEF7), utf8(0x644) + utf8(0x623)},
        {utf8(0xFEF9), utf8(0x644) + utf8(0x625)}, {utf8(0xFEF5), utf8(0x644) + utf8(0x622)}};
    auto found = ligatures.find(text);
    return found == ligatures.end() ? text : found->second;
}

class Keymap {
public:
    Keymap(xkb_context* context, const char* layout, const char* variant)
    {
        xkb_rule_names names = {"evdev", "pc105", layout, variant, nullptr};
        keymap_ = xkb().xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }
    ~Keymap()
    {
        if (keymap_) xkb().xkb_keymap_unref(keymap_);
    }
    xkb_keymap* get() const { return keymap_; }
    xkb_keysym_t sym(xkb_keycode_t key, xkb_level_index_t level) const
    {
        const xkb_keysym_t* syms = nullptr;
        int n = xkb().xkb_keymap_key_get_syms_by_level(keymap_, key, 0, level, &syms);
        return n == 1 ? syms[0] : 0;
    }
    // The first key that gives the keysym at one of the levels, or 0.
    xkb_keycode_t keyFor(xkb_keysym_t keysym, xkb_level_index_t first, xkb_level_index_t last) const
    {
        for (xkb_keycode_t key = xkb().xkb_keymap_min_keycode(keymap_); key <= xkb().xkb_keymap_max_keycode(keymap_); ++key)
            for (xkb_level_index_t level = first; level <= last; ++level)
                if (sym(key, level) == keysym) return key;
        return 0;
    }

private:
    xkb_keymap* keymap_ = nullptr;
};

struct Source {
    const char* layout;
    const char* variant;
    bool windows; // the character's own keysym, AltGr as Control_R + Alt_R
};

const std::map<std::string, Source>& sources()
{
    static const std::map<std::string, Source> table = {
        {"ar_AR", {"ara", "", false}},     {"cs_CZ", {"cz", "", false}},      {"da_DK", {"dk", "mac", false}},
        {"de_CH", {"ch", "de_mac", false}}, {"el_GR", {"gr", "", false}},     {"en_DV", {"us", "dvorak", false}},
        {"en_GB", {"gb", "mac", false}},   {"en_US", {"us", "mac", false}},   {"fi_FI", {"fi", "mac", false}},
        {"fr_BE", {"be", "", false}},      {"he_IL", {"il", "", false}},      {"hu_HU", {"hu", "", false}},
        {"jp_JP", {"jp", "mac", false}},   {"ko_KO", {"kr", "", false}},      {"nl_NL", {"nl", "mac", false}},
        {"ru_RU", {"ru", "mac", false}},   {"tr_TR", {"tr", "", false}},      {"de_DE_mac", {"de", "mac", false}},
        {"en_IE_mac", {"ie", "", false}},  {"es_ES_mac", {"es", "mac", false}}, {"fr_CA_mac", {"ca", "", false}},
        {"fr_CH_mac", {"ch", "fr_mac", false}}, {"fr_FR_mac", {"fr", "mac", false}}, {"it_IT_mac", {"it", "mac", false}},
        {"nb_NO_mac", {"no", "mac", false}}, {"sv_SE_mac", {"se", "mac", false}}, {"de_DE_win", {"de", "", true}},
        {"en_GB_win", {"gb", "", true}},   {"es_ES_win", {"es", "", true}},   {"fr_CA_win", {"ca", "", true}},
        {"fr_CH_win", {"ch", "fr", true}}, {"fr_FR_win", {"fr", "", true}},   {"it_IT_win", {"it", "", true}},
        {"nb_NO_win", {"no", "", true}},   {"sv_SE_win", {"se", "", true}},
    };
    return table;
}

// Types rows of one layout on its xkb keymap. Positional chords name keys by their US keysym;
// Shift_L is the left Shift key, Meta_L and Control_R + Alt_R the level-3 key of the keymap.
class Typist {
public:
    Typist(xkb_context* context, const Source& source, xkb_compose_table* compose)
        : us_(context, "us", ""), target_(context, source.layout, source.variant), windows_(source.windows)
    {
        composer_ = xkb().xkb_compose_state_new(compose, XKB_COMPOSE_STATE_NO_FLAGS);
        level3Key_ = target_.get() ? target_.keyFor(XKB_KEY_ISO_Level3_Shift, 0, 0) : 0;
    }
    ~Typist() { xkb().xkb_compose_state_unref(composer_); }
    bool ready() const { return target_.get() && us_.get(); }

    // The text the row types, or a note of why it cannot be typed.
    std::string type(const int32_t* values)
    {
        std::string out;
        std::vector<int32_t> chord;
        xkb().xkb_compose_state_reset(composer_);
        for (int i = 0; i < 10; ++i) {
            if (values[i] == 0 || values[i] == -1) {
                if (!chord.empty()) out += press(chord);
                chord.clear();
                if (values[i] == 0) break;
                continue;
            }
            chord.push_back(values[i]);
        }
        return unligated(out);
    }

private:
    std::string press(const std::vector<int32_t>& chord)
    {
        bool shift = false, level3 = false;
        std::vector<int32_t> keys;
        for (int32_t keysym : chord) {
            if (keysym == kShiftL) shift = true;
            else if (keysym == kMetaL || keysym == kControlR || keysym == kAltR) level3 = true;
            else keys.push_back(keysym);
        }
        if (keys.size() != 1) return "<not one key>";
        if (windows_) return windowsKey(keys[0], level3);
        xkb_keycode_t key = keys[0] == 0xA4 ? kIsoExtraKey : us_.keyFor(keys[0], 0, 0);
        if (!key) key = us_.keyFor(keys[0], 1, 1);
        if (!key) return "<no US key>";
        if (level3 && !level3Key_) return "<no level-3 key>";
        xkb_state* state = xkb().xkb_state_new(target_.get());
        if (shift) xkb().xkb_state_update_key(state, kLeftShiftKey, XKB_KEY_DOWN);
        if (level3) xkb().xkb_state_update_key(state, level3Key_, XKB_KEY_DOWN);
        std::string out = composed(state, key);
        xkb().xkb_state_unref(state);
        return out;
    }

    std::string composed(xkb_state* state, xkb_keycode_t key)
    {
        xkb_keysym_t sym = xkb().xkb_state_key_get_one_sym(state, key);
        xkb().xkb_compose_state_feed(composer_, sym);
        char buffer[64] = {};
        switch (xkb().xkb_compose_state_get_status(composer_)) {
        case XKB_COMPOSE_COMPOSING:
            return "";
        case XKB_COMPOSE_COMPOSED:
            xkb().xkb_compose_state_get_utf8(composer_, buffer, sizeof buffer);
            xkb().xkb_compose_state_reset(composer_);
            return buffer;
        default:
            xkb().xkb_compose_state_reset(composer_);
            xkb().xkb_state_key_get_utf8(state, key, buffer, sizeof buffer);
            return buffer;
        }
    }

    // The character's own keysym must sit on the levels the modifiers reach.
    std::string windowsKey(int32_t keysym, bool altGr)
    {
        if (!target_.keyFor(keysym, altGr ? 2 : 0, altGr ? 3 : 1)) return "<not on those levels>";
        char buffer[16] = {};
        uint32_t cp = xkb().xkb_keysym_to_utf32(keysym);
        return cp ? utf8(cp) : std::string(buffer);
    }

    Keymap us_;
    Keymap target_;
    bool windows_;
    xkb_compose_state* composer_ = nullptr;
    xkb_keycode_t level3Key_ = 0;
};

bool isName(const char* text)
{
    std::string s = text;
    if (s.size() < 2) return false;
    for (char c : s)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

} // namespace

TEST(HVKeymapXkb, KeysymUnicodePairsAgreeWithXkbcommon)
{
    REQUIRE_XKB();
    using namespace HVKeyCodeTables;
    // Where the two disagree: the angle brackets (xkbcommon gives the mathematical U+27E8 and
    // U+27E9) and the old Euro keysym, which xkbcommon does not convert.
    const std::set<uint16_t> disagreeing = {0x0ABC, 0x0ABE, 0x13A4};
    std::set<uint16_t> found;
    for (uint64_t i = 0; i < kKeysymUnicodeCount; ++i)
        if (xkb().xkb_keysym_to_utf32(kKeysymUnicode[i].keysym) != kKeysymUnicode[i].unicode)
            found.insert(kKeysymUnicode[i].keysym);
    EXPECT_EQ(found, disagreeing);
}

TEST(HVKeymapXkb, LayoutRowsTypeTheirText)
{
    REQUIRE_XKB();
    xkb_context* context = xkb().xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    ASSERT_TRUE(context);
    xkb_compose_table* compose =
        xkb().xkb_compose_table_new_from_locale(context, "en_US.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS);
    ASSERT_TRUE(compose);
    // Rows written as the Mac keyboards have them where xkb's Mac variants differ: Option-N then N
    // for the capital N with tilde, the circumflex of the German Mac keyboard, the per mille sign
    // of the British one.
    const std::set<std::string> asDocumented = {"en_US \xC3\x91", "de_DE_mac \xC3\xA2", "en_GB \xE2\x80\xB0"};
    uint64_t typed = 0;
    for (uint64_t i = 0; i < kHVKeymapLayoutCount; ++i) {
        const HVKeymapLayoutTable& layout = kHVKeymapLayouts[i];
        auto source = sources().find(layout.name);
        ASSERT_NE(source, sources().end()) << layout.name;
        Typist typist(context, source->second, compose);
        ASSERT_TRUE(typist.ready()) << layout.name;
        for (const HVKeymapTableEntry* row = layout.entries; row->text; ++row) {
            if (isName(row->text) || asDocumented.count(std::string(layout.name) + " " + row->text)) continue;
            EXPECT_EQ(typist.type(row->values), row->text) << layout.name << " row " << row->text;
            ++typed;
        }
    }
    EXPECT_GT(typed, 5000u);
    xkb().xkb_compose_table_unref(compose);
    xkb().xkb_context_unref(context);
}
