// Every text of the main window and of the settings sheet's sections (a new VNC, RDP and VESK
// entry) fits the control that shows it, in the light appearance, at 96 dpi and, in a second run
// of this program with Qt's logical dpi at 144, at 144 dpi. The sheets are written into the
// screenshot folder.

#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSheet.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/HVQtTextFit.h"
#include "Client/Desktop/Sources/Qt/MainWindow/MainWindowScreenshotTestSupport.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

std::string dpiName()
{
    return std::to_string(int(QGuiApplication::primaryScreen()->logicalDotsPerInch() *
                              QGuiApplication::primaryScreen()->devicePixelRatio() + 0.5)) + "dpi";
}

class LayoutsFit : public halvane::test::SettingsSheetShotFixture {
protected:
    // Every section of the sheet a new entry of the kind opens, each one's texts checked.
    void expectEverySectionFits(void (HVMainWindowController::*make)(), const std::string& kind)
    {
        HVServerSettingsSheet* shown = openNew(make);
        ASSERT_TRUE(shown);
        HVOutlineView* outline = shown->views().sectionsView();
        for (int64_t row = 0; row < outline->numberOfRows(); ++row) {
            if (shown->outlineViewIsGroupItem(outline, outline->itemAtRow(row))) continue;
            outline->selectRowIndexes({row}, false);
            driver->settle();
            halvane::test::processQtPending();
            QWidget* drawn = HVQtBackend::widgetOf(shown);
            halvane::test::writeScreenshot(drawn, "fit-" + kind + "-section" + std::to_string(row) + "-" + dpiName());
            EXPECT_EQ(joined(halvane::test::clippedTexts(drawn)), "") << kind << " section " << row;
        }
        shown->cancel();
        driver->settle();
    }
};

} // namespace

// The check itself: a label cut by its width and one cut by its height are told, one with room
// is not.
TEST_P(LayoutsFit, TheCheckTellsACutLabel)
{
    YSmartPtr<HVUIWindow> shown = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    auto label = [&](YRect frame) {
        YSmartPtr<HVTextField> field = YMake<HVTextField>(frame);
        field->setEditable(false);
        field->setBezeled(false);
        HVTextStyle style;
        style.fontSize = 13;
        field->setTextStyle(style);
        field->setStringValue(shotText("Username:").get());
        shown->contentView()->addSubview(field);
    };
    label(YRect{10, 10, 200, 20});
    shown->makeKeyAndOrderFront();
    halvane::test::processQtPending();
    EXPECT_EQ(joined(halvane::test::clippedTexts(HVQtBackend::widgetOf(shown))), "");
    label(YRect{10, 40, 30, 20});
    label(YRect{10, 70, 200, 6});
    halvane::test::processQtPending();
    EXPECT_EQ(halvane::test::clippedTexts(HVQtBackend::widgetOf(shown)).size(), 2u);
    shown->close();
}

TEST_P(LayoutsFit, TheMainWindowsTexts)
{
    entry("Build Server", "192.168.7.20");
    window()->setFrame(YRect{0, 0, 1000, 560});
    window()->makeKeyAndOrderFront();
    driver->settle();
    halvane::test::processQtPending();
    std::printf("layouts at %s\n", dpiName().c_str());
    EXPECT_EQ(joined(halvane::test::clippedTexts(HVQtBackend::widgetOf(window()))), "");
}

TEST_P(LayoutsFit, EverySectionOfTheSettingsSheets)
{
    expectEverySectionFits(&HVMainWindowController::newVNCServer, "vnc");
    expectEverySectionFits(&HVMainWindowController::newRDPServer, "rdp");
    expectEverySectionFits(&HVMainWindowController::newHVPServer, "hvp");
}

// The light cases above once more in a run of this program whose Qt takes a logical dpi of 144
// (Qt reads it once, when the application starts); that run's filter leaves this case out.
TEST(LayoutsFitAt144Dpi, TheLightCasesOnceMore)
{
    const std::string output = halvane::test::runThisProgramAt144Dpi("Appearance/LayoutsFit.*/Light");
    EXPECT_NE(output.find("144dpi"), std::string::npos) << output;
    EXPECT_NE(output.find("[  PASSED  ] 3 tests"), std::string::npos) << output;
    EXPECT_NE(output.find("exit 0"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Appearance, LayoutsFit, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });
