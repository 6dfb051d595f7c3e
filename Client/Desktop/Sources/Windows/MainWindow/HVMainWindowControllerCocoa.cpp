#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowControllerCocoa.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowFieldEditor.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVTrayMenuController.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVTextFieldFormatters.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVNetScannerView.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const YClassName HVMainWindowControllerCocoa::kClassName = "HVMainWindowControllerCocoa";

namespace {
const char* const kHVMainWindowControllerCocoaTag = "MainWndCtrlCocoa";
// The settings key of the frame saved under the autosave name "hv.window.autosave".
const char* const kHVMainWindowFrameKey = "NSWindow Frame hv.window.autosave";
}

HVMainWindowControllerCocoa::HVMainWindowControllerCocoa(HVServerListView* serverListView,
                                                         HVDispatcher* dispatcher, YAppSettings* settings)
    : m_serverListView(serverListView), m_dispatcher(dispatcher), m_settings(settings)
{
    YLog(kHVMainWindowControllerCocoaTag, this, kYLogLevelDebug, "init.");
    m_shouldSelectInitialScanner = true;
}

HVMainWindowControllerCocoa::~HVMainWindowControllerCocoa()
{
    YLog(kHVMainWindowControllerCocoaTag, this, kYLogLevelDebug, "dealloc.");
    detachWindow();
}

void* HVMainWindowControllerCocoa::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

HVMainWindow* HVMainWindowControllerCocoa::window()
{
    if (!m_mainWindow) loadWindow();
    return m_mainWindow;
}

void HVMainWindowControllerCocoa::detachWindow()
{
    if (!m_mainWindow) return;
    m_mainWindow->setDelegate(nullptr);
    m_mainWindow->close();
    m_mainWindow = nullptr;
}

HVServerListViewController* HVMainWindowControllerCocoa::serverListController() const
{
    return m_mainWindow ? m_mainWindow->serverListController() : nullptr;
}

YSmartPtr<YAppSettings> HVMainWindowControllerCocoa::store() const
{
    return m_settings ? m_settings : YAppSettings::sharedSettings();
}

bool HVMainWindowControllerCocoa::savedFrame(YRect* frame, YAppSettings* settings)
{
    YSmartPtr<YObject> value = settings ? settings->objectForKey(YStr(kHVMainWindowFrameKey).get()) : nullptr;
    const YString* text = YCastPtr<YString>(value.get());
    double x = 0, y = 0, width = 0, height = 0;
    if (!text || std::sscanf(YUTF8OrEmpty(text), "%lf %lf %lf %lf", &x, &y, &width, &height) != 4) return false;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return false;
    if (width < 800 || height < 250 || width > 100000 || height > 100000) return false;
    if (frame) *frame = YRect{x, y, width, height};
    return true;
}

YRect HVMainWindowControllerCocoa::restoredFrame(YRect saved, const HVScreenGeometry& screens, double above)
{
    if (screens.screens().empty()) return saved;
    const int index = screens.screenIndexForFrame(saved);
    const YRect screen = screens.screenVisibleFrame(index < 0 ? 0 : size_t(index));
    // Where the user left it on this screen, it stays exactly.
    if (index >= 0 && saved.x >= screen.x && saved.y >= screen.y && saved.x + saved.width <= screen.x + screen.width &&
        saved.y + saved.height <= screen.y + screen.height)
        return saved;
    // Saved on a screen that is gone or larger: the whole window within the visible area of the
    // screen that holds most of it (the main one when it meets none), smaller if need be. The
    // window manager puts the title bar above where the window is asked to stand and moves the
    // window down by as much, and borders take a few points beside and below.
    constexpr double kTitleBarRoom = 28, kBorderRoom = 4;
    const double bottom = kBorderRoom + kTitleBarRoom;
    const YRect visible{screen.x + kBorderRoom, screen.y + bottom, std::max(0.0, screen.width - 2 * kBorderRoom),
                        std::max(0.0, screen.height - bottom - std::max(0.0, above - kTitleBarRoom))};
    YRect frame = saved;
    frame.width = std::min(frame.width, visible.width);
    frame.height = std::min(frame.height, visible.height);
    frame.x = std::clamp(frame.x, visible.x, visible.x + visible.width - frame.width);
    frame.y = std::clamp(frame.y, visible.y, visible.y + visible.height - frame.height);
    return frame;
}

void HVMainWindowControllerCocoa::saveFrame()
{
    YSmartPtr<YAppSettings> settings = store();
    if (!settings || !m_mainWindow || m_savingFrame) return;
    // Where the window manager has it now: a move by its title bar reaches the window only so.
    m_savingFrame = true;
    const YRect frame = m_mainWindow->placedFrame();
    m_savingFrame = false;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%g %g %g %g", frame.x, frame.y, frame.width, frame.height);
    YSmartPtr<YString> text = YString::stringWithUTF8String(buffer);
    settings->setObjectForKey(text.get(), YStr(kHVMainWindowFrameKey).get());
    settings->synchronize();
}

void HVMainWindowControllerCocoa::loadWindow()
{
    YSmartPtr<YAppSettings> settings = store();
    int32_t width = settings ? YAppSettings::intForKey(settings, YStr("mac.mainWindowWidth").get()) : 800;
    int32_t height = settings ? YAppSettings::intForKey(settings, YStr("mac.mainWindowHeight").get()) : 400;
    if (width <= 799) {
        width = 800;
        YLog(kHVMainWindowControllerCocoaTag, this, kYLogLevelDebug, "increasing width to %d.", int(width));
    }
    if (height <= 249) {
        height = 250;
        YLog(kHVMainWindowControllerCocoaTag, this, kYLogLevelDebug, "increasing height to %d.", int(height));
    }
    double screenWidth = 0;
    double screenHeight = 0;
    if (HVUIBackend* backend = HVUIBackend::shared()) {
        const HVScreenGeometry screens = backend->screens();
        if (!screens.screens().empty()) {
            screenWidth = screens.screens()[0].frame.width;
            screenHeight = screens.screens()[0].frame.height;
        }
    }
    YRect frame{(screenWidth - width) * 0.5, (screenHeight - height) * 0.5, double(width), double(height)};
    YRect saved;
    const bool restoring = savedFrame(&saved, settings);
    if (restoring) frame = saved;
    m_mainWindow = YMake<HVMainWindow>(frame, this);
    m_mainWindow->setTitle(YLocalizedString("Computer List", "[Mac] Main Window - title").get());
    m_mainWindow->setDelegate(this);
    m_mainWindow->initialize();
    m_mainWindow->updateAppSettings(true);

    m_toolbarSearchField = YMake<HVTextField>();
    YSmartPtr<HVTextFieldMaxLengthFormatter> formatter = YMake<HVTextFieldMaxLengthFormatter>();
    formatter->setMaxLength(255);
    m_toolbarSearchField->setFormatter(formatter);
    m_toolbarSearchField->setPlaceholderString(
        YLocalizedString("Search", "Main Window Toolbar - Search string placeholder text").get());
    m_toolbarSearchField->setDelegate(this);
    buildToolbar();
    if (restoring) restoreFrame(saved);
    // The status-area icon comes with the main window, when the setting asks for it.
    HVTrayMenuController::instance();
    updateAppSettings(true);
}

// Once the window has its bars: the saved frame, kept on the screen as it is now.
void HVMainWindowControllerCocoa::restoreFrame(YRect saved)
{
    HVUIBackend* backend = HVUIBackend::shared();
    if (!backend || !m_mainWindow) return;
    // Before the window is shown neither its bars nor the title bar have their heights yet: room
    // for a menu bar, a toolbar and a title bar is kept all the same.
    constexpr double kBarsRoom = 90;
    const double above = std::max(m_mainWindow->heightAboveContent(), kBarsRoom);
    const YRect frame = restoredFrame(saved, backend->screens(), above);
    if (!YEqualRects(frame, saved)) {
        YLog(kHVMainWindowControllerCocoaTag, this, kYLogLevelDebug, "saved frame moved onto the screen.");
        m_mainWindow->setFrame(frame);
    }
}

void HVMainWindowControllerCocoa::activate()
{
    window();
    if (m_shouldSelectInitialScanner) {
        m_mainWindow->selectInitialScanner();
        m_shouldSelectInitialScanner = false;
    }
    m_mainWindow->makeKeyAndOrderFront();
    if (HVServerListViewController* list = serverListController()) list->focusOnList();
}

void HVMainWindowControllerCocoa::storeSettings()
{
    if (!m_mainWindow) return;
    m_mainWindow->storeSettings();
    // Quitting closes no window: its frame is kept here too.
    if (m_mainWindow->isVisible()) saveFrame();
}

void HVMainWindowControllerCocoa::updateAppSettings(bool isInitial)
{
    YSmartPtr<YAppSettings> settings = store();
    if (m_toolbarViewModeControl && settings)
        m_toolbarViewModeControl->setSelectedSegment(YAppSettings::intForKey(settings, YStr("mac.serverListMode").get()));
    if (m_mainWindow) m_mainWindow->updateAppSettings(isInitial);
}

YSmartPtr<HVNetScanner> HVMainWindowControllerCocoa::currentScanner() const
{
    HVServerListViewController* list = serverListController();
    return list ? list->currentScanner() : nullptr;
}

void HVMainWindowControllerCocoa::connectionStateChanged(const YString*)
{
    HVServerListViewController* list = serverListController();
    if (!list) return;
    list->reloadServerList();
    m_mainWindow->updateControlStates();
}

void HVMainWindowControllerCocoa::searchServersAction()
{
    if (m_mainWindow && m_toolbarSearchField) m_mainWindow->makeFirstResponder(m_toolbarSearchField);
}

void HVMainWindowControllerCocoa::renameServerAction()
{
    if (HVServerListViewController* list = serverListController()) list->renameAction();
}

void HVMainWindowControllerCocoa::refreshScannerAction()
{
    YSmartPtr<HVNetScanner> scanner = currentScanner();
    if (!scanner) return;
    if (scanner->isScanning()) {
        scanner->stop();
        return;
    }
    scanner->refresh();
    if (m_serverListView && m_serverListView->serverList()) m_serverListView->serverList()->updateScanner(scanner);
}

// As the Account menu's Log out: the list ends the cloud session and forgets its computers.
void HVMainWindowControllerCocoa::logoutScannerAction()
{
    YLog(kHVMainWindowControllerCocoaTag, this, kYLogLevelInfo, "action: log out of the cloud.");
    HVServerList* list = m_serverListView ? m_serverListView->serverList() : nullptr;
    if (list) list->logout();
}

void HVMainWindowControllerCocoa::hubAction(const YString* action, const YString* machineUid)
{
    // Hub pages open in the browser, never in a window of their own.
    if (YSmartPtr<HVMainWindowController> logic = HVMainWindowController::sharedController())
        logic->hubAction(machineUid, action);
}

void HVMainWindowControllerCocoa::selectScanner(HVNetScanner* scanner)
{
    if (!m_mainWindow) return;
    if (scanner) m_mainWindow->sidebarController()->selectScanner(scanner, true);
    // A scanner the tree has no row for, or whose row was chosen already, is shown all the same.
    YSmartPtr<HVNetScanner> shown = currentScanner();
    if (!scanner || !shown || !shown->isEqual(scanner))
        m_mainWindow->sidebarDidSelectItem(scanner ? scanner->uid().get() : nullptr);
}

void HVMainWindowControllerCocoa::renameScannerAction()
{
    if (!m_mainWindow) return;
    HVSidebarViewController* sidebar = m_mainWindow->sidebarController();
    sidebar->scannerListRenameAction(sidebar->outlineView());
}

void HVMainWindowControllerCocoa::serverListDidUpdateScannerView(HVNetScannerView* scannerView)
{
    if (m_mainWindow && scannerView) m_mainWindow->sidebarController()->updateCellForScannerView(scannerView);
    HVServerListViewController* list = serverListController();
    YSmartPtr<HVNetScanner> shown = currentScanner();
    if (!list || !scannerView || !scannerView->scanner() || !shown) return;
    YSmartPtr<YString> uid = scannerView->scanner()->uid();
    YSmartPtr<YString> shownUid = shown->uid();
    if (uid && shownUid && uid->isEqual(shownUid.get())) {
        list->reloadServerList();
        m_mainWindow->updateControlStates();
    }
}

void HVMainWindowControllerCocoa::serverListDidUpdateStoredScannerList()
{
    HVServerListViewController* list = serverListController();
    HVServerList* serverList = m_serverListView ? m_serverListView->serverList() : nullptr;
    if (!list || !serverList) return;
    YSmartPtr<HVNetScanner> selected = list->currentScanner();
    m_mainWindow->sidebarController()->reloadScannerList();
    if (selected && (selected->kind() != 0 || serverList->scanners()->containsObject(selected.get()))) {
        selectScanner(selected);
        return;
    }
    selectScanner(serverList->allServersScanner().get());
}

void HVMainWindowControllerCocoa::serverListDidUpdateCloudScanner(HVNetScannerInet* cloudScanner)
{
    if (!cloudScanner || !m_mainWindow) return;
    const int32_t state = cloudScanner->cloudState();
    YLog(kHVMainWindowControllerCocoaTag, this, kYLogLevelDebug, "cloud scanner state: %d.", int(state));
    m_mainWindow->sidebarController()->updateCloudControl(state);
    m_mainWindow->updateCloudPane(state);
}

void HVMainWindowControllerCocoa::serverListViewChanged(int64_t segment)
{
    static const int32_t modeActions[] = {413, 401, 402};
    if (segment < 0 || segment > 2) return;
    if (YSmartPtr<HVActionsController> actions = HVActionsController::instance())
        actions->performMenuAction(modeActions[segment]);
    // The window applies it at once, as the sidebar button's choice, whoever else hears of it.
    updateAppSettings(false);
}

HVFieldEditor* HVMainWindowControllerCocoa::fieldEditorForField(HVUIWindow*, HVTextField*)
{
    if (!m_fieldEditor) m_fieldEditor = YMake<HVMainWindowFieldEditor>();
    return m_fieldEditor.get();
}

void HVMainWindowControllerCocoa::windowWillClose(HVUIWindow*)
{
    HVServerListViewController* list = serverListController();
    const double offset = list ? list->scrollViewOffset() : 0;
    YLog(kHVMainWindowControllerCocoaTag, this, kYLogLevelDebug, "saving last server table offset: %f.", offset);
    saveFrame();
    YSmartPtr<YAppSettings> settings = store();
    if (!settings) return;
    settings->setObjectForKey(YNumber::numberWithFloat(float(offset)).get(), YStr("lastServerTableOffset").get());
    settings->synchronize();
}

void HVMainWindowControllerCocoa::windowDidResize(HVUIWindow*)
{
    saveFrame();
}

void HVMainWindowControllerCocoa::windowDidMove(HVUIWindow*)
{
    saveFrame();
}

void HVMainWindowControllerCocoa::windowDidResignKey(HVUIWindow*)
{
    if (HVServerListViewController* list = serverListController()) list->windowDidResignKey();
}

void HVMainWindowControllerCocoa::controlTextDidChange(HVTextField* field)
{
    if (!field || !m_serverListView) return;
    YSmartPtr<YString> text = field->stringValue() ? YSmartPtr<YString>(field->stringValue()->stringByTrimmingWhitespace().get())
                                                   : YStr("");
    m_serverListView->setSearchString(text);
    // The count only: what the user typed stays out of the log.
    HVServerListViewController* list = serverListController();
    if (list && list->cellData())
        YLog(kHVMainWindowControllerCocoaTag, this, kYLogLevelDebug, "search: %d rows shown.",
             int(list->cellData()->count()));
}

bool HVMainWindowControllerCocoa::controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector)
{
    // Escape in the search field shows the whole list again and hands the keyboard back to it.
    if (!field || field != m_toolbarSearchField.get() || selector != "cancelOperation:") return false;
    YSmartPtr<HVMainWindowControllerCocoa> keep(this);
    field->setStringValue(YStr("").get());
    controlTextDidChange(field);
    if (m_mainWindow) m_mainWindow->endEditingFor(nullptr);
    if (HVServerListViewController* list = serverListController()) list->focusOnList();
    return true;
}
