// Device redirection against xrdp with a real X session: the entry shares a folder of its own,
// chansrv shows it as a drive under the account's ~/thinclient_drives through FUSE, and commands
// of the session list, read, write, rename and delete there; each shows in the shared folder.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/client/RDPConnectionXorgTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/XrdpSessionServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::XrdpSessionServer;
using halvane::test::rdp::RDPFirstFrameAnswer;
using halvane::test::rdp::RDPTestSession;

std::string rdpConnectionDevicesXorgBytes(size_t length, unsigned seed)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = char((i * seed + i / 251) & 0xFF);
    return bytes;
}

// The session's commands: once the shared folder's file shows under ~/thinclient_drives (bounded),
// it lists the drive, reads that file, copies a file of the home folder there, renames and
// deletes, each step's outcome in the session log; without the drive it says whether FUSE had
// mounted anything there at all.
std::string rdpConnectionDevicesXorgScript(const std::string& log)
{
    return "log='" + log + "'\ndrives=\"$HOME/thinclient_drives\"\nn=0\n"
           "while :; do\n"
           "  for f in \"$drives\"/*/from-share.bin; do [ -e \"$f\" ] && break 2; done\n"
           "  n=$((n + 1))\n"
           "  if [ $n -gt 1800 ]; then\n"
           "    if grep -q \" $drives fuse\" /proc/self/mounts; then echo 'drive missing' >> \"$log\";\n"
           "    else echo 'no fuse mount' >> \"$log\"; fi\n"
           "    exec sleep 3600\n"
           "  fi\n"
           "  sleep 0.1\n"
           "done\n"
           "drive=$(dirname \"$f\")\n"
           "echo \"drive $(basename \"$drive\")\" >> \"$log\"\n"
           "ls -a \"$drive\" > \"$HOME/listing\" 2>> \"$log\" && echo 'listed' >> \"$log\"\n"
           "cat \"$drive/from-share.bin\" > \"$HOME/read-copy\" 2>> \"$log\" && echo 'read' >> \"$log\"\n"
           "cp \"$HOME/session-bytes.bin\" \"$drive/from-session.bin\" 2>> \"$log\" && echo 'written' >> \"$log\"\n"
           "mv \"$drive/to-rename.txt\" \"$drive/renamed.txt\" 2>> \"$log\" && echo 'renamed' >> \"$log\"\n"
           "rm \"$drive/to-delete.txt\" 2>> \"$log\" && echo 'deleted' >> \"$log\"\n"
           "echo 'drive done' >> \"$log\"\n"
           "exec sleep 3600\n";
}

TEST(RDPConnectionDevicesXorgTest, ChansrvShowsTheSharedFolderThroughFuseAndItsChangesReachTheFolder)
{
    const std::vector<std::string> missing = XrdpSessionServer::missing();
    HALVANE_REQUIRE(missing.empty(), missing.front());
    const std::vector<std::string> fuseMissing = XrdpSessionServer::fuseMissing();
    HALVANE_REQUIRE(fuseMissing.empty(), fuseMissing.front());
    HALVANE_REQUIRE(!halvane::test::rdp::rdpPkiFolder().empty(), "no test certificates");
    halvane::test::rdp::TrustTestCa trust;
    XrdpSessionServer server;
    server.fuseMount = true;

    const std::string share = server.daemon().path("share");
    ASSERT_EQ(mkdir(share.c_str(), 0755), 0);
    const std::string fromShare = rdpConnectionDevicesXorgBytes(100000, 7);
    const std::string fromSession = rdpConnectionDevicesXorgBytes(200000, 13);
    server.daemon().writeFile("share/from-share.bin", fromShare);
    server.daemon().writeFile("share/to-rename.txt", "renamed in the session\n");
    server.daemon().writeFile("share/to-delete.txt", "deleted in the session\n");
    mkdir(server.home().c_str(), 0755);
    server.daemon().writeFile("home/session-bytes.bin", fromSession);

    const std::string started = server.start(
        halvane::test::rdp::xrdpTlsGlobals("cliprdr=false\nrdpdr=true\nrdpsnd=true\ndrdynvc=false\nrail=false\n"),
        rdpConnectionDevicesXorgScript(server.sessionLog()));
    ASSERT_EQ(started, "");
    halvane::test::LogCapture log;
    auto session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(server.port()), [&](RDPSettings* entry) {
        halvane::test::rdp::xrdpLogin(entry);
        entry->setValueForKey(YStr("rdp.redirectDisksMode.customFolder").get(), YStr("rdp.redirectFilesMode").get());
        entry->setValueForKey(YStr(share.c_str()).get(), YStr("rdp.redirectDisksCustomFolder").get());
        // No sound of its own: the drive brings the audio channel it needs beside it.
        entry->setValueForKey(YStr("rdp.redirectSoundNone").get(), YStr("rdp.redirectSound").get());
    });
    ASSERT_TRUE(session->rdp);
    // The drive needs only the session.
    YSmartPtr<RDPFirstFrameAnswer> firstFrame = YMake<RDPFirstFrameAnswer>();
    ASSERT_TRUE(halvane::test::rdp::startAnsweringFirstFrame(*session, firstFrame.get())) << session->recorder->all();

    const std::string chansrvLog = "home/.local/share/xrdp/xrdp-chansrv." + server.display().substr(1) + ".log";
    std::string sessionLog;
    server.daemon().waitForContent("session.log", [&](const std::string& text) {
        sessionLog = text;
        return text.find("drive done") != std::string::npos || text.find("drive missing") != std::string::npos ||
               text.find("no fuse mount") != std::string::npos;
    }, 240.0);
    HALVANE_REQUIRE(sessionLog.find("no fuse mount") == std::string::npos,
                    "FUSE: chansrv mounted nothing on ~/thinclient_drives: " << server.daemon().readFile(chansrvLog));
    ASSERT_NE(sessionLog.find("drive done"), std::string::npos) << server.report() << server.daemon().readFile(chansrvLog);

    // The drive carries the entry's label; listing and reading show the folder as it is.
    EXPECT_NE(sessionLog.find("drive Files\n"), std::string::npos) << sessionLog;
    for (const char* step : {"listed", "read", "written", "renamed", "deleted"})
        EXPECT_NE(sessionLog.find(std::string(step) + "\n"), std::string::npos) << step << "\n" << sessionLog;
    const std::string listing = server.daemon().readFile("home/listing");
    for (const char* name : {"from-share.bin\n", "to-rename.txt\n", "to-delete.txt\n"})
        EXPECT_NE(listing.find(name), std::string::npos) << name << listing;
    EXPECT_TRUE(server.daemon().readFile("home/read-copy") == fromShare) << "the bytes read there differ";

    // What the session wrote, renamed and deleted there is what the folder holds.
    EXPECT_TRUE(server.daemon().waitForContent("share/from-session.bin",
                                               [&](const std::string& text) { return text == fromSession; }, 30.0))
        << "the folder holds " << server.daemon().readFile("share/from-session.bin").size() << " bytes";
    // The session's file system answers before the client has done the change here (a deletion
    // happens when the server closes the file it opened to delete).
    EXPECT_TRUE(server.daemon().waitForContent("share/renamed.txt",
                                               [](const std::string& text) { return text == "renamed in the session\n"; },
                                               30.0))
        << server.daemon().readFile("share/renamed.txt");
    EXPECT_TRUE(server.daemon().waitForRemoval("share/to-rename.txt", 30.0));
    EXPECT_TRUE(server.daemon().waitForRemoval("share/to-delete.txt", 30.0));
    EXPECT_EQ(server.daemon().readFile("share/from-share.bin"), fromShare);

    EXPECT_TRUE(log.contains("RDPSoundChannel", kYLogLevelDebug, "connecting"));
    session.reset();
}

} // namespace
