// What the command line names, a recording or a URL, and the lines that end the job when a
// recording cannot be played or made; the session is made here and never started.

#include "Client/Desktop/Sources/App/Screenshot/HVScreenshotCommandRecording.h"

#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/RFBServerSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class HVScreenshotCommandRecordingTest : public testing::Test {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/halvane-recording-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        folder = pattern;
        std::ofstream(folder + "/session.hvprec") << "not a recording";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    YSmartPtr<HVRemoteConnection> playingSession(const HVScreenshotCommandRecording& recording)
    {
        std::string failure;
        YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
        args->settings = recording.playbackSettings(&failure);
        EXPECT_EQ(failure, "");
        return args->settings ? HVRemoteConnection::create(args.get()) : nullptr;
    }

    std::string folder;
};

TEST_F(HVScreenshotCommandRecordingTest, AnExistingFileThatIsNoURLIsARecording)
{
    struct Case {
        std::string target;
        bool playback;
    } cases[] = {
        {folder + "/session.hvprec", true},
        {folder + "/missing.hvprec", false},
        {"vnc://localhost:5901", false},
        {"file://" + folder + "/session.hvprec", false},
        {folder, true}, // a folder exists too: it then fails to play, as any unreadable file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        HVScreenshotCommandRecording recording;
        recording.takeTarget(c.target);
        EXPECT_EQ(recording.isPlayback(), c.playback);
    }
}

TEST_F(HVScreenshotCommandRecordingTest, ARecordingThatCannotBePlayedOrMadeEndsTheJobWithItsName)
{
    HVScreenshotCommandRecording again;
    again.takeTarget(folder + "/session.hvprec");
    again.setRecordingPath(folder + "/copy.hvprec");
    std::string failure;
    EXPECT_FALSE(again.playbackSettings(&failure));
    EXPECT_EQ(failure, "a recording cannot be recorded again");

    // Gone between the look at the command line and the start of the session.
    HVScreenshotCommandRecording gone;
    gone.takeTarget(folder + "/session.hvprec");
    YSmartPtr<HVRemoteConnection> session = playingSession(gone);
    HVRemoteConnectionHVP* hvp = YCastPtr<HVRemoteConnectionHVP>(session.get());
    ASSERT_TRUE(hvp);
    std::filesystem::remove(folder + "/session.hvprec");
    EXPECT_TRUE(gone.isPlayback());
    EXPECT_EQ(gone.start(hvp), "cannot read the recording \"" + folder + "/session.hvprec\"");

    HVScreenshotCommandRecording unwritable;
    unwritable.takeTarget("hvp://127.0.0.1");
    unwritable.setRecordingPath(folder + "/no/such/folder/copy.hvprec");
    EXPECT_EQ(unwritable.start(hvp),
              "cannot write the recording \"" + folder + "/no/such/folder/copy.hvprec\"");

    HVScreenshotCommandRecording neither;
    neither.takeTarget("hvp://127.0.0.1");
    EXPECT_EQ(neither.start(hvp), "");
    session->cancel();
}

} // namespace
