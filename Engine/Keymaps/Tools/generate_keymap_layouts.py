#!/usr/bin/env python3
"""Development tool: writes HVKeymapLayouts.cpp, the keyboard-layout tables of HVKeymap.

Each layout is read from xkb-data through libxkbcommon. Chords of the positional layouts name
the keys by the keysym that the US layout gives them (the remote computer applies its own
layout); Mac layouts reach level 3 with Meta_L (Option), the others with Control_R + Alt_R
(AltGr). The Windows tables send the character's own keysym, with Control_R + Alt_R where the
layout needs AltGr. Dead keys become a series: the accent chord, then the base letter.

Run from this folder: python3 generate_keymap_layouts.py > ../HVKeymapLayouts.cpp
"""
import ctypes
import sys
import unicodedata

xkb = ctypes.CDLL("libxkbcommon.so.0")


class RuleNames(ctypes.Structure):
    _fields_ = [(n, ctypes.c_char_p) for n in ("rules", "model", "layout", "variant", "options")]


xkb.xkb_context_new.restype = ctypes.c_void_p
xkb.xkb_keymap_new_from_names.restype = ctypes.c_void_p
xkb.xkb_keymap_new_from_names.argtypes = [ctypes.c_void_p, ctypes.POINTER(RuleNames), ctypes.c_int]
xkb.xkb_keymap_min_keycode.argtypes = [ctypes.c_void_p]
xkb.xkb_keymap_max_keycode.argtypes = [ctypes.c_void_p]
xkb.xkb_keymap_num_levels_for_key.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32]
xkb.xkb_keymap_key_get_syms_by_level.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32,
                                                 ctypes.c_uint32, ctypes.POINTER(ctypes.POINTER(ctypes.c_uint32))]
xkb.xkb_keysym_to_utf32.restype = ctypes.c_uint32
xkb.xkb_compose_table_new_from_locale.restype = ctypes.c_void_p
xkb.xkb_compose_table_new_from_locale.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
xkb.xkb_compose_state_new.restype = ctypes.c_void_p
xkb.xkb_compose_state_new.argtypes = [ctypes.c_void_p, ctypes.c_int]
xkb.xkb_compose_state_feed.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
xkb.xkb_compose_state_get_status.argtypes = [ctypes.c_void_p]
xkb.xkb_compose_state_get_utf8.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
xkb.xkb_compose_state_reset.argtypes = [ctypes.c_void_p]

CTX = xkb.xkb_context_new(0)
COMPOSE = xkb.xkb_compose_state_new(xkb.xkb_compose_table_new_from_locale(CTX, b"en_US.UTF-8", 0), 0)

SHIFT_L, META_L, CONTROL_R, ALT_R = 0xFFE1, 0xFFE7, 0xFFE4, 0xFFEA
ISO_EXTRA_KEY = 0xA4  # the ISO key beside left Shift, as the Mac key code table names it
LIGATURES = {0xFEFB: "\u0644\u0627", 0xFEF7: "\u0644\u0623", 0xFEF9: "\u0644\u0625", 0xFEF5: "\u0644\u0622"}

# name: (xkb layout, variant, style); style "mac" = positional with Meta_L, "agr" = positional
# with AltGr, "win" = the character's keysym, "winfull" the same for every character.
LAYOUTS = {
    "ar_AR": ("ara", "", "mac"), "cs_CZ": ("cz", "", "agr"), "da_DK": ("dk", "mac", "mac"),
    "de_CH": ("ch", "de_mac", "mac"), "el_GR": ("gr", "", "agr"), "en_DV": ("us", "dvorak", "mac"),
    "en_US": ("us", "mac", "mac"), "fi_FI": ("fi", "mac", "mac"), "fr_BE": ("be", "", "agr"),
    "he_IL": ("il", "", "agr"), "hu_HU": ("hu", "", "agr"), "jp_JP": ("jp", "mac", "mac"),
    "ko_KO": ("kr", "", "agr"), "nl_NL": ("nl", "mac", "mac"), "ru_RU": ("ru", "mac", "mac"),
    "tr_TR": ("tr", "", "agr"),
    "de_DE_mac": ("de", "mac", "mac"), "en_IE_mac": ("ie", "", "mac"), "es_ES_mac": ("es", "mac", "mac"),
    "fr_CA_mac": ("ca", "", "mac"), "fr_CH_mac": ("ch", "fr_mac", "mac"), "fr_FR_mac": ("fr", "mac", "mac"),
    "it_IT_mac": ("it", "mac", "mac"), "nb_NO_mac": ("no", "mac", "mac"), "sv_SE_mac": ("se", "mac", "mac"),
    "de_DE_win": ("de", "", "win"), "es_ES_win": ("es", "", "win"), "fr_CA_win": ("ca", "", "win"),
    "fr_CH_win": ("ch", "fr", "win"), "fr_FR_win": ("fr", "", "win"), "it_IT_win": ("it", "", "win"),
    "nb_NO_win": ("no", "", "winfull"), "sv_SE_win": ("se", "", "win"),
}

# Rows that are written as given (the keyboards' documented keys), replacing generated ones.
FIXED = {
    "en_US": [("A", [SHIFT_L, 0x41]), ("\u00e9", [META_L, 0x65, -1, 0x65]), ("\u00d1", [META_L, 0x6E, 0x4E]),
              ("BACK", [0xFFE9, 0x5B]), ("space", [0x20]), ("XK_space", [0x20]), ("tab", [0xFF09])]
             + [("F%d" % n, [0xFFBE + n - 1]) for n in range(1, 20)],
    "de_DE_mac": [("A", [SHIFT_L, 0x61]), ("y", [0x7A]), ("z", [0x79]), ("@", [META_L, 0x6C]),
                  ("=", [SHIFT_L, 0x30, -1]), ("\u00e2", [META_L, SHIFT_L, 0x36, -1, 0x61])],
    "de_DE_win": [("@", [CONTROL_R, ALT_R, 0x40])],
    "sv_SE_win": [("$", [CONTROL_R, ALT_R, 0x24])],
}
WHOLE = {
    "en_GB": [("#", [META_L, 0x33]), ("\u00a3", [SHIFT_L, 0x33, -1]), ("\u2030", [META_L, SHIFT_L, 0x52]),
              ("\u20ac", [META_L, 0x32, -1])],
    "en_GB_win": [("#", [0x23])],
}
# Hebrew letters with points: (letters, point keysyms typed after them on the il layout).
HEBREW_POINTS = {"\u05bc": "\u05d1\u05db\u05e4\u05d5\u05d3\u05d2\u05d8\u05d6\u05dc\u05de\u05e0\u05e1\u05e6\u05e7\u05e9\u05ea",
                 "\u05c1": "\u05e9", "\u05c2": "\u05e9"}


def keymap(layout, variant):
    names = RuleNames(b"evdev", b"pc105", layout.encode(), variant.encode(), None)
    km = xkb.xkb_keymap_new_from_names(CTX, ctypes.byref(names), 0)
    if not km:
        sys.exit("no xkb keymap for %s(%s)" % (layout, variant))
    return km


def syms(km, key, level):
    out = ctypes.POINTER(ctypes.c_uint32)()
    n = xkb.xkb_keymap_key_get_syms_by_level(km, key, 0, level, ctypes.byref(out))
    return out[0] if n == 1 else 0


def keys(km):
    for key in range(xkb.xkb_keymap_min_keycode(km), xkb.xkb_keymap_max_keycode(km) + 1):
        for level in range(min(4, xkb.xkb_keymap_num_levels_for_key(km, key, 0))):
            sym = syms(km, key, level)
            if sym:
                yield key, level, sym


US = keymap("us", "")
US_POSITION = {}
for k in range(8, 256):
    s = syms(US, k, 0)
    if 0x20 <= s <= 0x7E:
        US_POSITION[k] = s
US_POSITION[94] = ISO_EXTRA_KEY  # <LSGT>, which the US layout shares with "," and "."


def text_of(sym):
    u = xkb.xkb_keysym_to_utf32(sym)
    if u in LIGATURES:
        return LIGATURES[u]
    if u < 0x20 or 0x7F <= u < 0xA0 or u > 0xFFFF or unicodedata.category(chr(u)) in ("Cc", "Cs"):
        return None
    return chr(u)


def positional_chord(key, level, style):
    if key not in US_POSITION:
        return None
    mods = {0: [], 1: [SHIFT_L], 2: [META_L] if style == "mac" else [CONTROL_R, ALT_R]}
    mods[3] = mods[2] + [SHIFT_L]
    return mods[level] + [US_POSITION[key]]


def compose(dead, base):
    xkb.xkb_compose_state_reset(COMPOSE)
    xkb.xkb_compose_state_feed(COMPOSE, dead)
    xkb.xkb_compose_state_feed(COMPOSE, base)
    if xkb.xkb_compose_state_get_status(COMPOSE) != 2:  # XKB_COMPOSE_COMPOSED
        return None
    buf = ctypes.create_string_buffer(16)
    xkb.xkb_compose_state_get_utf8(COMPOSE, buf, 16)
    t = buf.value.decode()
    return t if len(t) == 1 and ord(t) <= 0xFFFF and ord(t) >= 0x20 else None


# The US keyboards have only the five accents of the Mac US layout as dead keys.
US_DEAD_KEYS = (0xFE50, 0xFE51, 0xFE52, 0xFE53, 0xFE57)


def positional(km, style, us_accents_only):
    table, dead, bases = {}, [], []
    for key, level, sym in keys(km):
        chord = positional_chord(key, level, style)
        if chord is None:
            continue
        if 0xFE50 <= sym <= 0xFE8F:
            if not us_accents_only or sym in US_DEAD_KEYS:
                dead.append((chord, sym))
            continue
        t = text_of(sym)
        if t is None:
            continue
        table.setdefault(t, chord)
        if level < 2 and t.isalpha():
            bases.append((chord, sym))
    for accent, dsym in dead:
        for base, bsym in bases + [([0x20], 0x20)]:
            t = compose(dsym, bsym)
            # The accented letters of the Latin alphabets, and the accent alone after space.
            wanted = t and ("\u00c0" <= t <= "\u017f" or (bsym == 0x20 and t <= "\u02ff"))
            if wanted and t not in table:
                table[t] = accent + [-1] + base
    return table


def windows(km, full):
    table = {}
    for key, level, sym in keys(km):
        t = text_of(sym)
        if t is None or t in table or sym > 0xFFFF:
            continue
        if level >= 2:
            if full or (len(t) == 1 and (0xA0 <= ord(t) <= 0xFF or ord(t) < 0x7F or t == "\u20ac")):
                table[t] = [CONTROL_R, ALT_R, sym]
        elif full:
            table[t] = [sym]
    return table


def hebrew(table):
    for point, letters in HEBREW_POINTS.items():
        if point not in table:
            continue
        for letter in letters:
            if letter in table:
                table[letter + point] = table[letter] + [-1] + table[point]
    if "\u05e9\u05bc" in table and "\u05c1" in table:
        table["\u05e9\u05bc\u05c1"] = table["\u05e9\u05bc"] + [-1] + table["\u05c1"]


def build(name):
    if name in WHOLE:
        return dict(WHOLE[name])
    layout, variant, style = LAYOUTS[name]
    km = keymap(layout, variant)
    table = windows(km, style == "winfull") if style.startswith("win") else positional(km, style, layout == "us")
    if name == "he_IL":
        hebrew(table)
    for text, value in FIXED.get(name, []):
        table[text] = value
    for text, value in table.items():
        assert len(value) < 10, (name, text, value)
    return table


def c_string(text):
    return '"' + "".join(c if 0x20 <= ord(c) < 0x7F and c not in '"\\?' else
                         "".join("\\x%02X" % b for b in c.encode()) + '""' for c in text) + '"'


def main():
    names = sorted(list(LAYOUTS) + list(WHOLE))
    out = ["// Generated by Tools/generate_keymap_layouts.py from xkb-data; edit the generator, not this file.",
           "// Each row: the text, then keysyms; -1 ends a chord of a series, 0 ends the row.", "",
           '#include "Engine/Keymaps/HVKeymapTables.h"', "", "namespace {", "", "// clang-format off"]
    for name in names:
        table = build(name)
        out.append("constexpr HVKeymapTableEntry k_%s[] = {" % name)
        for text in sorted(table, key=lambda t: [ord(c) for c in t]):
            out.append("    {%s, {%s}}," % (c_string(text), ", ".join(
                ("0x%04X" % v if v > 0 else str(v)) for v in table[text] + [0])))
        out.append("    {nullptr, {0}},")
        out.append("};")
        sys.stderr.write("%s %d\n" % (name, len(table)))
    out.append("// clang-format on")
    out += ["", "} // namespace", "", "const HVKeymapLayoutTable kHVKeymapLayouts[] = {"]
    out += ['    {"%s", k_%s},' % (n, n) for n in names]
    out += ["};", "const uint64_t kHVKeymapLayoutCount = sizeof(kHVKeymapLayouts) / sizeof(kHVKeymapLayouts[0]);", ""]
    print("\n".join(out))


main()
