// The form half of RFBSettings: the editors of the VNC keys, the check of the port, and the
// titles of the remote displays in the viewer's display menu.

#include "Engine/ServerList/RFBServerSettingsKeys.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ServerList/SettingsFormItems.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YMutableArray.h"

using rfb_settings::sameText;
using rfb_settings::text;
using settings_form::numbers;
using settings_form::prompted;
using settings_form::select;
using settings_form::texts;
using settings_form::titles;
using settings_form::typed;

namespace {

// Width and height of one display-list entry; 0 for what it lacks.
struct DisplaySize {
    int32_t width = 0;
    int32_t height = 0;
};

// Accepts null, which displayTitles() passes for an entry that is no dictionary. Each side is read
// on its own, so an entry with only a width of 800 gives 800 x 0.
DisplaySize sizeOf(const YDictionary* display)
{
    DisplaySize size;
    YSmartPtr<YNumber> width = display ? display->numberForKey(text("width")) : nullptr;
    YSmartPtr<YNumber> height = display ? display->numberForKey(text("height")) : nullptr;
    if (width) size.width = width->intValue();
    if (height) size.height = height->intValue();
    return size;
}

// The chosen display: its identifiers as values, "Combined (WxH)" and "Display N (WxH)" as titles.
YSmartPtr<YDictionary> displayItem(const YArray* displays)
{
    // Two parallel arrays, extended together in one pass: the title at index n belongs to the
    // identifier at index n. Without a display list both stay empty and the item is a menu without
    // choices.
    YSmartPtr<YMutableArray> values = YMutableArray::array();
    YSmartPtr<YMutableArray> labels = YMutableArray::array();
    int32_t index = 0;
    for (YSmartPtr<YDictionary> display : YForEach<YDictionary>(displays)) {
        // Counted before the check below can skip the entry, so a number in a title is the place
        // in the display list. If entry 1 has no identifier, entry 2 is still "Display 2", as in
        // displayTitles().
        int32_t position = index++;
        YSmartPtr<YNumber> id = display ? display->numberForKey(text("displayId")) : nullptr;
        // An entry that names no display cannot be chosen.
        if (!id) continue;
        DisplaySize size = sizeOf(display);
        // Place 0 holds the picture of all displays together, so single displays are numbered from
        // 1. Number and size are appended after the lookup and are no part of the translated text.
        YSmartPtr<YString> label = position == 0
                                       ? YLocalizedString("Combined", "VNC display menu, all displays")
                                       : YLocalizedString("Display", "VNC display menu, one display")
                                             ->stringByAppendingFormat(" %d", position);
        values->addObject(id);
        labels->addObject(label->stringByAppendingFormat(" (%dx%d)", size.width, size.height));
    }
    return select(values, labels);
}

// Null means the key is no credential key, and formItemForKey() then goes on with its next group.
YSmartPtr<YDictionary> credentialItem(const YString* key)
{
    // Values and titles pair up by position, in menu order and not in numeric order: 113 is fourth
    // and so is "MS Logon (UltraVNC only)". A new type needs its entry at the same place in both
    // lists.
    if (sameText(key, "securityType"))
        return select(numbers({-1, 1, 2, 113, 30, 259}), titles({{"Ask If Needed"},
                                                                 {"No Security"},
                                                                 {"VNC Password"},
                                                                 {"MS Logon (UltraVNC only)"},
                                                                 {"macOS Login (Apple only)"},
                                                                 {"Unix Login (VeNCrypt)"}}));
    if (sameText(key, "vncPassword")) return prompted("password", "promptPassword");
    if (sameText(key, "apple.username")) return prompted("string", "promptAppleUsername");
    if (sameText(key, "apple.password")) return prompted("password", "promptApplePassword");
    if (sameText(key, "ultra.username")) return prompted("string", "promptUltraUsername");
    if (sameText(key, "ultra.password")) return prompted("password", "promptUltraPassword");
    // The two plain login prompts are looked up here, while the rows above hand over the name of a
    // prompt.
    if (sameText(key, "plain.username")) return prompted("string", YLocalizedString("username", nullptr));
    if (sameText(key, "plain.password")) return prompted("password", YLocalizedString("password", nullptr));
    return nullptr;
}

// Same contract as credentialItem(): null for a key of another group. Where the second argument of
// select() is null, the item carries values without titles of its own.
YSmartPtr<YDictionary> rfbChoiceItem(const YString* key)
{
    if (sameText(key, "serverType"))
        return select(
            texts({"serverType.auto", "apple", "ultra", "x11vnc", "realvnc", "serverType.vine", "other"}),
            nullptr);
    // The values run from the lowest quality to the highest, and the menu keeps that order.
    if (sameText(key, "apple.qualityLevel"))
        return select(
            texts({"apple.qualityLevelBlackAndWhite", "apple.qualityLevelGrayscale",
                   "apple.qualityLevelMedium", "apple.qualityLevelHigh", "apple.qualityLevelHighest"}),
            nullptr);
    if (sameText(key, "apple.displayType"))
        return select(texts({"apple.hardwareDisplay", "apple.virtualDisplay"}), nullptr);
    if (sameText(key, "apple.encryptionMode"))
        return select(texts({"apple.encryptionMode.passwordsAndKeys", "apple.encryptionMode.allData"}),
                      titles({{"Passwords & Key Presses"}, {"All Data (slower)"}}));
    if (sameText(key, "vnc.keyboardMode"))
        return select(texts({"vnc.keyboardModeUnicode", "vnc.keyboardModeKeysyms"}), nullptr);
    if (sameText(key, "vnc.keyboardType"))
        return select(texts({"vnc.keyboardTypeANSI", "vnc.keyboardTypeISO"}),
                      titles({{"US (ANSI)"}, {"European (ISO)"}}));
    return nullptr;
}

} // namespace

// Tries this class's keys first and leaves the rest to the base, so "address" still gets the
// base's editor. Adding a key here hides whatever the base would answer for it.
YSmartPtr<YDictionary> RFBSettings::formItemForKey(const YString* key) const
{
    if (sameText(key, "port")) return prompted("int", "promptPort");
    if (sameText(key, "ard.port")) return prompted("int", "promptARDPort");
    // The two groups share no key, so their order does not matter; a null item simply falls
    // through to the next test.
    if (YSmartPtr<YDictionary> item = credentialItem(key)) return item;
    if (YSmartPtr<YDictionary> item = rfbChoiceItem(key)) return item;
    if (sameText(key, "generic.preferredEncodings")) return typed("multiselect");
    // The choice depends on the server type at the time of the call, so an item fetched before the
    // type changed may offer the wrong depths.
    if (sameText(key, "generic.preferredBpp")) {
        // Apple servers offer no 8-bit picture.
        if (isAppleServer()) return select(numbers({16, 32}), titles({{"16 bits"}, {"32 bits"}}));
        return select(numbers({8, 16, 32}), titles({{"8 bits"}, {"16 bits"}, {"32 bits"}}));
    }
    // Built anew from the current display list at each call.
    if (sameText(key, "apple.activeDisplayID")) return displayItem(displayList());
    if (sameText(key, "apple.autoUpdateFramebuffer") || sameText(key, "apple.keyboardModeSendClipboard") ||
        sameText(key, "apple.serverScalingEnabled"))
        return typed("bool");
    return RFBServerSettings::formItemForKey(key);
}

// Starts from the base's errors and appends its own, so a missing name is reported before a bad
// port.
YSmartPtr<YMutableArray> RFBSettings::validate()
{
    YSmartPtr<YMutableArray> errors = YMutableArray::arrayWithArray(RFBServerSettings::validate());
    // port() answers 5900 when none is stored, so an entry without a port passes. A stored 0 or
    // 65536 fails, 1 and 65535 pass.
    int64_t port = this->port();
    if (port < 1 || port > 65535) addValidateError(errors, this, text("port"), text("errorServerPort"));
    return errors;
}

// Titles every entry, even one without an identifier, so index n of the result is index n of the
// display list. Null means there is no list; an empty list gives an empty array.
YSmartPtr<YArray> RFBSettings::displayTitles() const
{
    YSmartPtr<YArray> displays = displayList();
    if (!displays) return nullptr;
    // Whole formats are translated here, so a translation has to keep the placeholders: two
    // integers for the combined title, three for a single display.
    YSmartPtr<YString> combined = YLocalizedString("Combined: %dx%d", "VNC display menu, all displays");
    YSmartPtr<YString> single = YLocalizedString("Display %d: %dx%d", "VNC display menu, one display");
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    for (uint64_t i = 0; i < displays->count(); ++i) {
        // An entry that is no dictionary casts to null and is titled with 0x0 instead of being
        // dropped, which would shift the titles after it.
        DisplaySize size = sizeOf(YCastPtr<YDictionary>(displays->objectAtIndex(i)));
        if (i == 0)
            result->addObject(YString::stringWithFormat(combined.get(), size.width, size.height));
        else
            result->addObject(
                YString::stringWithFormat(single.get(), static_cast<int32_t>(i), size.width, size.height));
    }
    return result;
}
