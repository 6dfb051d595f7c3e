// Transfer sessions of the file client behind a loopback: what a send session writes on the
// channel (read back and decoded), and a receive session fed the agent's messages, with the
// files it leaves on disk, the statuses it answers and the events it fires.

#include "Engine/HVP/Client/FileClient/HVPFileClientLoopback.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientSessionJob.h"

#include "Engine/HVP/FT/HVPFTTestSupport.h"
#include "Engine/HVP/FT/HVPFileJobRecorder.h"
#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

using hvpft_test::HVPFileJobRecorder;
using hvpft_test::JobEvent;
using hvpft_test::LoopbackFileClient;

namespace {

namespace fs = std::filesystem;

std::string textOf(const YString* text)
{
    return text && text->UTF8String() ? text->UTF8String() : "(null)";
}

// A message the client sent, in short: its type, then what tells it apart.
std::string describe(const std::string& hex)
{
    const std::vector<uint8_t> bytes = halvane::test::fromHex(hex);
    YReadByteBuffer reader(bytes.data(), bytes.size());
    uint8_t type = 0;
    int64_t id = 0;
    if (HVPFileReadEnvelope(&reader, &type, &id) < 0) return "undecodable";
    std::string out = std::to_string(type);
    if (type == kHVPFileStatus) {
        HVPFileMsgStatus m;
        if (m.decode(&reader) == 0) out += " " + std::to_string(m.result);
    } else if (type == kHVPFileStartSendSession) {
        HVPFileMsgStartSendSession m;
        if (m.decode(&reader) == 0) out += " " + textOf(m.folder.get());
    } else if (type == kHVPFileStartReceiveSession) {
        HVPFileMsgStartReceiveSession m;
        if (m.decode(&reader) == 0)
            for (uint64_t i = 0; i < m.paths->count(); ++i)
                out += " " + textOf(m.paths->objectAtIndexAs<YString>(i).get());
    } else if (type == kHVPFileSessionStatistics) {
        HVPFileMsgSessionStatistics m;
        if (m.decode(&reader) == 0)
            out += " b" + std::to_string(m.bytes) + " f" + std::to_string(m.files) + " d" +
                   std::to_string(m.folders) + " l" + std::to_string(m.symbolicLinks);
    } else if (type == kHVPFileSessionCreateItem) {
        HVPFileMsgSessionCreateItem m;
        if (m.decode(&reader) == 0) {
            out += " k" + std::to_string(m.kind) + " " + textOf(m.name.get());
            if (m.kind == HVPFileMsgSessionCreateItem::kFile) out += " " + std::to_string(m.size);
            if (m.kind == HVPFileMsgSessionCreateItem::kLink) out += " -> " + textOf(m.linkTarget.get());
        }
    } else if (type == kHVPFileSessionFileData) {
        HVPFileMsgSessionFileData m;
        if (m.decode(&reader) == 0) out += " " + std::to_string(m.length);
    }
    return out;
}

YSmartPtr<YDictionary> modeBlock(unsigned mode)
{
    YSmartPtr<YMutableDictionary> block = YMutableDictionary::dictionary();
    block->setObjectForKey(YNumber::numberWithUnsignedInt(mode).get(),
                           YFileAttributeString(kYFilePosixPermissions).get());
    return block;
}

HVPFileMsgSessionCreateItem item(uint8_t kind, const char* name, int64_t size = 0,
                                 const char* target = nullptr)
{
    HVPFileMsgSessionCreateItem m;
    m.kind = kind;
    m.name = name ? YStr(name) : nullptr;
    m.size = size;
    m.linkTarget = target ? YStr(target) : nullptr;
    return m;
}

class HVPFileClientSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::path(testing::TempDir() + "/file-session-" +
                           testing::UnitTest::GetInstance()->current_test_info()->name())
                      .lexically_normal()
                      .string();
        fs::remove_all(folder_);
        fs::create_directories(folder_ + "/local");
        fs::create_directories(folder_ + "/in");
        client_ = YMake<LoopbackFileClient>();
        client_->channelOpened(nullptr, 5, 0);
        client_->takeSent();
        feed(HVPFileMsgServerCaps{}, 0);
    }
    void TearDown() override
    {
        client_->stop();
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        for (const auto& entry : fs::recursive_directory_iterator(folder_))
            if (entry.is_directory() && !entry.is_symlink())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }

    template <class Message> void feed(const Message& message, int64_t id)
    {
        YWriteByteBuffer body;
        ASSERT_EQ(HVPFileWriteMessage(&body, id, message), 0);
        YWriteByteBuffer framed;
        framed.writeVarInt(static_cast<int64_t>(body.length()));
        framed.writeBytes(body.bytes(), body.length());
        client_->receiveData(0, framed.bytes(), framed.length());
    }
    void feedData(const std::string& bytes, int64_t id)
    {
        HVPFileMsgSessionFileData data;
        data.data = reinterpret_cast<const uint8_t*>(bytes.data());
        data.length = bytes.size();
        feed(data, id);
    }
    // Everything sent so far, described; waits (bounded) until the last one is `until`.
    std::vector<std::string> sentUntil(const std::string& until)
    {
        std::vector<std::string> all;
        halvane::test::pumpUntil([&] {
            for (const std::string& hex : client_->takeSent())
                all.push_back(describe(hex));
            return !all.empty() && all.back() == until;
        });
        return all;
    }
    std::vector<std::string> sent()
    {
        std::vector<std::string> all;
        for (const std::string& hex : client_->takeSent())
            all.push_back(describe(hex));
        return all;
    }
    YSmartPtr<MHVPFileJobSession> session(YSmartPtr<MHVPFileJobSession> job)
    {
        job->onItem.add(recorder_.get(), &HVPFileJobRecorder::item);
        job->onResult.add(recorder_.get(), &HVPFileJobRecorder::finished);
        job->start();
        return job;
    }
    YSmartPtr<MHVPFileJobSession> receive(const std::vector<std::string>& remote = {"/r"})
    {
        YSmartPtr<MHVPFileJobSession> job = session(client_->receiveItems(
            hvpft_test::stringArray(remote).get(), YStr((folder_ + "/in").c_str()).get()));
        client_->takeSent();
        return job;
    }
    HVPFileSessionStatistics statisticsOf(MHVPFileJobSession* job)
    {
        HVPFileSessionStatistics stats;
        EXPECT_EQ(client_->sessionStatistics(job, &stats), 0);
        return stats;
    }
    // The events of the recorder in short: "item 1 a/b" or "result -503 text".
    std::vector<std::string> events()
    {
        std::vector<std::string> out;
        for (const JobEvent& e : recorder_->events)
            out.push_back(e.kind == "item"
                              ? "item " + std::to_string(e.first) + " " + textOf(e.text.get())
                              : e.kind + " " + std::to_string(e.result) + " " + textOf(e.text.get()));
        return out;
    }
    // A job answered by a status, as a marker that every event posted before it has run.
    void settle()
    {
        const size_t before = recorder_->eventCount();
        YSmartPtr<MHVPFileJobWithResult> close = client_->closeFile(1);
        close->onResult.add(recorder_.get(), &HVPFileJobRecorder::finished);
        close->start();
        HVPFileMsgStatus status;
        feed(status, static_cast<HVPFileClientJob*>(close->cast(HVPFileClientJob::kClassName))->jobId());
        ASSERT_TRUE(recorder_->waitFor(before + 1));
        recorder_->events.pop_back();
        client_->takeSent();
    }
    int64_t idOf(MHVPFileJobSession* job)
    {
        return static_cast<HVPFileClientJob*>(job->cast(HVPFileClientJob::kClassName))->jobId();
    }

    std::string folder_;
    YSmartPtr<LoopbackFileClient> client_;
    YSmartPtr<HVPFileJobRecorder> recorder_ = YMake<HVPFileJobRecorder>();
};

TEST_F(HVPFileClientSessionTest, ASendSessionWritesTheTreeAndEndsWithTheAgentsAnswer)
{
    const std::string local = folder_ + "/local";
    fs::create_directories(local + "/empty");
    std::ofstream(local + "/zero").close();
    std::ofstream(local + "/big", std::ios::binary) << std::string(600000, 'b');
    YSmartPtr<MHVPFileJobSession> job = session(
        client_->sendItems(hvpft_test::stringArray({local + "/empty", local + "/zero", local + "/big"}).get(),
                           YStr("/dest").get()));
    EXPECT_EQ(sentUntil("62"), (std::vector<std::string>{"60 /dest", "65 b600000 f2 d1 l0", "66 k2 empty",
                                                         "68", "66 k0 zero 0", "66 k0 big 600000",
                                                         "67 262144", "67 262144", "67 75712", "62"}));
    ASSERT_TRUE(recorder_->waitFor(3));
    EXPECT_EQ(events(), (std::vector<std::string>{"item 0 empty", "item 1 zero", "item 1 big"}));
    HVPFileSessionStatistics stats = statisticsOf(job.get());
    EXPECT_EQ(stats.filesDone, 2u);
    EXPECT_EQ(stats.foldersDone, 1u);
    EXPECT_EQ(stats.bytesDone, 600000u);
    EXPECT_EQ(stats.totalBytes, 600000u);
    EXPECT_EQ(stats.totalsKnown, 1);
    EXPECT_EQ(textOf(stats.currentItem.get()), "big");
    EXPECT_TRUE(client_->hasActiveJobs());

    HVPFileMsgStatus answer;
    answer.result = -8;
    answer.secondText = YStr("exists there");
    feed(answer, idOf(job.get()));
    ASSERT_TRUE(recorder_->waitFor(4));
    EXPECT_EQ(events().back(), "result -503 exists there");
    EXPECT_FALSE(client_->hasActiveJobs());
}

// A folder's item path runs from the top item's name; a link is sent as a link.
TEST_F(HVPFileClientSessionTest, ItemPathsStartAtTheTopItemsName)
{
    const std::string local = folder_ + "/local/top";
    fs::create_directories(local + "/inner");
    std::ofstream(local + "/inner/f") << "abc";
    fs::create_symlink("inner/f", local + "/l");
    YSmartPtr<MHVPFileJobSession> job =
        session(client_->sendItems(hvpft_test::stringArray({local}).get(), YStr("/d").get()));
    EXPECT_EQ(sentUntil("62"),
              (std::vector<std::string>{"60 /d", "65 b3 f1 d2 l1", "66 k2 top", "66 k2 inner", "66 k0 f 3",
                                        "67 3", "68", "66 k1 l -> inner/f", "68", "62"}));
    ASSERT_TRUE(recorder_->waitFor(4));
    EXPECT_EQ(events(), (std::vector<std::string>{"item 0 top", "item 0 top/inner", "item 1 top/inner/f",
                                                  "item 2 top/l"}));
    EXPECT_EQ(statisticsOf(job.get()).symbolicLinksDone, 1u);
}

TEST_F(HVPFileClientSessionTest, SendingWaitsWhileTheTransportHoldsTooMuch)
{
    std::ofstream(folder_ + "/local/f", std::ios::binary) << std::string(1000, 'x');
    client_->backlog->waiting = HVPFileClient::kSendBacklogLimit + 1;
    YSmartPtr<MHVPFileJobSession> job =
        session(client_->sendItems(hvpft_test::stringArray({folder_ + "/local/f"}).get(), YStr("/d").get()));
    EXPECT_EQ(sentUntil("66 k0 f 1000"),
              (std::vector<std::string>{"60 /d", "65 b1000 f1 d0 l0", "66 k0 f 1000"}));
    // The worker has looked at the backlog again and again and sent nothing more.
    const uint64_t asked = client_->backlog->asked;
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return client_->backlog->asked > asked + 3; }));
    EXPECT_EQ(sent(), std::vector<std::string>{});
    EXPECT_EQ(statisticsOf(job.get()).bytesDone, 0u);
    client_->backlog->waiting = HVPFileClient::kSendBacklogLimit;
    EXPECT_EQ(sentUntil("62"), (std::vector<std::string>{"67 1000", "62"}));
}

// A cancel during the wait stops the worker; the agent is told (-3 as its -14) and no result fires.
// Stop (the channel gone) during another wait ends the worker too, and the session with the cause.
TEST_F(HVPFileClientSessionTest, CancelEndsASendSessionSilentlyAndStopWithTheCause)
{
    std::ofstream(folder_ + "/local/f", std::ios::binary) << std::string(1000, 'x');
    client_->backlog->waiting = HVPFileClient::kSendBacklogLimit + 1;
    YSmartPtr<MHVPFileJobSession> job =
        session(client_->sendItems(hvpft_test::stringArray({folder_ + "/local/f"}).get(), YStr("/d").get()));
    sentUntil("66 k0 f 1000");
    client_->cancelJob(job.get());
    EXPECT_EQ(sentUntil("3 -14"), std::vector<std::string>{"3 -14"});
    EXPECT_FALSE(client_->hasActiveJobs());

    YSmartPtr<MHVPFileJobSession> second =
        session(client_->sendItems(hvpft_test::stringArray({folder_ + "/local/f"}).get(), YStr("/d").get()));
    sentUntil("66 k0 f 1000");
    client_->stop();
    settle();
    EXPECT_EQ(events(),
              (std::vector<std::string>{"item 1 f", "item 1 f", "result -103 the connection was interrupted"}));
    EXPECT_EQ(sent(), std::vector<std::string>{});
}

// The channel gone in the middle of a received file: the session ends with the cause, the
// partial file is deleted and the complete one stays.
TEST_F(HVPFileClientSessionTest, StopEndsAReceiveSessionWithTheCauseAndNoPartialFile)
{
    YSmartPtr<MHVPFileJobSession> job = receive();
    const int64_t id = idOf(job.get());
    feed(item(HVPFileMsgSessionCreateItem::kFile, "whole", 2), id);
    feedData("ab", id);
    feed(item(HVPFileMsgSessionCreateItem::kFile, "half", 10), id);
    feedData("abcd", id);
    client_->stop();
    EXPECT_FALSE(fs::exists(folder_ + "/in/half"));
    EXPECT_EQ(fs::file_size(folder_ + "/in/whole"), 2u);
    EXPECT_FALSE(client_->hasActiveJobs());
    settle();
    EXPECT_EQ(events(), (std::vector<std::string>{"item 1 whole", "item 1 half",
                                                  "result -103 the connection was interrupted"}));
}

// Nothing at a path: the count fails, the result names the path and the agent hears -1.
TEST_F(HVPFileClientSessionTest, AMissingLocalItemFailsTheSendSession)
{
    halvane::test::LogCapture log;
    const std::string missing = folder_ + "/local/missing";
    YSmartPtr<MHVPFileJobSession> job =
        session(client_->sendItems(hvpft_test::stringArray({missing}).get(), YStr("/d").get()));
    EXPECT_EQ(sentUntil("3 -1"), (std::vector<std::string>{"60 /d", "3 -1"}));
    ASSERT_TRUE(recorder_->waitFor(1));
    EXPECT_EQ(events(), std::vector<std::string>{"result -1 " + missing});
    EXPECT_TRUE(log.contains("HVPFileClient", 3, "stats accumulation failed"));
    EXPECT_FALSE(client_->hasActiveJobs());
}

TEST_F(HVPFileClientSessionTest, AReceiveSessionRebuildsTheTreeAndAnswersTheFinish)
{
    YSmartPtr<MHVPFileJobSession> job = session(client_->receiveItems(
        hvpft_test::stringArray({"//r//a/", "/b"}).get(), YStr((folder_ + "//in/").c_str()).get()));
    EXPECT_EQ(sent(), std::vector<std::string>{"61 /r/a /b"});
    const int64_t id = idOf(job.get());
    EXPECT_EQ(statisticsOf(job.get()).totalsKnown, 0);
    HVPFileMsgSessionStatistics totals;
    totals.bytes = 5;
    totals.files = 2;
    totals.folders = 1;
    totals.symbolicLinks = 1;
    feed(totals, id);
    HVPFileMsgSessionCreateItem folder = item(HVPFileMsgSessionCreateItem::kFolder, "d");
    folder.attributes = modeBlock(0555);
    feed(folder, id);
    HVPFileMsgSessionCreateItem file = item(HVPFileMsgSessionCreateItem::kFile, "f", 5);
    file.attributes = modeBlock(06755);
    feed(file, id);
    feedData("hel", id);
    feedData("lo", id);
    EXPECT_EQ(textOf(statisticsOf(job.get()).currentItem.get()), "d/f");
    feed(HVPFileMsgSessionLevelUp{}, id);
    feed(item(HVPFileMsgSessionCreateItem::kLink, "l", 0, "d/f"), id);
    feed(item(HVPFileMsgSessionCreateItem::kFile, "z"), id);
    feed(HVPFileMsgSessionFinish{}, id);
    EXPECT_EQ(sent(), std::vector<std::string>{"3 0"});
    ASSERT_TRUE(recorder_->waitFor(5));
    EXPECT_EQ(events(), (std::vector<std::string>{"item 0 d", "item 1 d/f", "item 2 l", "item 1 z",
                                                  "result 0 (null)"}));

    const std::string in = folder_ + "/in";
    std::string content;
    std::getline(std::ifstream(in + "/d/f"), content);
    EXPECT_EQ(content, "hello");
    struct stat info {};
    ASSERT_EQ(::lstat((in + "/d").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0555u);
    ASSERT_EQ(::lstat((in + "/d/f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    EXPECT_EQ(fs::read_symlink(in + "/l"), "d/f");
    EXPECT_EQ(fs::file_size(in + "/z"), 0u);
    HVPFileSessionStatistics stats = statisticsOf(job.get());
    EXPECT_EQ(stats.filesDone, 2u);
    EXPECT_EQ(stats.foldersDone, 1u);
    EXPECT_EQ(stats.symbolicLinksDone, 1u);
    EXPECT_EQ(stats.bytesDone, 5u);
    EXPECT_EQ(stats.totalFiles, 2u);
    EXPECT_EQ(stats.totalsKnown, 1);
    EXPECT_FALSE(client_->hasActiveJobs());
}

// Items deep in a tree are told by the end of their path: at most kItemPathLimit bytes, cut at a
// separator after "...", in the item event and the running figures alike.
TEST_F(HVPFileClientSessionTest, DeepItemsAreToldByTheEndOfTheirPath)
{
    YSmartPtr<MHVPFileJobSession> job = receive();
    const int64_t id = idOf(job.get());
    std::string path;
    for (int level = 1; level <= 120; ++level) {
        const std::string name = "folder-" + std::to_string(1000 + level);
        feed(item(HVPFileMsgSessionCreateItem::kFolder, name.c_str()), id);
        path += (level > 1 ? "/" : "") + name;
    }
    feed(item(HVPFileMsgSessionCreateItem::kFile, "bottom", 0), id);
    path += "/bottom";
    ASSERT_GT(path.size(), 1024u);
    ASSERT_TRUE(recorder_->waitFor(121));
    const std::string told = textOf(recorder_->events.back().text.get());
    EXPECT_LE(told.size(), HVPFileClientSessionJob::kItemPathLimit);
    EXPECT_GT(told.size(), HVPFileClientSessionJob::kItemPathLimit - 16);
    EXPECT_EQ(told.rfind(".../folder-", 0), 0u) << told;
    EXPECT_EQ(path.compare(path.size() - (told.size() - 3), std::string::npos, told.substr(3)), 0) << told;
    EXPECT_EQ(textOf(statisticsOf(job.get()).currentItem.get()), told);
    // Short paths are told whole.
    EXPECT_EQ(textOf(recorder_->events[7].text.get()),
              "folder-1001/folder-1002/folder-1003/folder-1004/folder-1005/folder-1006/folder-1007/folder-1008");
}

// Each fault fails its session: the status to the agent (its wire code), the result event, and
// later messages of the session are only logged.
TEST_F(HVPFileClientSessionTest, FaultsOfTheReceivedStreamFailTheSession)
{
    std::ofstream(folder_ + "/in/x") << "kept";
    fs::create_symlink(folder_ + "/nowhere", folder_ + "/in/dangling");
    struct Case {
        std::vector<HVPFileMsgSessionCreateItem> items;
        int levelUps;
        bool dataAfter;
        std::string status;
        YResult result;
    };
    HVPFileMsgSessionCreateItem nulNamed = item(HVPFileMsgSessionCreateItem::kFile, "x", 1);
    nulNamed.name = YString::stringWithBytes("x\0y", 3, kYStringEncodingUTF8);
    const std::vector<Case> cases = {
        {{item(HVPFileMsgSessionCreateItem::kFile, "x", 3)}, 0, false, "3 -8", -503},
        {{item(HVPFileMsgSessionCreateItem::kFolder, "dangling")}, 0, false, "3 -8", -503},
        {{item(HVPFileMsgSessionCreateItem::kFile, "..")}, 0, false, "3 -5", -5},
        {{item(HVPFileMsgSessionCreateItem::kLink, "a/b", 0, "/etc")}, 0, false, "3 -5", -5},
        {{item(HVPFileMsgSessionCreateItem::kFolder, "")}, 0, false, "3 -5", -5},
        {{item(HVPFileMsgSessionCreateItem::kFile, nullptr)}, 0, false, "3 -5", -5},
        // "x\0y" is no "x" (which exists): refused as a name, not as an existing item.
        {{nulNamed}, 0, false, "3 -5", -5},
        {{}, 1, false, "3 -4", -8},
        {{item(HVPFileMsgSessionCreateItem::kFile, "done", 1)}, 0, true, "3 -9", -506},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        halvane::test::LogCapture log;
        YSmartPtr<MHVPFileJobSession> job = receive();
        const int64_t id = idOf(job.get());
        for (const auto& created : c.items)
            feed(created, id);
        for (int i = 0; i < c.levelUps; ++i)
            feed(HVPFileMsgSessionLevelUp{}, id);
        if (c.dataAfter) feedData("1", id);
        feedData("2", id);
        feedData("3", id);
        EXPECT_EQ(sent(), std::vector<std::string>{c.status}) << c.status;
        EXPECT_TRUE(
            log.contains("HVPFileClient", 3,
                         "handleSessionFileData: session " + std::to_string(id) + " is already cancelled"));
        EXPECT_FALSE(client_->hasActiveJobs());
        ASSERT_TRUE(recorder_->waitFor(seen + 1));
        seen = recorder_->eventCount();
        EXPECT_EQ(recorder_->events.back().kind, "result");
        EXPECT_EQ(recorder_->events.back().result, c.result) << c.status;
        fs::remove(folder_ + "/in/done");
    }
    std::string content;
    std::getline(std::ifstream(folder_ + "/in/x"), content);
    EXPECT_EQ(content, "kept");
    EXPECT_FALSE(fs::exists(folder_ + "/nowhere"));
    EXPECT_EQ(fs::read_symlink(folder_ + "/in/dangling"), folder_ + "/nowhere");
}

TEST_F(HVPFileClientSessionTest, AUserCancelDeletesTheHalfWrittenFileAndTellsTheAgent)
{
    halvane::test::LogCapture log;
    YSmartPtr<MHVPFileJobSession> job = receive();
    const int64_t id = idOf(job.get());
    feed(item(HVPFileMsgSessionCreateItem::kFile, "whole", 2), id);
    feedData("ab", id);
    feed(item(HVPFileMsgSessionCreateItem::kFile, "half", 10), id);
    feedData("abcde", id);
    // Half of it is there, under a hidden name only.
    ASSERT_FALSE(fs::exists(folder_ + "/in/half"));
    ASSERT_EQ(std::distance(fs::directory_iterator(folder_ + "/in"), fs::directory_iterator()), 2);
    client_->cancelJob(job.get());
    EXPECT_EQ(sent(), std::vector<std::string>{"64"});
    EXPECT_FALSE(fs::exists(folder_ + "/in/half"));
    EXPECT_TRUE(fs::exists(folder_ + "/in/whole"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ + "/in"), fs::directory_iterator()), 1);
    EXPECT_TRUE(
        log.contains("HVPFileClient", 3, "removing last job incomplete file " + folder_ + "/in/half"));
    feedData("fghij", id);
    EXPECT_TRUE(
        log.contains("HVPFileClient", 3,
                     "handleSessionFileData: session " + std::to_string(id) + " is already cancelled"));
    // The agent's answer removes the session silently.
    HVPFileMsgStatus answer;
    answer.result = -14;
    feed(answer, id);
    settle();
    EXPECT_EQ(events(), (std::vector<std::string>{"item 1 whole", "item 1 half"}));
    EXPECT_EQ(sent(), std::vector<std::string>{});
}

// The agent's cancel is answered and ends the session with its cause: complete files stay, the
// partial one goes.
TEST_F(HVPFileClientSessionTest, TheAgentsCancelEndsTheSessionKeepingOnlyCompleteFiles)
{
    YSmartPtr<MHVPFileJobSession> job = receive();
    const int64_t id = idOf(job.get());
    feed(item(HVPFileMsgSessionCreateItem::kFile, "f", 2), id);
    feedData("ab", id);
    feed(item(HVPFileMsgSessionCreateItem::kFile, "half", 10), id);
    feedData("abcd", id);
    feed(HVPFileMsgSessionCancel{}, id);
    EXPECT_EQ(sent(), std::vector<std::string>{"3 -14"});
    EXPECT_FALSE(client_->hasActiveJobs());
    EXPECT_EQ(fs::file_size(folder_ + "/in/f"), 2u);
    EXPECT_FALSE(fs::exists(folder_ + "/in/half"));
    // The session is gone: a later message of it is one of an unknown session.
    feedData("c", id);
    EXPECT_EQ(sent(), std::vector<std::string>{"3 -12"});
    settle();
    EXPECT_EQ(events(), (std::vector<std::string>{"item 1 f", "item 1 half",
                                                  "result -3 cancelled by the remote computer"}));
}

// A file whose data stops short of its announced size (at the finish, the next item or a level
// up), or goes past it, fails the session with a sentence naming it; nothing stays under its name.
TEST_F(HVPFileClientSessionTest, AFileShortOfOrPastItsSizeFailsTheSession)
{
    const std::string megabyte(1048576, 'm');
    struct Case {
        int64_t size;
        std::string data;
        const char* then; // "finish", "item", "levelup" or "" (nothing more)
        std::string status;
        std::string result;
    };
    const std::vector<Case> cases = {
        {10, "abcd", "finish", "3 -1", "result -6 'liar' ended at 4 bytes of 10 bytes"},
        {4294967296LL, megabyte, "finish", "3 -1", "result -6 'liar' ended at 1.0 MB of 4.0 GB"},
        {10, "abcd", "item", "3 -1", "result -6 'liar' ended at 4 bytes of 10 bytes"},
        {10, "", "levelup", "3 -1", "result -6 'liar' ended at 0 bytes of 10 bytes"},
        {10, "abcdefghijk", "", "3 -1", "result -4 'liar' sent more than its announced 10 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        recorder_->events.clear();
        YSmartPtr<MHVPFileJobSession> job = receive();
        const int64_t id = idOf(job.get());
        const bool inFolder = std::string(c.then) == "levelup";
        if (inFolder) feed(item(HVPFileMsgSessionCreateItem::kFolder, "d"), id);
        feed(item(HVPFileMsgSessionCreateItem::kFile, "liar", c.size), id);
        for (size_t at = 0; at < c.data.size(); at += 262144)
            feedData(c.data.substr(at, 262144), id);
        if (std::string(c.then) == "finish") feed(HVPFileMsgSessionFinish{}, id);
        if (std::string(c.then) == "item") feed(item(HVPFileMsgSessionCreateItem::kFile, "next", 0), id);
        if (inFolder) feed(HVPFileMsgSessionLevelUp{}, id);
        EXPECT_EQ(sent(), std::vector<std::string>{c.status});
        EXPECT_FALSE(client_->hasActiveJobs());
        settle();
        ASSERT_FALSE(recorder_->events.empty());
        EXPECT_EQ(events().back(), c.result);
        EXPECT_FALSE(fs::exists(folder_ + "/in/liar"));
        EXPECT_FALSE(fs::exists(folder_ + "/in/d/liar"));
        EXPECT_FALSE(fs::exists(folder_ + "/in/next"));
        fs::remove_all(folder_ + "/in/d");
    }
}

TEST_F(HVPFileClientSessionTest, MessagesOfAnUnknownSessionAreAnswered)
{
    halvane::test::LogCapture log;
    feed(item(HVPFileMsgSessionCreateItem::kFile, "f"), 99);
    feed(HVPFileMsgSessionStatistics{}, 99);
    feed(HVPFileMsgSessionLevelUp{}, 99);
    feed(HVPFileMsgSessionFinish{}, 99);
    feed(HVPFileMsgSessionCancel{}, 99);
    EXPECT_EQ(sent(), (std::vector<std::string>{"3 -12", "3 -3", "3 -12", "3 -12", "3 -12"}));
    EXPECT_TRUE(log.contains("HVPFileClient", 3, "bad session from server"));
    EXPECT_TRUE(log.contains("HVPFileClient", 3, "Bad session for finish 99"));
    EXPECT_TRUE(log.contains("HVPFileClient", 3, "Bad session for cancel 99"));
    // A send session takes none of the sending side's messages.
    std::ofstream(folder_ + "/local/f") << "x";
    YSmartPtr<MHVPFileJobSession> job =
        session(client_->sendItems(hvpft_test::stringArray({folder_ + "/local/f"}).get(), YStr("/d").get()));
    sentUntil("62");
    feed(item(HVPFileMsgSessionCreateItem::kFile, "g"), idOf(job.get()));
    EXPECT_EQ(sent(), std::vector<std::string>{"3 -12"});
    EXPECT_FALSE(fs::exists(folder_ + "/local/g"));
}

// A destination that cannot be opened fails the session before the agent is asked anything.
TEST_F(HVPFileClientSessionTest, AReceiveIntoAMissingFolderFailsAtOnce)
{
    session(client_->receiveItems(hvpft_test::stringArray({"/r"}).get(),
                                  YStr((folder_ + "/missing").c_str()).get()));
    ASSERT_TRUE(recorder_->waitFor(1));
    EXPECT_EQ(events(), std::vector<std::string>{"result -506 (null)"});
    EXPECT_EQ(sent(), std::vector<std::string>{});
    EXPECT_FALSE(client_->hasActiveJobs());
}

TEST_F(HVPFileClientSessionTest, StatisticsAreOnlyForSessionsOfThisClient)
{
    YSmartPtr<MHVPFileJobOpen> open = client_->openFile(YStr("/a").get(), 1, 1);
    HVPFileSessionStatistics record;
    record.filesDone = 7;
    EXPECT_EQ(client_->sessionStatistics(open.get(), &record), -9);
    EXPECT_EQ(record.filesDone, 7u);
    YSmartPtr<LoopbackFileClient> other = YMake<LoopbackFileClient>();
    YSmartPtr<MHVPFileJobSession> foreign =
        other->receiveItems(hvpft_test::stringArray({"/r"}).get(), YStr("/tmp").get());
    EXPECT_EQ(client_->sessionStatistics(foreign.get(), &record), -9);
    EXPECT_EQ(client_->sessionStatistics(nullptr, &record), -9);
    YSmartPtr<MHVPFileJobSession> own =
        client_->receiveItems(hvpft_test::stringArray({"/r"}).get(), YStr("/tmp").get());
    EXPECT_EQ(client_->sessionStatistics(own.get(), &record), 0);
    EXPECT_EQ(record.filesDone, 0u);
    EXPECT_EQ(own->cast(MHVPFileJobWithResult::kClassName), static_cast<MHVPFileJobWithResult*>(own.get()));
    EXPECT_EQ(own->cast(MHVPFileJob::kClassName), static_cast<MHVPFileJob*>(own.get()));
}

// The speed is 0 until 2 s after the first chunk, then the bytes since that sample per second.
TEST_F(HVPFileClientSessionTest, TheSpeedIsSampledEveryTwoSecondsOfTheClock)
{
    halvane::test::FakeClock clock;
    YSmartPtr<MHVPFileJobSession> job = receive();
    const int64_t id = idOf(job.get());
    feed(item(HVPFileMsgSessionCreateItem::kFile, "f", 10000), id);
    feedData(std::string(1000, 'a'), id);
    EXPECT_EQ(statisticsOf(job.get()).speed, 0u);
    clock.advanceMicroseconds(1999999);
    feedData(std::string(1000, 'b'), id);
    EXPECT_EQ(statisticsOf(job.get()).speed, 0u);
    clock.advanceMicroseconds(1);
    feedData(std::string(3000, 'c'), id);
    EXPECT_EQ(statisticsOf(job.get()).speed, 2000u);
    clock.advanceSeconds(1);
    feedData(std::string(1000, 'd'), id);
    EXPECT_EQ(statisticsOf(job.get()).speed, 2000u);
    clock.advanceSeconds(3);
    feedData(std::string(4000, 'e'), id);
    EXPECT_EQ(statisticsOf(job.get()).speed, 1250u);
    EXPECT_EQ(statisticsOf(job.get()).bytesDone, 10000u);
}

} // namespace
