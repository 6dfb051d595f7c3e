// Multi-viewers opened by the dispatcher: the entries each shows and the list of those whose
// window is open, with the multi-viewer's recording window and grid.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerController.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerTestSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVServerInfoConnection.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using halvane::test::LogCapture;

namespace {

YSmartPtr<YString> multiViewerText(const char* text)
{
    return YString::stringWithUTF8String(text);
}

std::string multiViewerUTF8(const YString* text)
{
    return text ? std::string(text->UTF8String()) : std::string("<null>");
}

class DispatcherMultiViewerTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake_ = HVFakeBackend::install();
        halvane::test::multiviewer::installRecordings();
        dispatcher_->setKeychain(keychain_);
        const char* argv[] = {"halvane"};
        dispatcher_->init(1, argv);
    }
    void TearDown() override
    {
        dispatcher_->terminate();
        halvane::test::multiviewer::recording().openGLFails = false;
    }

    YSmartPtr<RFBServerSettings> stored(const char* type, const char* name)
    {
        YSmartPtr<RFBServerSettings> entry =
            dispatcher_->createServerSettings(multiViewerText(type), multiViewerText(name), multiViewerText("127.0.0.1:9"));
        dispatcher_->serverList()->saveServer(entry);
        return entry;
    }
    // A computer a scanner found, matching the stored UID (or nothing for null).
    YSmartPtr<RFBServerSettings> found(const char* name, const YString* storedUID)
    {
        YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(
            multiViewerText("connectionTypeVNC"), multiViewerText(name), multiViewerText("10.0.0.7"));
        entry->setServerUid(multiViewerText((std::string("found-") + name).c_str()));
        YSmartPtr<HVServerInfoConnection> offer =
            YMake<HVServerInfoConnection>(multiViewerText("connectionTypeVNC").get(), 5900, 0, 0);
        if (storedUID) offer->setLinkedServerUID(storedUID);
        entry->setScannedServerInfoConnection(offer);
        return entry;
    }
    YSmartPtr<HVCloudSettings> cloud(const char* uid, const char* name,
                                     std::initializer_list<std::pair<const char*, int64_t>> offers)
    {
        YSmartPtr<HVServerInfo> info = HVServerInfo::create(
            multiViewerText(name), HVCloudDomain::addressForMachineUID(multiViewerText(uid)));
        for (const auto& [type, port] : offers) info->addConnection(multiViewerText(type), port);
        return HVCloudSettings::createFromServerInfo(info, dispatcher_->serverList());
    }
    // "name type" of each entry the controller shows.
    static std::vector<std::string> shown(const HVMultiViewerController* controller)
    {
        std::vector<std::string> out;
        YArray* servers = controller->entries();
        for (uint64_t i = 0; servers && i < servers->count(); ++i) {
            auto* entry = YCastPtr<HVCommonSettings>(servers->objectAtIndex(i));
            out.push_back(multiViewerUTF8(entry->name()) + " " + multiViewerUTF8(entry->connectionType()));
        }
        return out;
    }

    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<server_list_test::RecordingKeychain> keychain_ = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher_ = YMake<HVDispatcher>();
};

} // namespace

// A cloud computer shows its HVP subsetting (else its VNC one) and is left out without either; a
// found computer shows the stored entry it matches, or itself; what is no entry is skipped.
TEST_F(DispatcherMultiViewerTest, EachEntryShowsWhatItStandsFor)
{
    YSmartPtr<RFBServerSettings> desk = stored("connectionTypeVNC", "Desk");
    YSmartPtr<YMutableArray> entries = YMutableArray::array();
    entries->addObject(desk.get());
    entries->addObject(found("mac.local", desk->serverUid()).get());
    entries->addObject(found("pi.local", nullptr).get());
    entries->addObject(cloud("M1", "Studio", {{"connectionTypeVNC", 5900}, {"connectionTypeHVP", 5650}}).get());
    entries->addObject(cloud("M2", "Office", {{"connectionTypeVNC", 5900}}).get());
    entries->addObject(cloud("M3", "Server", {{"connectionTypeRDP", 3389}}).get());
    entries->addObject(multiViewerText("not an entry").get());

    LogCapture log;
    dispatcher_->openMultiViewer(entries);
    ASSERT_EQ(dispatcher_->multiViewerControllers()->count(), 1u);
    auto* controller = YCastPtr<HVMultiViewerController>(dispatcher_->multiViewerControllers()->objectAtIndex(0));
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->serverList(), dispatcher_->serverList());
    EXPECT_EQ(shown(controller), (std::vector<std::string>{"Desk connectionTypeVNC", "Desk connectionTypeVNC",
                                                           "pi.local connectionTypeVNC", "Studio connectionTypeHVP",
                                                           "Office connectionTypeVNC"}));
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug,
                             "not stored, have matched stored with UID " + multiViewerUTF8(desk->serverUid()) + "."));
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, "replacing with stored server."));
}

// Only a controller whose window started is kept; one that goes is forgotten once, others stay;
// shutting down lets every controller go.
TEST_F(DispatcherMultiViewerTest, OnlyStartedControllersAreKeptUntilTheirWindowCloses)
{
    YSmartPtr<YMutableArray> entries = YMutableArray::arrayWithObject(stored("connectionTypeVNC", "Desk").get());
    auto destroyed = [](const LogCapture& log) {
        size_t count = 0;
        for (const auto& line : log.records()) count += line.tag == "MVController" && line.message.rfind("dtor {", 0) == 0;
        return count;
    };
    {
        LogCapture log;
        halvane::test::multiviewer::recording().openGLFails = true;
        dispatcher_->openMultiViewer(entries);
        EXPECT_EQ(dispatcher_->multiViewerControllers()->count(), 0u);
        EXPECT_EQ(destroyed(log), 1u);
        halvane::test::multiviewer::recording().openGLFails = false;
    }

    LogCapture started;
    dispatcher_->openMultiViewer(entries);
    dispatcher_->openMultiViewer(YMutableArray::array());
    // The posted establishing steps hold their controllers until they have run.
    ASSERT_EQ(dispatcher_->multiViewerControllers()->count(), 2u);
    EXPECT_TRUE(halvane::test::pumpUntil([&] {
        size_t count = 0;
        YArray* open = dispatcher_->multiViewerControllers();
        for (const auto& line : started.records())
            count += line.message == "establishing connections." &&
                     (line.context == open->objectAtIndex(0) || line.context == open->objectAtIndex(1));
        return count == 2;
    }));
    YSmartPtr<HVMultiViewerController> first(
        YCastPtr<HVMultiViewerController>(dispatcher_->multiViewerControllers()->objectAtIndex(0)));
    LogCapture log;
    dispatcher_->removeMultiViewerController(first);
    dispatcher_->removeMultiViewerController(first);
    EXPECT_EQ(dispatcher_->multiViewerControllers()->count(), 1u);
    size_t removals = 0;
    for (const auto& line : log.records()) removals += line.message == "removing multiviewer controller.";
    EXPECT_EQ(removals, 1u);
    first = nullptr;
    EXPECT_EQ(destroyed(log), 1u);

    dispatcher_->terminate();
    EXPECT_EQ(destroyed(log), 2u);
}

// The multi-viewer's requests reach the dispatcher: its window closing forgets the controller.
TEST_F(DispatcherMultiViewerTest, AClosingWindowForgetsItsController)
{
    dispatcher_->openMultiViewer(YMutableArray::arrayWithObject(stored("connectionTypeVNC", "Desk").get()));
    ASSERT_EQ(dispatcher_->multiViewerControllers()->count(), 1u);
    HVMVCocoaViewer* viewer = halvane::test::multiviewer::recording().viewer;
    ASSERT_TRUE(viewer);
    viewer->windowWillClose();
    EXPECT_EQ(dispatcher_->multiViewerControllers()->count(), 0u);
}
