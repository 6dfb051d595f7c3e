/*
 * Builds the program's menu bar from tables of rows, keeps its items in step with the program's
 * state and carries out their commands. Items are found by menu position and tag, and most
 * commands share one selector, so the tag tells menuAction() what was chosen; tags it does not
 * handle itself go to HVActionsController. The update methods are called from outside or when a
 * window becomes key, and they look items up afresh each time. Viewer windows hand in their own
 * View and Actions menus through a callback set in the constructor.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"

#include "Client/Desktop/Sources/Models/UI/HVProductName.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVNewConnectionMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerMenus.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"

#include <cstring>
#include <string_view>

const YClassName HVCocoaMenuController::kClassName = "HVCocoaMenuController";

namespace {

const char* const kHVMenuTag = "Menu";
// Marks the full screen item both in the View menu built at startup and in those a viewer hands
// in, so that updateFullscreenMenuItemTitle() can find it by tag.
constexpr int64_t kHVMenuFullScreenItem = 5555;
// The function key F11 as a key equivalent (AppKit's NSF11FunctionKey, U+F70E, in UTF-8).
const char* const kHVMenuF11Key = "\xEF\x9C\x8E";
constexpr uint64_t kHVWindowStyleMaskFullScreen = 1u << 14;
// The viewer window's toolbar carries this identifier; the main window's another.
const char* const kHVViewerToolbarIdentifier = "HVToolbar";

// Does not count as a reference; the retain() in the constructor is what keeps the object alive.
HVCocoaMenuController* gSharedMenuController = nullptr;

// One line of a menu table. A negative tag makes a separator and the other fields are ignored; a
// null comment leaves the title untranslated; a null action or key becomes an empty string.
struct MenuRow {
    int64_t tag;
    const char* title;
    const char* comment;
    const char* action;
    const char* key;
    uint32_t modifiers = kHVEventModifierCommand;
};

YSmartPtr<YString> menuTitle(const MenuRow& row)
{
    if (!row.comment) return YStr(row.title);
    YSmartPtr<YString> title = YLocalizedString(row.title, row.comment);
    // Only titles with a placeholder go through the formatter, so a percent sign in another
    // title's translation is not read as a format. The untranslated title decides, so a
    // translation of "Quit %@" has to keep its "%@".
    if (std::string_view(row.title).find("%@") == std::string_view::npos) return title;
    return YString::stringWithFormat(title.get(), YStr(kHVProductName).get());
}

YSmartPtr<HVMenu> menuOfRows(const char* title, const char* comment, std::initializer_list<MenuRow> rows,
                             HVResponder* target)
{
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YLocalizedString(title, comment).get());
    for (const MenuRow& row : rows) {
        if (row.tag < 0) {
            // These separators get no tag here, so one that must be hidden later needs separate
            // treatment, as 5667 in the Window menu gets.
            menu->addItem(HVMenuItem::separatorItem());
            continue;
        }
        YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(menuTitle(row).get(), row.action ? row.action : "", row.key ? row.key : "");
        item->setTag(row.tag);
        item->setKeyEquivalentModifierMask(row.modifiers);
        // Only selectors that performAction() handles are aimed at this controller. Others, such
        // as "copy:" or "performClose:", are left without a target, because this object has no
        // code for them.
        if (row.action && (std::string_view(row.action) == HVCocoaMenuController::kMenuAction ||
                           std::string_view(row.action) == "openHelpPage:" || std::string_view(row.action) == "openFacebookPage:" ||
                           std::string_view(row.action) == "openTwitterPage:"))
            item->setTarget(target);
        menu->addItem(item);
    }
    return menu;
}

// "GreenDot": the mark of a connection that is open, a green disc of 10 points.
YSmartPtr<HVImage> menuGreenDot()
{
    constexpr int side = 10;
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    // Without a bitmap of the right size there is no dot, and null is returned.
    if (!bitmap || bitmap->setSize(side, side) != kYResultOK) return nullptr;
    for (int y = 0; y < side; ++y) {
        uint8_t* row = bitmap->pixelsOfRow(y);
        for (int x = 0; x < side; ++x) {
            // Measured from pixel centres against a radius of 4.5, so 20.25 squared. Pixel (1, 4)
            // gives 12.25 + 0.25 = 12.5 and is filled; pixel (0, 4) gives 20.25 + 0.25 = 20.5 and
            // stays clear.
            const double dx = x + 0.5 - side / 2.0, dy = y + 0.5 - side / 2.0;
            const bool inside = dx * dx + dy * dy <= (side / 2.0 - 0.5) * (side / 2.0 - 0.5);
            // Only the alpha differs between inside and outside; the colour bytes are the same
            // throughout.
            const uint8_t pixel[4] = {0x35, 0xC7, 0x59, uint8_t(inside ? 0xFF : 0)};
            std::memcpy(row + x * 4, pixel, 4);
        }
    }
    YSmartPtr<HVImage> image = HVImage::imageWithBitmap(bitmap.get(), YSize{side, side});
    if (image) image->setName(YStr("GreenDot").get());
    return image;
}

constexpr const char* kAction = HVCocoaMenuController::kMenuAction;
const char* const kAppComment = "[Mac] Main Menu - app menuitem";
const char* const kAppProductComment = "[Mac] Main Menu - app menuitem; product name";
const char* const kFileComment = "[Mac] Main Menu - file menuitem";
const char* const kEditComment = "[Mac] Main Menu - edit menuitem";
const char* const kWindowComment = "[Mac] Main Menu - window menuitem";
const char* const kCloudComment = "[Mac] Main Menu - cloud menuitem";
const char* const kTopComment = "[Mac] Main Menu - menu";

} // namespace

// The constructor stores the pointer itself, which is why the result of new is not kept here.
YSmartPtr<HVCocoaMenuController> HVCocoaMenuController::shared()
{
    // Holds itself from its constructor on: it lives as long as the program, as the menu bar.
    if (!gSharedMenuController) new HVCocoaMenuController();
    return gSharedMenuController;
}

HVCocoaMenuController::HVCocoaMenuController()
{
    YLog(kHVMenuTag, nullptr, kYLogLevelDebug, "init.");
    // Set before the menu is built, so that a call to shared() from anything run below finds this
    // object and does not make a second one.
    gSharedMenuController = this;
    retain();
    // Has to come before the steps below: they look items up by tag and quietly skip what they do
    // not find, so on an empty bar they would change nothing.
    buildMenu();
    updateWebPageItems();
    disableMenuItemsAtStartup();
    // Not signed in until the cloud says otherwise: Log out and Open Hub hidden from the start.
    updateCloudMenuForState(0);
    localizeThis();
    // No sender is named in the registration; the handler takes the window from the notification.
    YNotificationCenter::defaultCenter()->addObserver(
        YMakeSelectorMethod(this, &HVCocoaMenuController::windowDidBecomeKey).get(),
        YStr("NSWindowDidBecomeKeyNotification").get(), nullptr);
    HVApplication::shared()->setMainMenu(m_menu);
    // A viewer in front hands its session's menus here, its numbered items sent to this controller.
    HVViewerMenus::setMainMenu(this, [this](HVUIWindow* window, HVMenu* view, HVMenu* actions) {
        setViewMenu(view, window);
        setActionsMenu(actions, window);
    });
}

HVCocoaMenuController::~HVCocoaMenuController()
{
    // Only the registered object clears the pointer, so destroying another instance would leave it
    // as it is.
    if (gSharedMenuController == this) gSharedMenuController = nullptr;
    // The callback set in the constructor captured this object, so it is withdrawn before the
    // object goes.
    HVViewerMenus::setMainMenu(nullptr, nullptr);
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
}

void* HVCocoaMenuController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVResponder::cast(name);
}

// Makes the seven top-level menus and adds them in the order of the loop at the end. That order is
// a contract: kFile, kEdit and the other menu constants are used as indexes into the bar, so
// moving a menu means changing them too. Tags need to be unique only within a menu and its
// submenus: 1 is Minimize under Window and the help page under Help.
void HVCocoaMenuController::buildMenu()
{
    m_menu = YMake<HVMenu>(YStr("MainMenu").get());
    const uint32_t command = kHVEventModifierCommand;
    YSmartPtr<HVMenu> file = menuOfRows("File", kTopComment,
        {{200, "New Connection", "[Mac] Main Menu - file submenu", nullptr, nullptr},
         {203, "New Group...", kFileComment, kAction, nullptr},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {205, "Import", "[Mac] Main Menu - ", nullptr, nullptr},
         {208, "Export Halvane computers...", kFileComment, kAction, nullptr},
         {260, "Play recording...", kFileComment, kAction, nullptr},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {20000, "Recent Connections", kFileComment, nullptr, nullptr},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {210, "Close", kFileComment, "performClose:", "w"},
         {211, "Print...", kFileComment, "print:", "p"},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {108, "Quit %@", kAppProductComment, "terminate:", "q"}}, this);
    // 251 to 253 must stay consecutive and in this order, because newConnectionMenuItemAction()
    // computes them from a position.
    YSmartPtr<HVMenu> connections = menuOfRows("New Connection", "[Mac] Main Menu - file submenu",
        {{251, "VNC", "[Mac] Main Menu - new connection menuitem", kAction, nullptr},
         {252, "RDP", "[Mac] Main Menu - new connection menuitem", kAction, nullptr},
         {253, "VESK", "[Mac] Main Menu - new connection menuitem", kAction, nullptr}}, this);
    // The row for 200 has no action and serves only to carry this submenu. itemWithTag() is used
    // unchecked here, so the tag has to match a row above.
    file->itemWithTag(200)->setSubmenu(connections);
    YSmartPtr<HVMenu> imports = menuOfRows("Import", "[Mac] Main Menu - ",
        {{206, "Import .rdp or .vncloc...", kFileComment, kAction, nullptr},
         {207, "Import Halvane computers...", kFileComment, kAction, nullptr}}, this);
    file->itemWithTag(205)->setSubmenu(imports);
    // An empty placeholder until reloadRecentConnections() puts a filled menu in its place.
    file->itemWithTag(20000)->setSubmenu(YMake<HVMenu>(YStr("Recent Connections").get()));
    // Undo and Redo share the key "z", and Redo's row adds Shift to tell them apart. The clipboard
    // rows have no comment, so their titles are not translated.
    YSmartPtr<HVMenu> edit = menuOfRows("Edit", kTopComment,
        {{321, "Undo", kEditComment, "undo:", "z"},
         {322, "Redo", kEditComment, "redo:", "z", kHVEventModifierShift | command},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {301, "Cut", kEditComment, "cut:", "x"},
         {302, "Copy", kEditComment, "copy:", "c"},
         {303, "Paste", kEditComment, "paste:", "v"},
         {304, "Delete", kEditComment, "delete:", nullptr},
         {305, "Select All", kEditComment, "selectAll:", "a"},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {310, "Send Clipboard", nullptr, kAction, nullptr},
         {311, "Get Clipboard", nullptr, kAction, nullptr},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {306, "Rename Group", kEditComment, kAction, nullptr},
         {307, "Edit Computer...", kEditComment, kAction, "e"},
         {308, "Rename Computer", kEditComment, kAction, nullptr},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {103, "Preferences...", kAppComment, kAction, ","}}, this);
    YSmartPtr<HVMenu> view = YMake<HVMenu>(YLocalizedString("View", kTopComment).get());
    // F11 alone, as the Linux desktop's programs enter and leave full screen.
    YSmartPtr<HVMenuItem> fullScreen = YMake<HVMenuItem>(YStr("Enter Full Screen").get(), "toggleFullScreen:", kHVMenuF11Key);
    fullScreen->setTag(kHVMenuFullScreenItem);
    fullScreen->setKeyEquivalentModifierMask(0);
    view->addItem(fullScreen);
    // Starts empty; setActionsMenu() supplies the entries.
    YSmartPtr<HVMenu> actions = YMake<HVMenu>(YLocalizedString("Actions", kTopComment).get());
    // The Show and Hide rows are both always in the menu. updateWindowControls() hides the one
    // that does not apply, so neither row may be dropped as a duplicate.
    YSmartPtr<HVMenu> window = menuOfRows("Window", kTopComment,
        {{1, "Minimize", kWindowComment, "performMiniaturize:", "m"},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {571, "Show Toolbar", nullptr, kAction, nullptr},
         {572, "Hide Toolbar", nullptr, kAction, nullptr},
         {575, "Customize Toolbar...", nullptr, kAction, nullptr},
         {573, "Show Window Title", kWindowComment, kAction, nullptr},
         {574, "Hide Window Title", kWindowComment, kAction, nullptr},
         {5667, nullptr, nullptr, nullptr, nullptr},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {412, "Computer List", kWindowComment, kAction, "0"},
         {411, "File Transfers", kWindowComment, kAction, nullptr},
         {425, "Chat", kWindowComment, kAction, nullptr}}, this);
    // 5667 is the separator below the window items; the row above made it an empty item.
    window->removeItem(window->itemWithTag(5667));
    YSmartPtr<HVMenuItem> windowSeparator = HVMenuItem::separatorItem();
    windowSeparator->setTag(5667);
    // Counted from the item found by tag: 574 stands at index 6 here, so the separator goes in at
    // 7. Its tag is what lets updateWindowControls() hide it together with the items above.
    window->insertItem(windowSeparator, size_t(window->indexOfItemWithTag(574) + 1));
    YSmartPtr<HVMenu> account = menuOfRows("Account", kTopComment,
        {{110, "Not logged in", kCloudComment, nullptr, nullptr},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {111, "Log in", kCloudComment, kAction, nullptr},
         {112, "Log out", kCloudComment, kAction, nullptr},
         {113, "Open Hub", kCloudComment, kAction, nullptr}}, this);
    // This item only reports the sign-in state, so it is disabled and has no action.
    // updateCloudMenuForState() changes its title and never enables it.
    account->itemWithTag(110)->setEnabled(false);
    account->itemWithTag(110)->setAction("");
    YSmartPtr<HVMenu> help = menuOfRows("Help", kTopComment,
        {{1, "%@ Help", kAppProductComment, "openHelpPage:", nullptr},
         {2, "Like Halvane on Facebook", "[Mac] Main Menu - help menuitem", "openFacebookPage:", nullptr},
         {3, "Follow @ymbrel", "[Mac] Main Menu - help menuitem", "openTwitterPage:", nullptr},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {102, "Leave a Feedback...", kAppComment, kAction, nullptr},
         {123, "Check for Updates...", kAppComment, kAction, nullptr},
         {-1, nullptr, nullptr, nullptr, nullptr},
         {101, "About %@", kAppProductComment, kAction, nullptr}}, this);
    // As Linux desktops lay a program's menus out: no menu named after the program; Quit ends
    // the File menu, Preferences the Edit menu, About the Help menu.
    for (HVMenu* submenu : {file.get(), edit.get(), view.get(), actions.get(), window.get(), account.get(), help.get()}) {
        // Titled from the submenu and without an action, since a top-level item only opens its
        // menu.
        YSmartPtr<HVMenuItem> top = YMake<HVMenuItem>(submenu->title(), "", "");
        top->setSubmenu(submenu);
        m_menu->addItem(top);
    }
}

HVMenu* HVCocoaMenuController::submenu(int64_t index) const
{
    // A position outside the bar, or a bar not yet built, gives null, which item() passes on to
    // its callers.
    if (!m_menu || index < 0 || size_t(index) >= m_menu->items().size()) return nullptr;
    return m_menu->items()[size_t(index)]->submenu();
}

// Looks in the menu itself first and then one level down, so item(kFile, 252) finds RDP inside New
// Connection. An item directly in the menu wins over one with the same tag in a submenu, and
// deeper levels are not searched.
HVMenuItem* HVCocoaMenuController::item(int64_t menu, int64_t tag) const
{
    HVMenu* inside = submenu(menu);
    if (!inside) return nullptr;
    if (HVMenuItem* found = inside->itemWithTag(tag)) return found;
    // Items of the File menu's submenus.
    for (const YSmartPtr<HVMenuItem>& each : inside->items())
        if (each->submenu())
            if (HVMenuItem* found = each->submenu()->itemWithTag(tag)) return found;
    return nullptr;
}

void HVCocoaMenuController::localizeThis()
{
    // The menus are made with their translated titles; only the product's name waits for launch.
    updateAppMenuLocalization();
}

void HVCocoaMenuController::updateAppMenuLocalization()
{
    // The title and comment repeat the Quit row in buildMenu(); a change to one has to be made in
    // the other, or the title will change when this runs.
    if (HVMenuItem* quit = item(kFile, 108))
        quit->setTitle(menuTitle(MenuRow{108, "Quit %@", kAppProductComment, nullptr, nullptr}).get());
}

// Switches the action along with the flag, because validateAction() reports kMenuAction as enabled
// whatever the item's state. Use it only for items whose action is kMenuAction: enabling installs
// that selector, so an item such as Copy would lose its own. Null is ignored, which lets callers
// pass the result of item() unchecked.
void HVCocoaMenuController::menuItemSetEnabled(HVMenuItem* item, bool enabled)
{
    if (!item) return;
    item->setAction(enabled ? kMenuAction : "");
    item->setEnabled(enabled);
}

void HVCocoaMenuController::setStartupItemsEnabled(bool enabled)
{
    // Can run before the check for a missing menu, since item() and menuItemSetEnabled() both cope
    // with null; the direct indexing further down cannot.
    menuItemSetEnabled(item(kEdit, 103), enabled);
    if (!m_menu) return;
    // Top-level items have no action to switch, so only their flag is set; going through
    // menuItemSetEnabled() would give them kMenuAction.
    m_menu->items()[kFile]->setEnabled(enabled);
    // updateListItems() sets this same item from the list's selection, so whichever of the two
    // runs last decides.
    menuItemSetEnabled(item(kEdit, 306), enabled);
    // The clipboard items come with a session, not with the main window.
    if (!enabled) {
        menuItemSetEnabled(item(kEdit, 310), false);
        menuItemSetEnabled(item(kEdit, 311), false);
    }
    m_menu->items()[kView]->setEnabled(enabled);
    m_menu->items()[kActions]->setEnabled(enabled);
    for (int64_t tag : {411, 412, 425}) menuItemSetEnabled(item(kWindow, tag), enabled);
}

void HVCocoaMenuController::updateFullscreenMenuItemTitle(uint64_t styleMask)
{
    HVMenu* view = submenu(kView);
    HVMenuItem* fullScreen = view ? view->itemWithTag(kHVMenuFullScreenItem) : nullptr;
    if (!fullScreen) return;
    // Tests one bit and ignores the rest of the mask: 16384 + 15 counts as full screen, 15 alone
    // does not.
    const bool on = (styleMask & kHVWindowStyleMaskFullScreen) != 0;
    fullScreen->setTitle(YLocalizedString(on ? "Exit Full Screen" : "Enter Full Screen", "[Mac] Main Menu - view menuitem").get());
}

void HVCocoaMenuController::updateControls()
{
    YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance();
    // Export is offered only while there are stored servers; a missing dispatcher counts as having
    // none.
    menuItemSetEnabled(item(kFile, 208), dispatcher && dispatcher->hasStoredServers());
    updateWebPageItems();
}

// Hides the items whose page has no address, and all three when there is no platform helper. It
// runs again whenever a window becomes key, so an address that turns up later brings its item
// back.
void HVCocoaMenuController::updateWebPageItems()
{
    YSmartPtr<HVPlatformHelper> platform = HVPlatformHelper::instance();
    const struct {
        int64_t menu;
        int64_t tag;
        HVWebPage page;
    } items[] = {{kHelp, 102, HVWebPage::support},
                 {kHelp, 2, HVWebPage::socialNetwork},
                 {kHelp, 3, HVWebPage::microblog}};
    for (const auto& each : items)
        if (HVMenuItem* shown = item(each.menu, each.tag)) shown->setHidden(!platform || !platform->webPageAddress(each.page));
}

// Fits the Window menu to the given window, which may be null. With null, both toolbar items,
// Customize and the tagged separator are hidden, and of the title pair only Hide Window Title is
// left, disabled. Nothing is remembered between calls, so it has to run again after each change to
// the toolbar or the title setting.
void HVCocoaMenuController::updateWindowControls(HVUIWindow* window)
{
    HVToolbar* toolbar = window ? window->toolbar() : nullptr;
    // A viewer is recognised by its toolbar's identifier, not by its class, so a viewer window
    // without a toolbar is not taken for one.
    const bool viewer = toolbar && toolbar->identifier() == kHVViewerToolbarIdentifier;
    const bool main = window && YCastPtr<HVMainWindow>(window);
    // In a viewer exactly one of the pair is visible: Show while the toolbar is hidden, Hide while
    // it is visible. In other windows both are hidden.
    if (HVMenuItem* show = item(kWindow, 571)) show->setHidden(!viewer || toolbar->isVisible());
    if (HVMenuItem* hide = item(kWindow, 572)) hide->setHidden(!viewer || !toolbar->isVisible());
    // Shown with any toolbar; only one the user may customise (the wall's) opens the palette.
    if (HVMenuItem* customise = item(kWindow, 575)) {
        customise->setHidden(!toolbar);
        menuItemSetEnabled(customise, toolbar && toolbar->allowsUserCustomization());
    }
    // Only the main window can hide its title; a viewer's always shows.
    const bool titled = main || viewer;
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    // Only the main window follows the setting; for others the title counts as visible. When the
    // main window finds no settings, the title counts as hidden and Show Window Title is offered.
    const bool titleVisible = !main || (settings && YAppSettings::boolForKey(settings, YStr("mac.showMainWindowTitle").get()));
    if (HVMenuItem* show = item(kWindow, 573)) {
        show->setHidden(titleVisible);
        menuItemSetEnabled(show, titled);
    }
    if (HVMenuItem* hide = item(kWindow, 574)) {
        hide->setHidden(!titleVisible);
        menuItemSetEnabled(hide, titled);
    }
    if (HVMenuItem* separator = item(kWindow, 5667)) separator->setHidden(!(viewer || toolbar || titled));
}

// Keeps none of the three answers, so the caller has to ask again whenever the selection they
// depend on changes.
void HVCocoaMenuController::updateListItems(bool canEditComputer, bool canRenameComputer, bool canRenameGroup)
{
    menuItemSetEnabled(item(kEdit, 307), canEditComputer);
    menuItemSetEnabled(item(kEdit, 308), canRenameComputer);
    menuItemSetEnabled(item(kEdit, 306), canRenameGroup);
}

void HVCocoaMenuController::windowDidBecomeKey(YNotification* notification)
{
    updateWebPageItems();
    // A sender that is not a window casts to null and is handled like no window at all.
    updateWindowControls(notification ? YCastPtr<HVUIWindow>(notification->sender()) : nullptr);
}

// Adds a separator and the full screen item to the caller's menu itself, so it expects a freshly
// made menu; the same one passed twice would get both twice.
void HVCocoaMenuController::setViewMenu(HVMenu* menu, HVUIWindow* window)
{
    if (!menu || !m_menu) return;
    menu->setTitle(YLocalizedString("View", "[Mac] Main Menu - view menu title").get());
    menu->addItem(HVMenuItem::separatorItem());
    YSmartPtr<HVMenuItem> fullScreen = YMake<HVMenuItem>(YStr("Enter Full Screen").get(), "toggleFullScreen:", kHVMenuF11Key);
    fullScreen->setTag(kHVMenuFullScreenItem);
    fullScreen->setKeyEquivalentModifierMask(0);
    menu->addItem(fullScreen);
    // With a window the menu goes to that window's bar, and without one it replaces the View
    // submenu of the main menu. setActionsMenu() makes the same choice.
    if (window) window->setMenuBarSubmenu(kView, menu);
    else m_menu->items()[kView]->setSubmenu(menu);
}

void HVCocoaMenuController::setActionsMenu(HVMenu* menu, HVUIWindow* window)
{
    if (!menu || !m_menu) return;
    menu->setTitle(YLocalizedString("Actions", "[Mac] Main Menu - actions menu title").get());
    if (window) window->setMenuBarSubmenu(kActions, menu);
    else m_menu->items()[kActions]->setSubmenu(menu);
}

void HVCocoaMenuController::updateCloudMenu(HVNetScannerInet* scanner)
{
    // No scanner counts as state 0, which reads "Not logged in".
    updateCloudMenuForState(scanner ? scanner->cloudState() : 0);
}

void HVCocoaMenuController::updateCloudMenuForState(int32_t state)
{
    HVMenuItem* status = item(kAccount, 110);
    HVMenuItem* login = item(kAccount, 111);
    HVMenuItem* logout = item(kAccount, 112);
    HVMenuItem* hub = item(kAccount, 113);
    // Changes either all four items or none, so the status line cannot disagree with the commands
    // beside it.
    if (!status || !login || !logout || !hub) return;
    const bool signedIn = state == 3;
    // 0 and 1 are the signed-out states and 3 the signed-in one. Other states take their text from
    // the scanner, and a number it has no text for is shown as it is, for example "Unknown status
    // (42)".
    if (state == 0 || state == 1) {
        status->setTitle(YLocalizedString("Not logged in", kCloudComment).get());
    } else if (signedIn) {
        YSmartPtr<HVGSConnection> connection = HVGSConnection::sharedConnection();
        // The address may be missing even in state 3; the title then ends after "Logged in: ".
        YSmartPtr<YString> email = connection ? connection->userEmail() : nullptr;
        status->setTitle(
            YString::stringWithFormat(YLocalizedString("Logged in: %@", kCloudComment).get(), email ? email.get() : YStr("").get()).get());
    } else if (YSmartPtr<YString> text = HVNetScannerInet::cloudStateText(state)) {
        status->setTitle(text);
    } else {
        status->setTitle(YString::stringWithFormat("Unknown status (%d)", int(state)).get());
    }
    // Log in stays visible in every state but 3, including those between signed out and signed in;
    // Log out and Open Hub are its exact opposite.
    login->setHidden(signedIn);
    logout->setHidden(!signedIn);
    hub->setHidden(!signedIn);
}

// Makes a new menu from the dispatcher's list on each call, so a menu handed out earlier does not
// follow later changes. With no dispatcher or no list it holds just the disabled "History is
// empty" item.
YSmartPtr<HVMenu> HVCocoaMenuController::recentConnectionsMenu()
{
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YLocalizedString("Recent Connections", kFileComment).get());
    YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance();
    YSmartPtr<YArray> entries = dispatcher ? dispatcher->recentConnectionsMenuItems() : nullptr;
    for (uint64_t i = 0; entries && i < entries->count(); ++i) {
        auto* entry = YCastPtr<YDictionary>(entries->objectAtIndex(i));
        YSmartPtr<YString> name = entry ? entry->stringForKey(YStr("name").get()) : nullptr;
        // An entry that is not a dictionary has a null name here and is skipped along with
        // nameless ones, so entry is valid in the lines below.
        if (!name || name->isEqualToString(YStr("%%__SEPARATOR__%%").get())) continue;
        YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(name.get(), "connectToServer:", "");
        item->setTarget(this);
        // The UID travels with the item, and connectToServer() reads it back from the clicked
        // sender; the visible name is not used for connecting.
        item->setRepresentedObject(entry->stringForKey(YStr("serverUID").get()).get());
        if (entry->boolForKey(YStr("isLive").get())) item->setImage(menuGreenDot());
        menu->addItem(item);
    }
    // A history of nothing but the separator between live and other entries is empty too.
    if (menu->items().empty()) {
        YSmartPtr<HVMenuItem> empty =
            YMake<HVMenuItem>(YLocalizedString("History is empty", "[Mac] Tray Menu - menuitem").get(), "", "");
        empty->setEnabled(false);
        menu->addItem(empty);
    }
    return menu;
}

void HVCocoaMenuController::reloadRecentConnections()
{
    HVMenuItem* recent = item(kFile, 20000);
    if (!recent) return;
    // Replaces the whole submenu rather than editing it, so items of the old one must not be held
    // on to across this call.
    recent->setSubmenu(recentConnectionsMenu());
    recent->setEnabled(true);
}

// Takes the shared New Connection menu and aims each item at this controller. The item tags are
// kept, and newConnectionMenuItemAction() accepts those from 0 to 2.
YSmartPtr<HVMenu> HVCocoaMenuController::newConnectionMenu()
{
    YSmartPtr<HVMenu> menu = HVNewConnectionMenu::newConnectionMenu();
    for (const YSmartPtr<HVMenuItem>& each : menu->items()) {
        each->setAction("newConnectionMenuItemAction:");
        each->setTarget(this);
    }
    return menu;
}

// Handles the toolbar and title items here, on the key window, and passes other tags to
// HVActionsController. The local cases end in break to reach the refresh at the bottom, while the
// default returns past it. A null sender gives tag 0, which takes the default path.
void HVCocoaMenuController::menuAction(HVMenuItem* sender)
{
    const int64_t tag = sender ? sender->tag() : 0;
    YLog(kHVMenuTag, nullptr, kYLogLevelDebug, "menu action: %d.", int(tag));
    HVUIWindow* key = HVApplication::shared()->keyWindow();
    switch (tag) {
    case 571:
    case 572:
        // One expression serves both items: 571 shows the toolbar, 572 hides it.
        if (key && key->toolbar()) key->toolbar()->setVisible(tag == 571);
        break;
    case 575:
        if (key && key->toolbar()) key->toolbar()->runCustomizationPalette();
        break;
    case 573:
    case 574: {
        YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
        if (settings) {
            // Stored before the notification is posted, so observers that read the setting in
            // response find the new value. 573 stores true, 574 false.
            YAppSettings::setBoolForKey(settings, tag == 573, YStr("mac.showMainWindowTitle").get());
            settings->synchronize();
        }
        YNotificationCenter::defaultCenter()->postNotificationName(YStr("HVAppSettingsChanged").get(), YNull::null(), nullptr);
        break;
    }
    default:
        if (YSmartPtr<HVActionsController> actions = HVActionsController::instance()) actions->performMenuAction(int32_t(tag));
        return;
    }
    // Swaps the Show and Hide items at once; no window has become key, so the notification handler
    // would not do it.
    updateWindowControls(key);
}

void HVCocoaMenuController::displaySelectorAction(HVMenuItem* sender)
{
    // The tag is the display choice itself and is passed on unchanged; without a sender it is 0.
    const int64_t tag = sender ? sender->tag() : 0;
    YLogAction(kHVMenuTag, nullptr, "display selector: %d.", int(tag));
    if (YSmartPtr<HVActionsController> actions = HVActionsController::instance()) actions->selectDisplay(int32_t(tag));
}

void HVCocoaMenuController::showServerListAction()
{
    // The same command as the Computer List item in the Window menu, whose tag is 412.
    if (YSmartPtr<HVActionsController> actions = HVActionsController::instance()) actions->performMenuAction(412);
}

void HVCocoaMenuController::connectToServer(HVMenuItem* sender)
{
    // Without a sender, or with a represented object that is not a string, this is null and the
    // click does nothing.
    auto* uid = sender ? YCastPtr<YString>(sender->representedObject()) : nullptr;
    YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance();
    if (uid && dispatcher) dispatcher->connectToServerWithUID(uid);
}

void HVCocoaMenuController::newConnectionMenuItemAction(HVMenuItem* sender)
{
    // The fallback is -1 and not 0 as in menuAction(), because 0 is a real entry here. Tags 0, 1
    // and 2 become 251 for VNC, 252 for RDP and 253 for VESK; others are refused.
    const int64_t tag = sender ? sender->tag() : -1;
    if (tag < 0 || tag > 2) return;
    if (YSmartPtr<HVActionsController> actions = HVActionsController::instance()) actions->performMenuAction(int32_t(251 + tag));
}

// Returning true means the selector belongs to this controller, not that something happened: the
// page actions return true even when there is no platform helper. A sender that is not a menu item
// arrives in the handlers as null, which each of them accepts.
bool HVCocoaMenuController::performAction(std::string_view selector, YObject* sender)
{
    auto* item = YCastPtr<HVMenuItem>(sender);
    YSmartPtr<HVPlatformHelper> platform;
    if (selector == kMenuAction) menuAction(item);
    else if (selector == "displaySelectorAction:") displaySelectorAction(item);
    else if (selector == "showServerListAction:") showServerListAction();
    else if (selector == "connectToServer:") connectToServer(item);
    else if (selector == "newConnectionMenuItemAction:") newConnectionMenuItemAction(item);
    else if (selector == "openHelpPage:") {
        if ((platform = HVPlatformHelper::instance())) platform->openHelp(nullptr);
    } else if (selector == "openFacebookPage:") {
        if ((platform = HVPlatformHelper::instance())) platform->openSocialNetworkPage();
    } else if (selector == "openTwitterPage:") {
        if ((platform = HVPlatformHelper::instance())) platform->openMicroblogPage();
    } else {
        // Selectors not listed above go to the base class, whose answer is returned unchanged.
        return HVResponder::performAction(selector, sender);
    }
    return true;
}

// Lists the same selectors as performAction(); one added there has to be added here too, or the
// base class decides whether its item is enabled. Known selectors are always reported as enabled,
// so an item is switched off by taking its action away, as menuItemSetEnabled() does.
bool HVCocoaMenuController::validateAction(std::string_view selector, bool* enabled) const
{
    for (std::string_view known : {std::string_view(kMenuAction), std::string_view("displaySelectorAction:"),
                                   std::string_view("showServerListAction:"), std::string_view("connectToServer:"),
                                   std::string_view("newConnectionMenuItemAction:"), std::string_view("openHelpPage:"),
                                   std::string_view("openFacebookPage:"), std::string_view("openTwitterPage:")})
        if (selector == known) {
            *enabled = true;
            // True means that the question was answered; the answer itself is in *enabled, which
            // must point to a bool.
            return true;
        }
    return HVResponder::validateAction(selector, enabled);
}
