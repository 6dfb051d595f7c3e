// The session toolbar's model: the quality slider, the display and Other menus, then the items
// in their order. Every read is of the viewer and its entry as they are now.

#include "Client/Desktop/Sources/Models/Viewer/HVViewerActionsModel.h"

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <algorithm>
#include <vector>

namespace {

// Passed to YLocalizedString beside the English title to tell where the text appears. The same
// title, such as "Zoom Fit", is looked up once as a button and once as a menu form item, so its
// two texts can differ.
const char* const kViewerMenuItem = "[Desktop] Viewer Toolbar - menuitem";
const char* const kViewerButton = "[Desktop] Viewer Toolbar - button";
const char* const kViewerMenuForm = "[Desktop] Viewer Toolbar - menuForm item";
const char* const kViewerSelector = "[Desktop] Viewer Toolbar - selector";

YSmartPtr<YString> viewerMenuTitle(const char* title) { return YLocalizedString(title, kViewerMenuItem); }

// Two missing values do not count as equal. A setting with no stored value therefore marks no item
// as active, even where an item's own value is missing too.
bool viewerModelSameObject(const YObject* a, const YObject* b) { return a && b && a->isEqual(b); }

// What the toolbar model reads of the viewer's entry, once.
struct ViewerModelFacts {
    // Keeps the entry alive for as long as the facts exist. The three typed pointers below point
    // into this same object and own nothing, so they must not be used after the facts are gone.
    YSmartPtr<RFBServerSettings> settings;
    RFBSettings* vnc = nullptr;
    RDPSettings* rdp = nullptr;
    HVPSettings* hvp = nullptr;
    // The entry's form for a live session; it decides which cursor and scaling items the Other
    // menu offers.
    YSmartPtr<YArray> liveForm;
    bool isMacHost = false;
    bool isResizable = false;
    bool observing = false;
    // Observing is the present mode, observeOnly means that it cannot be left: the first sets
    // which mode button is active, the second disables both.
    bool observeOnly = false;
    bool recordingDisabled = false;
    // Set only when the server list ties the entry's uid to a cloud server. Its presence adds the
    // chat button, the reports and the power items.
    YSmartPtr<HVCloudSettings> cloudEntry;
    YSmartPtr<HVServerInfo> serverInfo;

    // A form item may be a plain string or a dictionary with an "id", and both spellings count as
    // listing the key. A missing form is taken as listing nothing.
    bool liveFormLists(const char* key) const
    {
        YSmartPtr<YString> wanted = YStr(key);
        for (YSmartPtr<YObject> item : YForEach<YObject>(liveForm)) {
            if (auto* name = YCastPtr<YString>(item.get()); name && name->isEqualToString(wanted)) return true;
            auto* form = YCastPtr<YDictionary>(item.get());
            YSmartPtr<YString> id = form ? form->stringForKey(YStr("id").get()) : nullptr;
            if (id && id->isEqualToString(wanted)) return true;
        }
        return false;
    }
    // Reads as false without an entry, so callers need no check of their own. Permissions such as
    // clipboard.canUserSend are then treated as not given.
    bool flag(const char* key) const { return settings && settings->boolForKey(YStr(key).get()); }
};

ViewerModelFacts viewerModelFacts(HVViewerWithActions* viewer, HVServerList* serverList)
{
    ViewerModelFacts facts;
    // The entry is fetched once and kept, so all parts of one toolbar describe the same entry even
    // if the viewer's entry is replaced later.
    facts.settings = viewer->settings();
    RFBServerSettings* settings = facts.settings.get();
    facts.vnc = YCastPtr<RFBSettings>(settings);
    facts.rdp = YCastPtr<RDPSettings>(settings);
    facts.hvp = YCastPtr<HVPSettings>(settings);
    // The viewer's mode and the recording flag are read before the return for a missing entry,
    // because the mode buttons and the screenshot button are built without one too.
    facts.observing = viewer->isObserveMode();
    facts.observeOnly = viewer->isObserveOnly();
    YSmartPtr<YAppSettings> app = YAppSettings::sharedSettings();
    facts.recordingDisabled = app && YAppSettings::boolForKey(app, YStr("adv.disableSessionRecording").get());
    // Without an entry the remaining facts keep their defaults: not a Mac host, not resizable, no
    // cloud entry and no server information.
    if (!settings) return facts;
    facts.liveForm = settings->formItems(YStr("settingsModelKind.Live").get(), nullptr);
    YSmartPtr<YString> host = settings->stringForKey(YStr("hostOS").get());
    facts.isMacHost = host && host->isEqualToString(YStr("macosx").get());
    facts.isResizable = settings->boolForKey(YStr("isViewResizeable").get());
    YSmartPtr<YString> uid = settings->serverUid();
    if (serverList && uid) {
        // The cloud server is looked up first and its scanned information wins. The server stored
        // under the same uid is asked only when there is no cloud entry, and serverInfo stays null
        // when neither is found.
        facts.cloudEntry = serverList->cloudServerForSubsettingUID(uid);
        if (facts.cloudEntry) facts.serverInfo = facts.cloudEntry->scannedServerInfo();
        else if (YSmartPtr<HVCommonSettings> stored = serverList->serverWithUID(uid)) facts.serverInfo = stored->scannedServerInfo();
    }
    return facts;
}

// The slider's type and items; no type for RDP entries (and without an entry).
const char* qualityMenu(const ViewerModelFacts& facts, YMutableArray* items)
{
    struct Level {
        const char* title;
        const char* param;
    };
    // Reads the stored level once and adds one item per level, active when its parameter equals
    // the stored string. A stored level that is not in the list leaves all items inactive. The
    // order of the levels is the order of the slider's positions.
    auto addLevels = [&](std::initializer_list<Level> levels, const char* key, const char* action) {
        YSmartPtr<YString> current = facts.settings->stringForKey(YStr(key).get());
        for (const Level& level : levels) {
            YSmartPtr<YString> param = YStr(level.param);
            HVViewerActionsModel::addMenuItem(items, viewerMenuTitle(level.title).get(), viewerModelSameObject(current, param),
                                              false, action, param.get());
        }
    };
    // Must come before the lambda is used, since it reads the settings without a check. The null
    // type also tells toolbarModel to add no slider.
    if (!facts.settings || facts.rdp) return nullptr;
    // An Apple server is a VNC entry too, so it has to be tested before the plain VNC case; the
    // other way round it would get the depth slider.
    if (facts.vnc && facts.vnc->isAppleServer()) {
        addLevels({{"Black & White", "apple.qualityLevelBlackAndWhite"},
                   {"Grayscale", "apple.qualityLevelGrayscale"},
                   {"Adaptive", "apple.qualityLevelHigh"},
                   {"Medium", "apple.qualityLevelMedium"},
                   {"Full", "apple.qualityLevelHighest"}},
                  "apple.qualityLevel", "appleQualitySet");
        return "ssQualitySlider";
    }
    if (facts.vnc) {
        // The depth is stored as a number, not a string, so it is compared by value and the string
        // lambda above is not used. A missing number, or one such as 24, leaves all three items
        // inactive.
        YSmartPtr<YNumber> bpp = facts.settings->numberForKey(YStr("generic.preferredBpp").get());
        const struct {
            const char* title;
            int32_t bits;
        } depths[] = {{"8 bits per pixel", 8}, {"16 bits per pixel", 16}, {"32 bits per pixel", 32}};
        for (const auto& depth : depths)
            HVViewerActionsModel::addMenuItem(items, viewerMenuTitle(depth.title).get(),
                                              bpp && bpp->longLongValue() == depth.bits, false, "bppSet",
                                              YNumber::numberWithInt(depth.bits).get());
        return "bppSlider";
    }
    // Reached by entries that are neither RDP nor VNC, HVP ones among them.
    addLevels({{"Smooth", "hvp.qualityLevel.smooth"},
               {"Balanced", "hvp.qualityLevel.balanced"},
               {"Sharp", "apple.qualityLevel.sharp"}},
              "hvp.qualityLevel", "veskQualitySet");
    return "qualitySlider";
}

// The mode dictionary's integer; 0 without one.
int64_t modeValue(const YDictionary* mode, const char* key)
{
    return mode ? mode->longLongForKey(YStr(key).get()) : 0;
}

// A missing scale counts as 0, so such a mode sorts after those with a real scale and is not
// titled as Retina.
double modeScale(const YDictionary* mode)
{
    YSmartPtr<YNumber> scale = mode ? mode->numberForKey(YStr("scale").get()) : nullptr;
    return scale ? scale->doubleValue() : 0;
}

// Higher scale first, then the larger physical size, the higher refresh rate, progressive
// before interlaced.
bool modeGoesFirst(const YDictionary* a, const YDictionary* b)
{
    const double scaleA = modeScale(a);
    const double scaleB = modeScale(b);
    if (scaleA != scaleB) return scaleA > scaleB;
    // The first key that differs decides. At equal scale 1920x1080 goes before 1280x720 by width,
    // and of two 1920x1080 modes the one at 60 goes before the one at 30.
    for (const char* key : {"physicalWidth", "physicalHeight", "refreshRate"})
        if (modeValue(a, key) != modeValue(b, key)) return modeValue(a, key) > modeValue(b, key);
    const bool interlacedA = a && a->boolForKey(YStr("interlaced").get());
    const bool interlacedB = b && b->boolForKey(YStr("interlaced").get());
    // Two modes equal in everything give false both ways round, as std::stable_sort requires of
    // its comparison.
    return !interlacedA && interlacedB;
}

YSmartPtr<YString> modeTitle(const YDictionary* mode, bool isMacHost)
{
    const int64_t width = modeValue(mode, "logicalWidth");
    const int64_t height = modeValue(mode, "logicalHeight");
    // A scale of exactly 1.5 does not count. With a scale of 2 a 1440x900 mode reads "1440x900
    // Retina (2880x1800)" on a Mac host and "1440x900" on others. The values are 64-bit and cast
    // to int because %d expects one.
    if (isMacHost && modeScale(mode) > 1.5)
        return YString::stringWithFormat("%dx%d Retina (%dx%d)", int(width), int(height),
                                         int(modeValue(mode, "physicalWidth")), int(modeValue(mode, "physicalHeight")));
    const bool interlaced = mode && mode->boolForKey(YStr("interlaced").get());
    // Only these two sizes get the short form, from the height: 1920x1080 reads "1080p", or
    // "1080i" when interlaced. For other sizes the title does not say whether the mode is
    // interlaced.
    if ((width == 1920 && height == 1080) || (width == 1280 && height == 720))
        return YString::stringWithFormat("%d%s", int(height), interlaced ? "i" : "p");
    return YString::stringWithFormat("%dx%d", int(width), int(height));
}

void displayModeMenus(const ViewerModelFacts& facts, YArray* displays, YMutableArray* items)
{
    // Starts at 1 because the first element of the list gets no mode menu. The index then serves
    // as the number in the title, while the display number used for settings and actions is one
    // less: index 1 is "Display 1" and display number 0.
    for (uint64_t i = 1; displays && i < displays->count(); ++i) {
        auto* display = YCastPtr<YDictionary>(displays->objectAtIndex(i));
        YSmartPtr<YArray> modes = display ? display->objectForKeyAs<YArray>(YStr("modes").get()) : nullptr;
        // A display without modes gets no submenu but still uses up its number, so the titles of
        // those after it do not shift.
        if (!modes || modes->count() == 0) continue;
        std::vector<YSmartPtr<YDictionary>> sorted;
        for (YSmartPtr<YDictionary> mode : YForEach<YDictionary>(modes))
            if (mode) sorted.push_back(mode);
        // Modes that compare equal keep the order of the display's own list, so the menu does not
        // change between two builds.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const YSmartPtr<YDictionary>& a, const YSmartPtr<YDictionary>& b) { return modeGoesFirst(a, b); });
        // Reads facts.hvp without a check: the caller has to make sure that the entry is an HVP
        // one, as displayMenu does.
        YSmartPtr<YNumber> chosen = facts.hvp->displayModeID(int64_t(i) - 1);
        YSmartPtr<YMutableArray> children = YMutableArray::array();
        for (const YSmartPtr<YDictionary>& mode : sorted) {
            YSmartPtr<YObject> id = mode->objectForKey(YStr("modeId").get());
            // The action needs both the display and the mode, so the parameter is a dictionary.
            // The mode id is left out when the mode has none, and such a mode is not shown as
            // chosen either.
            YSmartPtr<YMutableDictionary> param = YMutableDictionary::dictionary();
            param->setObjectForKey(YNumber::numberWithLongLong(int64_t(i) - 1).get(), YStr("displayNum").get());
            param->setOptionalObjectForKey(id.get(), YStr("modeID").get());
            HVViewerActionsModel::addMenuItem(children, modeTitle(mode, facts.isMacHost).get(),
                                              viewerModelSameObject(id, chosen), false, "displayModeSelect", param.get());
        }
        YSmartPtr<YString> format =
            YLocalizedString("Display %d Resolution", "[Desktop] Viewer Toolbar - submenu; display number");
        // The number is put into the translated text, so a translation has to keep the %d
        // placeholder.
        HVViewerActionsModel::addSubmenu(items, YString::stringWithFormat(format.get(), int(i)).get(), children);
    }
}

// Leaves the list empty when the entry does not offer several displays, and sessionItems then adds
// no display selector.
void displayMenu(const ViewerModelFacts& facts, YMutableArray* items)
{
    if (!facts.settings || !facts.settings->hasMultipleDisplays()) return;
    YSmartPtr<YArray> names = facts.settings->displayTitles();
    const uint64_t count = names ? names->count() : 0;
    // From three titles on, each can be chosen and its index is the parameter of displaySelect.
    // With exactly two there is nothing to choose between, so only the second is shown, disabled
    // and without a parameter. One title or none adds nothing.
    if (count >= 3) {
        const int64_t selected = facts.settings->activeDisplayIndex();
        for (uint64_t i = 0; i < count; ++i)
            HVViewerActionsModel::addMenuItem(items, YCastPtr<YString>(names->objectAtIndex(i)), int64_t(i) == selected,
                                              false, "displaySelect", YNumber::numberWithLongLong(int64_t(i)).get());
    } else if (count == 2) {
        HVViewerActionsModel::addMenuItem(items, YCastPtr<YString>(names->objectAtIndex(1)), false, true, "displaySelect");
    }
    // The resolutions are for HVP entries only and follow the display titles, even when the single
    // title above them is disabled.
    if (facts.hvp) displayModeMenus(facts, facts.hvp->displayList(), items);
}

void otherMenuSession(const ViewerModelFacts& facts, HVViewerWithActions* viewer, YMutableArray* items)
{
    if (facts.hvp) {
        // A running recording is checked before the disabled flag, so it can still be stopped when
        // new recordings are not allowed.
        if (viewer->isRecordingActive())
            HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Stop Recording").get(), false, false, "recordingStop");
        else if (!facts.recordingDisabled)
            HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Start Recording...").get(), false, false,
                                              "recordingStart");
        // Added even when neither recording item was, in which case the menu begins with a
        // separator.
        HVViewerActionsModel::addSeparator(items);
    }
    // RDP entries have this switch as a toolbar button from sessionItems, so it is left out here
    // and does not appear twice.
    if (!facts.rdp && facts.flag("clipboard.isAutoSyncAvailable"))
        HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Clipboard Auto Sync").get(),
                                          facts.flag("clipboard.isAutoSyncEnabled"), false, "clipboardAutosyncToggle");
    // Sending acts on the remote side, so it is disabled while observing as well as without
    // permission. Getting the clipboard below depends on its permission alone and stays possible
    // while observing.
    HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Send Clipboard").get(), false,
                                      !facts.flag("clipboard.canUserSend") || facts.observing, "clipboardSend");
    HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Get Clipboard").get(), false,
                                      !facts.flag("clipboard.canUserRequest"), "clipboardGet");
    HVViewerActionsModel::addSeparator(items);
    const bool apple = facts.vnc && facts.vnc->isAppleServer();
    // The position in this list is the mode's number: it is compared with keyboardMode() and sent
    // as the parameter of keyboardModeSet. Reordering the titles would attach them to other modes.
    const char* const modes[] = {"Smart keyboard", "Raw keys", "Raw keys with all shortcuts"};
    for (int32_t mode = 0; mode < 3; ++mode)
        HVViewerActionsModel::addMenuItem(items, viewerMenuTitle(modes[mode]).get(), viewer->keyboardMode() == mode,
                                          apple && mode < 2, "keyboardModeSet", YNumber::numberWithInt(mode).get());
    HVViewerActionsModel::addSeparator(items);
    // The parameter is the state to set, the opposite of the present one, and not a request to
    // toggle. With focus on hover enabled the item is active and carries false.
    const bool autofocus = viewer->isAutofocusEnabled();
    HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Keyboard focus on mouse hover").get(), autofocus, false,
                                      "autofocusSet", YNumber::numberWithBool(!autofocus).get());
    // Closes this part of the menu; otherMenuComputer goes on directly below, so the two have to
    // run in this order on the same list.
    HVViewerActionsModel::addSeparator(items);
}

void otherMenuComputer(const ViewerModelFacts& facts, HVViewerWithActions* viewer, YMutableArray* items)
{
    // Takes the place of the Ctrl+Alt+Del button, which sessionItems shows for hosts that are not
    // Macs. An unknown host counts as not a Mac.
    if (facts.isMacHost) {
        HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Send Force Quit").get(), false, false,
                                          "forceQuitSequenceSend");
        HVViewerActionsModel::addSeparator(items);
    }
    if (facts.cloudEntry) {
        HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Reports").get(), false, false, "reports");
        HVViewerActionsModel::addSeparator(items);
        // Titles and actions stand side by side because the action names are spelled differently
        // from the titles, such as "Empty Trash" and emptyTrash.
        const struct {
            const char* title;
            const char* action;
        } power[] = {{"Logout", "logout"}, {"Reboot", "reboot"}, {"Sleep", "sleep"},
                     {"Shutdown", "shutdown"}, {"Empty Trash", "emptyTrash"}};
        for (const auto& entry : power)
            HVViewerActionsModel::addMenuItem(items, viewerMenuTitle(entry.title).get(), false, false, entry.action);
        HVViewerActionsModel::addSeparator(items);
    }
    // One item that changes both title and action with the state, instead of a fixed title with an
    // active mark.
    if (viewer->isConnectionInfoShown())
        HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Hide Connection Info").get(), false, false,
                                          "connectionInfoHide");
    else
        HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Show Connection Info").get(), false, false,
                                          "connectionInfoShow");
    if (facts.hvp)
        HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Remote Sound").get(), facts.flag("hvp.enableSound"),
                                          false, "soundToggle");
    // The setting says hide and the title says show, so the state is reversed: the item is active
    // while hideLocalCursor is not set. It appears only if the entry's live form lists the
    // setting.
    if (facts.liveFormLists("hideLocalCursor"))
        HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Local Cursor").get(), !facts.flag("hideLocalCursor"),
                                          false, "hideLocalCursorToggle");
    if (facts.liveFormLists("alwaysShowCursor"))
        HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Don't Hide Cursor").get(),
                                          facts.flag("alwaysShowCursor"), false, "alwaysShowCursorToggle");
    // Without a VNC entry the item would be inactive, since the scaling state is read from the VNC
    // settings and not through flag().
    if (facts.liveFormLists("apple.serverScalingEnabled"))
        HVViewerActionsModel::addMenuItem(items, viewerMenuTitle("Server Scaling").get(),
                                          facts.vnc && facts.vnc->isAppleServerScalingEnabled(), false,
                                          "serverScalingToggle");
}

// A group of one button whose menu form is one menu item of the same title, state and action.
void singleButton(YMutableArray* items, const char* type, const char* title, bool isActive, bool isDisabled,
                  const char* action)
{
    // The title is looked up twice, once for the button and once for the menu form, while state
    // and action are shared, so both do the same thing.
    YSmartPtr<YMutableArray> buttons = YMutableArray::array();
    HVViewerActionsModel::addButton(buttons, YLocalizedString(title, kViewerButton).get(), isActive, isDisabled, action);
    HVViewerActionsModel::addGroup(
        items, type, buttons,
        HVViewerActionsModel::menuItem(YLocalizedString(title, kViewerMenuForm).get(), isActive, isDisabled, action).get());
}

// Describes one button for pairOfButtons, which builds the button and its menu item from the same
// values, so the two cannot differ in state or action. The title is the English text, translated
// only there.
struct GroupButton {
    const char* title;
    bool isActive;
    bool isDisabled;
    const char* action;
};

// A group of two buttons whose menu form is a titled item holding the two as menu items.
void pairOfButtons(YMutableArray* items, const char* type, const char* formTitle, const GroupButton& first,
                   const GroupButton& second)
{
    YSmartPtr<YMutableArray> buttons = YMutableArray::array();
    YSmartPtr<YMutableArray> children = YMutableArray::array();
    // Fills both lists in one pass, so the menu form lists the two in the same order as the
    // buttons.
    for (const GroupButton* button : {&first, &second}) {
        HVViewerActionsModel::addButton(buttons, YLocalizedString(button->title, kViewerButton).get(), button->isActive,
                                        button->isDisabled, button->action);
        HVViewerActionsModel::addMenuItem(children, YLocalizedString(button->title, kViewerMenuForm).get(),
                                          button->isActive, button->isDisabled, button->action);
    }
    // The titled item has neither an action nor a parameter of its own; only its two children act.
    HVViewerActionsModel::addGroup(
        items, type, buttons,
        HVViewerActionsModel::menuItem(YLocalizedString(formTitle, kViewerMenuForm).get(), false, false, nullptr, nullptr,
                                       children)
            .get());
}

// Reads facts.settings without a check. toolbarModel calls it only for RDP entries, where the
// settings are present.
void scaleSelector(const ViewerModelFacts& facts, YMutableArray* items)
{
    YSmartPtr<YMutableArray> children = YMutableArray::array();
    YSmartPtr<YDictionary> form = facts.settings->formItemForKey(YStr("rdp.desktopScaleProfile").get());
    YSmartPtr<YArray> friendly = form ? form->objectForKeyAs<YArray>(YStr("friendlyValues").get()) : nullptr;
    YSmartPtr<YArray> values = form ? form->objectForKeyAs<YArray>(YStr("values").get()) : nullptr;
    YSmartPtr<YString> current = facts.settings->stringForKey(YStr("rdp.desktopScaleProfile").get());
    // Only the indexes both lists have.
    const uint64_t count = friendly && values ? std::min(friendly->count(), values->count()) : 0;
    for (uint64_t i = 0; i < count; ++i) {
        auto* title = YCastPtr<YString>(friendly->objectAtIndex(i));
        YObject* value = values->objectAtIndex(i);
        // Skips a pair whose title is not a string or whose value is missing, without shifting the
        // pairs after it. Two titles against three values would give two items.
        if (!title || !value) continue;
        HVViewerActionsModel::addMenuItem(children, title, viewerModelSameObject(current, value), false, "scaleSet", value);
    }
    // Added even when no choice was found, so a resizable RDP session has the selector in its
    // toolbar in any case, possibly with an empty menu.
    HVViewerActionsModel::addSelector(items, "scaleSelector", YLocalizedString("Scale", kViewerSelector).get(), children);
}

// Adds the items left of the flexible gap. Most groups bring their own trailing space, so leaving
// out a group leaves out its space too and no double gaps arise.
void sessionItems(const ViewerModelFacts& facts, HVViewerWithActions* viewer, YMutableArray* items, YArray* displays)
{
    if (facts.rdp && facts.flag("clipboard.isAutoSyncAvailable"))
        singleButton(items, "clipboardButton", "Clipboard Auto Sync", facts.flag("clipboard.isAutoSyncEnabled"), false,
                     "clipboardAutosyncToggle");
    // A resizable view has no zoom buttons; for RDP the scale selector takes over at the other end
    // of the toolbar.
    if (!facts.isResizable) {
        // The third field says disabled while the viewer reports enabled, hence the negation.
        // Zooming is an act and not a state, so neither button is ever active.
        pairOfButtons(items, "zoomButtons", "Zoom", {"Zoom Actual", false, !viewer->isZoomActualEnabled(), "zoomActual"},
                      {"Zoom Fit", false, !viewer->isZoomFitEnabled(), "zoomFit"});
        HVViewerActionsModel::addItem(items, "space");
    }
    if (!facts.rdp) {
        // Exactly one of the two is active. When the session may only observe, both are disabled
        // but the active one still shows the mode.
        pairOfButtons(items, "controlObserveButtons", "Mode",
                      {"Control", !facts.observing, facts.observeOnly, "controlMode"},
                      {"Observe", facts.observing, facts.observeOnly, "observeMode"});
        HVViewerActionsModel::addItem(items, "space");
    }
    if (viewer->isScreenLockSupported()) {
        const bool locked = viewer->isScreenLocked();
        // When the lock cannot be changed both buttons are disabled, and the active one still
        // tells whether the screen is locked.
        const bool fixed = !viewer->canChangeScreenLock();
        pairOfButtons(items, "lockButtons", "Lock", {"Lock Screen", locked, fixed, "screenLock"},
                      {"Unlock Screen", !locked, fixed, "screenUnlock"});
        HVViewerActionsModel::addItem(items, "space");
    }
    // Reads the list that displayMenu filled, so that has to run first. Without entries the
    // selector and its space are both left out.
    if (displays->count() > 0) {
        HVViewerActionsModel::addSelector(items, "displaySelector", YLocalizedString("Displays", kViewerSelector).get(),
                                          displays);
        HVViewerActionsModel::addItem(items, "space");
    }
    // File transfer is offered when the scanned server information says so, or for an HVP entry
    // that belongs to no cloud server. For a cloud server the scanned information alone decides.
    if ((facts.serverInfo && facts.serverInfo->hvpFileTransfer()) || (!facts.cloudEntry && facts.hvp)) {
        singleButton(items, "ftButton", "File Transfer", false, false, "fileTransfer");
        // With a cloud entry the chat button follows directly and adds the space after itself, so
        // the two buttons stand together.
        if (!facts.cloudEntry) HVViewerActionsModel::addItem(items, "space");
    }
    if (facts.cloudEntry) {
        singleButton(items, "chatButton", "Chat", false, false, "chat");
        HVViewerActionsModel::addItem(items, "space");
    }
    if (!facts.recordingDisabled) singleButton(items, "screenshotButton", "Take Screenshot", false, false, "screenshot");
    // Also shown without an entry, since isMacHost is then false.
    if (!facts.isMacHost) singleButton(items, "cadButton", "Send Ctrl+Alt+Del", false, false, "cadSequenceSend");
}

} // namespace

YSmartPtr<YMutableDictionary> HVViewerActionsModel::toolbarModel(HVViewerWithActions* viewer) const
{
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    YSmartPtr<YMutableDictionary> model = YMutableDictionary::dictionary();
    // The list goes into the model before it is filled, so the early return for a null viewer
    // still gives a model with an empty "items" list and isDisabled set to false.
    model->setObjectForKey(items.get(), YStr("items").get());
    model->setBoolForKey(viewer && viewer->isReconnecting(), YStr("isDisabled").get());
    if (!viewer) return model;
    // Taken once and passed to all the builders below, so the slider, the menus and the buttons
    // agree on the entry and its mode.
    const ViewerModelFacts facts = viewerModelFacts(viewer, serverList_);
    YSmartPtr<YMutableArray> quality = YMutableArray::array();
    const char* sliderType = qualityMenu(facts, quality);
    YSmartPtr<YMutableArray> displays = YMutableArray::array();
    // The display menu is built before the items because sessionItems decides by its count whether
    // to add the selector.
    displayMenu(facts, displays);
    YSmartPtr<YMutableArray> other = YMutableArray::array();
    // Both calls append to the same list, so their order is the order of the Other menu: session
    // items above, those for the remote computer below.
    otherMenuSession(facts, viewer, other);
    otherMenuComputer(facts, viewer, other);

    sessionItems(facts, viewer, items, displays);
    // The flexible gap parts the session's buttons from the slider, the recording indicator and
    // the selectors after it.
    addItem(items, "flex");
    if (sliderType) addSlider(items, sliderType, YLocalizedString("Quality", "[Desktop] Viewer Toolbar - slider").get(), quality);
    // The indicator depends on the running recording alone, not on the flag that disables
    // recording. Its menu form stops the recording.
    if (viewer->isRecordingActive())
        addItem(items, "recLabel", menuItem(viewerMenuTitle("Stop Recording").get(), false, false, "recordingStop").get());
    if (facts.rdp && facts.isResizable) scaleSelector(facts, items);
    // Added without a condition and last, so any toolbar built for a viewer ends with the Other
    // menu, even without an entry.
    addSelector(items, "otherSelector", YLocalizedString("Other", kViewerSelector).get(), other);
    return model;
}
