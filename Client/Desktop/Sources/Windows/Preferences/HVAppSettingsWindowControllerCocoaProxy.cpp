/*
 * Carries the proxy choice from the stored settings to the controls and back. loadProxySettings
 * fills a remembered copy of the custom values, selectProxyType puts that copy or empty texts into
 * the fields, and validateProxyControls works out from the fields which buttons are on. Typed text
 * goes into the remembered copy through routeProxyTextChange, so a switch to the system choice and
 * back keeps it; saveProxySettings writes to the settings and the keychain. A check runs on its
 * own thread and is known by its connector in m_proxyChecker: once that pointer is cleared or
 * replaced, a late result is dropped. build creates the controls, so it has to run before the
 * methods that touch them.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaProxy.h"

#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/Settings/HVProxyPassword.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAPortFieldFormatter.h"
#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/HTTPProto/GS/HVDefaultGSURL.h"
#include "ZoduDideruz/Keychain/YKeychain.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"

#include <cmath>
#include <mutex>

namespace {

// The tests look for this tag together with the check thread's messages, so a change here has to
// be made there too.
constexpr const char* kHVPrefsProxyTag = "AppSettingsWnd";
// A check goes to this port whatever port the cloud address carries, because HVPrefsCloudHost
// hands on the host alone.
constexpr int32_t kHVPrefsProxyCheckPort = 443;

// The host of the cloud service: that of the stored "gsURL", else the built-in address's.
YSmartPtr<YString> HVPrefsCloudHost(YAppSettings* settings)
{
    YSmartPtr<YString> stored = settings ? YAppSettings::stringForKey(settings, YStr("gsURL").get()) : nullptr;
    YSmartPtr<YURL> url = stored ? YURL::URLWithString(stored.get()) : nullptr;
    // Nothing stored, text that gives no URL and a URL with a missing or empty host all end at the
    // built-in address.
    if (!url || !url->host() || !url->host()->length()) url = YURL::URLWithString(YStr(kHVDefaultGSURL).get());
    // A null result is allowed: proxyCheckerThread then has no destination and reports a failed
    // check.
    return url ? url->host() : nullptr;
}

} // namespace

// The owner is held as a plain pointer, so it has to outlive the section. The server list is asked
// for through the function when Apply needs it, so it need not exist yet here.
HVAppSettingsWindowControllerCocoaProxy::HVAppSettingsWindowControllerCocoaProxy(YObject* owner,
                                                                                 std::function<HVServerList*()> serverList)
    : m_owner(owner), m_serverList(std::move(serverList))
{
}

// Letting go of the connector would not be enough, since a check's thread holds a reference of its
// own; cancelling is what ends its wait early.
HVAppSettingsWindowControllerCocoaProxy::~HVAppSettingsWindowControllerCocoaProxy() { cancelProxyCheck(); }

// Rows are placed downwards from the pane's top, with x left at 0 for the shared column layout.
// The four text fields are not added to columnAControls; placeFields positions them afterwards.
void HVAppSettingsWindowControllerCocoaProxy::build(HVView* pane, HVTextFieldDelegate* fieldDelegate,
                                                    std::vector<HVView*>& columnALabels, std::vector<HVView*>& columnAControls)
{
    // The proxy rows fill the top of the network pane; the cloud server row (y 16 to 44) lives
    // below them, so the pane keeps room for it under the Apply button.
    pane->setFrameSize(YSize{500, std::max(pane->frame().height, 310.0)});
    // Read after the resize, because each row is measured down from it. A pane 200 points high
    // becomes 310, which puts the Apply button at 310 - 260 = 50, above the cloud server row that
    // ends at 44.
    double top = pane->frame().height;
    m_proxyTypeLabel = HVPrefsPaneRows::label(pane, top - 34, 3);
    m_systemProxyButton = YMake<HVButton>(YRect{0, top - 34, 200, 18});
    m_customProxyButton = YMake<HVButton>(YRect{0, top - 56, 200, 18});
    for (HVButton* radio : {m_systemProxyButton.get(), m_customProxyButton.get()}) {
        radio->setButtonType(HVButtonType::radio);
        radio->setAction([this](HVControl* sender) { proxyTypeAction(static_cast<HVButton*>(sender)); });
        pane->addSubview(radio);
    }
    // The tags are the numbers stored under "proxyType", 1 for the system and 2 for custom, so
    // proxyTypeAction can pass a tag straight to selectProxyType.
    m_systemProxyButton->setTag(1);
    m_customProxyButton->setTag(2);
    // Pointers to the members themselves, so that the loop fills the members. The two lists must
    // keep the same order, and the password has to stay at index 3, where the loop makes a secure
    // field.
    YSmartPtr<HVTextField>* labels[] = {&m_proxyAddressLabel, &m_proxyPortLabel, &m_proxyUsernameLabel, &m_proxyPasswordLabel};
    YSmartPtr<HVTextField>* fields[] = {&m_proxyAddressField, &m_proxyPortField, &m_proxyUsernameField, &m_proxyPasswordField};
    for (int row = 0; row < 4; ++row) {
        // With top at 310 the rows stand at 222, 194, 166 and 138.
        double y = top - 88 - 28 * row;
        *labels[row] = HVPrefsPaneRows::label(pane, y, 3);
        *fields[row] = row == 3 ? YSmartPtr<HVTextField>(YMake<HVSecureTextField>(YRect{0, y, 200, 22}))
                                : YMake<HVTextField>(YRect{0, y, 200, 22});
        (*fields[row])->setDelegate(fieldDelegate);
        (*fields[row])->setAction([this](HVControl*) { proxyParamAction(); });
        pane->addSubview(fields[row]->get());
    }
    // With top at 310 the button covers 100 to 128, which leaves 10 points below the password row
    // at 138.
    m_proxyCheckButton = YMake<HVButton>(YRect{0, top - 210, 120, 28});
    m_proxyCheckButton->setAction([this](HVControl*) { proxyCheckAction(); });
    m_proxyCheckStatusLabel = HVPrefsPaneRows::label(pane, top - 232, 3);
    // The status is made like a row's label but stands in the control column, so it gets a text
    // style of its own.
    HVTextStyle left;
    left.fontSize = 10;
    m_proxyCheckStatusLabel->setTextStyle(left);
    m_proxyApplyButton = YMake<HVButton>(YRect{0, top - 260, 120, 28});
    m_proxyApplyButton->setAction([this](HVControl*) { proxyApplyAction(); });
    pane->addSubview(m_proxyCheckButton.get());
    pane->addSubview(m_proxyApplyButton.get());
    columnALabels.insert(columnALabels.end(), {m_proxyTypeLabel.get(), m_proxyAddressLabel.get(), m_proxyPortLabel.get(),
                                       m_proxyUsernameLabel.get(), m_proxyPasswordLabel.get()});
    columnAControls.insert(columnAControls.end(), {m_systemProxyButton.get(), m_customProxyButton.get(), m_proxyCheckButton.get(),
                                           m_proxyCheckStatusLabel.get(), m_proxyApplyButton.get()});
    // The formatter judges what the user types. A text set by code passes it by, which is how
    // loadProxySettings can show "0" although typing "0" is refused.
    m_proxyPortField->setFormatter(YMake<HVAPortFieldFormatter>().get());
}

// Needs the controls from build. The "required" placeholders and the check's status are not set
// here; selectProxyType and the check translate them when they show them.
void HVAppSettingsWindowControllerCocoaProxy::localize()
{
    const char* label = "[Mac] App Settings - label";
    m_proxyTypeLabel->setStringValue(YLocalizedString("Proxy:", label).get());
    m_systemProxyButton->setTitle(YLocalizedString("System proxy settings", "[Mac] App Settings - radio button").get());
    m_customProxyButton->setTitle(YLocalizedString("Custom SOCKS5 proxy", "[Mac] App Settings - radio button").get());
    m_proxyAddressLabel->setStringValue(YLocalizedString("Address:", label).get());
    m_proxyPortLabel->setStringValue(YLocalizedString("Port:", label).get());
    m_proxyUsernameLabel->setStringValue(YLocalizedString("Username:", label).get());
    m_proxyPasswordLabel->setStringValue(YLocalizedString("Password:", label).get());
    m_proxyCheckButton->setTitle(YLocalizedString("Check proxy", "[Mac] App Settings - button").get());
    m_proxyApplyButton->setTitle(YLocalizedString("Apply", "[Mac] App Settings - button").get());
}

// Runs after the shared layout has given the buttons their x, since the shift below starts from
// where they stand.
void HVAppSettingsWindowControllerCocoaProxy::placeFields(const std::function<void(HVView*, double)>& fixControlOrigin)
{
    for (HVView* field : {m_proxyAddressField.get(), m_proxyPortField.get(), m_proxyUsernameField.get(),
                          m_proxyPasswordField.get()})
        fixControlOrigin(field, 2);
    // The shift is relative to the current x, so a second call without a new arrangement in
    // between would move the buttons another 4 points left.
    for (HVView* button : {m_proxyCheckButton.get(), m_proxyApplyButton.get()})
        button->setFrameOrigin(YPoint{button->frame().x - 4, button->frame().y});
}

void HVAppSettingsWindowControllerCocoaProxy::setKeychain(YKeychain* keychain) { m_keychain = keychain; }

YSmartPtr<YKeychain> HVAppSettingsWindowControllerCocoaProxy::keychain() const
{
    // The fallback is chosen at each call, so a keychain set later serves the next load or Apply.
    return m_keychain ? m_keychain : YKeychain::sharedKeychain();
}

void HVAppSettingsWindowControllerCocoaProxy::setSettings(YAppSettings* settings)
{
    // Changes only where later loads and saves go; the fields keep their texts until
    // loadProxySettings runs again.
    m_store.setSettings(settings);
}

YSmartPtr<YAppSettings> HVAppSettingsWindowControllerCocoaProxy::settings() const
{
    return m_store.settings();
}

// The last custom values, read and written under their own lock.

YSmartPtr<YString> HVAppSettingsWindowControllerCocoaProxy::proxyLastCustom(ProxyField which) const
{
    std::lock_guard lock(m_proxyLastCustomMutex);
    // The copy is made while the lock is held, so another thread cannot replace the string in the
    // middle of it.
    return HVCopyString(m_proxyLastCustom[which].get());
}

// Takes null as well, which loadProxySettings uses to clear a value. Storing a copy keeps the
// remembered text apart from the field's own string.
void HVAppSettingsWindowControllerCocoaProxy::setProxyLastCustom(ProxyField which, const YString* text)
{
    std::lock_guard lock(m_proxyLastCustomMutex);
    m_proxyLastCustom[which] = HVCopyString(text);
}

void HVAppSettingsWindowControllerCocoaProxy::loadProxySettings()
{
    YSmartPtr<YAppSettings> settings = this->settings();
    // Only the value 2 means custom. A missing store, a missing key and other numbers such as 0 or
    // 3 count as the system choice.
    bool custom = settings && YAppSettings::intForKey(settings, YStr("proxyType").get()) == 2;
    if (custom) {
        setProxyLastCustom(kProxyAddress, YAppSettings::stringForKey(settings, YStr("proxyHost").get()).get());
        uint32_t port = uint32_t(YAppSettings::intForKey(settings, YStr("proxyPort").get()));
        // The port is remembered as the text of its field, so a stored 1080 becomes "1080".
        setProxyLastCustom(kProxyPort, YString::stringWithFormat("%u", port).get());
        setProxyLastCustom(kProxyUsername, YAppSettings::stringForKey(settings, YStr("proxyUsername").get()).get());
        // Given both places because the password may still be in the settings under its old key;
        // that value is used while the keychain has no item.
        setProxyLastCustom(kProxyPassword, HVProxyPassword::storedPassword(keychain().get(), settings.get()).get());
    } else {
        // Custom keys can still be in the store after the system choice was applied. Clearing the
        // remembered values keeps them from coming back when the user picks custom.
        for (ProxyField which : {kProxyAddress, kProxyPort, kProxyUsername, kProxyPassword}) setProxyLastCustom(which, nullptr);
    }
    // The buttons are set before selectProxyType, because the validation at its end reads the
    // choice from the custom button.
    m_customProxyButton->setState(custom);
    m_systemProxyButton->setState(!custom);
    selectProxyType(custom ? 2 : 1);
}

bool HVAppSettingsWindowControllerCocoaProxy::isCustomProxy() const { return m_customProxyButton->state(); }

// Fills the fields for a type but leaves the two radio buttons alone; the caller has to set them
// first.
void HVAppSettingsWindowControllerCocoaProxy::selectProxyType(int64_t type)
{
    YSmartPtr<YString> empty = YString::string();
    bool custom = type == 2;
    // Texts set here must not come back through routeProxyTextChange, or blanking the fields for
    // the system choice would overwrite the remembered values.
    m_proxyAddressField->setStringValue(custom ? proxyLastCustom(kProxyAddress).get() : empty.get());
    m_proxyPortField->setStringValue(custom ? proxyLastCustom(kProxyPort).get() : empty.get());
    m_proxyUsernameField->setStringValue(custom ? proxyLastCustom(kProxyUsername).get() : empty.get());
    m_proxyPasswordField->setStringValue(custom ? proxyLastCustom(kProxyPassword).get() : empty.get());
    YSmartPtr<YString> required = custom ? YLocalizedString("required", "[Mac] App Settings - address placeholder") : empty;
    m_proxyAddressField->setPlaceholderString(required.get());
    m_proxyPortField->setPlaceholderString(required.get());
    // An earlier outcome belongs to the values that were shown before, so it goes with them.
    m_proxyCheckStatusLabel->setStringValue(empty.get());
    // Comes last because it reads the address and port just set.
    validateProxyControls();
}

void HVAppSettingsWindowControllerCocoaProxy::validateProxyControls()
{
    // A running check is recognised by its connector alone, so callers set or clear m_proxyChecker
    // before they call this.
    bool checking = m_proxyChecker != nullptr;
    bool editable = isCustomProxy() && !checking;
    for (HVTextField* label : {m_proxyAddressLabel.get(), m_proxyPortLabel.get(), m_proxyUsernameLabel.get(),
                               m_proxyPasswordLabel.get()})
        label->setEnabled(editable);
    for (HVTextField* field : {m_proxyAddressField.get(), m_proxyPortField.get(), m_proxyUsernameField.get(),
                               m_proxyPasswordField.get()})
        field->setEnabled(editable);
    bool complete = !isCustomProxy() || (!HVPrefsPaneRows::isEmpty(m_proxyAddressField.get()) && !HVPrefsPaneRows::isEmpty(m_proxyPortField.get()));
    m_proxyCheckButton->setEnabled(isCustomProxy() && complete && !checking);
    // Apply asks for a change but for no check, so a proxy can be stored that was never tried.
    m_proxyApplyButton->setEnabled(complete && m_proxySettingsChanged);
}

// Null stands for the system choice: proxyCheckAction then has nothing to check and
// saveProxySettings stores type 1. Missing values are not looked for here; the button rules in
// validateProxyControls do that.
YSmartPtr<YProxyInfo> HVAppSettingsWindowControllerCocoaProxy::currentProxyInfo() const
{
    if (!isCustomProxy()) return nullptr;
    auto text = [](const HVTextField* field) { return HVCopyString(field->stringValue()); };
    return YProxyInfo::proxyInfo(YStr("socks").get(), text(m_proxyAddressField.get()).get(),
                                 text(m_proxyPortField.get())->intValue(), text(m_proxyUsernameField.get()).get(),
                                 text(m_proxyPasswordField.get()).get());
}

void HVAppSettingsWindowControllerCocoaProxy::cancelProxyCheck()
{
    if (!m_proxyChecker) return;
    // Cancel ends a wait in connect on the check's thread. Clearing the pointer afterwards makes
    // proxyCheckDone ignore a result that was already on its way.
    m_proxyChecker->cancel();
    m_proxyChecker = nullptr;
}

void HVAppSettingsWindowControllerCocoaProxy::proxyTypeAction(HVButton* sender)
{
    // A call without a sender counts as the system choice.
    int64_t tag = sender ? sender->tag() : 1;
    YLogAction(kHVPrefsProxyTag, m_owner, "proxy type: %ld.", long(tag));
    // The two buttons are one group: the one clicked is the only one on.
    m_systemProxyButton->setState(tag != 2);
    m_customProxyButton->setState(tag == 2);
    // The buttons, the cancelled check and the change flag all have to be settled before
    // selectProxyType, whose validation reads the three of them.
    cancelProxyCheck();
    // A click on the button that is already on counts as a change too, and so turns Apply on for
    // the system choice.
    m_proxySettingsChanged = true;
    selectProxyType(tag);
}

void HVAppSettingsWindowControllerCocoaProxy::proxyParamAction()
{
    YLogAction(kHVPrefsProxyTag, m_owner, "proxy parameter.");
    // The button's state serves as the condition, so Return does nothing while the port is empty
    // or a check is running.
    if (m_proxyCheckButton->isEnabled()) proxyCheckAction();
}

// Fields are told apart by identity. The value is remembered before the validation runs, and a
// field of another section returns false with nothing changed.
bool HVAppSettingsWindowControllerCocoaProxy::routeProxyTextChange(HVTextField* field)
{
    YString* text = field->stringValue();
    if (field == m_proxyAddressField.get())
        setProxyLastCustom(kProxyAddress, text);
    else if (field == m_proxyPortField.get())
        setProxyLastCustom(kProxyPort, text);
    else if (field == m_proxyUsernameField.get())
        setProxyLastCustom(kProxyUsername, text);
    else if (field == m_proxyPasswordField.get())
        setProxyLastCustom(kProxyPassword, text);
    else
        return false;
    m_proxySettingsChanged = true;
    validateProxyControls();
    return true;
}

void HVAppSettingsWindowControllerCocoaProxy::proxyCheckAction()
{
    YLogAction(kHVPrefsProxyTag, m_owner, "proxy check.");
    // At most one check is current: the older one is cancelled before its connector is replaced.
    cancelProxyCheck();
    YSmartPtr<YProxyInfo> proxy = currentProxyInfo();
    if (!proxy) {
        m_proxyCheckStatusLabel->setStringValue(YString::string().get());
        return;
    }
    YSmartPtr<YSocketConnector> connector = YSocketConnector::connector();
    connector->setProxySettings(proxy.get());
    // Set before the validation and before the thread starts: the first locks the fields because
    // of it, and proxyCheckDone accepts a result only from this connector.
    m_proxyChecker = connector;
    m_proxyCheckStatusLabel->setStringValue(YLocalizedString("Checking...", "[Mac] App Settings - proxy status label").get());
    // The width is fitted to each new text and rounded up, so that a text needing 61.2 points gets
    // 62 and is not cut off.
    m_proxyCheckStatusLabel->setFrameSize(
        YSize{std::ceil(m_proxyCheckStatusLabel->intrinsicContentSize().width), m_proxyCheckStatusLabel->frame().height});
    validateProxyControls();
    // The thread gets what it needs now; it touches nothing of the window but the connector.
    YSmartPtr<YString> host = HVPrefsCloudHost(settings());
    // The bound call retains the owner, as object() tells it, which keeps the owner alive while
    // the thread runs.
    YSmartPtr<YThread> thread = YThread::threadWithTarget(
        YMakeSelector(this, &HVAppSettingsWindowControllerCocoaProxy::proxyCheckerThread, connector.get(), host.get(),
                      m_proxyCheckTimeout)
            .get(),
        "ProxyChecker", true);
    // Without a thread nobody would report back, and the pane would stay on "Checking..." with its
    // fields locked. Reporting the failure directly takes the normal way out.
    if (!thread || thread->start() != 0) proxyCheckDone(connector.get(), kYResultFail);
}

void HVAppSettingsWindowControllerCocoaProxy::proxyCheckerThread(YSocketConnector* connector, YString* host, double timeout)
{
    // The main thread may drop m_proxyChecker at any moment during the wait, so the thread keeps
    // its own reference.
    YSmartPtr<YSocketConnector> held(connector);
    YLog(kHVPrefsProxyTag, m_owner, kYLogLevelDebug, "checker thread started.");
    YSmartPtr<YHostEndpoint> destination = host ? YHostEndpoint::endpointWithHost(host, kHVPrefsProxyCheckPort) : nullptr;
    // Blocks until the connection stands, fails, times out or is cancelled from the main thread. A
    // destination that could not be made counts as a failure, so the user still sees an outcome.
    YResult result = destination ? held->connect(destination.get(), nullptr, timeout) : kYResultFail;
    // A cancelled check posts nothing. connect can also finish just before the cancel, which is
    // why proxyCheckDone compares the connectors again.
    if (result != kYResultCancelled) {
        // Only the connection is opened; cancelling the connector closes it.
        if (result == 0) held->cancel();
        // The outcome changes controls, so it is handed to the main thread.
        YPerformOnMainThread(
            YMakeSelector(this, &HVAppSettingsWindowControllerCocoaProxy::proxyCheckDone, held.get(), result).get(), false);
    }
    YLog(kHVPrefsProxyTag, m_owner, kYLogLevelDebug, "checker thread done.");
}

void HVAppSettingsWindowControllerCocoaProxy::proxyCheckDone(YSocketConnector* connector, YResult result)
{
    // The outcome of a check that a newer one replaced, or that a type choice cancelled, shows
    // nothing.
    if (!connector || connector != m_proxyChecker.get()) return;
    m_proxyCheckResult = result;
    YSmartPtr<YString> description = HVKeyStrings::errorDescription(result, nullptr);
    YLog(kHVPrefsProxyTag, m_owner, kYLogLevelDebug, "proxy check done, result: %s (%d).",
         description ? description->UTF8String() : "", int(result));
    // Cleared before the validation below, which would otherwise still see a running check and
    // keep the fields locked.
    m_proxyChecker = nullptr;
    YSmartPtr<YString> status =
        result == 0 ? YLocalizedString("Proxy settings valid", "[Mac] App Settings - proxy status label") : description;
    // An error without a description leaves the status empty instead of passing null on.
    m_proxyCheckStatusLabel->setStringValue(status ? status.get() : YString::string().get());
    m_proxyCheckStatusLabel->setFrameSize(
        YSize{std::ceil(m_proxyCheckStatusLabel->intrinsicContentSize().width), m_proxyCheckStatusLabel->frame().height});
    validateProxyControls();
}

void HVAppSettingsWindowControllerCocoaProxy::proxyApplyAction()
{
    YLogAction(kHVPrefsProxyTag, m_owner, "proxy apply.");
    // Switched off directly, without touching the change flag, so the next validation may switch
    // it on again.
    m_proxyApplyButton->setEnabled(false);
    saveProxySettings();
}

// Returns false, with the settings untouched, when there is no keychain or it refuses the
// password; otherwise the four keys are written.
bool HVAppSettingsWindowControllerCocoaProxy::storeCustomProxy(YAppSettings* settings, YProxyInfo* proxy)
{
    // The password goes first: a keychain that refuses it leaves every stored key as it was.
    YSmartPtr<YKeychain> store = keychain();
    YSmartPtr<YString> password = HVCopyString(proxy->password().get());
    YSmartPtr<YData> secret = password->dataUsingEncoding(kYStringEncodingUTF8);
    if (!store || store->setPassword(secret.get(), YStr(HVProxyPassword::kKeychainName).get()) != 0) {
        YLog(kHVPrefsProxyTag, m_owner, kYLogLevelWarn, "could not store the proxy password in the keychain.");
        return false;
    }
    YAppSettings::setIntForKey(settings, 2, YStr("proxyType").get());
    settings->setObjectForKey(HVCopyString(proxy->host().get()).get(), YStr("proxyHost").get());
    YAppSettings::setIntForKey(settings, int32_t(proxy->port()), YStr("proxyPort").get());
    settings->setObjectForKey(HVCopyString(proxy->user().get()).get(), YStr("proxyUsername").get());
    // A password older versions left in the settings store now lives in the keychain.
    settings->removeObjectForKey(YStr("proxyPassword").get());
    return true;
}

void HVAppSettingsWindowControllerCocoaProxy::saveProxySettings()
{
    YSmartPtr<YAppSettings> settings = this->settings();
    YSmartPtr<YProxyInfo> proxy = currentProxyInfo();
    if (settings) {
        // For the system choice only the type is written. Host, port, user name and the keychain
        // item stay as they are.
        if (proxy)
            storeCustomProxy(settings.get(), proxy.get());
        else
            YAppSettings::setIntForKey(settings, 1, YStr("proxyType").get());
        settings->synchronize();
    }
    // What the dispatcher installs at start for the stored choice, installed now.
    if (proxy)
        YProxySettings::installForProxyType(2, proxy->host().get(), proxy->port(), proxy->user().get(),
                                            proxy->password().get());
    else
        YProxySettings::installForProxyType(1, nullptr, 0, nullptr, nullptr);
    // Comes last, so that the restarted session finds the new proxy settings installed. Without a
    // function or a list there is nothing to restart.
    if (HVServerList* list = m_serverList ? m_serverList() : nullptr) list->restartCloudSession();
}
