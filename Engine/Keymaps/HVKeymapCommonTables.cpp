// The named key combinations: keys every remote keyboard has, and the shortcuts and modifiers of
// Windows and Mac computers. On a Mac, Alt_L stands for Command and Meta_L for Option.

#include "Engine/Keymaps/HVKeymapTables.h"

namespace {

constexpr int32_t kShiftL = 0xFFE1, kShiftR = 0xFFE2, kControlL = 0xFFE3, kControlR = 0xFFE4;
constexpr int32_t kMetaL = 0xFFE7, kAltL = 0xFFE9, kAltR = 0xFFEA, kSuperL = 0xFFEB, kSuperR = 0xFFEC;
constexpr int32_t kEscape = 0xFF1B, kTab = 0xFF09, kDelete = 0xFFFF, kUp = 0xFF52, kF11 = 0xFFC8;

} // namespace

// clang-format off
const HVKeymapTableEntry kHVKeymapGeneralTable[] = {
    {" ", {0x20, 0}}, {"BACK", {kAltL, '[', 0}},
    {"F1", {0xFFBE, 0}}, {"F2", {0xFFBF, 0}}, {"F3", {0xFFC0, 0}}, {"F4", {0xFFC1, 0}}, {"F5", {0xFFC2, 0}},
    {"F6", {0xFFC3, 0}}, {"F7", {0xFFC4, 0}}, {"F8", {0xFFC5, 0}}, {"F9", {0xFFC6, 0}}, {"F10", {0xFFC7, 0}},
    {"F11", {0xFFC8, 0}}, {"F12", {0xFFC9, 0}}, {"F13", {0xFFCA, 0}}, {"F14", {0xFFCB, 0}}, {"F15", {0xFFCC, 0}},
    {"F16", {0xFFCD, 0}}, {"F17", {0xFFCE, 0}}, {"F18", {0xFFCF, 0}}, {"F19", {0xFFD0, 0}},
    {"XK_Down", {0xFF54, 0}}, {"XK_End", {0xFF57, 0}}, {"XK_Home", {0xFF50, 0}}, {"XK_Left", {0xFF51, 0}},
    {"XK_Right", {0xFF53, 0}}, {"XK_Up", {0xFF52, 0}}, {"XK_Page_Down", {0xFF56, 0}}, {"XK_Page_Up", {0xFF55, 0}},
    {"XK_Num_Lock", {0xFF7F, 0}}, {"XK_Pause", {0xFF13, 0}}, {"XK_Print", {0xFF61, 0}},
    {"XK_Scroll_Lock", {0xFF14, 0}},
    {"XK_KP_0", {0xFFB0, 0}}, {"XK_KP_1", {0xFFB1, 0}}, {"XK_KP_2", {0xFFB2, 0}}, {"XK_KP_3", {0xFFB3, 0}},
    {"XK_KP_4", {0xFFB4, 0}}, {"XK_KP_5", {0xFFB5, 0}}, {"XK_KP_6", {0xFFB6, 0}}, {"XK_KP_7", {0xFFB7, 0}},
    {"XK_KP_8", {0xFFB8, 0}}, {"XK_KP_9", {0xFFB9, 0}},
    {"XK_KP_Add", {0xFFAB, 0}}, {"XK_KP_Decimal", {0xFFAE, 0}}, {"XK_KP_Divide", {0xFFAF, 0}},
    {"XK_KP_Down", {0xFF99, 0}}, {"XK_KP_End", {0xFF9C, 0}}, {"XK_KP_Enter", {0xFF8D, 0}},
    {"XK_KP_Equal", {0xFFBD, 0}}, {"XK_KP_Home", {0xFF95, 0}}, {"XK_KP_Insert", {0xFF9E, 0}},
    {"XK_KP_Left", {0xFF96, 0}}, {"XK_KP_Multiply", {0xFFAA, 0}}, {"XK_KP_Page_Down", {0xFF9B, 0}},
    {"XK_KP_Page_Up", {0xFF9A, 0}}, {"XK_KP_Right", {0xFF98, 0}}, {"XK_KP_Subtract", {0xFFAD, 0}},
    {"XK_KP_Up", {0xFF97, 0}},
    {"backspace", {0xFF08, 0}}, {"capslock", {0xFFE5, 0}}, {"clear", {0xFF0B, 0}}, {"delete", {kDelete, 0}},
    {"enter", {0xFF0D, 0}}, {"escape", {kEscape, 0}}, {"tab", {kTab, 0}},
    {nullptr, {0}},
};

const HVKeymapTableEntry kHVKeymapWindowsTable[] = {
    {"copy", {kControlL, 'c', 0}}, {"ctrlaltdel", {kAltL, kControlL, kDelete, 0}}, {"cut", {kControlL, 'x', 0}},
    {"find", {kControlL, 'f', 0}}, {"modifier_alt", {kAltL, 0}}, {"modifier_alt_right", {kAltR, 0}},
    {"modifier_ctrl", {kControlL, 0}}, {"modifier_ctrl_right", {kControlR, 0}},
    {"modifier_shift", {kShiftL, 0}}, {"modifier_shift_right", {kShiftR, 0}},
    {"modifier_win", {kSuperL, 0}}, {"modifier_win_right", {kSuperR, 0}},
    {"next_window", {kAltL, kEscape, 0}}, {"paste", {kControlL, 'v', 0}},
    {"prev_window", {kAltL, kShiftL, kTab, 0}}, {"redo", {kControlL, 'y', 0}},
    {"select_all", {kControlL, 'a', 0}}, {"undo", {kControlL, 'z', 0}},
    {nullptr, {0}},
};

const HVKeymapTableEntry kHVKeymapMacTable[] = {
    {"all_windows", {kControlL, kUp, 0}}, {"close_window", {kAltL, 'w', 0}},
    {"copy", {kAltL, 'c', 0}}, {"cut", {kAltL, 'x', 0}}, {"paste", {kAltL, 'v', 0}},
    {"eject", {kAltL, 'e', -1, 0}}, {"force_quit", {kMetaL, kAltL, kEscape, 0}}, {"minimize", {kAltL, 'm', 0}},
    {"modifier_alt", {kMetaL, 0}}, {"modifier_alt_right", {kMetaL, 0}},
    {"modifier_cmd", {kAltL, 0}}, {"modifier_cmd_right", {kAltL, 0}},
    {"modifier_ctrl", {kControlL, 0}}, {"modifier_ctrl_right", {kControlL, 0}},
    {"modifier_shift", {kShiftL, 0}}, {"modifier_shift_right", {kShiftL, 0}},
    {"quit_app", {kAltL, 'q', 0}}, {"redo", {kAltL, 'Z', 0}}, {"show_desktop", {kF11, 0}},
    {"spotlight", {kAltL, ' ', -1, 0}}, {"undo", {kAltL, 'z', 0}},
    {"windowsMinimize", {kAltL, ' ', -1, kShiftL, 'N', 0}},
    {"zoomIn", {kMetaL, kAltL, '=', -1, 0}}, {"zoomOut", {kMetaL, kAltL, '-', -1, 0}},
    {nullptr, {0}},
};
// clang-format on
