// The file client over a real HVP session: the agent (Tests/HVPAgent) serves a folder of its own
// on the "FILE" channel and every job of the remote pane runs against it.

#include "Engine/HVP/Client/FileClient/HVPFileClientAgentSession.h"

#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "Engine/HVP/FT/HVPFileJobRecorder.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using hvpft_test::HVPFileJobRecorder;
using hvpft_test::JobEvent;
using hvpft_test::ServedSession;

namespace fs = std::filesystem;

// Other tests of this program may put a stand-in ahead of it; the file client is among the
// implementations the session can make.
TEST(HVPFileClientAgent, TheFileClientIsRegisteredForTheSession)
{
    // Every registered implementation is made in turn, because the index of the file client
    // depends on what else was registered. Finding the class is not enough: found takes the
    // outcome of the second cast, so the same object must also answer to MHVPFileAsync.
    YClassFactory* factory = YClassFactory::sharedFactory().get();
    bool found = false;
    for (int64_t i = 0; i < factory->implementationCount(true, MHVPFileClient::kClassName); ++i) {
        YSmartPtr<YObject> made = factory->createInstance(true, MHVPFileClient::kClassName, i);
        if (made && made->cast(HVPFileClient::kClassName)) found = made->cast(MHVPFileAsync::kClassName) != nullptr;
    }
    EXPECT_TRUE(found);
}

// Open, read, write and close a file of the served folder; list a folder in batches; a read past
// the end is the end of the file.
TEST(HVPFileClientAgent, FilesAndListingsOfTheServedFolder)
{
    HALVANE_REQUIRE_TOOL("python3");
    ServedSession s;
    // The constructor pumps until capabilities is nonzero, and jobs may start only after that, so
    // the rest of the test depends on it.
    ASSERT_TRUE(s.started);
    EXPECT_EQ(s.client->capabilities(), '/');

    // Access 1 with disposition 1 opens a file that exists. The event then carries the handle in
    // first and the file's length in second, 11 for "hello world".
    YSmartPtr<MHVPFileJobOpen> open = s.client->openFile(YStr("/a.txt").get(), 1, 1);
    open->onResult.add(s.recorder.get(), &HVPFileJobRecorder::opened);
    JobEvent opened = s.run(open);
    ASSERT_EQ(opened.result, 0);
    EXPECT_EQ(opened.second, 11u);
    const uint32_t handle = static_cast<uint32_t>(opened.first);
    // The read jobs are given this address to fill, so the buffer must outlive each of them; run
    // waits for the result event before it returns.
    char buffer[64] = {};
    YSmartPtr<MHVPFileJobRead> read = s.client->readFile(handle, 0, buffer, 5);
    read->onResult.add(s.recorder.get(), &HVPFileJobRecorder::read);
    JobEvent first = s.run(read);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(std::string(buffer, first.first), "hello");
    // Asks for 64 bytes where only 6 are left after offset 5: a short read succeeds and reports
    // its real length.
    YSmartPtr<MHVPFileJobRead> rest = s.client->readFile(handle, 5, buffer, sizeof buffer);
    rest->onResult.add(s.recorder.get(), &HVPFileJobRecorder::read);
    EXPECT_EQ(std::string(buffer, s.run(rest).first), " world");
    // Offset 11 equals the file's length, so no byte is left and the result is -103 instead of a
    // success with zero bytes.
    YSmartPtr<MHVPFileJobRead> end = s.client->readFile(handle, 11, buffer, sizeof buffer);
    end->onResult.add(s.recorder.get(), &HVPFileJobRecorder::read);
    EXPECT_EQ(s.run(end).result, -103);
    EXPECT_EQ(s.finish(s.client->closeFile(handle)).result, 0);
    // The first close used up the handle, so closing it again is answered with the general failure
    // -1.
    EXPECT_EQ(s.finish(s.client->closeFile(handle)).result, -1);

    // Access 2 with disposition 0 creates a file and insists that it is new; the same call further
    // down gets -503 because the file exists by then.
    YSmartPtr<MHVPFileJobOpen> create = s.client->openFile(YStr("/new.bin").get(), 2, 0);
    create->onResult.add(s.recorder.get(), &HVPFileJobRecorder::opened);
    JobEvent created = s.run(create);
    ASSERT_EQ(created.result, 0);
    const char bytes[] = "written";
    // The array holds 8 bytes with its terminating zero; a length of 7 keeps that zero out of the
    // file.
    YSmartPtr<MHVPFileJobWrite> write = s.client->writeFile(static_cast<uint32_t>(created.first), 0, bytes, 7);
    write->onResult.add(s.recorder.get(), &HVPFileJobRecorder::written);
    EXPECT_EQ(s.run(write).first, 7u);
    EXPECT_EQ(s.finish(s.client->closeFile(static_cast<uint32_t>(created.first))).result, 0);
    std::string content;
    std::getline(std::ifstream(s.served + "/new.bin"), content);
    EXPECT_EQ(content, "written");
    YSmartPtr<MHVPFileJobOpen> again = s.client->openFile(YStr("/new.bin").get(), 2, 0);
    again->onResult.add(s.recorder.get(), &HVPFileJobRecorder::opened);
    EXPECT_EQ(s.run(again).result, -503);

    YSmartPtr<MHVPFileJobOpenDir> openDir = s.client->openDirectory(YStr("/sub").get());
    openDir->onResult.add(s.recorder.get(), &HVPFileJobRecorder::openedDirectory);
    JobEvent dir = s.run(openDir);
    ASSERT_EQ(dir.result, 0);
    // A set drops repeated names, so 10 names here together with batches adding up to 10 show that
    // no entry came twice.
    std::set<std::string> names;
    std::vector<size_t> batches;
    // A short batch does not end the listing. Ten entries at 4 a call come as 4, 4 and 2, and only
    // the fourth call reports the end with -103.
    for (;;) {
        YSmartPtr<MHVPFileJobReadDir> batch = s.client->readDirectory(static_cast<uint32_t>(dir.first), 4);
        batch->onResult.add(s.recorder.get(), &HVPFileJobRecorder::readDirectory);
        JobEvent e = s.run(batch);
        if (e.result != 0) {
            EXPECT_EQ(e.result, -103);
            break;
        }
        batches.push_back(e.entries->count());
        for (size_t i = 0; i < e.entries->count(); ++i) {
            YSmartPtr<HVPFileDirEntry> entry = e.entries->objectAtIndexAs<HVPFileDirEntry>(i);
            names.insert(entry->name->UTF8String());
            // Each file's size is the digit in its name: f7 holds 7 bytes, and '7' - '0' is 7.
            EXPECT_EQ(entry->size, entry->name->UTF8String()[1] - '0');
        }
    }
    EXPECT_EQ(batches, (std::vector<size_t>{4, 4, 2}));
    EXPECT_EQ(names.size(), 10u);
    EXPECT_EQ(s.finish(s.client->closeDirectory(static_cast<uint32_t>(dir.first))).result, 0);
    // A job leaves the client's table with its last answer, so nothing may remain after all these
    // results.
    EXPECT_FALSE(s.client->hasActiveJobs());
}

// Create, move and delete against the folder, with the paths as the agent received them;
// statistics come as three progress replies and the final one; an icon reply without data; the
// shares; two reads answered last first reach their own jobs.
TEST(HVPFileClientAgent, ItemsStatisticsIconsSharesAndReadsOutOfOrder)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The text is spliced into the agent's FILE settings right after the root, hence the leading
    // comma. The setting matters only to the two reads at the end.
    ServedSession s(R"(,"reverse_reads":2)");
    ASSERT_TRUE(s.started);

    EXPECT_EQ(s.finish(s.client->createDirectory(YStr("/made/deep").get(), true)).result, 0);
    EXPECT_TRUE(fs::is_directory(s.served + "/made/deep"));
    EXPECT_EQ(s.finish(s.client->createDirectory(YStr("/made").get(), false)).result, -503);
    EXPECT_EQ(s.finish(s.client->moveItem(YStr("//made///deep/").get(), YStr("/moved/").get())).result, 0);
    // Move tidies its paths before sending: repeated separators shrink to one and the trailing one
    // goes. The id is 2 because ids count from 0 and two folder jobs came first, so a job added
    // above changes this text.
    EXPECT_TRUE(s.session.agentLogged(R"("destination": "/moved", "id": 2, "source": "/made/deep")"));
    EXPECT_TRUE(fs::is_directory(s.served + "/moved"));
    EXPECT_EQ(s.finish(s.client->deleteItem(YStr("//moved/").get())).result, 0);
    // Delete, unlike move, sends the path exactly as it was given.
    EXPECT_TRUE(s.session.agentLogged(R"("path": "//moved/")"));
    EXPECT_FALSE(fs::exists(s.served + "/moved"));
    JobEvent missing = s.finish(s.client->deleteItem(YStr("/moved").get()));
    EXPECT_EQ(missing.result, -506);
    EXPECT_TRUE(missing.text);

    YSmartPtr<MHVPFileJobPathStats> stats = s.client->pathStats(YStr("/").get());
    stats->onProgress.add(s.recorder.get(), &HVPFileJobRecorder::progressed);
    stats->onResult.add(s.recorder.get(), &HVPFileJobRecorder::counted);
    // run returns after one event, which would be the first progress reply here, so the test
    // starts the job itself and waits for four.
    const size_t before = s.recorder->eventCount();
    stats->start();
    ASSERT_TRUE(s.recorder->waitFor(before + 4));
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(s.recorder->events[before + i].kind, "progress");
    JobEvent counted = s.recorder->events[before + 3];
    EXPECT_EQ(counted.kind, "stats");
    EXPECT_EQ(counted.result, 0);
    // The served folder, sub and made; a.txt and sub's ten files.
    EXPECT_EQ(counted.stats.folders, 3u);
    EXPECT_EQ(counted.stats.files, 11u);
    // a.txt has 11 bytes, and the numbered files add 0 + 1 + ... + 9 = 45.
    EXPECT_EQ(counted.stats.bytes, 11u + 45u);

    YSmartPtr<MHVPFileJobGetIcon> icon = s.client->getIcon(YStr("/a.txt").get());
    icon->onResult.add(s.recorder.get(), &HVPFileJobRecorder::iconed);
    JobEvent iconed = s.run(icon);
    EXPECT_EQ(iconed.result, 0);
    // The event's number is read as signed to recover the -1 that stands for an icon reply without
    // data.
    EXPECT_EQ(static_cast<int64_t>(iconed.first), -1);
    EXPECT_FALSE(iconed.data);

    YSmartPtr<MHVPFileJobShares> shares = s.client->getShares();
    shares->onResult.add(s.recorder.get(), &HVPFileJobRecorder::shared);
    JobEvent shared = s.run(shares);
    ASSERT_EQ(shared.result, 0);
    ASSERT_EQ(shared.entries->count(), 1u);

    YSmartPtr<MHVPFileJobOpen> open = s.client->openFile(YStr("/a.txt").get(), 1, 1);
    open->onResult.add(s.recorder.get(), &HVPFileJobRecorder::opened);
    const uint32_t handle = static_cast<uint32_t>(s.run(open).first);
    char first[8] = {}, second[8] = {};
    YSmartPtr<MHVPFileJobRead> a = s.client->readFile(handle, 0, first, 6);
    YSmartPtr<MHVPFileJobRead> b = s.client->readFile(handle, 6, second, 8);
    a->onResult.add(s.recorder.get(), &HVPFileJobRecorder::read);
    b->onResult.add(s.recorder.get(), &HVPFileJobRecorder::read);
    // Both reads must be outstanding together for their answers to swap, so they are started back
    // to back and the count is taken before either.
    const size_t reads = s.recorder->eventCount();
    a->start();
    b->start();
    ASSERT_TRUE(s.recorder->waitFor(reads + 2));
    // The first event to arrive belongs to the read started second.
    EXPECT_EQ(s.recorder->events[reads].job, b->object());
    // Each buffer holds its own range, 6 bytes from offset 0 and the 5 left from offset 6, so
    // answers are matched by job id and not by order of arrival.
    EXPECT_EQ(std::string(first, 6), "hello ");
    EXPECT_EQ(std::string(second, 5), "world");
}

// One run of the agent names "\" as its separator; remote paths written with it reach the folder.
TEST(HVPFileClientAgent, AnAgentWithTheBackslashSeparator)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The raw string passes two backslashes to the JSON, which reads them as one.
    ServedSession s(R"(,"separator":"\\")");
    ASSERT_TRUE(s.started);
    EXPECT_EQ(s.client->capabilities(), '\\');
    EXPECT_EQ(s.finish(s.client->createDirectory(YStr("\\made\\deep").get(), true)).result, 0);
    // The separators must have split the path into nested folders, not become part of a single
    // name.
    EXPECT_TRUE(fs::is_directory(s.served + "/made/deep"));
    YSmartPtr<MHVPFileJobOpen> open = s.client->openFile(YStr("\\sub\\f3").get(), 1, 1);
    open->onResult.add(s.recorder.get(), &HVPFileJobRecorder::opened);
    JobEvent opened = s.run(open);
    EXPECT_EQ(opened.result, 0);
    EXPECT_EQ(opened.second, 3u);
}
