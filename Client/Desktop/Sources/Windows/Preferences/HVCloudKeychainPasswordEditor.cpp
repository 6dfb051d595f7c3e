#include "Client/Desktop/Sources/Windows/Preferences/HVCloudKeychainPasswordEditor.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVDialogParts.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPasswordStrengthText.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVCloudKeychainPasswordEditor::kClassName = "HVCloudKeychainPasswordEditor";

namespace {

constexpr const char* kHVKeychainPWEditTag = "KeychainPWEdit";
constexpr const char* kHVKeychainPWEditTitle = "[Mac] Keychain Password Editor - title";
constexpr const char* kHVKeychainPWEditLabel = "[Mac] Keychain Password Editor - label";
constexpr const char* kHVKeychainPWEditValidator = "[Mac] Keychain Password Editor - validator label";

} // namespace

HVCloudKeychainPasswordEditor::HVCloudKeychainPasswordEditor(HVServerList* serverList, bool isInitial)
    : m_serverList(serverList), m_isInitial(isInitial)
{
    buildWindow();
    localizeThis();
    m_validateLabel->setHidden(true);
    m_okButton->setEnabled(false);
}

HVCloudKeychainPasswordEditor::~HVCloudKeychainPasswordEditor()
{
    m_password1Field->setDelegate(nullptr);
    m_password2Field->setDelegate(nullptr);
    m_okButton->setAction(nullptr);
    m_cancelButton->setAction(nullptr);
}

void* HVCloudKeychainPasswordEditor::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVCloudKeychainPasswordEditor::buildWindow()
{
    m_window = HVDialogParts::window(440, 212);
    m_window->setTitle(YLocalizedString("Cloud Keychain Password", "[Mac] Cloud Keychain Password Editor - window title").get());
    HVView* content = m_window->contentView();
    m_titleLabel = HVDialogParts::label(content, YRect{20, 122, 400, 70}, true);
    m_password1Label = HVDialogParts::label(content, YRect{8, 93, 132, 17}, false, true);
    m_password1Field = HVDialogParts::field(content, YRect{146, 90, 274, 22}, true);
    m_password2Label = HVDialogParts::label(content, YRect{8, 63, 132, 17}, false, true);
    m_password2Field = HVDialogParts::field(content, YRect{146, 60, 274, 22}, true);
    m_validateLabel = HVDialogParts::label(content, YRect{146, 40, 274, 17});
    m_cancelButton = HVDialogParts::button(content, YRect{230, 8, 90, 28});
    m_okButton = HVDialogParts::button(content, YRect{330, 8, 90, 28});
    m_password1Field->setDelegate(this);
    m_password2Field->setDelegate(this);
    m_okButton->setAction([this](HVControl*) { okAction(); });
    m_cancelButton->setAction([this](HVControl*) { cancelAction(); });
}

void HVCloudKeychainPasswordEditor::localizeThis()
{
    HVDialogParts::setLocalized(m_titleLabel.get(),
                                m_isInitial ? "Please create the password which will encrypt all your credentials.\nYou "
                                              "will need to enter this password on every device the credentials are "
                                              "synced to."
                                            : "Enter the new password. You will need to enter this new password on every "
                                              "device the credentials are synced to.",
                                kHVKeychainPWEditTitle);
    HVDialogParts::setLocalized(m_password1Label.get(), "New Password:", kHVKeychainPWEditLabel);
    HVDialogParts::setLocalized(m_password2Label.get(), "Confirm Password:", kHVKeychainPWEditLabel);
    HVDialogParts::setLocalized(m_okButton.get(), "OK", "");
    HVDialogParts::setLocalized(m_cancelButton.get(), "Cancel", "");
}

void HVCloudKeychainPasswordEditor::validateControls()
{
    YString* first = m_password1Field->stringValue();
    bool match = first->isEqualToString(m_password2Field->stringValue());
    m_okButton->setEnabled(match && first->length() > 0);
    m_validateLabel->setStringValue(match ? HVPasswordStrengthText(first).get()
                                          : YLocalizedString("Passwords do not match", kHVKeychainPWEditValidator).get());
    m_validateLabel->setHidden(false);
}

void HVCloudKeychainPasswordEditor::controlTextDidChange(HVTextField*) { validateControls(); }

bool HVCloudKeychainPasswordEditor::controlTextViewDoCommandBySelector(HVTextField*, std::string_view selector)
{
    return HVDialogParts::doReturnOrEscape(selector, m_okButton.get(), [this] { okAction(); }, [this] { cancelAction(); });
}

void HVCloudKeychainPasswordEditor::okAction()
{
    YLogAction(kHVKeychainPWEditTag, nullptr, "ok.");
    YSmartPtr<YString> password(m_password1Field->stringValue());
    YLog(kHVKeychainPWEditTag, this, kYLogLevelDebug, m_isInitial ? "setting initial password." : "changing password.");
    YResult result = m_serverList ? m_serverList->setCloudKeychainPassword(password, !m_isInitial) : kYResultFail;
    if (result != 0)
        YLog(kHVKeychainPWEditTag, this, kYLogLevelWarn,
             m_isInitial ? "password setup failed: %s" : "password change failed: %s", YResultMessage(result));
    if (result != 0 && !m_isInitial) {
        YSmartPtr<YString> format = YLocalizedString("Password change failed (%d).", kHVKeychainPWEditValidator);
        m_validateLabel->setStringValue(YString::stringWithFormat(format->UTF8String(), int(result)).get());
        m_validateLabel->setHidden(false);
        return;
    }
    HVDialogParts::endSheet(m_window.get(), 0);
}

void HVCloudKeychainPasswordEditor::cancelAction()
{
    YLogAction(kHVKeychainPWEditTag, nullptr, "cancel.");
    HVDialogParts::endSheet(m_window.get(), 1);
}
