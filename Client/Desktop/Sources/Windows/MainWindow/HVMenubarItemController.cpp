#include "Client/Desktop/Sources/Windows/MainWindow/HVMenubarItemController.h"

#include "Client/Desktop/Sources/Models/UI/HVProductName.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <cstring>

const YClassName HVMenubarItemController::kClassName = "HVMenubarItemController";

namespace {

const char* const kHVTrayMenuCocoaTag = "TrayMenuCocoa";

// "StatusBarIconTemplate": a screen on its stand, 16 points, in the status area's light ink.
YSmartPtr<HVImage> trayIcon()
{
    constexpr int side = 16;
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    if (!bitmap || bitmap->setSize(side, side) != kYResultOK) return nullptr;
    for (int y = 0; y < side; ++y) {
        uint8_t* row = bitmap->pixelsOfRow(y);
        for (int x = 0; x < side; ++x) {
            const bool frame = y >= 2 && y <= 11 && x >= 1 && x <= 14 && (y == 2 || y == 11 || x == 1 || x == 14);
            const bool stand = (y == 12 || y == 13) && x >= 7 && x <= 8;
            const bool foot = y == 14 && x >= 4 && x <= 11;
            const uint8_t pixel[4] = {0xE8, 0xE8, 0xE8, uint8_t(frame || stand || foot ? 0xFF : 0)};
            std::memcpy(row + x * 4, pixel, 4);
        }
    }
    YSmartPtr<HVImage> image = HVImage::imageWithBitmap(bitmap.get(), YSize{side, side});
    if (image) image->setName(YStr("StatusBarIconTemplate").get());
    return image;
}

YSmartPtr<HVMenuItem> trayItem(const char* title, const char* comment, const char* action, const char* key,
                               HVResponder* target)
{
    YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(YLocalizedString(title, comment).get(), action, key);
    item->setTarget(target);
    return item;
}

} // namespace

bool HVMenubarItemCocoaController::performAction(std::string_view selector, YObject* sender)
{
    YSmartPtr<HVActionsController> actions = HVActionsController::instance();
    if (selector == "preferences:") {
        YLogAction(kHVTrayMenuCocoaTag, m_parentController, "preferences.");
        if (actions) actions->performMenuAction(103);
    } else if (selector == "showServerList:") {
        YLogAction(kHVTrayMenuCocoaTag, m_parentController, "show server list.");
        if (actions) actions->performMenuAction(412);
    } else if (selector == "terminateApp:") {
        YLogAction(kHVTrayMenuCocoaTag, m_parentController, "terminate app.");
        HVApplication::shared()->terminate();
    } else {
        return HVResponder::performAction(selector, sender);
    }
    return true;
}

bool HVMenubarItemCocoaController::validateAction(std::string_view selector, bool* enabled) const
{
    if (selector != "preferences:" && selector != "showServerList:" && selector != "terminateApp:")
        return HVResponder::validateAction(selector, enabled);
    *enabled = true;
    return true;
}

HVMenubarItemController::HVMenubarItemController()
{
    YLog(kHVTrayMenuCocoaTag, this, kYLogLevelDebug, "constructor.");
    m_cocoaController = YMake<HVMenubarItemCocoaController>(this);
    rebuildMenu();
}

HVMenubarItemController::~HVMenubarItemController()
{
    YLog(kHVTrayMenuCocoaTag, this, kYLogLevelDebug, "destructor.");
    if (m_statusItem) HVStatusBar::systemStatusBar()->removeStatusItem(m_statusItem);
}

void* HVMenubarItemController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVMenubarItemController::setIconVisible(bool visible)
{
    if (m_statusItem) {
        HVStatusBar::systemStatusBar()->removeStatusItem(m_statusItem);
        m_statusItem = nullptr;
    }
    if (!visible) return;
    m_statusItem = HVStatusBar::systemStatusBar()->statusItemWithLength(24);
    m_statusItem->setImage(trayIcon());
    m_statusItem->setHighlightMode(true);
    m_statusItem->setToolTip(toolTip());
    rebuildMenu();
}

void HVMenubarItemController::setUnreadLabel(const YString* label)
{
    m_unreadLabel = const_cast<YString*>(label);
    if (m_statusItem) m_statusItem->setToolTip(toolTip());
}

YSmartPtr<YString> HVMenubarItemController::toolTip() const
{
    YSmartPtr<YString> name = YStr(kHVProductName);
    if (!m_unreadLabel || !m_unreadLabel->length()) return name;
    return YString::stringWithFormat(YLocalizedString("%@ (%@ unread)", "Tray icon - tool tip; product name, unread messages").get(),
                                     name.get(), m_unreadLabel.get());
}

void HVMenubarItemController::rebuildMenu()
{
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YStr("Tray").get());
    YSmartPtr<HVMenuItem> connect = YMake<HVMenuItem>(YLocalizedString("Connect", "Tray Menu - submenu").get(), "", "");
    connect->setSubmenu(HVCocoaMenuController::shared()->recentConnectionsMenu());
    menu->addItem(connect);
    menu->addItem(HVMenuItem::separatorItem());
    const char* const comment = "Tray Menu - menu item";
    menu->addItem(trayItem("Preferences", comment, "preferences:", ",", m_cocoaController));
    menu->addItem(trayItem("Show Computer List", comment, "showServerList:", "", m_cocoaController));
    menu->addItem(HVMenuItem::separatorItem());
    YSmartPtr<HVMenuItem> quit = trayItem("Quit %@", "Tray Menu - menu item; product name", "terminateApp:", "q",
                                          m_cocoaController);
    quit->setTitle(YString::stringWithFormat(quit->title(), YStr(kHVProductName).get()).get());
    menu->addItem(quit);
    m_lastMenu = menu;
    if (m_statusItem) m_statusItem->setMenu(menu);
}
