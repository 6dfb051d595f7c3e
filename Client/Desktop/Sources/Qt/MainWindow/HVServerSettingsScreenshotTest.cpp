// Screenshots of the per-server settings sheet on Qt offscreen, light and dark, opened over the
// main window as the user opens it: every section of a new VNC entry, the RDP entry's gateway
// section with its SSH pop-up open, an HVP entry, and a state with a validation error. Each is
// written into the build's screenshot folder and checked at what it must show.

#include "Client/Desktop/Sources/Models/Controls/HVTextFieldWithErrorSign.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/MainWindow/MainWindowScreenshotTestSupport.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include <string>

namespace {

class ServerSettingsScreenshot : public halvane::test::SettingsSheetShotFixture {
protected:
    QImage shoot(const std::string& state)
    {
        driver->settle();
        halvane::test::processQtPending();
        QImage image = halvane::test::writeScreenshot(HVQtBackend::widgetOf(sheet()), "serversettings-" + state +
                                                                                          (dark ? "-dark" : "-light"));
        EXPECT_FALSE(image.isNull());
        // The controls' side far from any control follows the appearance.
        if (!image.isNull()) EXPECT_EQ(QColor(image.pixel(image.width() - 4, image.height() / 2)).lightnessF() < 0.5, dark);
        return image;
    }
    HVView* controlOf(const char* key)
    {
        sheet()->focusControlWithItemID(YStr(key).get());
        YMutableArray* model = sheet()->form().items();
        for (const YSmartPtr<HVView>& view : sheet()->views().controlsView()->subviews()) {
            if (view->tag() <= 0 || uint64_t(view->tag()) >= model->count()) continue;
            YDictionary* item = YCastPtr<YDictionary>(model->objectAtIndex(uint64_t(view->tag())));
            YSmartPtr<YString> id = item->objectForKeyAs<YString>(YStr("id").get());
            if (id && std::string(id->UTF8String()) == key) return view.get();
        }
        return nullptr;
    }
};

TEST_P(ServerSettingsScreenshot, EverySectionOfANewVNCEntry)
{
    HVServerSettingsSheet* shown = openNew(&HVMainWindowController::newVNCServer);
    ASSERT_TRUE(shown);
    HVOutlineView* outline = shown->views().sectionsView();
    int shots = 0;
    for (int64_t row = 0; row < outline->numberOfRows(); ++row) {
        if (shown->outlineViewIsGroupItem(outline, outline->itemAtRow(row))) continue;
        outline->selectRowIndexes({row}, false);
        QImage image = shoot("vnc-section" + std::to_string(row));
        // The sheet is as wide as its texts, a fraction of a point included; the window rounds it.
        EXPECT_EQ(image.width(), int(std::lround(shown->frame().width * image.devicePixelRatio())));
        ++shots;
    }
    EXPECT_EQ(shots, 4);
}

TEST_P(ServerSettingsScreenshot, TheRDPGatewaySectionWithItsPopUpOpen)
{
    HVServerSettingsSheet* shown = openNew(&HVMainWindowController::newRDPServer);
    ASSERT_TRUE(shown);
    HVView* ssh = controlOf("ssh.tunnelUID");
    ASSERT_TRUE(ssh);
    shoot("rdp-gateway");
    auto* box = qobject_cast<QComboBox*>(HVQtBackend::widgetOf(ssh));
    ASSERT_TRUE(box);
    box->showPopup();
    driver->settle();
    halvane::test::processQtPending();
    QWidget* popup = box->view()->window();
    ASSERT_TRUE(popup && popup->isVisible());
    QImage list = halvane::test::writeScreenshot(popup, std::string("serversettings-rdp-gateway-popup") +
                                                            (dark ? "-dark" : "-light"));
    EXPECT_FALSE(list.isNull());
    EXPECT_EQ(box->count(), 3);
    box->hidePopup();
}

TEST_P(ServerSettingsScreenshot, AnHVPEntryAndAValidationError)
{
    HVServerSettingsSheet* shown = openNew(&HVMainWindowController::newHVPServer);
    ASSERT_TRUE(shown);
    shoot("hvp");
    shown->cancel();
    driver->settle();

    shown = openNew(&HVMainWindowController::newVNCServer);
    ASSERT_TRUE(shown);
    auto* name = YCastPtr<HVTextFieldWithErrorSign>(controlOf("name"));
    ASSERT_TRUE(name);
    // The user clears the field.
    QWidget* edit = HVQtBackend::widgetOf(name->textField());
    ASSERT_TRUE(edit);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(name->textField()->stringValue()->length(), 0u);
    EXPECT_TRUE(name->isErrorSignShown());
    EXPECT_FALSE(shown->views().saveButton()->isEnabled());
    shoot("vnc-error");
    ASSERT_TRUE(shown->views().sectionsView()->rowViewAtRow(0));
    EXPECT_TRUE(shown->views().sectionsView()->rowViewAtRow(0)->isSelected());
    EXPECT_EQ(shown->views().sectionsView()->selectedRow(), 0);
}

// The keys as the desktop delivers them: Return in a field of an invalid entry does nothing,
// Escape ends the sheet and the main window hears it after the sheet is gone.
TEST_P(ServerSettingsScreenshot, ReturnWaitsForAValidEntryAndEscapeCancels)
{
    HVServerSettingsSheet* shown = openNew(&HVMainWindowController::newVNCServer);
    ASSERT_TRUE(shown);
    auto* name = YCastPtr<HVTextFieldWithErrorSign>(controlOf("name"));
    ASSERT_TRUE(name);
    QWidget* field = HVQtBackend::widgetOf(name->textField());
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    halvane::test::processQtPending();
    EXPECT_EQ(sheet(), shown);
    EXPECT_FALSE(shown->isValid());
    QTest::keyClick(field, Qt::Key_Escape);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return controller->settingsEditors()->count() == 0; }, 30));
    EXPECT_FALSE(sheet());
    EXPECT_EQ(dispatcher->serverList()->serverCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Appearance, ServerSettingsScreenshot, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

} // namespace
