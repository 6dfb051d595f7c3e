// Screenshots of the viewer window's two sheets on Qt offscreen, light and dark: the lock-message
// requester (Return in its field answers OK, Escape Cancel, as Qt delivers the keys) and the
// print sheet with printers and without. Each picture is written into the build's screenshot
// folder and checked for what it must show.

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Models/Controls/HVStringRequester.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerPrintSheetController.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The parameter selects the appearance: true runs a test in dark, false in light.
class ViewerSheetsScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        halvane::test::testHome();
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        // The palette belongs to the whole application. It is set before update() and before any
        // window is made, so everything built afterwards starts in the wanted appearance.
        QApplication::setPalette(halvane::test::screenshotPalette(dark));
        HVQtAppearance::update();
        parent = YMake<HVUIWindow>(YRect{100, 300, 640, 400});
        parent->makeKeyAndOrderFront();
        driver->settle();
    }
    // Undoes what SetUp changed for the whole process: palette, dark flag and shared backend. The
    // parent is closed first, while the backend is still in place.
    void TearDown() override
    {
        parent->close();
        QApplication::setPalette(halvane::test::screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    QImage shot(QWidget* widget, const char* state) const
    {
        // Lets pending layout and paint events run, or the picture could show a half-built sheet.
        // The state "print-none" in dark is written as "viewer-sheet-print-none-dark".
        halvane::test::processQtPending();
        return halvane::test::writeScreenshot(widget, std::string("viewer-sheet-") + state + (dark ? "-dark" : "-light"));
    }
    // The sheet's window background follows the appearance.
    bool backgroundIsDark(const QImage& image) const { return QColor(image.pixel(4, 4)).lightnessF() < 0.5; }
    // Makes the controller from a property dictionary, as its constructor expects. An empty list
    // still yields a "printerNames" entry holding an empty array, so the case without printers is
    // a present but empty list, not a missing key.
    YSmartPtr<HVViewerPrintSheetController> printSheet(std::initializer_list<const char*> printers)
    {
        YSmartPtr<YMutableArray> names = YMutableArray::array();
        for (const char* name : printers) names->addObject(YStr(name).get());
        YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
        properties->setObjectForKey(names.get(), YStr("printerNames").get());
        properties->setObjectForKey(YStr("Quarterly report.pdf").get(), YStr("documentTitle").get());
        return YMake<HVViewerPrintSheetController>(properties.get());
    }

    // Declared before the parent window, so the driver is destroyed after this fixture has let go
    // of the window.
    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
    YSmartPtr<HVUIWindow> parent;
};

// Gives the cases readable endings, such as ThePrintSheetWithoutPrinters/dark instead of a bare
// index.
std::string appearanceName(const testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; }

} // namespace

TEST_P(ViewerSheetsScreenshot, TheLockMessageRequesterAnswersReturnAndEscape)
{
    // Collects the answers of both requesters in order. The callbacks hold it by reference, so it
    // is declared ahead of them.
    std::vector<int64_t> codes;
    YSmartPtr<HVStringRequester> requester = HVStringRequester::lockMessageRequester();
    requester->beginSheetForWindow(parent.get(), [&](int64_t code) { codes.push_back(code); });
    QWidget* sheet = HVQtBackend::widgetOf(requester->window());
    QImage image = shot(sheet, "lock-message");
    ASSERT_FALSE(image.isNull());
    // A sheet is a window of its own here: its title says what it asks for.
    EXPECT_EQ(sheet->windowTitle().toStdString(), "Lock Message");
    EXPECT_EQ(image.size(), QSize(420, 120));
    EXPECT_EQ(backgroundIsDark(image), dark);
    auto* field = qobject_cast<QLineEdit*>(HVQtBackend::widgetOf(requester->textField()));
    ASSERT_TRUE(field);
    // The 17 characters are exactly "Screen locked by " with its trailing space; what follows is
    // left unchecked.
    EXPECT_EQ(field->text().left(17).toStdString(), "Screen locked by ");

    // Code 36 is the Return key and code 53, further down, is Escape. Both are sent to the text
    // field, since the keys have to work while the user is typing there.
    driver->pressKey(requester->textField(), 36);
    EXPECT_EQ(codes, std::vector<int64_t>{0}) << "0 is OK";
    // The first requester has already answered, so Escape needs a fresh one. The list is not
    // cleared: the final {0, 1} also shows that the first callback ran only once.
    YSmartPtr<HVStringRequester> again = HVStringRequester::lockMessageRequester();
    again->beginSheetForWindow(parent.get(), [&](int64_t code) { codes.push_back(code); });
    // No picture is taken of this sheet, so nothing else has run its pending events before the key
    // press.
    driver->settle();
    driver->pressKey(again->textField(), 53);
    EXPECT_EQ(codes, (std::vector<int64_t>{0, 1})) << "1 is Cancel";
}

TEST_P(ViewerSheetsScreenshot, ThePrintSheetWithPrinters)
{
    YSmartPtr<HVViewerPrintSheetController> sheet = printSheet({"Office Laser", "Hall Inkjet"});
    sheet->beginSheetForWindow(parent.get(), nullptr);
    QImage image = shot(HVQtBackend::widgetOf(sheet->window()), "print-printers");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(HVQtBackend::widgetOf(sheet->window())->windowTitle().toStdString(), "Print");
    EXPECT_EQ(image.size(), QSize(440, 190));
    EXPECT_EQ(backgroundIsDark(image), dark);
    auto* selector = qobject_cast<QComboBox*>(HVQtBackend::widgetOf(sheet->printerSelector()));
    ASSERT_TRUE(selector);
    EXPECT_TRUE(selector->isEnabled());
    // The first name in the list is the one preselected.
    EXPECT_EQ(selector->currentText().toStdString(), "Office Laser");
    auto* print = qobject_cast<QAbstractButton*>(HVQtBackend::widgetOf(sheet->printButton()));
    ASSERT_TRUE(print);
    // With a printer available, printing is the choice already made; without one, the next test
    // expects opening the document instead.
    EXPECT_TRUE(print->isChecked());
    // Ends the sheet before TearDown closes the window it belongs to.
    sheet->cancelAction();
}

TEST_P(ViewerSheetsScreenshot, ThePrintSheetWithoutPrinters)
{
    YSmartPtr<HVViewerPrintSheetController> sheet = printSheet({});
    sheet->beginSheetForWindow(parent.get(), nullptr);
    QImage image = shot(HVQtBackend::widgetOf(sheet->window()), "print-none");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(backgroundIsDark(image), dark);
    auto* selector = qobject_cast<QComboBox*>(HVQtBackend::widgetOf(sheet->printerSelector()));
    ASSERT_TRUE(selector);
    // The selector stays in the sheet without printers, but it is disabled and its text explains
    // why.
    EXPECT_FALSE(selector->isEnabled());
    EXPECT_EQ(selector->currentText().toStdString(), "No printers available");
    auto* open = qobject_cast<QAbstractButton*>(HVQtBackend::widgetOf(sheet->openDocumentButton()));
    auto* dialog = qobject_cast<QAbstractButton*>(HVQtBackend::widgetOf(sheet->openPrintDialogButton()));
    ASSERT_TRUE(open && dialog);
    EXPECT_TRUE(open->isChecked());
    // The print dialog choice cannot be picked without a printer, so opening the document is the
    // one checked.
    EXPECT_FALSE(dialog->isEnabled());
    sheet->cancelAction();
}

// Runs each of the three tests twice, light and then dark, which makes six cases.
INSTANTIATE_TEST_SUITE_P(Appearances, ViewerSheetsScreenshot, testing::Values(false, true), appearanceName);
