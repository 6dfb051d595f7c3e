// Screenshots and recordings of the server connection on the test clock: the names and folders
// the save panel offers, the extension of the chosen path, the PNG written of the viewer's
// picture, the failures that are only logged; the recording started on a file stream; and the
// playback: restart, the speed table and a recording that cannot be opened.

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"

#include "Client/Desktop/Sources/Shell/SessionFeaturesTestSupport.h"
#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::shell;

namespace {

// 5 March 2024, 09:07:02 local time.
double officeMoment()
{
    return YDate::dateWithComponents(5, 3, 2024, 9, 7, 2, false)->timeIntervalSince1970();
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t bigEndian(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

class ServerConnectionRecordingTest : public FeaturesConnectionTest {
protected:
    void SetUp() override
    {
        FeaturesConnectionTest::SetUp();
        HVServerConnection::setCurrentTimeForTesting(officeMoment());
        // The user's folders as the XDG user-dirs file names them.
        const std::string home = testHome();
        desktop_ = home + "/Schreibtisch";
        pictures_ = home + "/Bilder";
        documents_ = home + "/Dokumente";
        std::filesystem::create_directories(home + "/.config");
        std::filesystem::create_directories(desktop_);
        std::filesystem::create_directories(pictures_);
        std::filesystem::create_directories(documents_);
        std::ofstream(home + "/.config/user-dirs.dirs")
            << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    }
    FeaturesSession* connectVNC(const char* name = "Office")
    {
        YSmartPtr<RFBServerSettings> live = remote_connection_test::vncEntry("127.0.0.1");
        live->setName(YStr(name).get());
        return connect(live.get(), name);
    }

    std::string desktop_, pictures_, documents_;
};

} // namespace

// The screenshot's panel: title, the Pictures folder (not the desktop), the entry's name with the date and time,
// the one type and a sheet. A chosen path gets ".png" unless it ends in it in any case; the file
// is a PNG of the picture's size.
TEST_F(ServerConnectionRecordingTest, AScreenshotIsOfferedByNameAndDateAndWrittenAsPNG)
{
    ASSERT_TRUE(connectVNC());
    viewer_->pictureSize = YIntSize{64, 48};
    LogCapture log;
    connection_->takeScreenshot();
    ASSERT_TRUE(FeaturesSavePanel::last);
    EXPECT_EQ(FeaturesSavePanel::last->calls,
              (std::vector<std::string>{"title=Save Screenshot", "directory=" + pictures_,
                                        "name=Office 2024-03-05 09.07.02.png", "types=png", "begin=sheet"}));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "taking screenshot."));

    const std::string upper = desktop_ + "/Shot.PNG";
    FeaturesSavePanel::last->answer(upper.c_str());
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelInfo, "screenshot: selected path: [" + upper + "]."));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "screenshot: cookedPath: " + upper + "."));
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelInfo, "screenshot: done."));
    const std::string png = fileBytes(upper);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(bigEndian(png, 16), 64u);
    EXPECT_EQ(bigEndian(png, 20), 48u);

    connection_->saveScreenshot(YStr((desktop_ + "/photo.jpg").c_str()).get());
    EXPECT_TRUE(std::filesystem::exists(desktop_ + "/photo.jpg.png"));
    EXPECT_FALSE(std::filesystem::exists(desktop_ + "/photo.jpg"));
}

// Without a name the entry is a "Screenshot"; cancelling only logs; without a picture nothing is
// written; a folder that is missing or closed logs the failure and writes nothing.
TEST_F(ServerConnectionRecordingTest, ScreenshotFailuresAreOnlyLogged)
{
    ASSERT_TRUE(connectVNC(""));
    connection_->takeScreenshot();
    ASSERT_TRUE(FeaturesSavePanel::last);
    EXPECT_EQ(FeaturesSavePanel::last->calls[2], "name=Screenshot 2024-03-05 09.07.02.png");
    LogCapture log;
    FeaturesSavePanel::last->answer(nullptr);
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelInfo, "screenshot: canceled."));

    connection_->saveScreenshot(YStr((desktop_ + "/none").c_str()).get());
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelInfo, "screenshot: screenshotData() == NULL."));
    EXPECT_FALSE(std::filesystem::exists(desktop_ + "/none.png"));

    viewer_->pictureSize = YIntSize{8, 8};
    // A folder that is not there, and one whose place a file takes.
    std::ofstream(testHome() + "/afile") << "not a folder";
    for (const std::string& path : {testHome() + "/missing/shot.png", testHome() + "/afile/shot.png"}) {
        SCOPED_TRACE(path);
        LogCapture failure;
        connection_->saveScreenshot(YStr(path.c_str()).get());
        bool logged = false;
        for (const LogRecord& record : failure.records())
            logged = logged || (record.message.rfind("screenshot: ", 0) == 0 && record.message.find(" (-") != std::string::npos);
        EXPECT_TRUE(logged);
        EXPECT_FALSE(failure.contains("ServerConnection", kYLogLevelInfo, "screenshot: done."));
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_EQ(fileBytes(testHome() + "/afile"), "not a folder");
}

// A recording of a cloud computer's subsetting names the machine; the chosen path gets
// ".hvrec"; the session records into a file stream and the start time is kept.
TEST_F(ServerConnectionRecordingTest, ARecordingOfACloudSubsettingNamesTheMachine)
{
    sidebar_test::RecordingCloudScanner::install();
    list_ = sidebar_test::makeServerList();
    list_->start();
    pumpPending();
    auto* cloud = static_cast<sidebar_test::RecordingCloudScanner*>(list_->cloudScanner());
    ASSERT_TRUE(cloud);
    YSmartPtr<HVServerInfo> machine = HVServerInfo::create(YStr("Office").get(), HVCloudDomain::addressForMachineUID(YStr("M1").get()));
    machine->addConnection(YStr("connectionTypeVNC").get(), 5901);
    YSmartPtr<YMutableArray> machines = YMutableArray::array();
    machines->addObject(machine.get());
    cloud->deliver(true, machines.get());
    pumpPending();
    ASSERT_TRUE(list_->cloudServerForSubsettingUID(YStr("M1 VNC 5901").get()));

    YSmartPtr<RFBServerSettings> live = remote_connection_test::vncEntry("127.0.0.1");
    live->setName(YStr("Office").get());
    live->setServerUid(YStr("M1 VNC 5901").get());
    FeaturesSession* session = connect(live.get());
    ASSERT_TRUE(session);
    connection_->startRecording();
    ASSERT_TRUE(FeaturesSavePanel::last);
    EXPECT_EQ(FeaturesSavePanel::last->calls,
              (std::vector<std::string>{"title=Save Recording", "directory=" + documents_,
                                        "name=Office (M1) 2024-03-05 09.07.hvrec", "types=hvrec", "begin=sheet"}));

    LogCapture log;
    const std::string chosen = documents_ + "/session";
    FeaturesSavePanel::last->answer(chosen.c_str());
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "recording: cookedPath: " + chosen + ".hvrec."));
    EXPECT_EQ(session->calls, std::vector<std::string>{"record"});
    EXPECT_TRUE(std::filesystem::exists(chosen + ".hvrec"));
    EXPECT_DOUBLE_EQ(connection_->recordingStartTime(), officeMoment());
    connection_->stopRecording();
    EXPECT_EQ(session->calls.back(), "finish");
    EXPECT_DOUBLE_EQ(connection_->recordingStartTime(), officeMoment());
}

// The session's word that it records, or no longer does, reaches the viewer: its mark and the
// menus' Stop Recording in place of Start Recording..., and back.
TEST_F(ServerConnectionRecordingTest, TheViewerFollowsTheSessionsRecording)
{
    FeaturesSession* session = connectVNC();
    ASSERT_TRUE(session);
    EXPECT_FALSE(viewer_->isRecordingActive());
    session->raiseRecordingChanged(true);
    ASSERT_TRUE(pumpUntil([&] { return viewer_->isRecordingActive(); }, 10.0));
    EXPECT_EQ(viewer_->notices, std::vector<std::string>{"recording mark"});
    session->raiseRecordingChanged(false);
    ASSERT_TRUE(pumpUntil([&] { return !viewer_->isRecordingActive(); }, 10.0));
    EXPECT_EQ(viewer_->notices, (std::vector<std::string>{"recording mark", "no recording mark"}));
}

// A plain entry's recording has no machine; a recording into a folder that is missing starts
// nothing; cancelling only logs.
TEST_F(ServerConnectionRecordingTest, ARecordingIntoAMissingFolderStartsNothing)
{
    FeaturesSession* session = connectVNC();
    ASSERT_TRUE(session);
    connection_->startRecording();
    ASSERT_TRUE(FeaturesSavePanel::last);
    EXPECT_EQ(FeaturesSavePanel::last->calls[2], "name=Office 2024-03-05 09.07.hvrec");
    LogCapture log;
    FeaturesSavePanel::last->answer(nullptr);
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelInfo, "recording: canceled."));
    connection_->recordToPath(YStr((testHome() + "/missing/rec.HVREC").c_str()).get());
    EXPECT_TRUE(session->calls.empty());
    EXPECT_DOUBLE_EQ(connection_->recordingStartTime(), 0);
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "recording: cookedPath: " + testHome() + "/missing/rec.HVREC."));
}

// The speed table starts at "1x"; the ends apply their own speed again.
TEST_F(ServerConnectionRecordingTest, TheSpeedTableStopsAtItsEnds)
{
    FeaturesSession* session = connectVNC();
    ASSERT_TRUE(session);
    EXPECT_EQ(std::string(connection_->playbackSpeedName()->UTF8String()), "1x");
    connection_->playbackSpeedDown();
    connection_->playbackSpeedDown();
    EXPECT_EQ(std::string(connection_->playbackSpeedName()->UTF8String()), "1/4x");
    connection_->playbackSpeedDown();
    EXPECT_EQ(session->calls, (std::vector<std::string>{"speed 1/2", "speed 1/4", "speed 1/4"}));
    session->calls.clear();
    for (int i = 0; i < 10; ++i) connection_->playbackSpeedUp();
    EXPECT_EQ(std::string(connection_->playbackSpeedName()->UTF8String()), "64x");
    EXPECT_EQ(session->calls.back(), "speed 64/1");
    EXPECT_EQ(session->calls[session->calls.size() - 2], "speed 64/1");
    EXPECT_EQ(connection_->playbackSpeedIndex(), 9);
}

// A recording that cannot be opened still reaches the player, without a stream; the end of the
// recording is marked and a restart hands the file over again and clears the mark.
TEST_F(ServerConnectionRecordingTest, PlaybackRestartsAndAFileThatCannotBeOpenedStillReachesThePlayer)
{
    YSmartPtr<RFBServerSettings> entry =
        RFBServerSettings::settingsWithType(YStr(FeaturesSession::kType).get(), YStr("Rec").get(), YStr("127.0.0.1").get());
    connection_ = YMake<HVServerConnection>(delegate_.get(), delegate_.get(), entry.get(), list_.get());
    LogCapture log;
    connection_->playRecording(YStr((testHome() + "/missing.hvrec").c_str()).get());
    FeaturesSession* session = FeaturesSession::of(connection_->remoteConnection());
    ASSERT_TRUE(session);
    EXPECT_TRUE(connection_->isPlayback());
    EXPECT_EQ(session->calls, std::vector<std::string>{"play without stream"});
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelInfo, "******** PLAY RECORDING ********"));

    session->raisePlaybackEnded();
    ASSERT_TRUE(pumpUntil([&] { return connection_->recordingEnded(); }, 20.0));
    const std::string file = testHome() + "/there.hvrec";
    std::ofstream(file) << "recording";
    connection_->playRecording(YStr(file.c_str()).get());
    session = FeaturesSession::of(connection_->remoteConnection());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->calls, std::vector<std::string>{"play stream"});
    session->raisePlaybackEnded();
    ASSERT_TRUE(pumpUntil([&] { return connection_->recordingEnded(); }, 20.0));
    connection_->restartPlayback();
    EXPECT_FALSE(connection_->recordingEnded());
    EXPECT_EQ(session->calls, (std::vector<std::string>{"play stream", "play stream"}));
}
