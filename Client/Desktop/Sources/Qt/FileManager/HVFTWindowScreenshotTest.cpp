// The transfers window on Qt offscreen, light and dark, with one copy in each state: starting,
// counting its size, a quarter sent, cancelled, and a finished receive; written into the build's
// screenshot folder.

#include "Client/Desktop/Sources/Windows/FileManager/HVCocoaFileTransferSupervisor.h"
#include "Client/Desktop/Sources/Qt/FileManager/FileManagerScreenshotFixture.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace halvane::test;

// Feeds the transfer supervisor made-up progress and takes pictures of its window. Each post goes
// out as a state notification through the default notification center, and the tests let the
// driver settle and wait for the window's widget to be visible before writing the image. start is
// the first post for a session and carries its name and direction; later posts with the same
// sessionID carry only the new state and its figures. The inherited dark flag picks the palette
// and the ending of the file name.
YSmartPtr<YObject> n(long long value) { return YNumber::numberWithLongLong(value); }

class FTWindowScreenshot : public FileManagerScreenshotFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it installs the Qt roles and the palette before the supervisor is
        // made.
        FileManagerScreenshotFixture::SetUp();
        supervisor = YMake<HVCocoaFileTransferSupervisor>();
        supervisor->initialize();
    }
    void TearDown() override
    {
        // Undone in reverse: the window closes and the supervisor is let go while the backend is
        // still set, since the base TearDown clears it.
        supervisor->windowController()->window()->close();
        supervisor = nullptr;
        FileManagerScreenshotFixture::TearDown();
    }
    void post(long long session, std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> entries)
    {
        // A new dictionary for each post, so nothing carries over from an earlier one: the second
        // post for session 1 holds just its sessionID and state.
        YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
        info->setObjectForKey(n(session).get(), YStr("sessionID").get());
        for (const auto& [key, value] : entries) info->setObjectForKey(value.get(), YStr(key).get());
        YNotificationCenter::defaultCenter()->postNotificationName(YStr(HVFileTransferSupervisor::kStateNotification).get(),
                                                                   n(1).get(), info.get());
    }
    void start(long long session, const char* name, bool send)
    {
        post(session, {{"state", n(0)}, {"name", YStr(name)}, {"serverName", YStr("Studio Mac")},
                       {"isTransmitter", YNumber::numberWithBool(send)}, {"revealPath", YStr("/nonexistent/")}});
    }

    YSmartPtr<HVCocoaFileTransferSupervisor> supervisor;
};

// Before any copy the window says how copies come to be listed here.
TEST_P(FTWindowScreenshot, TheEmptyListSaysHowTransfersStart)
{
    supervisor->showWindow();
    driver->settle();
    QWidget* widget = HVQtBackend::widgetOf(supervisor->windowController()->window());
    // The widget is looked up once, so a null one stays null and the wait fails; the assert then
    // ends the test before writeScreenshot is given it.
    ASSERT_TRUE(processQtUntil([&] { return widget && widget->isVisible(); }));
    processQtPending();
    EXPECT_FALSE(supervisor->windowController()->emptyLabel()->isHidden());
    EXPECT_FALSE(writeScreenshot(widget, std::string("transfers-window-empty-") + (dark ? "dark" : "light")).isNull());
}

TEST_P(FTWindowScreenshot, EveryState)
{
    start(0, "report.pdf", true);
    start(1, "Photos", true);
    post(1, {{"state", n(1)}});
    start(2, "backup.tar", true);
    // 262144000 of 1048576000 bytes is 250 of 1000 MiB, a ratio of exactly 0.25.
    post(2, {{"state", n(2)}, {"bytesSent", n(262144000)}, {"transmissionSize", n(1048576000)}});
    start(3, "notes.txt", true);
    post(3, {{"state", n(3)}, {"errorCode", n(0)}});
    start(4, "movie.mov", false);
    post(4, {{"state", n(4)}, {"errorCode", n(0)}});
    // showWindow is not called in this test: the posts alone have to bring the window up.
    driver->settle();
    QWidget* widget = HVQtBackend::widgetOf(supervisor->windowController()->window());
    processQtUntil([&] { return widget && widget->isVisible(); });
    processQtPending();
    QImage image = writeScreenshot(widget, std::string("transfers-window-") + (dark ? "dark" : "light"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), int(HVFTWindowController::kContentWidth));
}

// The parameter false runs as Light and true as Dark; the shared fixture's SetUp reads the same
// value into dark.
INSTANTIATE_TEST_SUITE_P(Appearance, FTWindowScreenshot, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

} // namespace
