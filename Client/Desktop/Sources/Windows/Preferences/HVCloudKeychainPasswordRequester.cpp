/*
 * Builds a one-field password sheet and lets the server list judge what was typed. The constructor
 * creates the controls, fills in their texts and sets the first OK state. After that, each edit
 * goes through validateControls, while the buttons and the Return and Escape keys meet in okAction
 * and cancelAction. A refused password leaves the sheet open with a message, and the next edit
 * clears it.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVCloudKeychainPasswordRequester.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVDialogParts.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"

const YClassName HVCloudKeychainPasswordRequester::kClassName = "HVCloudKeychainPasswordRequester";

namespace {

constexpr const char* kHVKeychainPWReqTag = "KeychainPWReq";
constexpr const char* kHVKeychainPWReqLabel = "[Mac] Keychain Password Requester - label";
constexpr const char* kHVKeychainPWReqError = "[Mac] Keychain Password Requester - error message";

} // namespace

HVCloudKeychainPasswordRequester::HVCloudKeychainPasswordRequester(HVServerList* serverList) : m_serverList(serverList)
{
    // The controls have to exist first, since the two calls after this one dereference them.
    buildWindow();
    localizeThis();
    validateControls();
}

HVCloudKeychainPasswordRequester::~HVCloudKeychainPasswordRequester()
{
    // The field holds this object as its delegate and the button actions capture a raw this. The
    // controls are reference counted and may outlive the dialog, so the links are cut here.
    m_passwordField->setDelegate(nullptr);
    m_okButton->setAction(nullptr);
    m_cancelButton->setAction(nullptr);
}

void* HVCloudKeychainPasswordRequester::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVCloudKeychainPasswordRequester::buildWindow()
{
    m_window = HVDialogParts::window(420, 178);
    m_window->setTitle(YLocalizedString("Cloud Keychain Password", "[Mac] Cloud Keychain Password Requester - window title").get());
    HVView* content = m_window->contentView();
    m_titleLabel = HVDialogParts::label(content, YRect{20, 106, 380, 52}, true);
    m_passwordLabel = HVDialogParts::label(content, YRect{20, 79, 80, 17}, false, true);
    m_passwordField = HVDialogParts::field(content, YRect{106, 76, 294, 22}, true);
    m_validateLabel = HVDialogParts::label(content, YRect{106, 52, 294, 17});
    m_cancelButton = HVDialogParts::button(content, YRect{210, 12, 90, 28});
    m_okButton = HVDialogParts::button(content, YRect{310, 12, 90, 28});
    m_passwordField->setDelegate(this);
    m_okButton->setAction([this](HVControl*) { okAction(); });
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
}

void HVCloudKeychainPasswordRequester::localizeThis()
{
    HVDialogParts::setLocalized(m_titleLabel.get(),
                                "You already have Halvane cloud keychain activated on other devices.\nPlease enter "
                                "current password.",
                                kHVKeychainPWReqLabel);
    HVDialogParts::setLocalized(m_passwordLabel.get(), "Password:", kHVKeychainPWReqLabel);
    HVDialogParts::setLocalized(m_okButton.get(), "OK", "");
    HVDialogParts::setLocalized(m_cancelButton.get(), "Cancel", "");
}

void HVCloudKeychainPasswordRequester::validateControls()
{
    // An edit makes the last message out of date, so it is hidden here. This also turns OK back on
    // after a wrong password, provided the field is not empty.
    m_validateLabel->setHidden(true);
    m_okButton->setEnabled(m_passwordField->stringValue()->length() > 0);
}

void HVCloudKeychainPasswordRequester::controlTextDidChange(HVTextField*) { validateControls(); }

bool HVCloudKeychainPasswordRequester::controlTextViewDoCommandBySelector(HVTextField*, std::string_view selector)
{
    // Return obeys the OK button's state, so pressing it again after a wrong password does not
    // start a second check.
    return HVDialogParts::doReturnOrEscape(selector, m_okButton.get(), [this] { okAction(); }, [this] { cancelAction(); });
}

void HVCloudKeychainPasswordRequester::okAction()
{
    YLogAction(kHVKeychainPWReqTag, nullptr, "ok.");
    // Without a server list the result is -1, which is not kWrongPassword and so gets the general
    // error text.
    YResult result = m_serverList ? m_serverList->setCloudKeychainPassword(m_passwordField->stringValue(), false) : -1;
    if (result == 0) {
        HVDialogParts::endSheet(m_window.get(), 0);
        return;
    }
    YLog(kHVKeychainPWReqTag, this, kYLogLevelDebug, "password check failed: %d.", int(result));
    bool wrong = result == kWrongPassword;
    m_validateLabel->setStringValue(
        YLocalizedString(wrong ? "The password you entered is not valid." : "An error occurred while checking your password.",
                         kHVKeychainPWReqError)
            .get());
    m_validateLabel->setHidden(false);
    // A wrong password would only fail again, so OK waits for an edit. After another error it
    // stays enabled, and the same password can be tried once more.
    if (wrong) m_okButton->setEnabled(false);
}

void HVCloudKeychainPasswordRequester::cancelAction()
{
    YLogAction(kHVKeychainPWReqTag, nullptr, "cancel.");
    HVDialogParts::endSheet(m_window.get(), 1);
}
