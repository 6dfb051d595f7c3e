/*
 * Builds the controls the requesters share and turns what the user does in them into calls on the
 * delegate. A subclass fills the view in loadView, which runs on the first call of view; until
 * then the control pointers are null, so the methods here test them first. Text changes, Return
 * and Escape arrive through the field delegate and go on as validity, enter and escape calls. The
 * password field can be replaced while the dialog is up, so code must read m_passwordField afresh
 * and not keep an old pointer.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterViewController.h"

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

namespace {

constexpr double kHVInitDialogRequesterFontSize = 13;

} // namespace

HVInitDialogRequesterViewController::~HVInitDialogRequesterViewController()
{
    // A window may still hold the field after the requester has gone.
    if (m_passwordField) m_passwordField->setDelegate(nullptr);
}

HVView* HVInitDialogRequesterViewController::view()
{
    if (!m_view) loadView();
    return m_view.get();
}

void HVInitDialogRequesterViewController::focusTextField()
{
    // Does nothing until the view exists and sits in a window, so the owner has to add the view to
    // its window first.
    if (!m_focusedField || !m_view) return;
    if (HVUIWindow* window = m_view->window()) window->makeFirstResponder(m_focusedField);
}

void HVInitDialogRequesterViewController::disableControls()
{
    // A requester may lack some of these controls, hence the null test. Fields that a subclass
    // adds are not covered and need an override.
    for (HVControl* control : {static_cast<HVControl*>(m_passwordField.get()), static_cast<HVControl*>(m_storeAuthSwitch.get()),
                               static_cast<HVControl*>(m_showPasswordSwitch.get()),
                               static_cast<HVControl*>(m_useTheseCredentialsSwitch.get())})
        if (control) control->setEnabled(false);
}

YSmartPtr<YString> HVInitDialogRequesterViewController::password() const
{
    return m_passwordField ? YSmartPtr<YString>(m_passwordField->stringValue()) : YString::string();
}

bool HVInitDialogRequesterViewController::useTheseCredentials() const
{
    return m_useTheseCredentialsSwitch && m_useTheseCredentialsSwitch->state();
}

void HVInitDialogRequesterViewController::showPasswordAction()
{
    if (!m_passwordField || !m_showPasswordSwitch) return;
    // This reference keeps the old field alive once m_passwordField is overwritten, because its
    // frame, text and parent are still needed below.
    YSmartPtr<HVTextField> old = m_passwordField;
    HVView* parent = old->superview();
    // Switch on means a plain field, so the state is inverted: on gives secure = false.
    m_passwordField = makeField(old->frame(), !m_showPasswordSwitch->state(), old->stringValue());
    old->setDelegate(nullptr);
    old->removeFromSuperview();
    if (parent) parent->addSubview(m_passwordField.get());
    // m_focusedField is a raw pointer and would dangle after the old field is released. A focus
    // target other than the password field stays as it is.
    if (m_focusedField == old.get()) m_focusedField = m_passwordField.get();
    passwordFieldReplaced();
}

void HVInitDialogRequesterViewController::controlTextDidChange(HVTextField*)
{
    // Validity is worked out anew on each change and reported even if it is the same as before.
    if (m_delegate) m_delegate->requesterValid(validateControls());
}

bool HVInitDialogRequesterViewController::controlTextViewDoCommandBySelector(HVTextField*, std::string_view selector)
{
    if (selector == "insertNewline:") {
        if (m_delegate) m_delegate->requesterEnterPressed();
        return true;
    }
    if (selector == "cancelOperation:") {
        if (m_delegate) m_delegate->requesterEscPressed();
        return true;
    }
    // False tells the field that the key was not handled here, so cursor movement and the like
    // keep their usual effect.
    return false;
}

YSmartPtr<HVTextField> HVInitDialogRequesterViewController::makeLabelWithText(const YString* text, YRect frame, bool rightAligned)
{
    YSmartPtr<HVTextField> label = YMake<HVTextField>(frame);
    label->setEditable(false);
    label->setBezeled(false);
    label->setDrawsBackground(false);
    HVTextStyle style;
    style.fontSize = kHVInitDialogRequesterFontSize;
    style.alignment = rightAligned ? HVTextAlignment::right : HVTextAlignment::left;
    label->setTextStyle(style);
    label->setStringValue(text);
    return label;
}

YSmartPtr<HVTextField> HVInitDialogRequesterViewController::makeLabel(const char* text, const char* comment, YRect frame,
                                                                     bool rightAligned)
{
    return makeLabelWithText(YLocalizedString(text, comment).get(), frame, rightAligned);
}

YSmartPtr<HVTextField> HVInitDialogRequesterViewController::makeField(YRect frame, bool secure, const YString* text)
{
    YSmartPtr<HVTextField> field = secure ? YSmartPtr<HVTextField>(YMake<HVSecureTextField>(frame)) : YMake<HVTextField>(frame);
    HVTextStyle style;
    style.fontSize = kHVInitDialogRequesterFontSize;
    field->setTextStyle(style);
    // The text goes in before the delegate is set, so pre-filling cannot reach
    // controlTextDidChange.
    if (text) field->setStringValue(text);
    field->setDelegate(this);
    return field;
}

YSmartPtr<HVButton> HVInitDialogRequesterViewController::makeSwitch(const char* title, const char* comment, YRect frame, bool on)
{
    YSmartPtr<HVButton> button = YMake<HVButton>(frame);
    button->setButtonType(HVButtonType::switchButton);
    button->setTitle(YLocalizedString(title, comment).get());
    button->setState(on);
    return button;
}

YSmartPtr<HVButton> HVInitDialogRequesterViewController::makeSaveSwitch(const char* title, const char* comment, YRect frame,
                                                                       bool on)
{
    YSmartPtr<YKeychain> keychain = YKeychain::sharedKeychain();
    // Read once, when the switch is made, and needed before makeSwitch since it decides the
    // initial state. A keyring that starts later does not enable this switch.
    m_keyringUnreachable = !keychain || !keychain->isReachable();
    YSmartPtr<HVButton> button = makeSwitch(title, comment, frame, on && !m_keyringUnreachable);
    if (!m_keyringUnreachable) return button;
    button->setEnabled(false);
    button->setTitle(YString::stringWithFormat("%s %s", YLocalizedString(title, comment)->UTF8String(),
                                               YLocalizedString("(no keyring running)", "Password Requester - switch")->UTF8String())
                         .get());
    button->setToolTip(YLocalizedString("Passwords are kept in the desktop's keyring (Secret Service), and none is running.",
                                        "Password Requester - switch")
                           .get());
    return button;
}

bool HVInitDialogRequesterViewController::boolProperty(const YDictionary* properties, const char* key)
{
    // A null dictionary reads as false too, so a requester may be made without properties.
    return properties && properties->boolForKey(YString::stringWithUTF8String(key).get());
}
