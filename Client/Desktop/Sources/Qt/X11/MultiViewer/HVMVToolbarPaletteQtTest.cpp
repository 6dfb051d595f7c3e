// The multi-viewer toolbar's palette on Qt under Xvfb with openbox: a right click on the window's
// tool bar (xdotool) offers "Customize Toolbar...", the palette opens as a sheet, a click on the
// navigation row and on Remove takes that control out of the window's tool bar at once, and the
// palette and the window are written as PNGs for review.

#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVToolbarController.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVToolbarPalette.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"
#include "Client/Desktop/Sources/Qt/X11/MultiViewer/HVMVQtFixture.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using namespace halvane::test;
using namespace halvane::test::multiviewer;

namespace {

std::string paletteAt(QPoint point)
{
    return std::to_string(point.x()) + " " + std::to_string(point.y());
}

class MVToolbarPaletteQt : public MultiViewerQtFixture {
protected:
    void SetUp() override
    {
        MultiViewerQtFixture::SetUp();
        YAppSettings::sharedSettings()->removeObjectForKey(YStr("NSToolbar Configuration HVMultiViewerToolbar").get());
    }
    void TearDown() override
    {
        if (user_.joinable()) user_.join();
        MultiViewerQtFixture::TearDown();
        YAppSettings::sharedSettings()->removeObjectForKey(YStr("NSToolbar Configuration HVMultiViewerToolbar").get());
    }
    void start()
    {
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        array->addObject(vnc("Office").get());
        controller_ = YMake<HVMultiViewerController>(array.get(), list_.get(), &dispatcher_);
        ASSERT_TRUE(controller_->start());
    }
    QToolBar* toolBar() const { return HVQtBackend::widgetOf(window()->window())->findChild<QToolBar*>(); }
    // The xdotool command, off the main thread: a menu's own loop runs meanwhile.
    void userDoes(const std::string& command)
    {
        if (user_.joinable()) user_.join();
        user_ = std::thread([command] {
            std::string out;
            qtX11Display()->run(command, 10, &out);
        });
    }
    std::thread user_;
};

} // namespace

TEST_F(MVToolbarPaletteQt, TheToolBarsContextMenuOpensThePaletteWhoseRemoveTakesTheItemOut)
{
    start();
    QToolBar* tools = toolBar();
    ASSERT_TRUE(tools);
    QWidget* shown = HVQtBackend::widgetOf(window()->window());
    ASSERT_TRUE(processQtUntil(
        [&] {
            return tools->isVisible() && tools->actions().size() == 7 && shown->windowHandle() &&
                   shown->windowHandle()->isExposed() && shown->isActiveWindow();
        },
        30));
    HVMVToolbarController* toolbar = window()->toolbarController();

    // The flexible space's middle is the tool bar's own, not a control's.
    QWidget* flexible = tools->widgetForAction(tools->actions()[3]);
    ASSERT_TRUE(flexible);
    const QPoint gap = flexible->mapToGlobal(flexible->rect().center());
    // When the context menu shows, the user clicks its one entry.
    std::atomic<bool> chosen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Clicked only once the menu is on the screen, where the click can reach it.
        if (!menu || chosen || menu->actions().isEmpty() || !menu->windowHandle() || !menu->windowHandle()->isExposed())
            return;
        QAction* entry = menu->actions().front();
        if (entry->text() != "Customize Toolbar...") return;
        chosen = true;
        userDoes("xdotool mousemove " + paletteAt(menu->mapToGlobal(menu->actionGeometry(entry).center())) + " click 1");
    });
    watch.start(5);
    userDoes("xdotool mousemove " + paletteAt(gap) + " click 3");
    ASSERT_TRUE(processQtUntil([&] { return toolbar->palette() && window()->window()->attachedSheet(); }, 30))
        << "the palette never opened";
    watch.stop();
    HVMVToolbarPalette* palette = toolbar->palette();
    QWidget* sheet = HVQtBackend::widgetOf(palette->window());
    ASSERT_TRUE(processQtUntil([&] { return sheet->isVisible(); }, 30));

    // The navigation row, then Remove.
    HVView* row = palette->itemsTable()->viewAtColumnRow(0, 0, true);
    QWidget* rowWidget = row ? HVQtBackend::widgetOf(row) : nullptr;
    ASSERT_TRUE(rowWidget);
    userDoes("xdotool mousemove " + paletteAt(rowWidget->mapToGlobal(rowWidget->rect().center())) + " click 1");
    ASSERT_TRUE(processQtUntil([&] { return palette->removeButton()->isEnabled(); }, 30));
    QWidget* remove = HVQtBackend::widgetOf(palette->removeButton());
    userDoes("xdotool mousemove " + paletteAt(remove->mapToGlobal(remove->rect().center())) + " click 1");
    ASSERT_TRUE(processQtUntil([&] { return toolBar()->actions().size() == 6; }, 30));
    EXPECT_EQ(toolbar->toolbar()->itemIdentifiers().front(), HVMVToolbarController::kConnect);
    EXPECT_EQ(palette->offeredItems().back(), HVMVToolbarController::kNavigation);
    processQtPending();
    EXPECT_FALSE(shot("multiviewer-qt-toolbar-palette", palette->window()).isNull());

    QWidget* done = HVQtBackend::widgetOf(palette->doneButton());
    userDoes("xdotool mousemove " + paletteAt(done->mapToGlobal(done->rect().center())) + " click 1");
    ASSERT_TRUE(processQtUntil([&] { return !window()->window()->attachedSheet() && !sheet->isVisible(); }, 30));
    processQtPending();
    EXPECT_FALSE(shot("multiviewer-qt-toolbar-customised").isNull());
}
