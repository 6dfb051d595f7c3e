/*
 * Makes the windows and controls that the preference dialogs are built from, and carries the key
 * handling and closing they share. The control builders add what they make to the parent view and
 * also return it, so a dialog can keep it and attach its own delegate or action. Texts are set
 * afterwards through setLocalized.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVDialogParts.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cmath>

namespace HVDialogParts {

YSmartPtr<HVUIWindow> window(double width, double height)
{
    YSmartPtr<HVUIWindow> made = YMake<HVUIWindow>(YRect{0, 0, width, height});
    // A dialog shows no menu bar of its own.
    made->setShowsMainMenu(false);
    made->setContentView(YMake<HVView>(YRect{0, 0, width, height}).get());
    return made;
}

YSmartPtr<HVTextField> label(HVView* parent, YRect frame, bool wraps, bool rightAligned)
{
    // A label is a text field without editing, border or background.
    YSmartPtr<HVTextField> made = YMake<HVTextField>(frame);
    made->setEditable(false);
    made->setBezeled(false);
    made->setDrawsBackground(false);
    HVTextStyle style;
    style.fontSize = 10;
    style.wraps = wraps;
    if (rightAligned) style.alignment = HVTextAlignment::right;
    made->setTextStyle(style);
    parent->addSubview(made.get());
    return made;
}

YSmartPtr<HVTextField> field(HVView* parent, YRect frame, bool secure)
{
    // The caller gets a plain HVTextField either way, so a dialog handles both kinds alike.
    YSmartPtr<HVTextField> made = secure ? YSmartPtr<HVTextField>(YMake<HVSecureTextField>(frame)) : YMake<HVTextField>(frame);
    parent->addSubview(made.get());
    return made;
}

YSmartPtr<HVButton> button(HVView* parent, YRect frame, const char* keyEquivalent)
{
    YSmartPtr<HVButton> made = YMake<HVButton>(frame);
    // With a null key the button's key equivalent is left untouched.
    if (keyEquivalent) made->setKeyEquivalent(YStr(keyEquivalent).get());
    parent->addSubview(made.get());
    return made;
}

YSmartPtr<HVButton> radio(HVView* parent, YRect frame)
{
    YSmartPtr<HVButton> made = YMake<HVButton>(frame);
    made->setButtonType(HVButtonType::radio);
    parent->addSubview(made.get());
    return made;
}

void setLocalized(HVTextField* label, const char* text, const char* comment)
{
    label->setStringValue(YLocalizedString(text, comment).get());
}

void setLocalized(HVButton* button, const char* text, const char* comment)
{
    button->setTitle(YLocalizedString(text, comment).get());
}

bool doReturnOrEscape(std::string_view selector, HVButton* okButton, const std::function<void()>& ok,
                      const std::function<void()>& cancel)
{
    // Return is reported as handled even when OK is disabled, so it goes no further. Commands
    // other than these two give false and are left to the field.
    if (selector == "insertNewline:") {
        if (okButton->isEnabled()) ok();
        return true;
    }
    if (selector == "cancelOperation:") {
        cancel();
        return true;
    }
    return false;
}

void endSheet(HVUIWindow* window, int64_t code)
{
    // Ending the sheet runs the caller's handler, which may drop the dialog and its reference to
    // the window. This reference keeps the window alive until the call is over.
    YSmartPtr<HVUIWindow> keep(window);
    // The code reaches the handler only when the window is attached as a sheet. A window standing
    // alone is just closed.
    if (HVUIWindow* parent = window->sheetParent())
        parent->endSheet(window, code);
    else
        window->close();
}

} // namespace HVDialogParts
