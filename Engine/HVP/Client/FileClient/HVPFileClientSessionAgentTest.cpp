// Transfer sessions over a real HVP session: the agent (Tests/HVPAgent) rebuilds a sent tree in
// its folder and sends trees of its folder, or hostile streams written as records; the trees are
// compared by Python (filecmp and os.lstat, Tests/HVPAgent/file_tree_compare.py).

#include "Engine/HVP/Client/FileClient/HVPFileClientAgentSession.h"

#include "Engine/HVP/FT/HVPFTTestSupport.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using hvpft_test::HVPFileJobRecorder;
using hvpft_test::JobEvent;
using hvpft_test::ServedSession;

namespace {

namespace fs = std::filesystem;

// Returns what the script prints, without trailing newlines, so that it can be compared with the
// bare word "equal". The paths stand in single quotes in the shell command and so must hold none
// themselves.
std::string compareTrees(const std::string& left, const std::string& right)
{
    const std::string tool = halvane::test::sourcePath("Tests/HVPAgent/file_tree_compare.py").string();
    std::string out = halvane::test::commandOutput("python3 '" + tool + "' '" + left + "' '" + right + "'");
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A tree of every kind of item: folders (one empty, one read-only), files of 0, 11 and 600,000
// bytes, a link inside and a dangling one.
void makeSessionTree(const std::string& top)
{
    fs::create_directories(top + "/empty");
    fs::create_directories(top + "/deep/er");
    fs::create_directories(top + "/locked");
    std::ofstream(top + "/zero").close();
    std::ofstream(top + "/deep/er/text") << "hello world";
    std::string big(600000, '\0');
    // The bytes vary so that lost or shifted data shows in the comparison. Byte i is the low byte
    // of i * 7919 / 8: 0 for i = 0, and 221 for i = 1, from 7919 >> 3 = 989. The pattern repeats
    // after 2048 bytes.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7919) >> 3);
    std::ofstream(top + "/deep/big", std::ios::binary) << big;
    // Written before the folder is set to 0555 below, since an ordinary user can't create a file
    // in it afterwards.
    std::ofstream(top + "/locked/inside") << "in a read-only folder";
    fs::create_symlink("deep/er/text", top + "/link");
    // The target doesn't exist, so this link arrives only if it is carried as a link and not
    // followed.
    fs::create_symlink("/nonexistent/target", top + "/dangling");
    ::chmod((top + "/deep/er/text").c_str(), 0640);
    ::chmod((top + "/locked").c_str(), 0555);
}

// Gives the owner full rights on the folders below the given one, since an ordinary user can't
// delete entries from a folder at 0555. The given folder itself isn't changed.
void unlock(const std::string& folder)
{
    // With an error code, a missing folder yields the end iterator and no exception, so SetUp can
    // call this before the folder exists.
    std::error_code ignored;
    // The chmod runs before ++it descends, so a locked folder is open by the time its contents are
    // read. Links are left out, as chmod would follow them to a folder elsewhere.
    for (auto it = fs::recursive_directory_iterator(folder, ignored);
         it != fs::recursive_directory_iterator(); ++it)
        if (it->is_directory() && !it->is_symlink()) ::chmod(it->path().c_str(), 0700);
}

// What one transfer left in the recorder: its item events in order, and its result.
struct SessionRun {
    std::vector<JobEvent> items;
    JobEvent result;
    // Stays false when the wait ends without a result event, in which case result holds nothing of
    // use.
    bool ended = false;
};

// Runs one session to its result event and sorts what was recorded meanwhile. It suits sessions
// that do end with a result; a cancelled one has to be driven by hand.
SessionRun run(ServedSession& s, YSmartPtr<MHVPFileJobSession> job)
{
    // Several runs share one recorder. Without this count, the result event of an earlier run
    // would end the wait at once.
    const size_t before = s.recorder->eventCount();
    // Handlers are attached before start, so that an early event isn't missed.
    job->onItem.add(s.recorder.get(), &HVPFileJobRecorder::item);
    job->onResult.add(s.recorder.get(), &HVPFileJobRecorder::finished);
    job->start();
    SessionRun out;
    out.ended = halvane::test::pumpUntil(
        [&] { return s.recorder->eventCount() > before && s.recorder->events.back().kind == "result"; });
    // Both arms of the conditional must be void, hence the cast round the assignment.
    for (size_t i = before; i < s.recorder->events.size(); ++i)
        (s.recorder->events[i].kind == "item" ? out.items.push_back(s.recorder->events[i])
                                              : void(out.result = s.recorder->events[i]));
    return out;
}

// Gives each test a scratch folder named after it, with a subfolder "in" to receive into.
class HVPFileClientSessionAgent : public testing::Test {
protected:
    void SetUp() override
    {
        // TempDir may end in a slash of its own; normalizing folds the double slash, so the paths
        // compare cleanly as text.
        local_ = fs::path(testing::TempDir() + "/file-session-agent-" +
                          testing::UnitTest::GetInstance()->current_test_info()->name())
                     .lexically_normal()
                     .string();
        // A run that broke off may have left read-only folders behind, which have to be opened
        // before remove_all can empty them.
        unlock(local_);
        fs::remove_all(local_);
        fs::create_directories(local_ + "/in");
    }
    void TearDown() override
    {
        unlock(local_);
        fs::remove_all(local_);
    }
    std::string local_;
};

TEST_F(HVPFileClientSessionAgent, AMixedTreeSentArrivesEqual)
{
    HALVANE_REQUIRE_TOOL("python3");
    ServedSession s;
    ASSERT_TRUE(s.started);
    makeSessionTree(local_ + "/tree");
    std::ofstream(local_ + "/single") << "one file";
    fs::create_directories(s.served + "/dest");
    // A folder and a single file go in one session; each lands under its own last name in /dest,
    // which the agent finds below s.served.
    YSmartPtr<MHVPFileJobSession> job = s.client->sendItems(
        hvpft_test::stringArray({local_ + "/tree", local_ + "/single"}).get(), YStr("/dest").get());
    SessionRun done = run(s, job);
    ASSERT_TRUE(done.ended);
    EXPECT_EQ(done.result.result, 0);
    EXPECT_EQ(compareTrees(local_ + "/tree", s.served + "/dest/tree"), "equal");
    EXPECT_EQ(hvpft_test::readFile(s.served + "/dest/single"), "one file");
    // Folders tree, deep, er, empty, locked; files big, text, inside, zero, single; two links.
    EXPECT_EQ(done.items.size(), 12u);
    HVPFileSessionStatistics stats;
    // The statistics can still be read through the job after its result event.
    ASSERT_EQ(s.client->sessionStatistics(job.get(), &stats), 0);
    EXPECT_EQ(stats.filesDone, 5u);
    EXPECT_EQ(stats.foldersDone, 5u);
    EXPECT_EQ(stats.symbolicLinksDone, 2u);
    EXPECT_EQ(stats.bytesDone, stats.totalBytes);
    // The terms are big, text, inside and single; zero adds nothing. The sum, 600,040, is the
    // figure the agent logs as well.
    EXPECT_EQ(stats.totalBytes, 600000u + 11u + 21u + 8u);
    EXPECT_TRUE(s.session.agentLogged(
        R"("bytes": 600040, "files": 5, "folders": 5, "forks": 0, "id": 0, "links": 2)"));
    EXPECT_FALSE(s.client->hasActiveJobs());
    // The agent's copy of locked is at 0555 too, and is opened so that the served folder can be
    // deleted.
    unlock(s.served);
}

TEST_F(HVPFileClientSessionAgent, AMixedTreeReceivedArrivesEqual)
{
    HALVANE_REQUIRE_TOOL("python3");
    ServedSession s;
    ASSERT_TRUE(s.started);
    makeSessionTree(s.served + "/tree");
    // The first path is given as "//tree/" and reaches the agent as "/tree", which the check of
    // its log confirms.
    YSmartPtr<MHVPFileJobSession> job = s.client->receiveItems(
        hvpft_test::stringArray({"//tree/", "/a.txt"}).get(), YStr((local_ + "/in").c_str()).get());
    SessionRun done = run(s, job);
    ASSERT_TRUE(done.ended);
    EXPECT_EQ(done.result.result, 0);
    EXPECT_EQ(compareTrees(s.served + "/tree", local_ + "/in/tree"), "equal");
    EXPECT_EQ(hvpft_test::readFile(local_ + "/in/a.txt"), "hello world");
    EXPECT_TRUE(s.session.agentLogged(R"("paths": ["/tree", "/a.txt"])"));
    ASSERT_FALSE(done.items.empty());
    // Events follow the order of the paths asked for: the folder itself comes before its contents,
    // and the single file last.
    EXPECT_EQ(done.items.front().text->UTF8String(), std::string("tree"));
    EXPECT_EQ(done.items.back().text->UTF8String(), std::string("a.txt"));
    // The client's answer to the finish ends the agent's side.
    EXPECT_TRUE(s.session.agentLogged(R"("id": 0, "result": 0, "second": null, "type": 3)"));
    EXPECT_FALSE(s.client->hasActiveJobs());
    unlock(s.served);
}

// Hostile streams of the agent, one session each (keyed by the path asked for): nothing outside
// the destination changes, no setuid, setgid or sticky bit lands, and a read-only folder is
// filled and ends read-only.
TEST_F(HVPFileClientSessionAgent, HostileStreamsChangeNothingOutside)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Bait for the streams: a file that could be overwritten and an empty folder that could be
    // written into.
    const std::string outside = local_ + "/outside";
    fs::create_directories(outside + "/folder");
    std::ofstream(outside + "/secret") << "untouched";
    const std::string o = outside;
    // Each key is a path to ask for, and its array holds the records the agent then sends: 66
    // names an item, 67 carries data, 68 leaves a folder. The first three streams plant a link and
    // then reuse its name for a file or folder; the fourth uses an absolute name. The outside path
    // is spliced in unescaped, so it must hold no quotes or backslashes.
    const std::string script = R"(,"session_script":{
        "/linkthenfile":[{"type":66,"kind":1,"name":"x","target":")" +
                               o + R"(/secret"},
                         {"type":66,"kind":0,"name":"x","size":4},{"type":67,"data":"6576696c"},{"type":62}],
        "/dangling":[{"type":66,"kind":1,"name":"y","target":")" +
                               o + R"(/made"},
                     {"type":66,"kind":0,"name":"y","size":4},{"type":67,"data":"6576696c"},{"type":62}],
        "/linkthenfolder":[{"type":66,"kind":1,"name":"d","target":")" +
                               o + R"(/folder"},
                           {"type":66,"kind":2,"name":"d"},{"type":66,"kind":0,"name":"f","size":0},{"type":68},{"type":62}],
        "/absolute":[{"type":66,"kind":0,"name":")" +
                               o + R"(/secret","size":0},{"type":62}],
        "/modes":[{"type":65,"bytes":1,"files":1,"forks":0,"folders":1,"links":0},
                  {"type":66,"kind":2,"name":"sticky","attributes":{"permissions":1023}},
                  {"type":66,"kind":0,"name":"setid","size":1,"attributes":{"permissions":3565}},
                  {"type":67,"data":"21"},{"type":68},
                  {"type":66,"kind":2,"name":"ro","attributes":{"permissions":365}},
                  {"type":66,"kind":0,"name":"one","size":2},{"type":67,"data":"3031"},
                  {"type":66,"kind":2,"name":"sub","attributes":{"permissions":365}},
                  {"type":66,"kind":0,"name":"two","size":0},{"type":68},{"type":68},{"type":62}],
        "/agentcancel":[{"type":66,"kind":0,"name":"kept","size":2},{"type":67,"data":"6f6b"},{"type":64}]})";
    ServedSession s(script);
    ASSERT_TRUE(s.started);
    struct Case {
        const char* path;
        YResult result;
    };
    // The link streams must all end with the same error, the absolute name with another, and the
    // stream of modes must succeed, as special bits are dropped and not refused.
    for (const Case& c : {Case{"/linkthenfile", -503}, Case{"/dangling", -503}, Case{"/linkthenfolder", -503},
                          Case{"/absolute", -5}, Case{"/modes", 0}}) {
        // Each path starts with a slash, so it serves both as the script's key and as the name of
        // a separate destination below "in".
        const std::string into = local_ + "/in" + c.path;
        fs::create_directories(into);
        SessionRun done =
            run(s, s.client->receiveItems(hvpft_test::stringArray({c.path}).get(), YStr(into.c_str()).get()));
        ASSERT_TRUE(done.ended) << c.path;
        EXPECT_EQ(done.result.result, c.result) << c.path;
    }
    EXPECT_EQ(hvpft_test::readFile(outside + "/secret"), "untouched");
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(outside + "/made"));
    EXPECT_TRUE(fs::is_empty(outside + "/folder"));
    // The link itself was allowed to land and is still a link, so the file of the same name didn't
    // replace it.
    EXPECT_EQ(fs::read_symlink(local_ + "/in/dangling/y"), outside + "/made");

    // The script gives permissions in decimal: 1023 is 01777 and must land as 0777, 3565 is 06755
    // and must land as 0755, and 365 is 0555. The mask 07777 keeps the special bits in the
    // comparison, so one that slipped through would show.
    const std::string modes = local_ + "/in/modes";
    struct stat info {};
    ASSERT_EQ(::lstat((modes + "/sticky").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0777u);
    ASSERT_EQ(::lstat((modes + "/sticky/setid").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    ASSERT_EQ(::lstat((modes + "/ro").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0555u);
    ASSERT_EQ(::lstat((modes + "/ro/sub").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0555u);
    // Items were added to ro and ro/sub after their records announced 0555, so the final mode
    // can't be in force while a folder is being filled.
    EXPECT_EQ(hvpft_test::readFile(modes + "/ro/one"), "01");
    EXPECT_TRUE(fs::exists(modes + "/ro/sub/two"));

    // The agent's cancel: answered with -3 (its -14), no result, the file written stays.
    fs::create_directories(local_ + "/in/agentcancel");
    // Started by hand because run() waits for a result event, which this cancel doesn't bring.
    YSmartPtr<MHVPFileJobSession> cancelled = s.client->receiveItems(
        hvpft_test::stringArray({"/agentcancel"}).get(), YStr((local_ + "/in/agentcancel").c_str()).get());
    cancelled->onResult.add(s.recorder.get(), &HVPFileJobRecorder::finished);
    cancelled->start();
    EXPECT_TRUE(s.session.agentLogged(R"("result": -14, "second": null, "type": 3)"));
    // The log shows what the agent heard; the client's own table must also become empty before the
    // file is checked.
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return !s.client->hasActiveJobs(); }));
    EXPECT_EQ(hvpft_test::readFile(local_ + "/in/agentcancel/kept"), "ok");
}

// The agent's misbehaviours end the session with their cause and leave no partial file under its
// name: a file short of its announced size at the finish, one longer than announced, a cancel at
// 40 % and the connection cut at 40 % (the session stops its file client when its connection ends).
TEST_F(HVPFileClientSessionAgent, MisbehavingAgentsEndTheSessionWithTheCause)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Four of these make 4 * 262,144 = 1,048,576 bytes, the "1.0 MB" in the expected text, against
    // an announced 4,294,967,296 bytes, its "4.0 GB".
    const std::string quarter = R"({"type":67,"fill":262144})";
    const std::string script = R"(,"session_script":{
        "/short":[{"type":65,"bytes":4294967296,"files":1,"forks":0,"folders":0,"links":0},
                  {"type":66,"kind":0,"name":"liar","size":4294967296},)" +
                               quarter + "," + quarter + "," + quarter + "," + quarter + R"(,{"type":62}],
        "/long":[{"type":66,"kind":0,"name":"liar","size":10},{"type":67,"fill":11},{"type":62}],
        "/cancel":[{"type":66,"kind":0,"name":"whole","size":1},{"type":67,"fill":1},
                   {"type":66,"kind":0,"name":"half","size":9},{"type":67,"fill":3},{"type":64}],
        "/cut":[{"type":66,"kind":0,"name":"whole","size":1},{"type":67,"fill":1},
                {"type":66,"kind":0,"name":"half","size":9},{"type":67,"fill":3},{"type":"cut"}]})";
    ServedSession s(script);
    ASSERT_TRUE(s.started);
    struct Case {
        const char* path;
        YResult result;
        const char* text;
        const char* agentHears;
    };
    // The result given to the local listener and the one sent to the agent differ: -6 and -4 here
    // are both heard there as -1, and -3 as -14.
    for (const Case& c : {Case{"/short", -6, "'liar' ended at 1.0 MB of 4.0 GB", R"("result": -1, "second": null)"},
                          Case{"/long", -4, "'liar' sent more than its announced 10 bytes",
                               R"("result": -1, "second": null)"},
                          Case{"/cancel", -3, "cancelled by the remote computer", R"("result": -14, "second": null)"}}) {
        SCOPED_TRACE(c.path);
        const std::string into = local_ + "/in" + c.path;
        fs::create_directories(into);
        SessionRun done =
            run(s, s.client->receiveItems(hvpft_test::stringArray({c.path}).get(), YStr(into.c_str()).get()));
        ASSERT_TRUE(done.ended);
        EXPECT_EQ(done.result.result, c.result);
        EXPECT_STREQ(done.result.text ? done.result.text->UTF8String() : "(null)", c.text);
        EXPECT_TRUE(s.session.agentLogged(c.agentHears));
        EXPECT_FALSE(fs::exists(into + "/liar"));
        EXPECT_FALSE(fs::exists(into + "/half"));
    }
    // A file completed before the cancel stays; the fill of 1 byte reads back as "Z".
    EXPECT_EQ(hvpft_test::readFile(local_ + "/in/cancel/whole"), "Z");
    EXPECT_FALSE(s.client->hasActiveJobs());

    const std::string into = local_ + "/in/cut";
    fs::create_directories(into);
    // The cut needs the test to stop the client midway, so this session isn't left to run(). With
    // no item handler attached, the result is the one event it can record.
    YSmartPtr<MHVPFileJobSession> job =
        s.client->receiveItems(hvpft_test::stringArray({"/cut"}).get(), YStr(into.c_str()).get());
    job->onResult.add(s.recorder.get(), &HVPFileJobRecorder::finished);
    // Taken before start, so that the wait below counts an event of this session and not one of
    // the three before it.
    const size_t before = s.recorder->eventCount();
    job->start();
    ASSERT_TRUE(s.session.agentLogged(R"("event": "cut")"));
    HVPFileSessionStatistics stats;
    // 1 byte of whole and 3 of half make 4 of the 10 bytes. Waiting for them ensures that stop()
    // meets a half-written file.
    ASSERT_TRUE(halvane::test::pumpUntil(
        [&] { return s.client->sessionStatistics(job.get(), &stats) == 0 && stats.bytesDone == 4; }));
    s.client->stop();
    ASSERT_TRUE(s.recorder->waitFor(before + 1));
    EXPECT_EQ(s.recorder->events.back().result, kYResultEOF);
    EXPECT_STREQ(s.recorder->events.back().text->UTF8String(), "the connection was interrupted");
    EXPECT_EQ(hvpft_test::readFile(into + "/whole"), "Z");
    EXPECT_FALSE(fs::exists(into + "/half"));
}

// The user's cancel of a half-written file: the file goes, the agent hears 64, no result fires.
TEST_F(HVPFileClientSessionAgent, AUserCancelMidFileRemovesItAndTellsTheAgent)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The script is a plain array here, not keyed by path, so the path asked for doesn't matter.
    ServedSession s(
        R"(,"session_script":[{"type":66,"kind":0,"name":"half","size":10},{"type":67,"data":"6162636465"}])");
    ASSERT_TRUE(s.started);
    YSmartPtr<MHVPFileJobSession> job =
        s.client->receiveItems(hvpft_test::stringArray({"/any"}).get(), YStr((local_ + "/in").c_str()).get());
    job->onResult.add(s.recorder.get(), &HVPFileJobRecorder::finished);
    job->start();
    HVPFileSessionStatistics stats;
    // The 5 bytes sent of 10 must have been taken in first, or the cancel might come before there
    // is a partial file to remove.
    ASSERT_TRUE(halvane::test::pumpUntil(
        [&] { return s.client->sessionStatistics(job.get(), &stats) == 0 && stats.bytesDone == 5; }));
    // Half of it is there, under a hidden name only.
    ASSERT_FALSE(fs::exists(local_ + "/in/half"));
    ASSERT_EQ(std::distance(fs::directory_iterator(local_ + "/in"), fs::directory_iterator()), 1);
    // The checks that follow don't pump in between, so the partial file has to be gone by the time
    // cancelJob returns.
    s.client->cancelJob(job.get());
    EXPECT_FALSE(fs::exists(local_ + "/in/half"));
    EXPECT_EQ(std::distance(fs::directory_iterator(local_ + "/in"), fs::directory_iterator()), 0);
    EXPECT_TRUE(s.session.agentLogged(R"("id": 0, "type": 64)"));
    // The agent's answer to the cancel removes the session; nothing was delivered.
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return s.client->findJob(0) == nullptr; }));
    // A later request and its answer flush out events still on their way. If the cancelled session
    // had delivered a result, the count below would be 2, not 1.
    EXPECT_EQ(s.finish(s.client->closeFile(99)).kind, "result");
    EXPECT_EQ(s.recorder->eventCount(), 1u);
}

} // namespace
