// The manager against the fake Apple server: session ids and their notifications, uploads that
// begin their data in list order, stop requests, and cancelling everything during a download.

#include "Engine/RFB/FileCopy/RFBAppleFileTransferTestSupport.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace halvane::test;
using namespace halvane::test::applepeer;
namespace fs = std::filesystem;

namespace {

YSmartPtr<YString> managerTestText(const std::string& value)
{
    return YString::stringWithUTF8String(value.c_str());
}

// The order of the members matters: the link needs the peer's port, and the recorder is there
// before a manager can post. Destruction runs the other way, so the link goes first.
struct ManagerLink {
    ManagerLink()
    {
        root = fs::path(testHome()) / "manager";
        fs::create_directories(root / "local");
        fs::create_directories(root / "uploads");
    }
    // Notifications come on the main thread, so the run loop has to be pumped while waiting. Only
    // the beginning of a line has to match, and the wait gives up after kPeerBound.
    bool noted(const std::string& prefix)
    {
        return pumpUntil([&] { return notes->lines.countFrom(prefix) > 0; }, kPeerBound);
    }
    fs::path root;
    // Spelled out again because root is still empty here: member initializers run before the
    // constructor's body, which sets it and makes the folders.
    ApplePeer peer{"--upload-root " + (fs::path(testHome()) / "manager" / "uploads").string()};
    YSmartPtr<NotificationRecorder> notes = YMake<NotificationRecorder>();
    FileCopyLink link{peer.port};
};

} // namespace

TEST(RFBAppleFileTransferManager, ThreeUploadsInListOrder)
{
    ManagerLink m;
    REQUIRE_APPLE_PEER(m.peer);
    YSmartPtr<YMutableArray> paths = YMutableArray::array();
    for (const char* name : {"one", "two", "three"}) {
        std::ofstream(m.root / "local" / name) << std::string(100000, name[0]);
        paths->addObject(managerTestText((m.root / "local" / name).string()).get());
    }
    m.link.manager->sendItems(paths.get(), managerTestText("/Users/ann").get());
    // All three are announced before any drain, so starting does not wait for a turn, only sending
    // does.
    for (int id = 0; id < 3; ++id)
        ASSERT_TRUE(m.noted("state 0 session " + std::to_string(id))) << m.notes->lines.joined();
    const std::string expectedStart = "state 0 session 1 name=two revealPath=" + (m.root / "local" / "two").string() +
                                      " isTransmitter=1";
    EXPECT_TRUE(m.noted(expectedStart)) << m.notes->lines.joined();
    // Every notification names this manager as its sender and comes on the main thread.
    for (const std::string& sender : m.notes->senders.all())
        EXPECT_EQ(sender, std::to_string(m.link.manager->managerId()));
    EXPECT_EQ(m.notes->lines.joined().find("not on the main thread"), std::string::npos);

    // Each drain lets the first in the list go; the second begins only once the first is gone.
    Lines& lines = m.peer.lines;
    for (int id = 0; id < 3; ++id) {
        const std::string session = "session=" + std::to_string(id);
        ASSERT_TRUE(lines.waitFor("FILECOPY field=1 command=101 " + session)) << lines.joined();
        m.link.manager->outputDrained();
        ASSERT_TRUE(m.noted("state 4 session " + std::to_string(id))) << m.notes->lines.joined();
        // All three sessions were started together, yet the later ones must not have sent a single
        // command 102 while an earlier one was at work. For the last id there is nothing left to
        // check.
        for (int later = id + 1; later < 3; ++later)
            EXPECT_EQ(lines.countFrom("FILECOPY field=1 command=102 session=" + std::to_string(later)), 0u);
    }
    // No further wait is needed: sessionFinished holds the mutex from posting state 4 until the
    // session is removed, and sessionCount takes the same mutex.
    EXPECT_EQ(m.link.manager->sessionCount(), 0u);
    // Progress came between the size and the end, in order.
    std::vector<std::string> first;
    for (const std::string& line : m.notes->lines.all())
        if (line.rfind("state ", 0) == 0 && line.find(" session 0") != std::string::npos) first.push_back(line.substr(0, 7));
    // The first "state 2" is the size with zero bytes sent; the other two are progress on the
    // 100000 bytes. The lines were cut to seven characters, enough for "state " and one digit.
    EXPECT_EQ(first, (std::vector<std::string>{"state 0", "state 1", "state 2", "state 2", "state 2", "state 4"}));
}

TEST(RFBAppleFileTransferManager, StopRequestsAndCancellingADownload)
{
    ManagerLink m;
    REQUIRE_APPLE_PEER(m.peer);
    YSmartPtr<YMutableArray> wanted = YMutableArray::arrayWithObject(managerTestText("/srv/report").get());
    m.link.manager->retrieveItems(wanted.get(), managerTestText((m.root / "local").string()).get());
    ASSERT_TRUE(m.peer.lines.waitFor("FILECOPY field=1 command=1 session=0")) << m.peer.lines.joined();
    // Five bytes of data and no end, so the download stays open and its container can be looked
    // at.
    const std::string items = R"([["info", 10], ["item", 1, "report", 0, 420, ""], ["data", "12345"]])";
    ASSERT_TRUE(m.peer.send("items 0 " + hexOf(items)));
    ASSERT_TRUE(m.noted("state 2 session 0 bytesSent=5")) << m.notes->lines.joined();
    const fs::path container = m.root / "local" / "report.hvdownload";
    EXPECT_TRUE(fs::is_directory(container));

    // A stop request for another manager changes nothing.
    auto stop = [](int64_t manager, uint32_t session) {
        // The request is posted straight from the test; the checks that follow rely on it being
        // handled before the call returns.
        YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
        info->setObjectForKey(YNumber::numberWithLongLong(manager).get(), managerTestText("managerID").get());
        info->setObjectForKey(YNumber::numberWithUnsignedInt(session).get(), managerTestText("sessionID").get());
        YNotificationCenter::defaultCenter()->postNotificationName(
            managerTestText(RFBAppleFileTransferManagerImpl::kStopNotification).get(), nullptr, info.get());
    };
    // Each half of the match is wrong once: another manager with a listed session, then this
    // manager with an id that is not listed.
    stop(m.link.manager->managerId() + 1, 0);
    stop(m.link.manager->managerId(), 7);
    EXPECT_EQ(m.link.manager->sessionCount(), 1u);
    EXPECT_TRUE(fs::is_directory(container));

    // The connection goes: state 3 with code 0, and the container with it.
    m.link.manager->cancelAll();
    ASSERT_TRUE(m.noted("state 3 session 0 errorCode=0")) << m.notes->lines.joined();
    EXPECT_FALSE(fs::exists(container));
    // The manager detaches the session before aborting it, and the server still has to hear
    // command 5.
    ASSERT_TRUE(m.peer.lines.waitFor("FILECOPY field=1 command=5 session=0")) << m.peer.lines.joined();

    // A stop request for this manager's session aborts it.
    m.link.manager->retrieveItems(wanted.get(), managerTestText((m.root / "local").string()).get());
    // The cancelled download was session 0; its id is not used again, so this one is 1.
    ASSERT_TRUE(m.noted("state 0 session 1"));
    stop(m.link.manager->managerId(), 1);
    // A stop on request looks the same to the supervisor as a cancelled connection: state 3 with
    // code 0.
    ASSERT_TRUE(m.noted("state 3 session 1 errorCode=0")) << m.notes->lines.joined();
    EXPECT_EQ(m.link.manager->sessionCount(), 0u);
}

TEST(RFBAppleFileTransferManager, RetrieveRefusesNamesThatAreNoItem)
{
    ManagerLink m;
    REQUIRE_APPLE_PEER(m.peer);
    YSmartPtr<YMutableArray> wanted = YMutableArray::array();
    // One path for each refused name: "/", "..", "." and the empty one.
    for (const char* path : {"/", "/srv/..", "/srv/.", ""})
        wanted->addObject(managerTestText(path).get());
    m.link.manager->retrieveItems(wanted.get(), managerTestText((m.root / "local").string()).get());
    // Refusal comes before a session is created, so the count can be checked at once.
    EXPECT_EQ(m.link.manager->sessionCount(), 0u);
}
