#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVTypedPasswordRequesterViewController.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

namespace {

constexpr double kHVTypedRequesterWidth = 440;
constexpr double kHVTypedRequesterLabelWidth = 116;
constexpr double kHVTypedRequesterControlX = 120;
constexpr double kHVTypedRequesterControlWidth = 320;

} // namespace

HVTypedPasswordRequesterViewController::~HVTypedPasswordRequesterViewController()
{
    if (m_usernameField) m_usernameField->setDelegate(nullptr);
}

void HVTypedPasswordRequesterViewController::readProperties(const YDictionary* properties, const char* typesKey)
{
    auto key = [](const char* text) { return YString::stringWithUTF8String(text); };
    if (properties) {
        m_types = properties->arrayForKey(key(typesKey).get());
        m_oldUsername = properties->stringForKey(key("oldUsername").get());
    }
    if (!m_types) m_types = YArray::array();
    m_isMultiViewer = boolProperty(properties, "isMultiViewer");
    m_useTheseCredentials = m_isMultiViewer && boolProperty(properties, "useTheseCredentials");
    m_showSaveCredentialsSwitch = boolProperty(properties, "showSaveCredentialsSwitch");
    m_shouldSaveCredentials = boolProperty(properties, "shouldSaveCredentials");
}

int32_t HVTypedPasswordRequesterViewController::typeAt(uint64_t index) const
{
    if (index >= m_types->count()) return 0;
    // Anything but a number names no type the tables know.
    auto* number = YCastPtr<YNumber>(m_types->objectAtIndex(index));
    return number ? number->intValue() : -1000;
}

void HVTypedPasswordRequesterViewController::loadView()
{
    m_view = YMake<HVView>(YRect{0, 0, kHVTypedRequesterWidth, 142});
    m_hintLabel = makeLabel("Connect:", "Password Requester - label", YRect{0, 0, kHVTypedRequesterWidth, 24}, true);
    m_view->addSubview(m_hintLabel.get());
    if (m_types->count() < 2) {
        YSmartPtr<YString> name = m_types->count() == 1 ? nameForType(typeAt(0)) : YString::string();
        m_singleSecurityTypeLabel = makeLabelWithText(name.get(), YRect{0, 0, kHVTypedRequesterWidth, 24}, false);
        m_view->addSubview(m_singleSecurityTypeLabel.get());
    } else {
        std::vector<YSmartPtr<YString>> titles;
        for (uint64_t i = 0; i < m_types->count(); ++i) titles.push_back(nameForType(typeAt(i)));
        YRect frame{0, 0, kHVTypedRequesterWidth, HVInitDialogRadioMatrix::kRowHeight * static_cast<double>(titles.size())};
        m_radioButtons = YMake<HVInitDialogRadioMatrix>(frame, titles);
        m_radioButtons->setAction([this] { typeSelectorAction(); });
        m_radioButtons->sizeToFit();
        m_radioButtons->selectRow(0);
        m_view->addSubview(m_radioButtons.get());
    }
    if (m_showSaveCredentialsSwitch) {
        m_storeAuthSwitch = makeSaveSwitch(saveSwitchTitle(), saveSwitchComment(), YRect{0, 0, kHVTypedRequesterWidth, 18}, false);
        m_view->addSubview(m_storeAuthSwitch.get());
    }
    m_showPasswordSwitch = makeSwitch("Show password", "Password Requester - switch", YRect{0, 0, kHVTypedRequesterWidth, 18}, false);
    m_showPasswordSwitch->setAction([this](HVControl*) { showPasswordAction(); });
    m_view->addSubview(m_showPasswordSwitch.get());
    if (m_isMultiViewer) {
        m_useTheseCredentialsSwitch = makeSwitch("Use on remaining computers", "Password Requester - switch",
                                                 YRect{0, 0, kHVTypedRequesterWidth, 18}, m_useTheseCredentials);
        m_view->addSubview(m_useTheseCredentialsSwitch.get());
    }
    updateControls();
}

int32_t HVTypedPasswordRequesterViewController::selectedType() const
{
    int64_t row = m_radioButtons ? m_radioButtons->selectedRow() : 0;
    return typeAt(static_cast<uint64_t>(row));
}

void HVTypedPasswordRequesterViewController::removeFieldRows()
{
    if (m_usernameField) {
        m_oldUsername = YCast<YString>(m_usernameField->stringValue()->copy().get());
        m_usernameField->setDelegate(nullptr);
        m_usernameField->removeFromSuperview();
        m_usernameLabel->removeFromSuperview();
        if (m_focusedField == m_usernameField.get()) m_focusedField = nullptr;
        m_usernameField = nullptr;
        m_usernameLabel = nullptr;
    }
    if (m_passwordField) {
        m_passwordField->setDelegate(nullptr);
        m_passwordField->removeFromSuperview();
        m_passwordLabel->removeFromSuperview();
        if (m_focusedField == m_passwordField.get()) m_focusedField = nullptr;
        m_passwordField = nullptr;
        m_passwordLabel = nullptr;
    }
}

void HVTypedPasswordRequesterViewController::addUsernameRow(const Stored& stored, bool* prefilled)
{
    m_usernameLabel = makeLabel("Username:", "Password Requester - label", YRect{0, 0, kHVTypedRequesterWidth, 22}, true);
    const YString* text = m_oldUsername ? m_oldUsername.get() : stored.username.get();
    *prefilled = text != nullptr;
    m_usernameField = makeField(YRect{0, 0, kHVTypedRequesterWidth, 24}, false, text);
    m_view->addSubview(m_usernameLabel.get());
    m_view->addSubview(m_usernameField.get());
}

void HVTypedPasswordRequesterViewController::addPasswordRow(int32_t type, const Stored& stored, bool* prefilled)
{
    m_passwordLabel = makeLabelWithText(passwordLabelForType(type).get(), YRect{0, 0, kHVTypedRequesterWidth, 22}, true);
    bool plain = m_showPasswordSwitch && m_showPasswordSwitch->state();
    *prefilled = stored.password != nullptr;
    m_passwordField = makeField(YRect{0, 0, kHVTypedRequesterWidth, 24}, !plain, stored.password.get());
    m_view->addSubview(m_passwordLabel.get());
    m_view->addSubview(m_passwordField.get());
}

void HVTypedPasswordRequesterViewController::updateControls()
{
    YLog(logTag(), this, kYLogLevelDebug, "updating controls.");
    removeFieldRows();
    int32_t type = selectedType();
    if (m_types->count() == 1) YLog(logTag(), this, kYLogLevelDebug, forcingLine(), type);
    Fields fields = fieldsForType(type);
    Stored stored = storedCredentials(type);
    bool usernamePrefilled = false, passwordPrefilled = false;
    if (fields == Fields::usernameAndPassword) addUsernameRow(stored, &usernamePrefilled);
    if (fields != Fields::none) addPasswordRow(type, stored, &passwordPrefilled);
    for (HVButton* button : {m_storeAuthSwitch.get(), m_showPasswordSwitch.get()})
        if (button) button->setHidden(fields == Fields::none);
    if (m_showPasswordSwitch)
        m_showPasswordSwitch->setTitle(isAccessCode(type) ? YLocalizedString("Show access code", "Password Requester - switch").get()
                                                          : YLocalizedString("Show password", "Password Requester - switch").get());
    if (m_usernameField)
        m_focusedField = focusesPassword(usernamePrefilled, passwordPrefilled) ? m_passwordField.get() : m_usernameField.get();
    else if (m_passwordField)
        m_focusedField = m_passwordField.get();
    if (m_storeAuthSwitch) m_storeAuthSwitch->setState(m_shouldSaveCredentials && !m_keyringUnreachable);
    updateLayout();
}

void HVTypedPasswordRequesterViewController::updateLayout()
{
    const double x = kHVTypedRequesterControlX, width = kHVTypedRequesterControlWidth;
    double y = 0;
    auto visible = [](HVView* view) { return view && !view->isHidden(); };
    if (m_isMultiViewer && visible(m_useTheseCredentialsSwitch.get())) {
        double height = m_useTheseCredentialsSwitch->frame().height;
        m_useTheseCredentialsSwitch->setFrame(YRect{x, 0, width, height});
        y = height + 2;
    }
    if (visible(m_showPasswordSwitch.get())) {
        double height = m_showPasswordSwitch->frame().height;
        m_showPasswordSwitch->setFrame(YRect{x, y, width, height});
        y += height + 2;
    }
    if (visible(m_storeAuthSwitch.get())) {
        double height = m_storeAuthSwitch->frame().height;
        m_storeAuthSwitch->setFrame(YRect{x, y, width, height});
        y += height;
    }
    if (m_passwordField) {
        y += 8;
        m_passwordLabel->setFrame(YRect{0, y - 1, kHVTypedRequesterLabelWidth, m_passwordLabel->frame().height});
        double height = m_passwordField->frame().height;
        m_passwordField->setFrame(YRect{x, y, width, height});
        y += height + 8;
    } else if (m_usernameField) {
        y += 8;
    }
    if (m_usernameField) {
        m_usernameLabel->setFrame(YRect{0, y - 1, kHVTypedRequesterLabelWidth, m_usernameLabel->frame().height});
        double height = m_usernameField->frame().height;
        m_usernameField->setFrame(YRect{x, y, width, height});
        y += height + 8;
    }
    if (m_usernameField || m_passwordField) y += 4;
    HVView* selector = m_radioButtons ? static_cast<HVView*>(m_radioButtons.get()) : m_singleSecurityTypeLabel.get();
    double selectorHeight = selector->frame().height;
    selector->setFrame(YRect{x, y, width, selectorHeight});
    double top = y + selectorHeight;
    double hintHeight = m_hintLabel->frame().height;
    m_hintLabel->setFrame(YRect{0, top - hintHeight, kHVTypedRequesterLabelWidth, hintHeight});
    m_view->setFrameSize(YSize{kHVTypedRequesterWidth, top});
    if (m_delegate) m_delegate->requesterHeightChanged();
}

void HVTypedPasswordRequesterViewController::typeSelectorAction()
{
    YLog(logTag(), this, kYLogLevelDebug, "selected type with index %d.",
         static_cast<int>(m_radioButtons ? m_radioButtons->selectedRow() : 0));
    updateControls();
    if (m_delegate) m_delegate->requesterValid(validateControls());
}

void HVTypedPasswordRequesterViewController::disableControls()
{
    HVInitDialogRequesterViewController::disableControls();
    if (m_radioButtons) m_radioButtons->setEnabled(false);
    if (m_usernameField) m_usernameField->setEnabled(false);
}

bool HVTypedPasswordRequesterViewController::validateControls() const
{
    return !m_usernameField || m_usernameField->stringValue()->length() > 0;
}

YSmartPtr<YString> HVTypedPasswordRequesterViewController::username() const
{
    return m_usernameField ? YSmartPtr<YString>(m_usernameField->stringValue()) : YString::string();
}

YSmartPtr<YString> HVTypedPasswordRequesterViewController::passwordLabelForType(int32_t) const
{
    return YLocalizedString("Password:", "Password Requester - label");
}

HVTypedPasswordRequesterViewController::Stored HVTypedPasswordRequesterViewController::storedCredentials(int32_t) const
{
    return {};
}

const char* HVTypedPasswordRequesterViewController::promptText() const
{
    if (m_types->count() > 1) return "Please select the authentication type and provide credentials to proceed.";
    switch (fieldsForType(selectedType())) {
    case Fields::usernameAndPassword: return "Please enter your user name and password to proceed.";
    case Fields::password:
        return isAccessCode(selectedType()) ? "Please enter the access code to proceed." : "Please enter the password to proceed.";
    case Fields::none: break;
    }
    return "Please click Connect to proceed.";
}
