// Tab on the per-server settings sheet, on Qt offscreen, the keys pressed in the focused widget as
// the desktop delivers them: from the sections column through every field of the shown section
// to Save and Cancel in reading order, round to the column again, and back the same way with
// Shift+Tab, in every section of a new VNC entry and of a stored RDP entry. Fields that a choice
// shows join the walk where they stand; a disabled Save is passed over. What Tab can reach is
// taken from Qt itself: every shown, enabled widget that takes the focus by Tab.

#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/MainWindow/MainWindowScreenshotTestSupport.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

class ServerSettingsTabOrder : public halvane::test::SettingsSheetShotFixture {
protected:
    // The sheet once it is the active window, as the sheet the user opened becomes (none when it
    // does not: its controls showed as windows of their own on the way and took the keyboard).
    HVServerSettingsSheet* activeSheet()
    {
        driver->settle();
        if (!sheet()) return nullptr;
        return halvane::test::processQtUntil([&] { return sheetWidget()->isActiveWindow(); }) ? sheet() : nullptr;
    }
    HVServerSettingsSheet* openNewVNCEntry()
    {
        showMainWindow();
        controller->newVNCServer();
        return activeSheet();
    }
    HVServerSettingsSheet* openStoredRDPEntry()
    {
        showMainWindow();
        YSmartPtr<RFBServerSettings> made = RFBServerSettings::settingsWithType(
            YStr("connectionTypeRDP").get(), YStr("Office").get(), YStr("127.0.0.1").get());
        made->setCredentialStore(keychain);
        dispatcher->serverList()->saveServer(made);
        controller->editServer(dispatcher->serverList()->storedServerWithUID(made->serverUid()));
        return activeSheet();
    }
    QWidget* sheetWidget() { return HVQtBackend::widgetOf(sheet()); }
    QWidget* column() { return HVQtBackend::widgetOf(sheet()->views().sectionsView()); }
    // The widget that edits the item: a text field's own line edit, or the control.
    QWidget* widgetOfItem(const char* key)
    {
        YMutableArray* model = sheet()->form().items();
        for (const YSmartPtr<HVView>& view : sheet()->views().controlsView()->subviews()) {
            if (view->tag() <= 0 || uint64_t(view->tag()) >= model->count()) continue;
            YDictionary* item = YCastPtr<YDictionary>(model->objectAtIndex(uint64_t(view->tag())));
            YSmartPtr<YString> id = item->objectForKeyAs<YString>(YStr("id").get());
            if (!id || std::string(id->UTF8String()) != key) continue;
            if (auto* container = YCastPtr<HVTextFieldWithErrorSign>(view.get()))
                return HVQtBackend::widgetOf(container->textField());
            return HVQtBackend::widgetOf(view.get());
        }
        return nullptr;
    }
    // Every widget of the sheet that Tab can give the focus to now, as Qt decides it.
    std::set<QWidget*> tabStops()
    {
        std::set<QWidget*> stops;
        for (QWidget* widget : sheetWidget()->findChildren<QWidget*>())
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(sheetWidget()) && widget->isEnabled())
                stops.insert(widget);
        return stops;
    }
    QRect place(QWidget* widget) { return QRect(widget->mapTo(sheetWidget(), QPoint(0, 0)), widget->size()); }
    std::string describe(QWidget* widget)
    {
        if (!widget) return "nothing";
        const QRect frame = place(widget);
        return std::string(widget->metaObject()->className()) + " at " + std::to_string(frame.x()) + "," +
               std::to_string(frame.y());
    }
    // Reading order: the next one lies clearly lower, or in the same row (its top within half the
    // previous one's height) further right, or inside the previous one (the rows of a list after
    // the list).
    static bool readsAfter(const QRect& previous, const QRect& next)
    {
        const bool below = next.top() >= previous.top() + previous.height() / 2;
        const bool besideRight = std::abs(next.top() - previous.top()) * 2 < previous.height() && next.left() > previous.left();
        return below || besideRight || previous.contains(next.topLeft());
    }
    // Tab (or Shift+Tab) pressed that often in whatever has the focus; what has it after each.
    std::vector<QWidget*> press(size_t count, bool backwards)
    {
        std::vector<QWidget*> focused;
        for (size_t i = 0; i < count; ++i) {
            QWidget* target = sheetWidget()->focusWidget();
            if (!target) break;
            if (backwards) QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
            else QTest::keyClick(target, Qt::Key_Tab);
            halvane::test::processQtPending();
            focused.push_back(sheetWidget()->focusWidget());
        }
        return focused;
    }
    // Walks the shown section from the sections column round to it again, checks the order and
    // the way back, and answers the walk (the column first).
    std::vector<QWidget*> checkWalk(const std::string& what)
    {
        column()->setFocus(Qt::TabFocusReason);
        const std::set<QWidget*> stops = tabStops();
        std::vector<QWidget*> forward = press(stops.size(), false);
        EXPECT_EQ(forward.size(), stops.size()) << what;
        if (forward.empty()) return {};
        EXPECT_EQ(forward.back(), column()) << what << ": Tab goes round to the sections column";
        std::vector<QWidget*> walk{column()};
        walk.insert(walk.end(), forward.begin(), forward.end() - 1);
        // As many stops as Tab can reach, and each of them: every one once.
        EXPECT_EQ(std::set<QWidget*>(walk.begin(), walk.end()), stops) << what;
        for (size_t i = 1; i < walk.size(); ++i)
            EXPECT_TRUE(readsAfter(place(walk[i - 1]), place(walk[i])))
                << what << ": " << describe(walk[i - 1]) << " then " << describe(walk[i]);
        std::vector<QWidget*> back = press(stops.size(), true);
        std::vector<QWidget*> reversed(walk.rbegin(), walk.rend() - 1);
        reversed.push_back(column());
        EXPECT_EQ(back, reversed) << what << ": Shift+Tab walks back the same way";
        return walk;
    }
    // Walks every section that can be selected; the number of sections.
    int checkEverySection(const std::string& entry)
    {
        HVOutlineView* outline = sheet()->views().sectionsView();
        int sections = 0;
        for (int64_t row = 0; row < outline->numberOfRows(); ++row) {
            if (sheet()->outlineViewIsGroupItem(outline, outline->itemAtRow(row))) continue;
            outline->selectRowIndexes({row}, false);
            driver->settle();
            // The new controls do not show as windows of their own on the way: the sheet keeps
            // the keyboard.
            EXPECT_TRUE(sheetWidget()->isActiveWindow()) << entry << " section " << row;
            std::vector<QWidget*> walk = checkWalk(entry + " section " + std::to_string(row));
            // The column, a control at least, Cancel.
            EXPECT_GE(walk.size(), 3u) << entry << " section " << row;
            ++sections;
        }
        return sections;
    }
    static bool contains(const std::vector<QWidget*>& walk, QWidget* widget)
    {
        return std::find(walk.begin(), walk.end(), widget) != walk.end();
    }
};

TEST_P(ServerSettingsTabOrder, ANewVNCEntryWalksEverySectionInReadingOrderAndPassesOverADisabledSave)
{
    HVServerSettingsSheet* shown = openNewVNCEntry();
    ASSERT_TRUE(shown);
    // A new entry opens with its name to be typed.
    EXPECT_EQ(sheetWidget()->focusWidget(), widgetOfItem("name"));
    EXPECT_EQ(checkEverySection("vnc"), 4);

    // A new entry cannot be saved yet: Tab goes from the last field straight to Cancel.
    shown->views().sectionsView()->selectRowIndexes({0}, false);
    driver->settle();
    ASSERT_FALSE(shown->views().saveButton()->isEnabled());
    std::vector<QWidget*> walk = checkWalk("vnc connection, not valid");
    QWidget* save = HVQtBackend::widgetOf(shown->views().saveButton());
    QWidget* cancel = HVQtBackend::widgetOf(shown->views().cancelButton());
    EXPECT_FALSE(contains(walk, save));
    EXPECT_EQ(walk.back(), cancel);
}

TEST_P(ServerSettingsTabOrder, AStoredRDPEntryWalksEverySectionAndTheFieldsAChoiceShowsJoinWhereTheyStand)
{
    HVServerSettingsSheet* shown = openStoredRDPEntry();
    ASSERT_TRUE(shown);
    EXPECT_EQ(checkEverySection("rdp"), 6);

    // A valid entry: Save stands before Cancel.
    std::vector<QWidget*> walk = checkWalk("rdp");
    ASSERT_GE(walk.size(), 2u);
    EXPECT_EQ(walk[walk.size() - 2], HVQtBackend::widgetOf(shown->views().saveButton()));

    // A custom desktop size shows its width and height right under the size pop-up.
    shown->focusControlWithItemID(YStr("rdp.desktopSizeProfile").get());
    driver->settle();
    EXPECT_FALSE(widgetOfItem("rdp.desktopWidth"));
    auto* sizes = qobject_cast<QComboBox*>(widgetOfItem("rdp.desktopSizeProfile"));
    ASSERT_TRUE(sizes);
    sizes->setFocus(Qt::TabFocusReason);
    // The last size is the custom one.
    QTest::keyClick(sizes, Qt::Key_End);
    driver->settle();
    QWidget* width = widgetOfItem("rdp.desktopWidth");
    QWidget* height = widgetOfItem("rdp.desktopHeight");
    ASSERT_TRUE(width && height);
    // The rebuilt form keeps the focus on the pop-up; the new fields come next.
    QWidget* rebuiltSizes = widgetOfItem("rdp.desktopSizeProfile");
    EXPECT_EQ(sheetWidget()->focusWidget(), rebuiltSizes);
    EXPECT_EQ(press(2, false), (std::vector<QWidget*>{width, height}));
    walk = checkWalk("rdp custom size");
    const size_t at = size_t(std::find(walk.begin(), walk.end(), rebuiltSizes) - walk.begin());
    ASSERT_LT(at + 2, walk.size());
    EXPECT_EQ(walk[at + 1], width);
    EXPECT_EQ(walk[at + 2], height);

    // The sheet with the focus on the width after some Tabs.
    column()->setFocus(Qt::TabFocusReason);
    press(at + 1, false);
    ASSERT_EQ(sheetWidget()->focusWidget(), width);
    // Tab selects the field's text, ready to be typed over.
    EXPECT_TRUE(width->hasFocus());
    EXPECT_EQ(qobject_cast<QLineEdit*>(width)->selectedText(), QStringLiteral("1024"));
    driver->settle();
    QImage image = halvane::test::writeScreenshot(sheetWidget(), "serversettings-taborder-rdp-width-light");
    EXPECT_FALSE(image.isNull());
}

INSTANTIATE_TEST_SUITE_P(Light, ServerSettingsTabOrder, testing::Values(false),
                         [](const testing::TestParamInfo<bool>&) { return "Light"; });

} // namespace
