// The main window's toolbar: its items, what its two buttons do and the view selector, whose
// segments show the list as a table, a list or a grid.

#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowControllerCocoa.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowToolbarImages.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVNewConnectionMenu.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

namespace {

const char* const kHVMainWindowToolbarLabelComment = "[Mac] Main Window Toolbar - label";

YSmartPtr<HVButton> mainWindowToolbarButton(const char* title, std::function<void()> action)
{
    YSmartPtr<HVButton> button = YMake<HVButton>();
    button->setTitle(YLocalizedString(title, kHVMainWindowToolbarLabelComment).get());
    button->setAction([action = std::move(action)](HVControl*) { action(); });
    button->setFrameSize(button->intrinsicContentSize());
    return button;
}

// The view selector: one segment per mode, in the order of the modes' numbers.
YSmartPtr<HVSegmentedControl> mainWindowViewModeControl(std::function<void(int64_t segment)> action)
{
    YSmartPtr<HVSegmentedControl> control = YMake<HVSegmentedControl>();
    control->setTrackingMode(HVSegmentSwitchTracking::selectOne);
    control->setSegmentCount(3);
    const char* const toolTips[] = {"Table", "List", "Grid"};
    const char* const images[] = {"MTViewTableTemplate", "MTViewListTemplate", "MTViewGridTemplate"};
    for (int64_t segment = 0; segment < 3; ++segment) {
        YSmartPtr<YString> toolTip = YLocalizedString(toolTips[segment], "[Mac] Main Window Toolbar - toolbar tooltip");
        control->setToolTip(toolTip.get(), segment);
        control->setImage(HVMainWindowToolbarImages::imageNamed(images[segment]), segment);
    }
    control->setAction([action = std::move(action)](HVControl* sender) {
        action(static_cast<HVSegmentedControl*>(sender)->selectedSegment());
    });
    control->setFrameSize(control->intrinsicContentSize());
    return control;
}

} // namespace

void HVMainWindowControllerCocoa::buildToolbar()
{
    m_toolbarSidebarButton = mainWindowToolbarButton("Sidebar", [this] { toggleSidebarAction(); });
    m_toolbarNewConnectionButton = mainWindowToolbarButton("New Connection", [this] { newConnectionAction(); });
    m_toolbarViewModeControl = mainWindowViewModeControl([this](int64_t segment) { serverListViewChanged(segment); });
    const YSize field = m_toolbarSearchField->intrinsicContentSize();
    m_toolbarSearchField->setFrameSize(YSize{200, field.height});
    m_toolbar = YMake<HVToolbar>("main_window_toolbar");
    m_toolbar->setAllowsUserCustomization(false);
    m_toolbar->setAutosavesConfiguration(true);
    m_toolbar->setDelegate(this);
    m_mainWindow->setToolbar(m_toolbar);
}

std::vector<std::string> HVMainWindowControllerCocoa::toolbarAllowedItemIdentifiers(HVToolbar*)
{
    return {"sidebar", "new_connection", "view_mode", "search", kHVToolbarFlexibleSpaceItemIdentifier};
}

std::vector<std::string> HVMainWindowControllerCocoa::toolbarDefaultItemIdentifiers(HVToolbar*)
{
    return {"sidebar", "new_connection", kHVToolbarFlexibleSpaceItemIdentifier, "view_mode", "search"};
}

YSmartPtr<HVToolbarItem> HVMainWindowControllerCocoa::toolbarItemForItemIdentifier(HVToolbar*,
                                                                                   const std::string& identifier, bool)
{
    struct Item {
        const char* identifier;
        const char* label;
        const char* toolTip;
        HVView* view;
    };
    const Item items[] = {
        {"sidebar", "Sidebar", "Toggle Sidebar", m_toolbarSidebarButton.get()},
        {"new_connection", "New Connection", "Create New Connection", m_toolbarNewConnectionButton.get()},
        {"view_mode", "View", nullptr, m_toolbarViewModeControl.get()},
        {"search", "Search", nullptr, m_toolbarSearchField.get()},
    };
    for (const Item& entry : items) {
        if (identifier != entry.identifier) continue;
        YSmartPtr<HVToolbarItem> item = YMake<HVToolbarItem>(identifier);
        item->setLabel(YLocalizedString(entry.label, kHVMainWindowToolbarLabelComment).get());
        if (entry.toolTip) item->setToolTip(YLocalizedString(entry.toolTip, kHVMainWindowToolbarLabelComment).get());
        item->setView(entry.view);
        return item;
    }
    return nullptr;
}

void HVMainWindowControllerCocoa::toggleSidebarAction()
{
    YSmartPtr<YAppSettings> settings = store();
    YSmartPtr<HVAppSettingsController> controller = HVAppSettingsController::sharedController();
    if (!settings || !controller) return;
    const bool shown = YAppSettings::boolForKey(settings, YStr("mac.showScannerList").get());
    controller->setBoolAndNotify(YStr("mac.showScannerList").get(), !shown);
    // The window applies it at once, as the view selector's choice, whoever else hears of it.
    updateAppSettings(false);
}

void HVMainWindowControllerCocoa::newConnectionAction()
{
    HVUIBackend* backend = HVUIBackend::shared();
    if (!backend || !m_toolbarNewConnectionButton) return;
    YSmartPtr<HVMenu> menu = HVNewConnectionMenu::newConnectionMenu();
    // The button sits in the toolbar, outside the window's views, so the chain from it never
    // reaches the window that makes the entries: the items are sent to the window itself.
    for (const YSmartPtr<HVMenuItem>& item : menu->items()) item->setTarget(window());
    // Just below the button (views count y upwards): over it, the click's release would choose
    // the item under the pointer.
    backend->popUpContextMenu(menu, m_toolbarNewConnectionButton, YPoint{0, -2});
}
