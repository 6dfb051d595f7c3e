/*
 * Builds two menus from a viewer's state and passes them to a callback that puts them into a
 * window. build() starts from empty menus each time and changes nothing in the viewer, so a change
 * of state shows only after another build() and install(). The target and the callback are shared
 * by all viewers and come from setMainMenu(), which has to run before build() for the items to
 * have a target. The small functions above build() each add one group of items, and the order of
 * the calls is the order in the menus.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerMenus.h"

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

namespace {

const char* const kViewerMenuView = "[Mac] Main Menu (viewer) - view menuitem";
const char* const kViewerMenuActions = "[Mac] Main Menu (viewer) - actions menuitem";
const char* const kViewerMenuTitle = "[Mac] Main Menu (viewer) - view menu";

// A bare pointer that keeps nothing alive: whoever set it has to clear it through setMainMenu()
// before the target goes away. Items take its value when they are made, so later changes do not
// reach menus already built.
HVResponder* gViewerMenuTarget = nullptr;
HVViewerMenus::Installer& viewerMenuInstaller()
{
    // A static inside the function is made on first use, so it exists no matter how early
    // setMainMenu() or install() is called.
    static HVViewerMenus::Installer installer;
    return installer;
}

// A numbered item: the menu action while enabled, none (shown disabled) otherwise.
void addNumbered(HVMenu* menu, const char* title, const char* comment, int64_t tag, bool enabled, bool marked = false,
                 const char* action = "menuAction:")
{
    // A disabled item loses its action as well as its enabled state, so it has nothing to send
    // even if something enables it again. The tag stays, as it tells the items of the shared
    // action apart.
    YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(YLocalizedString(title, comment).get(), enabled ? action : "", "");
    item->setTag(tag);
    item->setTarget(gViewerMenuTarget);
    item->setEnabled(enabled);
    if (marked) item->setState(kHVMenuItemStateOn);
    menu->addItem(item);
}

bool settingFlag(const RFBServerSettings* settings, const char* key)
{
    // Missing settings count as a flag that is off, which lets callers pass null.
    return settings && settings->boolForKey(YStr(key).get());
}

void addModeItems(HVViewerWithActions* viewer, const RFBServerSettings* settings, HVMenu* actions)
{
    // Other session types get neither an item nor the separator, so their Actions menu starts with
    // the clipboard.
    if (!settings || !settings->isVNCOrHVP()) return;
    // This is asked before isObserveMode(), since a session forced to observe can report both; it
    // must get the plain label and no way to switch to control.
    if (viewer->isObserveOnly()) {
        YSmartPtr<HVMenuItem> label = YMake<HVMenuItem>(YLocalizedString("Observe Mode", kViewerMenuView).get(), "", "");
        label->setEnabled(false);
        actions->addItem(label);
    } else if (viewer->isObserveMode()) {
        addNumbered(actions, "Switch to Control Mode", kViewerMenuView, 501, true);
    } else {
        addNumbered(actions, "Switch to Observe Mode", kViewerMenuView, 502, true);
    }
    actions->addItem(HVMenuItem::separatorItem());
}

void addClipboardItems(HVViewerWithActions* viewer, const RFBServerSettings* settings, HVMenu* actions)
{
    // Sending needs control of the session as well as its flag. Getting the clipboard, further
    // down, follows its flag alone and stays available while observing.
    const bool canSend = !viewer->isObserveMode() && settingFlag(settings, "clipboard.canUserSend");
    // Sessions clear "clipboard.canUserSend" while auto sync is on (a manual send makes no sense
    // then), so the switch itself follows the mode alone, as the toolbar's does; tied to the send
    // flag, auto sync could be turned on from this menu and never off again.
    const bool canSwitch = !viewer->isObserveMode();
    if (settingFlag(settings, "clipboard.isAutoSyncAvailable")) {
        if (settingFlag(settings, "clipboard.isAutoSyncEnabled"))
            addNumbered(actions, "Disable Auto Clipboard Sync", kViewerMenuActions, 552, canSwitch);
        else
            addNumbered(actions, "Enable Auto Clipboard Sync", kViewerMenuActions, 551, canSwitch);
    }
    addNumbered(actions, "Send Clipboard", kViewerMenuActions, 310, canSend);
    addNumbered(actions, "Get Clipboard", kViewerMenuActions, 311, settingFlag(settings, "clipboard.canUserRequest"));
    actions->addItem(HVMenuItem::separatorItem());
}

void addDisplays(const RFBServerSettings* settings, HVMenu* view)
{
    // The cast drops const only to suit YCastPtr; the settings are just read here. Settings of
    // another type give null and no submenu.
    auto* vnc = YCastPtr<RFBSettings>(const_cast<RFBServerSettings*>(settings));
    YSmartPtr<YArray> titles = vnc && vnc->isAppleServer() ? vnc->displayTitles() : nullptr;
    // The list starts with the combined desktop, so one display makes two entries and leaves
    // nothing to choose. Two displays make three, the fewest that get a submenu.
    if (!titles || titles->count() < 3) return;
    YSmartPtr<HVMenu> displays = YMake<HVMenu>(YLocalizedString("Displays", kViewerMenuTitle).get());
    const int64_t active = vnc->activeDisplayIndex();
    for (uint64_t i = 0; i < titles->count(); ++i) {
        auto* title = YCastPtr<YString>(titles->objectAtIndex(i));
        // A missing title becomes an empty one instead of being skipped, so that tag and position
        // in the list stay in step.
        YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(title ? title : YString::string().get(), "displaySelectorAction:", "");
        // Entry 0 gets 550, entry 2 gets 552. Tags 551 and 552 also belong to the auto sync items;
        // the separate action is what tells them apart.
        item->setTag(550 + int64_t(i));
        item->setTarget(gViewerMenuTarget);
        if (int64_t(i) == active) item->setState(kHVMenuItemStateOn);
        displays->addItem(item);
    }
    YSmartPtr<HVMenuItem> holder = YMake<HVMenuItem>(displays->title(), "", "");
    holder->setSubmenu(displays);
    view->addItem(holder);
}

void addScale(const RFBServerSettings* settings, HVMenu* view)
{
    YSmartPtr<HVMenu> scale = YMake<HVMenu>(YLocalizedString("Scale", kViewerMenuTitle).get());
    // The settings must not be null here; build() checks that before the call. A missing profile,
    // or one that is not in the table, leaves every row unmarked.
    YSmartPtr<YString> profile = settings->stringForKey(YStr("rdp.desktopScaleProfile").get());
    const struct {
        const char* title;
        const char* comment;
        int64_t tag;
        const char* profile;
    } rows[] = {{"Auto", "[Mac] Main Menu (viewer) - scale menuitem", 561, "rdp.desktopScaleProfileAuto"},
                {"100 %", "[Mac] Main Menu (viewer) - scale submenu menuitem", 562, "rdp.desktopScaleProfile100"},
                {"125 %", "[Mac] Main Menu (viewer) - scale submenu menuitem", 563, "rdp.desktopScaleProfile125"},
                {"150 %", "[Mac] Main Menu (viewer) - scale submenu menuitem", 564, "rdp.desktopScaleProfile150"},
                {"175 %", "[Mac] Main Menu (viewer) - scale submenu menuitem", 565, "rdp.desktopScaleProfile175"},
                {"200 %", "[Mac] Main Menu (viewer) - scale submenu menuitem", 566, "rdp.desktopScaleProfile200"}};
    for (const auto& row : rows)
        addNumbered(scale, row.title, row.comment, row.tag, true, profile && profile->isEqualToString(YStr(row.profile).get()));
    YSmartPtr<HVMenuItem> holder = YMake<HVMenuItem>(scale->title(), "", "");
    holder->setSubmenu(scale);
    view->addItem(holder);
}

} // namespace

void HVViewerMenus::setMainMenu(HVResponder* target, Installer installer)
{
    gViewerMenuTarget = target;
    viewerMenuInstaller() = std::move(installer);
}

void HVViewerMenus::install(HVUIWindow* window, const Menus& menus)
{
    // Until an installer is set this does nothing, and the menus stay with the caller.
    if (viewerMenuInstaller()) viewerMenuInstaller()(window, menus.view, menus.actions);
}

HVViewerMenus::Menus HVViewerMenus::build(HVViewerWithActions* viewer)
{
    Menus menus{YMake<HVMenu>(YLocalizedString("View", kViewerMenuTitle).get()),
                YMake<HVMenu>(YLocalizedString("Actions", kViewerMenuTitle).get())};
    // Without a viewer the caller still gets two menus with titles and no items, never null ones.
    if (!viewer) return menus;
    YSmartPtr<RFBServerSettings> settings = viewer->settings();
    const bool resizable = settingFlag(settings, "isViewResizeable");
    // Zoom and scale exclude each other: a resizeable view gets no zoom items, and only an RDP
    // session among those gets the scale submenu below.
    if (!resizable) {
        addNumbered(menus.view, "Zoom Actual", kViewerMenuView, 512, viewer->isZoomActualEnabled());
        addNumbered(menus.view, "Zoom Fit", kViewerMenuView, 511, viewer->isZoomFitEnabled());
        menus.view->addItem(HVMenuItem::separatorItem());
    }
    addModeItems(viewer, settings, menus.actions);
    addClipboardItems(viewer, settings, menus.actions);
    addDisplays(settings, menus.view);
    if (settings && YCastPtr<RDPSettings>(settings.get()) && resizable) addScale(settings, menus.view);
    // Both answers are needed: a server may support the lock while this session may not change it,
    // and then neither item shows.
    if (viewer->isScreenLockSupported() && viewer->canChangeScreenLock()) {
        if (viewer->isScreenLocked()) addNumbered(menus.actions, "Unlock Screen", kViewerMenuActions, 529, true);
        else addNumbered(menus.actions, "Lock Screen", kViewerMenuActions, 528, true);
    }
    if (!viewer->isObserveMode()) {
        // An unknown host system falls through to Ctrl+Alt+Del, as does any name other than
        // "macosx".
        YSmartPtr<YString> host = settings ? settings->hostOS() : nullptr;
        if (host && host->isEqualToString(YStr("macosx").get()))
            addNumbered(menus.actions, "Send Force Quit", kViewerMenuActions, 527, true);
        else
            addNumbered(menus.actions, "Send Ctrl+Alt+Del", kViewerMenuActions, 547, true);
    }
    // Files dragged out of an Apple screen, fetched into a folder the user picks: for a drag
    // that found no drop target to take them.
    if (settingFlag(settings, "fileTransfer.isFileTransferAvailable"))
        addNumbered(menus.actions, "Download...", kViewerMenuActions, 596, viewer->canDownloadDraggedFiles());
    if (viewer->isConnectionInfoShown()) addNumbered(menus.view, "Hide Connection Info", kViewerMenuView, 599, true);
    else addNumbered(menus.view, "Show Connection Info", kViewerMenuView, 598, true);
    YSmartPtr<YAppSettings> app = YAppSettings::sharedSettings();
    // Only a flag that is set hides the item; without shared settings the screenshot is offered.
    if (!(app && YAppSettings::boolForKey(app, YStr("adv.disableSessionRecording").get())))
        addNumbered(menus.actions, "Take Screenshot", kViewerMenuView, 597, true);
    return menus;
}
