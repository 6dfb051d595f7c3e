// The two sheets of a viewer window on the fake back end: the lock message asked when the user
// locks the remote screen (its default names the user; Return is OK and Escape Cancel; blank text
// locks without a message; Cancel clears the pending lock; unlocking needs no sheet), and the
// print sheet of a remote job with and without printers.

#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/ViewerTestSupport.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerPrintSheetController.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::ViewerModelDelegate;
using halvane::test::ViewerModelSession;

// A session that offers the screen lock and writes down what it is asked.
class SheetsLockingSession : public ViewerModelSession {
public:
    SheetsLockingSession() { offersLocking = true; }
    void setScreenLocked(bool lock, const YString* message) override
    {
        locks.push_back(std::string(lock ? "lock " : "unlock ") + (message ? message->UTF8String() : "(none)"));
        locked = lock;
    }
    std::vector<std::string> locks;
};

// The viewer's concrete half that asks its window controller for the lock message.
class SheetsViewer : public halvane::test::ViewerModelViewer {
public:
    using ViewerModelViewer::ViewerModelViewer;
    void requestLockMessage() override
    {
        if (controller) controller->requestLockMessage();
    }
    HVViewerWindowController* controller = nullptr;
};

std::string text(const YString* value) { return value && value->UTF8String() ? value->UTF8String() : "<null>"; }

// The name the passwd entry gives the user running the tests.
std::string expectedUserName()
{
    const passwd* entry = getpwuid(geteuid());
    std::string full = entry && entry->pw_gecos ? entry->pw_gecos : "";
    full = full.substr(0, full.find(','));
    return full.empty() && entry ? entry->pw_name : full;
}

class ViewerWindowSheetsTest : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::testHome();
        backend = HVFakeBackend::install();
        backend->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
        driver = makeFakeRoleDriver();
        delegate->session = session;
        session->entry = RFBServerSettings::settingsWithType(YStr("connectionTypeVNC"), YStr("Desk"), YStr("127.0.0.1"));
        viewer = YMake<SheetsViewer>(delegate.get());
        controller = YMake<HVViewerWindowController>(viewer.get(), YRect{100, 100, 800, 600});
        controller->loadWindow();
        viewer->controller = controller.get();
    }
    void TearDown() override
    {
        viewer->controller = nullptr;
        controller->window()->close();
        HVUIBackend::setShared(nullptr);
    }
    // Clicks the button of the sheet shown on the viewer window that bears the title.
    void clickSheetButton(const char* title)
    {
        HVUIWindow* sheet = controller->window()->attachedSheet();
        YSmartPtr<HVButton> found;
        for (const YSmartPtr<HVView>& view : sheet ? sheet->contentView()->subviews() : std::vector<YSmartPtr<HVView>>{})
            if (auto* button = YCastPtr<HVButton>(view.get()); button && text(button->title()) == title) found = button;
        ASSERT_TRUE(found) << title;
        driver->click(found.get());
    }
    // The editable field of the sheet shown on the viewer window.
    HVTextField* sheetField() const
    {
        HVUIWindow* sheet = controller->window()->attachedSheet();
        for (const YSmartPtr<HVView>& view : sheet ? sheet->contentView()->subviews() : std::vector<YSmartPtr<HVView>>{})
            if (auto* field = YCastPtr<HVTextField>(view.get()); field && field->isEditable()) return field;
        return nullptr;
    }

    YSmartPtr<HVFakeBackend> backend;
    std::unique_ptr<HVRoleDriver> driver;
    YSmartPtr<SheetsLockingSession> session = YMake<SheetsLockingSession>();
    YSmartPtr<ViewerModelDelegate> delegate = YMake<ViewerModelDelegate>();
    YSmartPtr<SheetsViewer> viewer;
    YSmartPtr<HVViewerWindowController> controller;
};

} // namespace

// "screenLock" asks for the message in a sheet whose default names the user; Return is OK and
// locks with the field's text; "screenUnlock" unlocks without a sheet.
TEST_F(ViewerWindowSheetsTest, TheLockMessageSheetLocksWithTheTextOnReturn)
{
    LogCapture log;
    viewer->performAction("screenLock");
    HVTextField* field = sheetField();
    ASSERT_TRUE(field);
    EXPECT_EQ(text(field->stringValue()), "Screen locked by " + expectedUserName());
    EXPECT_TRUE(log.contains("LockMessageRequester", kYLogLevelDebug, "init."));
    field->setStringValue(YStr("  Back at ten\n").get());
    driver->pressKey(field, 36);
    EXPECT_FALSE(controller->window()->attachedSheet());
    EXPECT_EQ(session->locks, std::vector<std::string>{"lock Back at ten"});
    EXPECT_TRUE(viewer->isScreenLockPending());
    EXPECT_TRUE(log.contains("ViewerWindow", kYLogLevelInfo, "requester: message ready."));
    EXPECT_TRUE(log.contains("LockMessageRequester", kYLogLevelInfo, "ok."));

    viewer->screenLockStateReported();
    viewer->performAction("screenUnlock");
    EXPECT_FALSE(controller->window()->attachedSheet());
    EXPECT_EQ(session->locks.back(), "unlock (none)");
}

// Spaces and line breaks alone lock without a message; Escape cancels and clears the pending
// mark without locking.
TEST_F(ViewerWindowSheetsTest, BlankTextLocksWithoutAMessageAndEscapeCancels)
{
    viewer->performAction("screenLock");
    ASSERT_TRUE(sheetField());
    sheetField()->setStringValue(YStr(" \n\t \r\n").get());
    driver->pressKey(sheetField(), 36);
    EXPECT_EQ(session->locks, std::vector<std::string>{"lock (none)"});

    session->locked = false;
    viewer->screenLockStateReported();
    LogCapture log;
    viewer->performAction("screenLock");
    ASSERT_TRUE(sheetField());
    driver->pressKey(sheetField(), 53);
    EXPECT_FALSE(controller->window()->attachedSheet());
    EXPECT_EQ(session->locks.size(), 1u);
    EXPECT_FALSE(viewer->isScreenLockPending());
    EXPECT_TRUE(log.contains("ViewerWindow", kYLogLevelInfo, "requester: canceled."));
}

// With printers the first is selected and OK answers print on it, or on the one chosen; a job
// without a title shows "???".
TEST_F(ViewerWindowSheetsTest, ThePrintSheetWithPrintersPrintsOnTheSelectedOne)
{
    std::vector<std::pair<int64_t, int64_t>> answers;
    YSmartPtr<YArray> printers = YArray::arrayWithObjects({YStr("Office Laser").get(), YStr("Hall Inkjet").get()});
    controller->showPrintDialog(printers.get(), nullptr,
                                [&](int64_t action, int64_t printer) { answers.emplace_back(action, printer); });
    HVUIWindow* sheet = controller->window()->attachedSheet();
    ASSERT_TRUE(sheet);
    std::vector<std::string> labels;
    for (const YSmartPtr<HVView>& view : sheet->contentView()->subviews())
        if (auto* field = YCastPtr<HVTextField>(view.get())) labels.push_back(text(field->stringValue()));
    EXPECT_EQ(labels, (std::vector<std::string>{"Document:", "???"}));
    LogCapture log;
    clickSheetButton("OK");
    EXPECT_EQ(answers, (std::vector<std::pair<int64_t, int64_t>>{{0, 0}}));
    EXPECT_TRUE(log.contains("ViewerWindow", kYLogLevelInfo, "print sheet: ok."));
    EXPECT_TRUE(log.contains("PrintSheet", kYLogLevelInfo, "ok."));

    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    properties->setObjectForKey(printers.get(), YStr("printerNames").get());
    properties->setObjectForKey(YStr("Invoice.pdf").get(), YStr("documentTitle").get());
    YSmartPtr<HVViewerPrintSheetController> direct = YMake<HVViewerPrintSheetController>(properties.get());
    EXPECT_EQ(text(direct->titleField()->stringValue()), "Invoice.pdf");
    EXPECT_TRUE(direct->printButton()->state());
    EXPECT_TRUE(direct->printerSelector()->isEnabled());
    EXPECT_FALSE(direct->openPrintDialogButton()->isEnabled());
    direct->printerSelector()->performSelectItem(1);
    EXPECT_EQ(direct->printerIndex(), 1);
    direct->openDocumentButton()->performClick();
    EXPECT_EQ(direct->actionIndex(), HVViewerPrintSheetController::kActionOpenDocument);
    EXPECT_FALSE(direct->printButton()->state());
}

// Without printers the selector says so and is off, only "Open document" can be chosen and is
// chosen, so OK opens the document rather than dropping the job; Cancel answers (-1, -1).
TEST_F(ViewerWindowSheetsTest, WithoutPrintersThePrintSheetOpensTheDocument)
{
    std::vector<std::pair<int64_t, int64_t>> answers;
    auto record = [&](int64_t action, int64_t printer) { answers.emplace_back(action, printer); };
    YSmartPtr<HVViewerPrintSheetController> sheet = YMake<HVViewerPrintSheetController>(nullptr);
    EXPECT_FALSE(sheet->printButton()->isEnabled());
    EXPECT_FALSE(sheet->printerSelector()->isEnabled());
    EXPECT_EQ(text(sheet->printerSelector()->titleOfSelectedItem()), "No printers available");
    EXPECT_FALSE(sheet->openPrintDialogButton()->isEnabled());
    EXPECT_TRUE(sheet->openDocumentButton()->isEnabled());
    EXPECT_TRUE(sheet->openDocumentButton()->state());
    EXPECT_EQ(sheet->actionIndex(), HVViewerPrintSheetController::kActionOpenDocument);

    controller->showPrintDialog(YArray::array().get(), YStr("Report").get(), record);
    HVUIWindow* shown = controller->window()->attachedSheet();
    ASSERT_TRUE(shown);
    clickSheetButton("OK");
    controller->showPrintDialog(nullptr, YStr("Report").get(), record);
    LogCapture log;
    shown = controller->window()->attachedSheet();
    ASSERT_TRUE(shown);
    clickSheetButton("Cancel");
    EXPECT_EQ(answers, (std::vector<std::pair<int64_t, int64_t>>{{2, 0}, {-1, -1}}));
    EXPECT_TRUE(log.contains("ViewerWindow", kYLogLevelInfo, "print sheet: canceled."));
}
