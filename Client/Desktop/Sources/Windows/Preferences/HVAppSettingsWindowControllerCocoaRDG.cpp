#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaRDG.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsPaneRows.h"
#include "Engine/ServerList/HVServerList.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

constexpr const char* kHVPrefsRDGTag = "AppSettingsWnd";


YSmartPtr<YString> HVPrefsRDGText(const RDGServerSettings* gateway, const char* key)
{
    YSmartPtr<YString> text = gateway ? gateway->dictionary()->stringForKey(YStr(key).get()) : nullptr;
    return text ? text : YString::string();
}

} // namespace

void HVAppSettingsWindowControllerCocoaRDG::build(const HVPrefsHostPaneRows::Context& context, HVUIWindow* window)
{
    // Rows from the top: host, port, the same-credentials switch, user, password, domain, and the
    // bypass switch under the domain row or, with shared credentials, under the switch.
    using namespace HVPrefsHostPaneRows;
    m_pane = context.pane;
    m_window = window;
    HVView* pane = m_pane;
    pane->setFrameSize(YSize{500, 250});
    m_rdgTableView = table(context, &m_rdgAddRemoveControl);
    m_rdgAddRemoveControl->setAction([this](HVControl*) { rdgAddRemoveAction(); });
    m_rdgHostLabel = label(context, 200);
    m_rdgHostField = field(context, 200);
    m_rdgPortLabel = label(context, 170);
    m_rdgPortField = field(context, 170);
    m_rdgSameCredentialsSwitch = YMake<HVButton>(YRect{0, 142, 180, 18});
    m_rdgSameCredentialsSwitch->setButtonType(HVButtonType::switchButton);
    m_rdgSameCredentialsSwitch->setAction([this](HVControl*) { rdgSameCredentialsAction(); });
    pane->addSubview(m_rdgSameCredentialsSwitch.get());
    context.columnBControls->push_back(m_rdgSameCredentialsSwitch.get());
    m_rdgUsernameLabel = label(context, 110);
    m_rdgUsernameField = field(context, 110);
    m_rdgPasswordLabel = label(context, 80);
    m_rdgPasswordField = field(context, 80, true);
    m_rdgDomainLabel = label(context, 50);
    m_rdgDomainField = field(context, 50);
    m_rdgBypassForLocalSwitch = YMake<HVButton>(YRect{0, 24, 180, 18});
    m_rdgBypassForLocalSwitch->setButtonType(HVButtonType::switchButton);
    pane->addSubview(m_rdgBypassForLocalSwitch.get());
    context.columnBControls->push_back(m_rdgBypassForLocalSwitch.get());
}

void HVAppSettingsWindowControllerCocoaRDG::localize()
{
    auto text = [](const char* key) { return HVKeyStrings::localizedStringForKey(YStr(key).get()); };
    HVPrefsHostPaneRows::setKeyLabel(m_rdgHostLabel.get(), "rdp.tsgHost");
    m_rdgHostField->setPlaceholderString(YLocalizedString("required", "[Mac] App Settings - placeholder").get());
    HVPrefsHostPaneRows::setKeyLabel(m_rdgPortLabel.get(), "rdp.tsgPort");
    m_rdgPortField->setPlaceholderString(text("promptTSGPort").get());
    m_rdgSameCredentialsSwitch->setTitle(text("rdp.tsgUseSameCredentials").get());
    HVPrefsHostPaneRows::setKeyLabel(m_rdgUsernameLabel.get(), "rdp.tsgUsername");
    HVPrefsHostPaneRows::setKeyLabel(m_rdgPasswordLabel.get(), "rdp.tsgPassword");
    HVPrefsHostPaneRows::setKeyLabel(m_rdgDomainLabel.get(), "rdp.tsgDomain");
    m_rdgBypassForLocalSwitch->setTitle(text("rdp.tsgBypassLocal").get());
}

void HVAppSettingsWindowControllerCocoaRDG::makeEditor(const YSmartPtr<HVServerList>* serverList, uint64_t* lastCheckedRow)
{
    HVPrefsHostEditor::Hooks rdg;
    rdg.prefix = "RDG";
    rdg.noun = "gateway";
    rdg.newRowText = "New RD Gateway";
    rdg.removeMessage = "Remove RD Gateway";
    rdg.storedHosts = [](HVServerList* list) { return list->rdGateways(); };
    rdg.lookup = [](HVServerList* list, const YString* uid) -> YSmartPtr<HVGatewaySettings> {
        return list->rdGatewayWithUID(uid);
    };
    rdg.save = [](HVServerList* list, HVGatewaySettings* gateway) {
        list->saveRDGateway(YCastPtr<RDGServerSettings>(gateway));
    };
    rdg.remove = [](HVServerList* list, const YString* uid) { list->removeRDGateway(uid); };
    rdg.makeNew = [](HVServerList* list) -> YSmartPtr<HVGatewaySettings> {
        return YMake<RDGServerSettings>(list->cloudKeychain());
    };
    rdg.updateControls = [this] { rdgUpdateControls(); };
    rdg.updateSettings = [this] { rdgUpdateSettings(); };
    rdg.isUntouched = [this] {
        for (HVTextField* field : {m_rdgHostField.get(), m_rdgPortField.get(), m_rdgUsernameField.get(),
                                   m_rdgPasswordField.get(), m_rdgDomainField.get()})
            if (!HVPrefsPaneRows::isEmpty(field)) return false;
        return m_rdgSameCredentialsSwitch->state() && m_rdgBypassForLocalSwitch->state();
    };
    rdg.focusFirstField = [this] { m_window->makeFirstResponder(m_rdgHostField.get()); };
    m_rdgEditor = std::make_unique<HVPrefsHostEditor>(std::move(rdg), serverList, lastCheckedRow);
    m_rdgEditor->setTable(m_rdgTableView.get());
    m_rdgEditor->setWindow(m_window);
}

RDGServerSettings* HVAppSettingsWindowControllerCocoaRDG::rdgSettings() const
{
    return m_rdgEditor ? YCastPtr<RDGServerSettings>(m_rdgEditor->settings()) : nullptr;
}

YSmartPtr<RDGServerSettings> HVAppSettingsWindowControllerCocoaRDG::rdgSettingsForRow(uint64_t row) const
{
    return YCast<RDGServerSettings>(m_rdgEditor->settingsForRow(row).get());
}

void HVAppSettingsWindowControllerCocoaRDG::rdgStartEdit(RDGServerSettings* gateway) { m_rdgEditor->startEdit(gateway); }

void HVAppSettingsWindowControllerCocoaRDG::rdgUpdateControls()
{
    RDGServerSettings* gateway = rdgSettings();
    bool editing = gateway != nullptr;
    m_rdgAddRemoveControl->setEnabled(!editing || !rdgHaveNewSettings(), 0);
    m_rdgAddRemoveControl->setEnabled(editing, 1);
    for (HVControl* control : std::initializer_list<HVControl*>{
             m_rdgHostField.get(), m_rdgPortField.get(), m_rdgSameCredentialsSwitch.get(), m_rdgUsernameField.get(),
             m_rdgPasswordField.get(), m_rdgDomainField.get(), m_rdgBypassForLocalSwitch.get()})
        control->setEnabled(editing);
    YSmartPtr<YNumber> port = gateway ? gateway->dictionary()->numberForKey(YStr("rdp.tsgPort").get()) : nullptr;
    m_rdgHostField->setStringValue(HVPrefsRDGText(gateway, "rdp.tsgHost").get());
    m_rdgPortField->setStringValue(
        port ? YString::stringWithFormat("%lld", (long long)port->longValue()).get() : YString::string().get());
    m_rdgUsernameField->setStringValue(HVPrefsRDGText(gateway, "rdp.tsgUsername").get());
    m_rdgPasswordField->setStringValue(HVPrefsRDGText(gateway, "rdp.tsgPassword").get());
    m_rdgDomainField->setStringValue(HVPrefsRDGText(gateway, "rdp.tsgDomain").get());
    bool same = gateway && gateway->dictionary()->boolForKey(YStr("rdp.tsgUseSameCredentials").get());
    m_rdgSameCredentialsSwitch->setState(same);
    m_rdgBypassForLocalSwitch->setState(gateway && gateway->dictionary()->boolForKey(YStr("rdp.tsgBypassLocal").get()));
    for (HVTextField* label : {m_rdgHostLabel.get(), m_rdgPortLabel.get(), m_rdgUsernameLabel.get(),
                               m_rdgPasswordLabel.get(), m_rdgDomainLabel.get()})
        label->setEnabled(editing);
    for (HVView* view : std::initializer_list<HVView*>{m_rdgUsernameLabel.get(), m_rdgUsernameField.get(),
                                                       m_rdgPasswordLabel.get(), m_rdgPasswordField.get(),
                                                       m_rdgDomainLabel.get(), m_rdgDomainField.get()})
        view->setHidden(same);
    YRect bypass = m_rdgBypassForLocalSwitch->frame();
    double y = same ? m_rdgSameCredentialsSwitch->frame().y - bypass.height - 4
                    : m_rdgDomainField->frame().y - bypass.height - 8;
    m_rdgBypassForLocalSwitch->setFrameOrigin(YPoint{bypass.x, y});
}

void HVAppSettingsWindowControllerCocoaRDG::rdgUpdateSettings()
{
    RDGServerSettings* gateway = rdgSettings();
    if (!gateway) return;
    YMutableDictionary* keys = gateway->dictionary();
    auto text = [](HVTextField* field) {
        return field->stringValue() ? YSmartPtr<YString>(field->stringValue()) : YString::string();
    };
    keys->setOptionalObjectForKey(HVPrefsPaneRows::isEmpty(m_rdgHostField.get()) ? nullptr : text(m_rdgHostField.get()).get(),
                                  YStr("rdp.tsgHost").get());
    keys->setOptionalObjectForKey(HVPrefsPaneRows::isEmpty(m_rdgPortField.get())
                                      ? nullptr
                                      : YNumber::numberWithInt(m_rdgPortField->stringValue()->intValue()).get(),
                                  YStr("rdp.tsgPort").get());
    keys->setObjectForKey(YNumber::numberWithBool(m_rdgSameCredentialsSwitch->state()).get(),
                          YStr("rdp.tsgUseSameCredentials").get());
    keys->setObjectForKey(text(m_rdgUsernameField.get()).get(), YStr("rdp.tsgUsername").get());
    keys->setObjectForKey(text(m_rdgPasswordField.get()).get(), YStr("rdp.tsgPassword").get());
    keys->setObjectForKey(text(m_rdgDomainField.get()).get(), YStr("rdp.tsgDomain").get());
    keys->setObjectForKey(YNumber::numberWithBool(m_rdgBypassForLocalSwitch->state()).get(), YStr("rdp.tsgBypassLocal").get());
}

void HVAppSettingsWindowControllerCocoaRDG::rdgAddRemoveAction()
{
    YLogAction(kHVPrefsRDGTag, m_owner, "RD gateways: add/remove.");
    if (m_rdgAddRemoveControl->selectedSegment() == 0)
        m_rdgEditor->add();
    else
        m_rdgEditor->remove();
}

void HVAppSettingsWindowControllerCocoaRDG::rdgSameCredentialsAction()
{
    YLogAction(kHVPrefsRDGTag, m_owner, "RD gateways: same credentials.");
    rdgUpdateSettings();
    rdgUpdateControls();
    m_rdgTableView->reloadData();
}
