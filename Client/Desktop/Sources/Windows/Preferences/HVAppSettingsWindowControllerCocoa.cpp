/*
 * Drives the preferences window: builds it on first need, puts one pane at a time into its content
 * view, and passes table callbacks and text changes to the part that owns them. The constructor
 * takes the server list and registers observers; loadWindow later builds the views, and
 * awakeFromNib titles, fills and arranges them. Pane changes go through switchToPane, where a host
 * under edit can refuse the move and a later answer can resume it. The parts share the server
 * list, the column lists of the layout and one row value lent to both host editors.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoa.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/Settings/HVSettingsShell.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsStore.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVDialogParts.h"
#include "Client/Desktop/Sources/Windows/Preferences/HVPrefsHostPaneRows.h"
#include "Client/Desktop/Sources/Models/Settings/HVTunnelListChanged.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Engine/ServerList/HVServerList.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YAutostartHelperMac.h"
#include "ZoduDideruz/Keychain/YKeychain.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"

#include <cmath>

const YClassName HVAppSettingsWindowControllerCocoa::kClassName = "HVAppSettingsWindowControllerCocoa";

namespace {

constexpr const char* kHVAppSettingsWndTag = "AppSettingsWnd";

// One toolbar entry. The rows below must follow the order of the Pane enum, because one index
// picks the entry, the pane, its button and its guard: index 5 is both kSSHTunnels and the "SSH
// Tunnels" row.
struct HVAppSettingsPaneItem {
    // The text looked up for translation when the buttons get their titles, not the title shown as
    // such.
    const char* label;
    // The name the toolbar hands back when it asks for an item; it is compared exactly, and the
    // first match wins, so each must be unique.
    const char* identifier;
};
// Toolbar order; the tag is the index.
const HVAppSettingsPaneItem kHVAppSettingsPaneItems[HVAppSettingsWindowControllerCocoa::kPaneCount] = {
    {"General", "HVPaneGeneral"}, {"Security", "HVPaneSecurity"},   {"Viewer", "HVPaneViewer"},
    {"Keyboard", "HVPaneKeyboard"}, {"Sync", "HVPaneSync"},         {"SSH Tunnels", "SSHTunnels"},
    {"RD Gateways", "RDGateways"},  {"Network", "HVPaneNetwork"},
};

} // namespace

// Registers the class under the abstract controller's name, so code that asks the factory for the
// abstract class receives this one.
void HVAppSettingsWindowControllerCocoa::registerClass(YClassFactory* factory)
{
    factory->registerImplementation(kClassName, HVAppSettingsWindowController::kClassName, &create, 1);
}

YObject* HVAppSettingsWindowControllerCocoa::create() { return new HVAppSettingsWindowControllerCocoa; }

// Observers are registered here, before any window exists. A notification can therefore arrive
// with no views built, which is why the handlers test m_loaded before they touch a control.
HVAppSettingsWindowControllerCocoa::HVAppSettingsWindowControllerCocoa()
{
    YLog(kHVAppSettingsWndTag, this, kYLogLevelDebug, "init.");
    // Without a dispatcher the list stays null, and no keychain is observed until setServerList
    // supplies one.
    if (YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance()) m_serverList = dispatcher->serverList();
    YSmartPtr<YNotificationCenter> center = YNotificationCenter::defaultCenter();
    center->addObserver(YMakeSelectorMethod(this, &HVAppSettingsWindowControllerCocoa::appSettingsChanged),
                        HVAppSettingsChangedName(), nullptr);
    center->addObserver(YMakeSelectorMethod(this, &HVAppSettingsWindowControllerCocoa::tunnelListChanged),
                        HVTunnelListChangedName(), nullptr);
    center->addObserver(YMakeSelectorMethod(this, &HVAppSettingsWindowControllerCocoa::loginItemsDidChange),
                        YStr(YAutostartHelperMac::kItemsChangedNotification), nullptr);
    // Has to follow the assignment of m_serverList, through which the keychain is found.
    observeCloudKeychain();
    m_lastCheckedRow = 100500;
}

// Undoes each tie to objects that can outlive the controller. The window, toolbar and tables are
// reference counted, so one still held elsewhere would otherwise call back into a destroyed
// delegate.
HVAppSettingsWindowControllerCocoa::~HVAppSettingsWindowControllerCocoa()
{
    YLog(kHVAppSettingsWndTag, this, kYLogLevelDebug, "fini.");
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    stopObservingCloudKeychain();
    if (m_window) m_window->setDelegate(nullptr);
    if (m_toolbar) m_toolbar->setDelegate(nullptr);
    m_keyboard.detachTable();
    for (HVTableView* table : {m_ssh.m_sshTableView.get(), m_rdg.m_rdgTableView.get()}) {
        // The tables are null when the controller goes away without its window ever having been
        // built.
        if (!table) continue;
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
        table->setRemoveActionDelegate(nullptr);
    }
    m_proxy.cancelProxyCheck();
}

void* HVAppSettingsWindowControllerCocoa::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // With several base classes this interface lies at its own address inside the object, so the
    // cast must adjust the pointer; returning self() here would give the caller a wrong one.
    if (name == MYmTableViewRemoveAction::kClassName)
        return static_cast<MYmTableViewRemoveAction*>(const_cast<HVAppSettingsWindowControllerCocoa*>(this));
    return HVAppSettingsWindowController::cast(name);
}

void HVAppSettingsWindowControllerCocoa::loadWindow()
{
    if (m_loaded) return;
    // Set before the build starts: a callback that calls window() or loadWindow() meanwhile gets
    // the window as far as it is built instead of starting a second build.
    m_loaded = true;
    buildWindow();
    awakeFromNib();
}

void HVAppSettingsWindowControllerCocoa::buildWindow()
{
    // A starting size only; switchToPane later fits the window to the pane shown.
    m_window = YMake<HVUIWindow>(YRect{0, 0, 500, 300});
    m_window->setContentView(YMake<HVView>(YRect{0, 0, 500, 300}).get());
    m_window->setDelegate(this);
    // Escape closes it as Ctrl+W and the close button do (a host under edit asks first).
    m_window->setClosesOnEscape(true);
    for (int pane = 0; pane < kPaneCount; ++pane) {
        m_panes[size_t(pane)] = YMake<HVView>(YRect{0, 0, 500, 200});
        YSmartPtr<HVButton> item = YMake<HVButton>(YRect{0, 0, 90, 28});
        item->setBordered(false);
        // The tag carries the pane's index to toolbarAction, so one handler serves every button.
        item->setTag(pane);
        item->setAction([this](HVControl* sender) { toolbarAction(sender->tag()); });
        m_itemButtons[size_t(pane)] = item;
    }
    // Each part appends its views to these shared lists while it builds; updateLayout later aligns
    // them across the panes, so a view added after that stays unaligned until the layout runs
    // again.
    std::vector<HVView*>& labels = m_layout.columnALabels();
    std::vector<HVView*>& controls = m_layout.columnAControls();
    m_general.build(m_panes[kGeneral].get(), labels, controls);
    m_security.build(m_panes[kSecurity].get(), m_window.get(), labels, controls);
    m_viewer.build(m_panes[kViewer].get(), labels, controls);
    m_keyboard.build(m_panes[kKeyboard].get(), m_window.get(), this, this, this, labels, controls);
    // The sync part builds into two panes, its own and the network pane, which it shares with the
    // proxy part.
    m_sync.build(m_panes[kSync].get(), m_panes[kNetwork].get(), m_window.get(), labels, controls);
    m_ssh.build(hostPaneContext(kSSHTunnels), m_window.get());
    m_rdg.build(hostPaneContext(kRDGateways), m_window.get());
    m_proxy.build(m_panes[kNetwork].get(), this, labels, controls);
    m_toolbar = YMake<HVToolbar>("AppSettingsToolbar");
    m_toolbar->setDelegate(this);
}

void HVAppSettingsWindowControllerCocoa::awakeFromNib()
{
    // Linux window managers group no windows as tabs: the tabs switch stays as it is built.
    localizeThis();
    // Only once the buttons have their titles: the window asks for the items as soon as it is
    // given the toolbar, and each item takes its width, label and tool tip from its button's title.
    m_window->setToolbar(m_toolbar.get());
    updateControlsState();
    updateAutostartButtonState();
    setMappingProfile(mappingProfileIndexForProfileName(nullptr));
    makeHostEditors();
    sshUpdateControls();
    rdgUpdateControls();
    loadProxySettings();
    // Comes after the titles and values are in place, since they decide how wide the views must
    // be, and before the first pane switch, which takes the window's size from the pane's frame.
    updateLayout();
    // Both calls are needed: switchToPane records the selected pane but does not touch the
    // buttons' borders.
    selectToolbarItem(kGeneral);
    switchToPane(m_panes[kGeneral].get());
}

void HVAppSettingsWindowControllerCocoa::localizeThis()
{
    m_window->setTitle(YLocalizedString("Preferences", "[Mac] App Settings - window title").get());
    for (int pane = 0; pane < kPaneCount; ++pane)
        m_itemButtons[size_t(pane)]->setTitle(
            YLocalizedString(kHVAppSettingsPaneItems[pane].label, "[Mac] App Settings - toolbar item").get());
    m_general.localize();
    m_security.localize();
    m_viewer.localize();
    m_keyboard.localize();
    m_sync.localize(m_layout.columnAControls());
    m_ssh.localize();
    m_rdg.localize();
    m_proxy.localize();
}

YSmartPtr<YString> HVAppSettingsWindowControllerCocoa::translatedLabel(const YString* key)
{
    return HVPrefsHostPaneRows::translatedLabel(key);
}

// Allowed and default items are the same full list, so the toolbar starts with every pane's item
// and has none left to add.
std::vector<std::string> HVAppSettingsWindowControllerCocoa::toolbarAllowedItemIdentifiers(HVToolbar*)
{
    return toolbarSelectableItemIdentifiers();
}

std::vector<std::string> HVAppSettingsWindowControllerCocoa::toolbarDefaultItemIdentifiers(HVToolbar*)
{
    return toolbarSelectableItemIdentifiers();
}

std::vector<std::string> HVAppSettingsWindowControllerCocoa::toolbarSelectableItemIdentifiers() const
{
    std::vector<std::string> identifiers;
    for (const HVAppSettingsPaneItem& item : kHVAppSettingsPaneItems) identifiers.push_back(item.identifier);
    return identifiers;
}

// Wraps the pane's existing button in a toolbar item, so the border set by selectToolbarItem shows
// in the toolbar. The width is the title's, rounded up, plus 8 and at least 40: a title 70.2 wide
// gives 71 + 8 = 79, one 20 wide gives 28 and so 40. An unknown identifier yields null.
YSmartPtr<HVToolbarItem> HVAppSettingsWindowControllerCocoa::toolbarItemForItemIdentifier(HVToolbar*, const std::string& identifier,
                                                                                          bool)
{
    for (int pane = 0; pane < kPaneCount; ++pane) {
        if (identifier != kHVAppSettingsPaneItems[pane].identifier) continue;
        YSmartPtr<HVToolbarItem> item = YMake<HVToolbarItem>(identifier);
        HVButton* button = m_itemButtons[size_t(pane)].get();
        // As wide as the title in the button's own text, so that no title is cut.
        button->setFrameSize(YSize{std::max(40.0, std::ceil(button->intrinsicContentSize().width) + 8), 28});
        item->setLabel(button->title());
        item->setToolTip(button->title());
        item->setView(button);
        return item;
    }
    return nullptr;
}

// Moves the highlight without switching the pane. After a refused switch m_selectedPane names the
// pane asked for while currentPane() still gives the old one, until the user's answer settles it.
void HVAppSettingsWindowControllerCocoa::selectToolbarItem(Pane which)
{
    m_selectedPane = which;
    for (int pane = 0; pane < kPaneCount; ++pane) m_itemButtons[size_t(pane)]->setBordered(pane == which);
}

// Taken from the window's view tree and not from m_selectedPane, so it stays right while a switch
// is refused. Null before the window is built or while its content view is empty.
HVView* HVAppSettingsWindowControllerCocoa::currentPane() const
{
    if (!m_window) return nullptr;
    const std::vector<YSmartPtr<HVView>>& shown = m_window->contentView()->subviews();
    return shown.empty() ? nullptr : shown.front().get();
}

void HVAppSettingsWindowControllerCocoa::toolbarAction(int64_t tag)
{
    YLogAction(kHVAppSettingsWndTag, this, "toolbar: %d.", int(tag));
    // Tags outside the panes fall back to the general pane: 5 gives SSH tunnels, while -1, 0 and 8
    // all give general.
    Pane target = tag >= 1 && tag < kPaneCount ? Pane(tag) : kGeneral;
    // The item clicked shows selected; a pane that refuses to be left selects its own again.
    selectToolbarItem(target);
    switchToPane(m_panes[size_t(target)].get());
}

// Asks the guard of the pane being left. With no guard set, or no host under edit, the answer is
// true at once. Otherwise checkStopEdit decides: true lets the caller go on, while false stops it
// and leaves the rest to the completion, which may run long after this method has returned. When
// closing, target is null.
bool HVAppSettingsWindowControllerCocoa::guardAllowsLeaving(Pane current, HVView* target, bool closing)
{
    HostEditGuard& guard = m_guards[size_t(current)];
    if (!guard.checkStopEdit || !guard.isEditing || !guard.isEditing()) return true;
    const char* name = guard.logName;
    YLog(kHVAppSettingsWndTag, this, kYLogLevelDebug, "%s: have current settings.", name);
    // Captured by the completion together with the target pane, so that both are still alive when
    // the alert is answered.
    YSmartPtr<HVAppSettingsWindowControllerCocoa> keep(this);
    YSmartPtr<HVView> asked(target);
    bool allowed = guard.checkStopEdit([this, keep, asked, current, closing, name](int64_t answer) {
        // Looked up again at the time of the answer, because setHostEditGuard may have replaced
        // the guard since the question was asked.
        HostEditGuard& pending = m_guards[size_t(current)];
        if (answer == 1) {
            YLog(kHVAppSettingsWndTag, this, kYLogLevelDebug,
                 closing ? "%s: continue edit." : "%s: continue edit (reselect toolbar item).", name);
            // Only a toolbar move has changed the highlight; a refused close left it where it was.
            if (!closing) selectToolbarItem(current);
            return;
        }
        YLog(kHVAppSettingsWndTag, this, kYLogLevelDebug,
             closing ? "%s: discard/remove (close window)." : "%s: discard/remove (change pane).", name);
        // Must come first: switchToPane below asks the guard again, and with the host still under
        // edit it would put the same question once more.
        if (pending.discard) pending.discard();
        if (closing)
            m_window->close();
        else
            switchToPane(asked.get());
    });
    if (allowed) {
        // The edit ended without a question. Only a close needs the reload, since switchToPane
        // reloads a host table whenever its pane is shown.
        if (closing && guard.reload) guard.reload();
        return true;
    }
    YLog(kHVAppSettingsWndTag, this, kYLogLevelDebug,
         closing ? "%s: disallowing window close." : "%s: disallowing pane switch.", name);
    return false;
}

// Prepares the incoming pane, asks the outgoing one for leave, then swaps the views. A refusal
// returns before the swap and leaves the old pane in place. A null pane, or a window not yet
// built, does nothing.
void HVAppSettingsWindowControllerCocoa::switchToPane(HVView* pane)
{
    if (!pane || !m_window) return;
    HVView* current = currentPane();
    // The profile requested by showWithKeyMapperProfile waits until the keyboard pane is about to
    // appear.
    if (pane == m_panes[kKeyboard].get()) m_keyboard.applyInitialKeyMapperProfile();
    // A host pane shows the list's hosts as they are now, whatever changed while it was away.
    for (HVTableView* table : {m_ssh.m_sshTableView.get(), m_rdg.m_rdgTableView.get()}) {
        // A host table sits directly in its pane, so its superview tells whether that pane is the
        // one coming in.
        if (!table || pane != table->superview()) continue;
        table->reloadData();
        table->deselectAll();
    }
    // The text of an earlier proxy check is cleared, so the pane does not open with an old result.
    if (pane == m_panes[kNetwork].get() && m_proxy.m_proxyCheckStatusLabel)
        m_proxy.m_proxyCheckStatusLabel->setStringValue(YString::string().get());
    // Only the pane on screen is asked, and choosing the pane already shown asks nothing.
    for (int which = 0; which < kPaneCount; ++which)
        if (current == m_panes[size_t(which)].get() && current != pane &&
            !guardAllowsLeaving(Pane(which), pane, false))
            return;
    // Holds the outgoing view through its removal, which also covers a view that is not one of
    // m_panes.
    YSmartPtr<HVView> keep(current);
    if (current) current->removeFromSuperview();
    resizeWindowToPane(pane);
    pane->setFrameOrigin(YPoint{0, 0});
    m_window->contentView()->addSubview(pane);
    // Keeps the record right for callers that come here without selectToolbarItem; a view that is
    // none of the panes leaves it unchanged.
    for (int which = 0; which < kPaneCount; ++which)
        if (pane == m_panes[size_t(which)].get()) m_selectedPane = Pane(which);
}

void HVAppSettingsWindowControllerCocoa::resizeWindowToPane(HVView* pane)
{
    // The window keeps its top edge and its horizontal centre (frames count from the bottom left).
    YRect old = m_window->frame();
    // For example, an old frame at (100, 200) of 500 by 300 and a pane of 600 by 400 give x = 100
    // - 50 = 50 and y = 200 - 100 = 100. The top stays at 500 and the centre at 350.
    YSize size = pane->frame().size();
    YRect frame{old.x - (size.width - old.width) / 2, old.y - (size.height - old.height), size.width, size.height};
    m_window->setFrame(frame);
    m_window->contentView()->setFrameSize(size);
}

// Builds the window if needed, then brings it to the front. A null profile leaves the keyboard
// pane's pending profile as it was.
void HVAppSettingsWindowControllerCocoa::showWithKeyMapperProfile(YString* profile)
{
    loadWindow();
    YLog(kHVAppSettingsWndTag, this, kYLogLevelDebug, "showing, keyMapper profile: %s.",
         profile ? profile->UTF8String() : "(null)");
    if (profile) {
        m_keyboard.setInitialProfileIndex(mappingProfileIndexForProfileName(profile));
        // With the keyboard pane already on screen no pane switch follows that would apply the
        // profile, so it is applied here.
        if (currentPane() == m_panes[kKeyboard].get()) m_keyboard.applyInitialKeyMapperProfile();
    }
    // Opened afresh on the screen the user works on, wholly; an open window stays where it is.
    if (!m_window->isVisible()) m_window->center();
    m_window->makeKeyAndOrderFront();
    if (YSmartPtr<HVSettingsShell> shell = HVSettingsShell::shared(YClassFactory::sharedFactory()))
        shell->activateApplication();
}

// Prepares the pane but does not show the window. The highlight moves first, as for a toolbar
// click, so that a refused switch can move it back.
void HVAppSettingsWindowControllerCocoa::selectSSHTunnelsPane()
{
    loadWindow();
    selectToolbarItem(kSSHTunnels);
    switchToPane(m_panes[kSSHTunnels].get());
}

void HVAppSettingsWindowControllerCocoa::selectRDGatewaysPane()
{
    loadWindow();
    selectToolbarItem(kRDGateways);
    switchToPane(m_panes[kRDGateways].get());
}

void HVAppSettingsWindowControllerCocoa::setHostEditGuard(Pane pane, HostEditGuard guard)
{
    // The range test also turns away kPaneCount, which is a value of the enum but not an index
    // into the guards.
    if (pane >= 0 && pane < kPaneCount) m_guards[size_t(pane)] = std::move(guard);
}

// Asks only the two host panes, the ones makeHostEditors gives a guard. False keeps the window
// open for now; the completion closes it if the user chooses to discard.
bool HVAppSettingsWindowControllerCocoa::windowShouldClose(HVUIWindow*)
{
    HVView* current = currentPane();
    for (Pane which : {kSSHTunnels, kRDGateways})
        if (current == m_panes[which].get()) return guardAllowsLeaving(which, nullptr, true);
    return true;
}

void HVAppSettingsWindowControllerCocoa::setBoolSetting(bool value, const YString* key)
{
    m_store.setBool(value, key);
}

void HVAppSettingsWindowControllerCocoa::setIntSetting(int32_t value, const YString* key)
{
    m_store.setInt(value, key);
}

// The parts receive the store before any refresh, so the controls never mix values of the old
// store with those of the new one.
void HVAppSettingsWindowControllerCocoa::setSettings(YAppSettings* settings)
{
    m_store.setSettings(settings);
    m_general.setSettings(settings);
    m_security.setSettings(settings);
    m_viewer.setSettings(settings);
    m_sync.setSettings(settings);
    m_proxy.setSettings(settings);
    if (m_loaded) updateControlsState();
}

YSmartPtr<YAppSettings> HVAppSettingsWindowControllerCocoa::settings() const
{
    return m_store.settings();
}

// Must only set controls and never store a value: a write posts the settings-changed notification,
// which leads back here through appSettingsChanged and would go round without end.
void HVAppSettingsWindowControllerCocoa::updateControlsState()
{
    ++m_refreshCount;
    m_general.refresh();
    m_security.refresh();
    m_viewer.refresh();
    m_sync.updateCloudControls();
}

void HVAppSettingsWindowControllerCocoa::appSettingsChanged(YNotification*)
{
    if (!m_loaded) return;
    updateControlsState();
    // Sets the profile the keyboard pane already works on, so its table follows the change without
    // jumping to another profile.
    setMappingProfile(mappingProfileIndexForProfileName(m_keyboard.keyboardProfile()));
}

void HVAppSettingsWindowControllerCocoa::loginItemsDidChange(YNotification*)
{
    if (m_loaded) updateAutostartButtonState();
}

// The field's parent view tells which host pane it belongs to. The edited copy is updated before
// the table reloads, as the rows would otherwise be drawn with the text from before the keystroke.
void HVAppSettingsWindowControllerCocoa::controlTextDidChange(HVTextField* field)
{
    // A row's text follows the typing in the host panes.
    if (field->superview() == m_ssh.pane()) {
        sshUpdateSettings();
        m_ssh.m_sshTableView->reloadData();
    } else if (field->superview() == m_rdg.pane()) {
        rdgUpdateSettings();
        m_rdg.m_rdgTableView->reloadData();
    }
    m_proxy.routeProxyTextChange(field);
}

void HVAppSettingsWindowControllerCocoa::cleanup()
{
    YLog(kHVAppSettingsWndTag, this, kYLogLevelDebug, "cleanup.");
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    stopObservingCloudKeychain();
    // Released only after the observer is removed, because the keychain is reached through the
    // list; in the reverse order the registration would stay behind.
    m_serverList = nullptr;
    m_proxy.cancelProxyCheck();
}

// The tables' callbacks, handed to the pane whose table asks.

int64_t HVAppSettingsWindowControllerCocoa::numberOfRowsInTableView(HVTableView* table)
{
    if (HVPrefsHostEditor* editor = hostEditorOf(table)) return editor->numberOfRows();
    // A table that belongs to no pane here counts as empty.
    if (table != m_keyboard.m_keyMapTableView.get()) return 0;
    return m_keyboard.numberOfRows();
}

YSmartPtr<YObject> HVAppSettingsWindowControllerCocoa::tableViewObjectValue(HVTableView* table, const YString* column, int64_t row)
{
    if (table != m_keyboard.m_keyMapTableView.get()) return nullptr;
    return m_keyboard.objectValue(column, row);
}

// Neither the column nor the new value matters: any edit in the key-mapping table flips the
// mapping of that row.
void HVAppSettingsWindowControllerCocoa::tableViewSetObjectValue(HVTableView* table, const YString*, int64_t row)
{
    if (table == m_keyboard.m_keyMapTableView.get()) m_keyboard.toggleMapping(row);
}

YSmartPtr<HVView> HVAppSettingsWindowControllerCocoa::tableViewViewForTableColumnRow(HVTableView* table, HVTableColumn* column,
                                                                                     int64_t row)
{
    if (HVPrefsHostEditor* editor = hostEditorOf(table)) return HVPrefsHostPaneRows::cell(table, editor, row, this);
    if (table != m_keyboard.m_keyMapTableView.get()) return nullptr;
    return m_keyboard.viewForColumnRow(column, row);
}

void HVAppSettingsWindowControllerCocoa::tableViewSelectionDidChange(HVTableView* table)
{
    if (table == m_keyboard.m_keyMapTableView.get()) m_keyboard.selectionDidChange();
}

// The callback passes a table's key rule, not the table, so it is matched against the rules of the
// two host tables. Anything else counts as the key-mapping table.
void HVAppSettingsWindowControllerCocoa::tableViewRemoveAction(YmTableView* rule)
{
    if (m_ssh.m_sshTableView && rule == m_ssh.m_sshTableView->keyRule())
        sshRemove();
    else if (m_rdg.m_rdgTableView && rule == m_rdg.m_rdgTableView->keyRule())
        rdgRemove();
    else
        removeSelectedKeyMapping();
}

// The host panes: their rows, editors and the guards that ask before a pane switch or the close.

HVPrefsHostPaneRows::Context HVAppSettingsWindowControllerCocoa::hostPaneContext(Pane pane)
{
    // The controller fills four roles here, and the column lists are passed by address, so views
    // the host panes add end up in the lists that updateLayout arranges.
    HVPrefsHostPaneRows::Context context;
    context.pane = m_panes[size_t(pane)].get();
    context.source = this;
    context.delegate = this;
    context.owner = this;
    context.fieldDelegate = this;
    context.columnBLabels = &m_layout.columnBLabels();
    context.columnBControls = &m_layout.columnBControls();
    return context;
}

void HVAppSettingsWindowControllerCocoa::makeHostEditors()
{
    // The editors get the address of m_serverList, not the list itself, so they follow a later
    // setServerList without being made again. Both also share m_lastCheckedRow.
    m_ssh.makeEditor(&m_serverList, &m_lastCheckedRow);
    m_rdg.makeEditor(&m_serverList, &m_lastCheckedRow);
    for (Pane pane : {kSSHTunnels, kRDGateways}) {
        HVPrefsHostEditor* editor = pane == kSSHTunnels ? m_ssh.editor() : m_rdg.editor();
        HostEditGuard guard;
        guard.logName = pane == kSSHTunnels ? "SSH" : "RDG";
        // The closures hold a bare pointer to the editor, so whenever the editors are replaced
        // these guards must be set again with them.
        guard.checkStopEdit = [editor](std::function<void(int64_t)> completion) {
            return editor->checkStopEdit(std::move(completion));
        };
        guard.discard = [editor] { editor->discard(); };
        guard.isEditing = [editor] { return editor->isEditing(); };
        guard.reload = [editor] { editor->reloadTable(); };
        setHostEditGuard(pane, std::move(guard));
    }
}

// The notification does not say which kind of host changed, so both tables reload.
void HVAppSettingsWindowControllerCocoa::tunnelListChanged(YNotification*)
{
    YLog(kHVAppSettingsWndTag, this, kYLogLevelDebug, "tunnel list changed.");
    if (!m_loaded) return;
    m_ssh.m_sshTableView->reloadData();
    m_rdg.m_rdgTableView->reloadData();
}

HVPrefsHostEditor* HVAppSettingsWindowControllerCocoa::hostEditorOf(HVTableView* table) const
{
    // Before the window is built the table pointers are null too, and a null argument would match
    // the SSH table.
    if (!table) return nullptr;
    if (table == m_ssh.m_sshTableView.get()) return m_ssh.editor();
    if (table == m_rdg.m_rdgTableView.get()) return m_rdg.editor();
    return nullptr;
}

bool HVAppSettingsWindowControllerCocoa::tableViewSelectionIndexesForProposedSelection(HVTableView* table,
                                                                                      std::vector<int64_t>* rows)
{
    HVPrefsHostEditor* editor = hostEditorOf(table);
    // A table without a host editor accepts the proposed rows unchanged; an editor may refuse the
    // proposal or alter the rows.
    return editor ? editor->selectionForProposal(rows) : true;
}

// The cloud keychain of the server list the window drives: its state changes, reported on any
// thread, reach the sync pane on the main one.

void HVAppSettingsWindowControllerCocoa::observeCloudKeychain()
{
    // Without an executor the report is posted to the main thread, whichever thread changed it.
    if (YKeychainCloud* keychain = m_serverList ? m_serverList->cloudKeychain() : nullptr)
        keychain->stateChanged.add(this, &HVAppSettingsWindowControllerCocoa::keychainStateDidChange);
}

// Works on the list held at this moment, so it has to run before m_serverList is changed or
// cleared.
void HVAppSettingsWindowControllerCocoa::stopObservingCloudKeychain()
{
    if (YKeychainCloud* keychain = m_serverList ? m_serverList->cloudKeychain() : nullptr)
        keychain->stateChanged.removeTarget(this);
}

// The order matters: leave the old list's keychain, swap, then observe the new one. Swapping first
// would leave the old keychain reporting to this window. A null list simply ends the observing.
void HVAppSettingsWindowControllerCocoa::setServerList(HVServerList* list)
{
    stopObservingCloudKeychain();
    m_serverList = list;
    observeCloudKeychain();
    if (!m_loaded) return;
    // A host under edit belongs to the previous list, so both edits are dropped before the
    // controls show the new one.
    m_ssh.editor()->discard();
    m_rdg.editor()->discard();
    updateControlsState();
}

void HVAppSettingsWindowControllerCocoa::keychainStateDidChange(MKeychainCloud* keychain)
{
    if (!m_loaded) return;
    (void)keychain;
    // The report comes from the list's keychain, but the pane may show another one set through
    // setCloudKeychain, so the state is read from the one shown. With none shown, 0 is logged.
    MKeychainCloud* shown = m_sync.shownCloudKeychain();
    YLog(kHVAppSettingsWndTag, this, kYLogLevelDebug, "cloud keychain: state %d.", shown ? int(shown->state()) : 0);
    m_sync.updateCloudKeychainState();
}

// Arranges all the panes at once, including those not in the window, so that a pane switch needs
// no layout of its own. The columns come first, as the keyboard part is then laid out to their
// shared width.
void HVAppSettingsWindowControllerCocoa::updateLayout()
{
    std::vector<HVView*> panes;
    for (const YSmartPtr<HVView>& pane : m_panes) panes.push_back(pane.get());
    m_layout.arrangeColumns(panes, m_keyboard.m_keyboardProfileBox.get());
    m_proxy.placeFields([this](HVView* control, double extra) { m_layout.placeColumnAControl(control, extra); });
    // The pop-ups of the viewer pane share the widest one's width.
    std::vector<HVView*> popUps = m_viewer.popUps();
    HVAppSettingsWindowControllerCocoaLayout::equalizeViews(popUps, HVAppSettingsWindowControllerCocoaLayout::maxWidthOfControls(popUps));
    m_keyboard.layout(m_layout.sharedWidth());
    m_sync.placeCloudServerButton();
    m_window->contentView()->setNeedsLayout();
}
