// The desktop's transfer supervisor and its transfers window on the recording fake toolkit: the
// state notifications of two engines, the rows with their texts, bars and buttons, Clear, and
// the stop request of a row's button.

#include "Client/Desktop/Sources/Windows/FileManager/HVCocoaFileTransferSupervisor.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFTWindowController.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FileManagerPeer.h"
#include "Tests/Support/PrivateSessionBus.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Boxes an integer as a YNumber, because the notification entries, and the manager that posts
// them, have to be objects.
YSmartPtr<YObject> n(long long value) { return YNumber::numberWithLongLong(value); }

// Builds a notification's user info from key and value pairs. The argument list keeps the boxed
// values alive for the whole loop, so handing out raw pointers here is enough.
YSmartPtr<YDictionary> report(std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> entries)
{
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    for (const auto& [key, value] : entries) info->setObjectForKey(value.get(), YStr(key).get());
    return info;
}

// A missing string turns into "<null>", so a comparison fails with a readable message where a
// dereference would crash.
std::string str(const YSmartPtr<YString>& text) { return text ? text->UTF8String() : "<null>"; }

// Takes the place of the desktop's icon lookup. The image carries the path it was asked for as its
// name, so a test can tell from the name which file's icon a row shows; the small bitmap only
// gives the image something to be made from.
YSmartPtr<HVImage> namedIcon(const YString* path)
{
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    bitmap->setSize(4, 4);
    YSmartPtr<HVImage> image = HVImage::imageWithBitmap(bitmap.get());
    if (image) image->setName(path);
    return image;
}

// Keeps the user info of each notification it hears, in order of arrival, so a test can look at
// them after the post has returned.
class StopListener : public YObject {
public:
    void heard(YNotification* notification) { infos.push_back(notification->userInfo()); }
    std::vector<YSmartPtr<YDictionary>> infos;
};

class FTWindowTest : public testing::Test {
protected:
    // The backend and the icon hook go in before the supervisor is initialized, so whatever window
    // or icon it asks for comes from the fakes.
    void SetUp() override
    {
        backend_ = HVFakeBackend::install();
        backend_->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
        HVFTWindowController::fileIcon = &namedIcon;
        supervisor_ = YMake<HVCocoaFileTransferSupervisor>();
        supervisor_->initialize();
    }
    void TearDown() override
    {
        // The supervisor owns the window, so it is let go while the fake backend is still the
        // shared one.
        supervisor_ = nullptr;
        HVFTWindowController::fileIcon = saved_;
        HVUIBackend::setShared(nullptr);
    }
    // The manager number travels as the notification's object and the entries as its user info;
    // together with "sessionID" it tells the rows apart. The tests check the window right after
    // this returns, so they rely on the observers having run by then.
    void post(long long manager, std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> entries)
    {
        YNotificationCenter::defaultCenter()->postNotificationName(YStr(HVFileTransferSupervisor::kStateNotification).get(),
                                                                   n(manager).get(), report(entries).get());
    }
    HVFTWindowController* window() const { return supervisor_->windowController(); }
    // Looks the row up anew on each call, so a check made after another post reads the row as it
    // then stands.
    YDictionary* row(int64_t i) const { return YCastPtr<YDictionary>(window()->transfers()->objectAtIndex(uint64_t(i))); }

    YSmartPtr<HVFakeBackend> backend_;
    YSmartPtr<HVCocoaFileTransferSupervisor> supervisor_;
    // Initialized when the fixture is constructed, before SetUp replaces the hook, so it holds the
    // previous function for TearDown to put back.
    YSmartPtr<HVImage> (*saved_)(const YString*) = HVFTWindowController::fileIcon;
};

TEST_F(FTWindowTest, SizesAndStatusLines)
{
    // The unit follows from the exact byte count, not from the rounded text: 1048575 / 1024 is
    // 1023.999, which prints as 1024.0 but stays in KB, and one byte more moves to MB. GB has two
    // decimals.
    EXPECT_STREQ(HVFTWindowController::sizeStringForSize(1048575)->UTF8String(), "1024.0 KB");
    EXPECT_STREQ(HVFTWindowController::sizeStringForSize(1048576)->UTF8String(), "1.0 MB");
    EXPECT_STREQ(HVFTWindowController::sizeStringForSize(1073741824)->UTF8String(), "1.00 GB");
    struct Case {
        int state;
        int code;
        bool send;
        const char* text;
    };
    // Code 0 reads as "Canceled" in state 3 and as "Sent" or "Received" in state 4, while a
    // nonzero code replaces those texts with its own. The code is taken as 16 bits, so 65536 + 4
    // is looked up as 4, "Disk full". An unknown state such as 7 gives an empty string, not null.
    for (const Case& c : {Case{0, 0, true, "Starting..."}, Case{1, 0, true, "Calculating size..."},
                          Case{3, 0, true, "Canceled"}, Case{3, 4, true, "Disk full"}, Case{4, 0, true, "Sent"},
                          Case{4, 0, false, "Received"}, Case{4, 1, false, "File transfer not allowed"},
                          Case{4, 2, false, "Item not available"}, Case{4, 3, false, "Unable to write to destination"},
                          Case{4, 1000, false, "Access denied"}, Case{4, 5, false, "File transfer failed"},
                          Case{4, 65536 + 4, false, "Disk full"}, Case{7, 0, false, ""}}) {
        YSmartPtr<YDictionary> session = report({{"state", n(c.state)}, {"errorCode", n(c.code)},
                                                 {"isTransmitter", YNumber::numberWithBool(c.send)}});
        EXPECT_EQ(str(HVFTWindowController::statusTextForSession(session.get())), c.text) << c.state << " " << c.code;
    }
    // Each size picks its own unit: 524288 / 1024 is 512.0 KB and 2097152 / 1048576 is 2.0 MB. The
    // bar's fraction is 524288 / 2097152 = 0.25.
    YSmartPtr<YDictionary> running =
        report({{"state", n(2)}, {"bytesSent", n(524288)}, {"transmissionSize", n(2097152)}});
    EXPECT_EQ(str(HVFTWindowController::statusTextForSession(running.get())), "512.0 KB of 2.0 MB");
    EXPECT_DOUBLE_EQ(HVFTWindowController::progressValueForSession(running.get()), 0.25);
}

TEST_F(FTWindowTest, RowsFollowTheNotificationsOfTwoEngines)
{
    EXPECT_FALSE(window()->window()->isVisible());
    // The empty list says how copies come to be listed; the first row takes the text away.
    EXPECT_FALSE(window()->emptyLabel()->isHidden());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the text may change freely.
    EXPECT_EQ(std::string(window()->emptyLabel()->stringValue()->UTF8String()).rfind("No file transfers yet.", 0), 0u);
    post(7, {{"sessionID", n(0)}, {"state", n(0)}, {"isTransmitter", YNumber::numberWithBool(true)}, {"name", YStr("a.txt")},
             {"serverName", YStr("Mac mini")}, {"revealPath", YStr("/home/u/a.txt")}});
    // The first notification of a session brings the window forward.
    EXPECT_TRUE(window()->window()->isVisible());
    // Hidden again, so the next check proves that the second session shows the window by itself.
    window()->window()->orderOut();
    // The same session number as above but another manager: it has to become a second row, not an
    // update of the first.
    post(8, {{"sessionID", n(0)}, {"state", n(1)}, {"isTransmitter", YNumber::numberWithBool(false)}, {"name", YStr("b.pdf")},
             {"serverName", YStr("iMac")}, {"revealPath", YStr("/home/u/Downloads/b.pdf")}});
    EXPECT_TRUE(window()->window()->isVisible());
    ASSERT_EQ(window()->transfers()->count(), 2u);
    EXPECT_TRUE(window()->emptyLabel()->isHidden());
    EXPECT_STREQ(window()->statusLabel()->stringValue()->UTF8String(), "Transfers: 2");
    EXPECT_EQ(str(HVFTWindowController::transferTextForSession(row(0))), "a.txt to Mac mini");
    EXPECT_EQ(str(HVFTWindowController::transferTextForSession(row(1))), "b.pdf from iMac");
    // A send shows its source's icon, a receive the document icon until it is done.
    EXPECT_STREQ(window()->iconOfRow(0)->name()->UTF8String(), "/home/u/a.txt");
    EXPECT_STREQ(window()->iconOfRow(1)->name()->UTF8String(), "FTDocument");
    ASSERT_TRUE(window()->progressBarOfRow(0));
    EXPECT_TRUE(window()->progressBarOfRow(0)->isIndeterminate());
    EXPECT_TRUE(HVFTWindowController::isRevealEnabled(row(0)));
    // The path is known from the first notification, yet a receive cannot be revealed before state
    // 4.
    EXPECT_FALSE(HVFTWindowController::isRevealEnabled(row(1)));

    window()->window()->orderOut();
    post(7, {{"sessionID", n(0)}, {"state", n(2)}, {"bytesSent", n(0)}, {"transmissionSize", n(400)}});
    // This one leaves out "transmissionSize", so the row must keep the 400 it got before: 100 /
    // 400 gives the 0.25 checked below. Notifications are merged into the row and do not replace
    // it.
    post(7, {{"sessionID", n(0)}, {"state", n(2)}, {"bytesSent", n(100)}});
    // Later notifications only refresh the window.
    EXPECT_FALSE(window()->window()->isVisible());
    ASSERT_TRUE(window()->progressBarOfRow(0));
    EXPECT_FALSE(window()->progressBarOfRow(0)->isIndeterminate());
    EXPECT_DOUBLE_EQ(window()->progressBarOfRow(0)->doubleValue(), 0.25);
    // An ended copy loses its bar and its Stop button. Reveal stays on, since the row still knows
    // from its first notification that it is a send.
    post(7, {{"sessionID", n(0)}, {"state", n(3)}, {"errorCode", n(0)}});
    EXPECT_FALSE(window()->progressBarOfRow(0));
    EXPECT_FALSE(HVFTWindowController::isStopEnabled(row(0)));
    EXPECT_TRUE(HVFTWindowController::isRevealEnabled(row(0)));
    post(8, {{"sessionID", n(0)}, {"state", n(4)}, {"errorCode", n(0)}});
    EXPECT_STREQ(window()->iconOfRow(1)->name()->UTF8String(), "/home/u/Downloads/b.pdf");
    EXPECT_TRUE(HVFTWindowController::isRevealEnabled(row(1)));
    EXPECT_EQ(str(HVFTWindowController::statusTextForSession(row(1))), "Received");
    // A refused notification (no state) changes nothing.
    post(9, {{"sessionID", n(0)}});
    EXPECT_EQ(window()->transfers()->count(), 2u);

    // A third, running copy beside one in state 3 and one in state 4: Clear has to drop those two
    // and keep this one.
    post(9, {{"sessionID", n(4)}, {"state", n(2)}, {"bytesSent", n(1)}, {"transmissionSize", n(2)}});
    window()->clearButton()->performClick();
    ASSERT_EQ(window()->transfers()->count(), 1u);
    EXPECT_STREQ(window()->statusLabel()->stringValue()->UTF8String(), "Transfers: 1");
}

// Download... without a viewer that holds dragged remote files says how files come to be
// downloaded there (the viewer's own download is tested with the viewer).
TEST_F(FTWindowTest, DownloadWithoutDraggedFilesSaysHowToGetSome)
{
    ASSERT_TRUE(window()->downloadButton());
    EXPECT_STREQ(window()->downloadButton()->title()->UTF8String(), "Download...");
    // Counted beforehand, so the check below is about the one alert that the click adds.
    const size_t alerts = backend_->alerts().size();
    window()->downloadButton()->performClick();
    ASSERT_EQ(backend_->alerts().size(), alerts + 1);
    EXPECT_EQ(backend_->alerts().back().message, "There are no dragged files to download.");
    EXPECT_TRUE(backend_->alerts().back().sheet);
}

TEST_F(FTWindowTest, TheStopButtonAsksTheEngine)
{
    post(7, {{"sessionID", n(3)}, {"state", n(2)}, {"isTransmitter", YNumber::numberWithBool(true)},
             {"bytesSent", n(1)}, {"transmissionSize", n(2)}});
    YSmartPtr<StopListener> listener = YMake<StopListener>();
    // No particular sender is named, so a stop request is heard whichever manager it is meant for.
    YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(listener.get(), &StopListener::heard).get(),
                                                      YStr(HVFileTransferSupervisor::kStopNotification).get(), nullptr);
    HVTableView* table = window()->tableView();
    YSmartPtr<HVView> stop = window()->tableViewViewForTableColumnRow(
        table, table->tableColumnWithIdentifier(YStr("Stop").get()), 0);
    // A plain pointer into the view that "stop" keeps alive.
    auto* button = YCastPtr<HVButton>(stop.get());
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    button->performClick();
    // Unregistered before the assertions, because a failing ASSERT leaves the test at once and
    // would skip this.
    YNotificationCenter::defaultCenter()->removeObserver(listener.get(), nullptr, nullptr);
    ASSERT_EQ(listener->infos.size(), 1u);
    // The row remembers which manager reported it, although the entries did not say so. Since 7
    // and 3 differ, swapped numbers would show.
    EXPECT_EQ(listener->infos[0]->numberForKey(YStr("managerID").get())->longLongValue(), 7);
    EXPECT_EQ(listener->infos[0]->numberForKey(YStr("sessionID").get())->longLongValue(), 3);
}

// Reveal hands the row's file to the desktop's file manager (its ShowItems on the session bus):
// a send at once, a receive once it is done.
TEST_F(FTWindowTest, TheRevealButtonShowsTheFileInTheDesktopsFileManager)
{
    using namespace halvane::test;
    HALVANE_REQUIRE(fileManagerPeerAvailable(), "dbus-daemon and Debian's python3-dbus and python3-gi");
    PrivateSessionBus bus;
    ASSERT_EQ(bus.start(), "");
    FileManagerPeer peer;
    ASSERT_TRUE(peer.start());
    // The space is deliberate: in the file URI it must arrive as %20.
    const std::string sent = testHome() + "/report 1.txt";
    const std::string received = testHome() + "/b.pdf";
    // The temporary streams close at the end of their statements, so both files are complete on
    // disk before anything is revealed.
    std::ofstream(sent) << "sent";
    std::ofstream(received) << "received";
    post(7, {{"sessionID", n(0)}, {"state", n(2)}, {"isTransmitter", YNumber::numberWithBool(true)},
             {"bytesSent", n(1)}, {"transmissionSize", n(4)}, {"revealPath", YStr(sent.c_str())}});
    post(8, {{"sessionID", n(0)}, {"state", n(2)}, {"isTransmitter", YNumber::numberWithBool(false)},
             {"bytesSent", n(1)}, {"transmissionSize", n(8)}, {"revealPath", YStr(received.c_str())}});
    HVTableView* table = window()->tableView();
    // Makes the cell anew on each call, so its enabled state reflects the row at that moment. The
    // returned smart pointer keeps the button alive once the local view is gone.
    auto reveal = [&](int64_t row) {
        YSmartPtr<HVView> view =
            window()->tableViewViewForTableColumnRow(table, table->tableColumnWithIdentifier(YStr("Reveal").get()), row);
        return YSmartPtr<HVButton>(YCastPtr<HVButton>(view.get()));
    };
    ASSERT_TRUE(reveal(0) && reveal(1));
    EXPECT_TRUE(reveal(0)->isEnabled());
    EXPECT_FALSE(reveal(1)->isEnabled());
    reveal(0)->performClick();
    std::string call = peer.nextCall();
    EXPECT_EQ(call.rfind("ShowItems file://", 0), 0u) << call;
    // With " startup=" right behind the name, the URI must end there.
    EXPECT_NE(call.find("/report%201.txt startup="), std::string::npos) << call;

    post(8, {{"sessionID", n(0)}, {"state", n(4)}, {"errorCode", n(0)}});
    ASSERT_TRUE(reveal(1));
    EXPECT_TRUE(reveal(1)->isEnabled());
    reveal(1)->performClick();
    call = peer.nextCall();
    EXPECT_EQ(call.rfind("ShowItems file://", 0), 0u) << call;
    // Compares the path unescaped, which works as long as the test home's path needs no
    // percent-encoding.
    EXPECT_NE(call.find(received + " startup="), std::string::npos) << call;
}

TEST_F(FTWindowTest, TheClassFactoryMakesTheDesktopSupervisor)
{
    // Asking for the base class's name has to yield the desktop's subclass.
    YSmartPtr<YObject> made =
        YClassFactory::sharedFactory()->createInstance(true, HVFileTransferSupervisor::kClassName, 0);
    EXPECT_TRUE(YCastPtr<HVCocoaFileTransferSupervisor>(made.get()));
}

TEST_F(FTWindowTest, TheMainMenusFileTransfersItemShowsTheWindow)
{
    // The menu action works on the shared supervisor, not on the fixture's own, so the window
    // checked below is the shared one's.
    YSmartPtr<HVFileTransferSupervisor> shared = HVFileTransferSupervisor::sharedSupervisor();
    auto* desktop = YCastPtr<HVCocoaFileTransferSupervisor>(shared.get());
    ASSERT_TRUE(desktop);
    HVActionsController::instance()->performMenuAction(411);
    ASSERT_TRUE(desktop->windowController());
    EXPECT_TRUE(desktop->windowController()->window()->isVisible());
    // TearDown lets go only of the fixture's supervisor, so the shared one is shut down here,
    // while the fake backend is still installed.
    desktop->shutDown();
}

} // namespace
