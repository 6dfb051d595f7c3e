// The local asynchronous file manager on trees in the test's home: the job model (handlers,
// order, cancellation, stop), each kind of job with its errors, listings compared with Python's
// os.lstat, statistics with their throttled progress on the test clock, and icons.

#include "Engine/HVP/FT/HVPFTTestSupport.h"
#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "Engine/HVP/FT/HVPFileJobRecorder.h"
#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YResult.h"
#include "Engine/HVP/FT/HVPFileManagerAsyncPathStats.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "Tests/Support/AsNobody.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/TestGate.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <map>
#include <set>

using hvpft_test::HVPFileJobRecorder;
using hvpft_test::JobEvent;
using hvpft_test::str;

namespace {

// The system's file manager with a gate in front of removal, opening for reading and opening a
// folder: the worker stops there until the test opens the gate, so a test can act while a job
// is known to be running.
class GatedFileManager : public YFileManager {
public:
    GatedFileManager() : files_(YFileManager::defaultManager()) {}

    YResult createDirectoryAtPath(const YString* path, bool intermediates, const YDictionary* attributes) override
    {
        return files_->createDirectoryAtPath(path, intermediates, attributes);
    }
    bool fileExistsAtPath(const YString* path, bool* isDirectory) override
    {
        return files_->fileExistsAtPath(path, isDirectory);
    }
    YSmartPtr<YMutableDictionary> attributesOfItemAtPath(const YString* path, YSmartPtr<YError>* error) override
    {
        return files_->attributesOfItemAtPath(path, error);
    }
    YResult removeItemAtPath(const YString* path) override
    {
        pass();
        return files_->removeItemAtPath(path);
    }
    YSmartPtr<YMutableArray> contentsOfDirectoryAtPath(const YString* path, YSmartPtr<YError>* error) override
    {
        return files_->contentsOfDirectoryAtPath(path, error);
    }
    YResult openEnumeratorAtPath(const YString* path, YSmartPtr<YDirectoryEnumerator>& enumerator) override
    {
        pass();
        return files_->openEnumeratorAtPath(path, enumerator);
    }
    bool isSymbolicLinkAtPath(const YString* path) override { return files_->isSymbolicLinkAtPath(path); }
    YResult moveItemAtPath(const YString* source, const YString* destination) override
    {
        return files_->moveItemAtPath(source, destination);
    }
    YResult destinationOfSymbolicLinkAtPath(const YString* path, YSmartPtr<YString>& destination) override
    {
        return files_->destinationOfSymbolicLinkAtPath(path, destination);
    }
    YResult fileHandleForReadingAtPath(const YString* path, YSmartPtr<YFileHandle>& handle) override
    {
        pass();
        return files_->fileHandleForReadingAtPath(path, handle);
    }

    void closeGate() { gated_ = true; }
    // The gate opens by itself when the thread standing at it is cancelled.
    void openWhenCancelled() { openOnCancel_ = true; }
    // Waits until the worker stands at the gate.
    void waitUntilEntered()
    {
        halvane::test::pumpUntil([&] { return entered_.load(); });
    }
    void open() { gate_.open(); }

private:
    // Opens the gate when the thread it is registered with is cancelled.
    class Opener : public YObject, public MCancellable {
        Y_IMPLEMENTS_INTERFACES()
    public:
        explicit Opener(halvane::test::Gate* gate) : gate_(gate) {}
        void cancel() override { gate_->open(); }

    private:
        halvane::test::Gate* gate_;
    };

    void pass()
    {
        if (!gated_) return;
        YSmartPtr<Opener> opener;
        YSmartPtr<YThread> thread = YThread::currentThread();
        if (openOnCancel_ && thread) {
            opener = YMake<Opener>(&gate_);
            thread->addCancellable(opener.get());
        }
        entered_ = true;
        gate_.pass();
        if (opener) thread->removeCancellable(opener.get());
    }

    YSmartPtr<YFileManager> files_;
    std::atomic<bool> gated_{false};
    std::atomic<bool> entered_{false};
    std::atomic<bool> openOnCancel_{false};
    halvane::test::Gate gate_;
};

// The names of the running threads of this process.
std::multiset<std::string> threadNames()
{
    std::multiset<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        names.insert(halvane::test::trimmed(hvpft_test::readFile(task.path().string() + "/comm")));
    return names;
}

size_t openDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

class HVPFileManagerAsyncTest : public testing::Test {
protected:
    void SetUp() override
    {
        top_ = hvpft_test::folder("files");
        gated_ = YMake<GatedFileManager>();
        manager_ = YMake<HVPFileManagerAsync>(gated_.get());
        recorder_ = YMake<HVPFileJobRecorder>();
    }
    void TearDown() override
    {
        gated_->open();
        manager_->stop();
    }

    std::string path(const std::string& name) const { return top_ + "/" + name; }

    // Starts the job and waits for one more event; the last event.
    JobEvent finish(MHVPFileJob* job)
    {
        const size_t before = recorder_->events.size();
        job->start();
        EXPECT_TRUE(recorder_->waitFor(before + 1));
        return recorder_->events.empty() ? JobEvent{} : recorder_->events.back();
    }

    YSmartPtr<MHVPFileJobOpen> openJob(const std::string& file, uint8_t access, uint8_t disposition)
    {
        YSmartPtr<MHVPFileJobOpen> job = manager_->openFile(str(file).get(), access, disposition);
        job->onResult.add(recorder_.get(), &HVPFileJobRecorder::opened);
        return job;
    }
    JobEvent open(const std::string& file, uint8_t access, uint8_t disposition = 1)
    {
        return finish(openJob(file, access, disposition).get());
    }
    JobEvent read(uint32_t handle, void* buffer, uint32_t length, uint64_t offset = 0)
    {
        YSmartPtr<MHVPFileJobRead> job = manager_->readFile(handle, offset, buffer, length);
        job->onResult.add(recorder_.get(), &HVPFileJobRecorder::read);
        return finish(job.get());
    }
    JobEvent write(uint32_t handle, const std::string& bytes)
    {
        YSmartPtr<MHVPFileJobWrite> job = manager_->writeFile(handle, 0, bytes.data(), bytes.size());
        job->onResult.add(recorder_.get(), &HVPFileJobRecorder::written);
        return finish(job.get());
    }
    JobEvent withResult(YSmartPtr<MHVPFileJobWithResult> job)
    {
        job->onResult.add(recorder_.get(), &HVPFileJobRecorder::finished);
        return finish(job.get());
    }
    YSmartPtr<MHVPFileJobOpenDir> openDirectoryJob(const std::string& folder)
    {
        YSmartPtr<MHVPFileJobOpenDir> job = manager_->openDirectory(str(folder).get());
        job->onResult.add(recorder_.get(), &HVPFileJobRecorder::openedDirectory);
        return job;
    }
    JobEvent openDirectory(const std::string& folder) { return finish(openDirectoryJob(folder).get()); }
    JobEvent readDirectory(uint32_t handle, uint32_t maximum)
    {
        YSmartPtr<MHVPFileJobReadDir> job = manager_->readDirectory(handle, maximum);
        job->onResult.add(recorder_.get(), &HVPFileJobRecorder::readDirectory);
        return finish(job.get());
    }
    // Every entry of the folder, batch by batch until -103; the batch sizes in `batches`.
    std::map<std::string, YSmartPtr<HVPFileDirEntry>> listing(const std::string& folder, uint32_t maximum,
                                                              std::vector<size_t>* batches = nullptr)
    {
        std::map<std::string, YSmartPtr<HVPFileDirEntry>> entries;
        JobEvent opened = openDirectory(folder);
        EXPECT_EQ(opened.result, 0);
        for (int guard = 0; guard < 100; ++guard) {
            JobEvent batch = readDirectory(static_cast<uint32_t>(opened.first), maximum);
            if (batches) batches->push_back(batch.entries ? batch.entries->count() : 0);
            if (batch.result != 0) {
                EXPECT_EQ(batch.result, -103);
                EXPECT_TRUE(batch.entries && batch.entries->count() == 0);
                break;
            }
            for (uint64_t i = 0; i < batch.entries->count(); ++i) {
                YSmartPtr<HVPFileDirEntry> entry = batch.entries->objectAtIndexAs<HVPFileDirEntry>(i);
                entries[entry->name->UTF8String()] = entry;
            }
        }
        EXPECT_EQ(withResult(manager_->closeDirectory(static_cast<uint32_t>(opened.first))).result, 0);
        return entries;
    }

    std::string top_;
    YSmartPtr<GatedFileManager> gated_;
    YSmartPtr<HVPFileManagerAsync> manager_;
    YSmartPtr<HVPFileJobRecorder> recorder_;
};

// The job model --------------------------------------------------------------------------------

TEST_F(HVPFileManagerAsyncTest, TwoHandlersOfOneJobRunInAttachmentOrderOnTheMainThreadOnceEach)
{
    std::vector<std::string> log;
    YSmartPtr<HVPFileJobRecorder> first = YMake<HVPFileJobRecorder>("first", &log);
    YSmartPtr<HVPFileJobRecorder> second = YMake<HVPFileJobRecorder>("second", &log);
    YSmartPtr<MHVPFileJobWithResult> job = manager_->createDirectory(str(path("made")).get(), false);
    job->onResult.add(first.get(), &HVPFileJobRecorder::finished);
    job->onResult.add(second.get(), &HVPFileJobRecorder::finished);
    job->start();
    ASSERT_TRUE(second->waitFor(1));
    // A later job's result comes after everything of this one.
    EXPECT_EQ(withResult(manager_->deleteItem(str(path("made")).get())).result, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    for (HVPFileJobRecorder* r : {first.get(), second.get()}) {
        ASSERT_EQ(r->events.size(), 1u);
        EXPECT_EQ(r->events[0].result, 0);
        EXPECT_TRUE(r->events[0].onMainThread);
        EXPECT_EQ(r->events[0].job, job->object());
        EXPECT_STREQ(r->events[0].text->UTF8String(), path("made").c_str());
    }
}

TEST_F(HVPFileManagerAsyncTest, StartedJobsRunAndReportInStartOrder)
{
    std::vector<YSmartPtr<MHVPFileJobWithResult>> jobs;
    for (const char* name : {"a", "b", "c"}) {
        jobs.push_back(manager_->createDirectory(str(path(name)).get(), false));
        jobs.back()->onResult.add(recorder_.get(), &HVPFileJobRecorder::finished);
    }
    // Started in another order than made.
    jobs[2]->start();
    jobs[0]->start();
    jobs[1]->start();
    ASSERT_TRUE(recorder_->waitFor(3));
    std::vector<std::string> order;
    for (const JobEvent& e : recorder_->events) order.push_back(e.text->UTF8String());
    EXPECT_EQ(order, (std::vector<std::string>{path("c"), path("a"), path("b")}));
}

TEST_F(HVPFileManagerAsyncTest, AQueuedJobThatIsCancelledNeverRunsWhileTheJobsBehindItRun)
{
    hvpft_test::writeFile(path("file"), "f");
    gated_->closeGate();
    YSmartPtr<MHVPFileJobOpen> blocker = openJob(path("file"), 1, 1);
    blocker->start();
    gated_->waitUntilEntered();
    YSmartPtr<MHVPFileJobWithResult> cancelled = manager_->createDirectory(str(path("never")).get(), false);
    cancelled->onResult.add(recorder_.get(), &HVPFileJobRecorder::finished);
    YSmartPtr<MHVPFileJobWithResult> behind = manager_->createDirectory(str(path("behind")).get(), false);
    behind->onResult.add(recorder_.get(), &HVPFileJobRecorder::finished);
    cancelled->start();
    behind->start();
    manager_->cancelJob(cancelled.get());
    gated_->open();
    ASSERT_TRUE(recorder_->waitFor(2));
    EXPECT_EQ(recorder_->events[0].kind, "open");
    EXPECT_EQ(recorder_->events[1].job, behind->object());
    EXPECT_TRUE(std::filesystem::exists(path("behind")));
    EXPECT_FALSE(std::filesystem::exists(path("never")));
    // A job of nobody's making is only logged.
    manager_->cancelJob(nullptr);
    EXPECT_EQ(withResult(manager_->closeFile(static_cast<uint32_t>(recorder_->events[0].first))).result, 0);
    EXPECT_EQ(recorder_->events.size(), 3u);
}

TEST_F(HVPFileManagerAsyncTest, ARunningDeleteThatIsCancelledStillDeletesAndReports)
{
    std::filesystem::create_directories(path("tree/inner"));
    hvpft_test::writeFile(path("tree/inner/x"), "x");
    gated_->closeGate();
    YSmartPtr<MHVPFileJobWithResult> job = manager_->deleteItem(str(path("tree")).get());
    job->onResult.add(recorder_.get(), &HVPFileJobRecorder::finished);
    job->start();
    gated_->waitUntilEntered();
    manager_->cancelJob(job.get());
    gated_->open();
    ASSERT_TRUE(recorder_->waitFor(1));
    EXPECT_EQ(recorder_->events[0].result, 0);
    EXPECT_FALSE(std::filesystem::exists(path("tree")));
}

TEST_F(HVPFileManagerAsyncTest, RunningJobsThatCheckCancellationDropTheirResultAndWhatTheyOpened)
{
    hvpft_test::writeFile(path("file"), "f");
    std::filesystem::create_directories(path("folder"));
    const size_t descriptors = openDescriptors();
    gated_->closeGate();
    YSmartPtr<MHVPFileJobOpen> openFile = openJob(path("file"), 1, 1);
    YSmartPtr<MHVPFileJobOpenDir> openFolder = openDirectoryJob(path("folder"));
    openFile->start();
    openFolder->start();
    gated_->waitUntilEntered();
    manager_->cancelJob(openFile.get());
    gated_->open();
    // The next job's result comes after the cancelled one has run.
    YSmartPtr<MHVPFileJobWithResult> after = manager_->createDirectory(str(path("after")).get(), false);
    after->onResult.add(recorder_.get(), &HVPFileJobRecorder::finished);
    after->start();
    ASSERT_TRUE(recorder_->waitFor(2));
    halvane::test::pumpPending();
    ASSERT_EQ(recorder_->events.size(), 2u);
    EXPECT_EQ(recorder_->events[1].result, 0);
    EXPECT_EQ(recorder_->events[0].kind, "openDir");
    // The cancelled open's file is closed again and took no handle id: the folder has the first.
    EXPECT_EQ(openDescriptors(), descriptors + 1);
    EXPECT_EQ(recorder_->events[0].first, 1u);
    EXPECT_EQ(withResult(manager_->closeDirectory(static_cast<uint32_t>(recorder_->events[0].first))).result, 0);
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(HVPFileManagerAsyncTest, StopCancelsAndJoinsTheWorkerAndLaterJobsNeverRun)
{
    EXPECT_EQ(threadNames().count("HVPFileManagerA"), 0u);
    EXPECT_EQ(withResult(manager_->createDirectory(str(path("one")).get(), false)).result, 0);
    EXPECT_EQ(threadNames().count("HVPFileManagerA"), 1u);
    // A job queued behind a running one when stop comes never runs either.
    hvpft_test::writeFile(path("file"), "f");
    gated_->closeGate();
    gated_->openWhenCancelled();
    YSmartPtr<MHVPFileJobOpen> running = openJob(path("file"), 1, 1);
    running->start();
    gated_->waitUntilEntered();
    YSmartPtr<MHVPFileJobWithResult> queued = manager_->createDirectory(str(path("queued")).get(), false);
    queued->onResult.add(recorder_.get(), &HVPFileJobRecorder::finished);
    queued->start();
    // Stop cancels the worker, which lets the running job go on; the queued one never runs.
    manager_->stop();
    EXPECT_EQ(threadNames().count("HVPFileManagerA"), 0u);
    YSmartPtr<MHVPFileJobWithResult> later = manager_->createDirectory(str(path("later")).get(), false);
    later->onResult.add(recorder_.get(), &HVPFileJobRecorder::finished);
    later->start();
    halvane::test::pumpPending();
    EXPECT_FALSE(std::filesystem::exists(path("queued")));
    EXPECT_FALSE(std::filesystem::exists(path("later")));
    // The running open finished and reported before the worker ended; nothing else came.
    halvane::test::pumpPending();
    ASSERT_EQ(recorder_->events.size(), 2u);
    EXPECT_EQ(recorder_->events[1].kind, "open");
    EXPECT_EQ(threadNames().count("HVPFileManagerA"), 0u);
}

// Files ----------------------------------------------------------------------------------------

TEST_F(HVPFileManagerAsyncTest, OpeningChecksAccessAndDisposition)
{
    hvpft_test::writeFile(path("exists"), "old");
    struct Case {
        const char* name;
        uint8_t access, disposition;
        YResult result;
    } cases[] = {
        {"exists", 2, 0, -503}, {"missing", 2, 2, -506}, {"missing", 2, 4, -506}, {"exists", 3, 1, -5},
        {"exists", 0, 1, -5},   {"exists", 2, 5, -5},     {"missing", 1, 1, -506}, {"new0", 2, 0, 0},
        {"new1", 2, 1, 0},      {"new3", 2, 3, 0},        {"exists", 1, 9, 0},
    };
    for (const Case& c : cases) {
        JobEvent e = open(path(c.name), c.access, c.disposition);
        EXPECT_EQ(e.result, c.result) << c.name << " " << int(c.access) << " " << int(c.disposition);
        if (c.result < 0) EXPECT_EQ(e.first, 0u);
        else EXPECT_NE(e.first, 0u);
    }
    EXPECT_EQ(hvpft_test::readFile(path("exists")), "old");
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
    // Writing truncates a file that is there.
    JobEvent opened = open(path("exists"), 2, 2);
    ASSERT_EQ(opened.result, 0);
    EXPECT_EQ(write(static_cast<uint32_t>(opened.first), "new bytes").result, 0);
    EXPECT_EQ(withResult(manager_->closeFile(static_cast<uint32_t>(opened.first))).result, 0);
    EXPECT_EQ(hvpft_test::readFile(path("exists")), "new bytes");
    EXPECT_EQ(std::filesystem::status(path("new0")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0644) & ~std::filesystem::perms(::umask(::umask(0))));
}

TEST_F(HVPFileManagerAsyncTest, ReadsContinueWhereTheLastStoppedAndEndWithEOF)
{
    hvpft_test::writeFile(path("text"), "hello world");
    JobEvent opened = open(path("text"), 1);
    ASSERT_EQ(opened.result, 0);
    EXPECT_EQ(opened.second, 11u);
    const uint32_t handle = static_cast<uint32_t>(opened.first);
    char buffer[32] = {};
    JobEvent first = read(handle, buffer, 5, 7);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(std::string(buffer, first.first), "hello");
    // The offset is not used: the next read goes on from the position.
    JobEvent rest = read(handle, buffer, 32, 0);
    EXPECT_EQ(rest.result, 0);
    EXPECT_EQ(std::string(buffer, rest.first), " world");
    JobEvent end = read(handle, buffer, 32);
    EXPECT_EQ(end.result, -103);
    EXPECT_EQ(end.first, 0u);
    EXPECT_EQ(read(handle, nullptr, 5).result, -5);
    EXPECT_EQ(read(handle, buffer, 0).result, -5);
    EXPECT_EQ(withResult(manager_->closeFile(handle)).result, 0);
    JobEvent again = withResult(manager_->closeFile(handle));
    EXPECT_EQ(again.result, -14);
    EXPECT_FALSE(again.text);
}

TEST_F(HVPFileManagerAsyncTest, AFileTruncatedByOthersWhileItIsReadEndsEarly)
{
    hvpft_test::writeFile(path("shrinks"), std::string(100, 's'));
    JobEvent opened = open(path("shrinks"), 1);
    ASSERT_EQ(opened.result, 0);
    char buffer[100] = {};
    EXPECT_EQ(read(static_cast<uint32_t>(opened.first), buffer, 10).first, 10u);
    ASSERT_EQ(::truncate(path("shrinks").c_str(), 5), 0);
    JobEvent after = read(static_cast<uint32_t>(opened.first), buffer, 100);
    EXPECT_EQ(after.result, -103);
    EXPECT_EQ(after.first, 0u);
    EXPECT_EQ(withResult(manager_->closeFile(static_cast<uint32_t>(opened.first))).result, 0);
}

TEST_F(HVPFileManagerAsyncTest, EveryJobOnAnUnknownHandleGivesMinus14)
{
    std::filesystem::create_directories(path("folder"));
    hvpft_test::writeFile(path("file"), "f");
    JobEvent folder = openDirectory(path("folder"));
    JobEvent file = open(path("file"), 1);
    const uint32_t folderHandle = static_cast<uint32_t>(folder.first);
    const uint32_t fileHandle = static_cast<uint32_t>(file.first);
    EXPECT_NE(folderHandle, fileHandle);
    char buffer[4];
    EXPECT_EQ(read(999, buffer, 4).result, -14);
    EXPECT_EQ(read(folderHandle, buffer, 4).result, -14);
    EXPECT_EQ(write(999, "x").result, -14);
    EXPECT_EQ(withResult(manager_->closeFile(folderHandle)).result, -14);
    EXPECT_EQ(withResult(manager_->closeDirectory(fileHandle)).result, -14);
    EXPECT_EQ(withResult(manager_->closeFile(0)).result, -14);
    JobEvent list = readDirectory(fileHandle, 10);
    EXPECT_EQ(list.result, -14);
    EXPECT_FALSE(list.entries);
    EXPECT_EQ(withResult(manager_->closeDirectory(folderHandle)).result, 0);
    JobEvent closed = readDirectory(folderHandle, 10);
    EXPECT_EQ(closed.result, -14);
    EXPECT_FALSE(closed.entries);
    EXPECT_EQ(withResult(manager_->closeDirectory(folderHandle)).result, -14);
    EXPECT_EQ(withResult(manager_->closeFile(fileHandle)).result, 0);
}

TEST_F(HVPFileManagerAsyncTest, UnusablePathsAndBuffersAreRefused)
{
    const YUniChar withNul[] = {'/', 't', 'm', 'p', 0, 'x'};
    YSmartPtr<YString> nul = YString::stringWithCharacters(withNul, 6);
    for (YSmartPtr<YString> bad : {YSmartPtr<YString>(), str(""), nul}) {
        YSmartPtr<MHVPFileJobOpen> openFile = manager_->openFile(bad.get(), 2, 1);
        openFile->onResult.add(recorder_.get(), &HVPFileJobRecorder::opened);
        EXPECT_EQ(finish(openFile.get()).result, -5);
        YSmartPtr<MHVPFileJobOpenDir> openFolder = manager_->openDirectory(bad.get());
        openFolder->onResult.add(recorder_.get(), &HVPFileJobRecorder::openedDirectory);
        EXPECT_EQ(finish(openFolder.get()).result, -5);
        EXPECT_EQ(withResult(manager_->createDirectory(bad.get(), true)).result, -5);
        EXPECT_EQ(withResult(manager_->deleteItem(bad.get())).result, -5);
        EXPECT_EQ(withResult(manager_->moveItem(bad.get(), str(path("x")).get())).result, -5);
        EXPECT_EQ(withResult(manager_->moveItem(str(top_).get(), bad.get())).result, -5);
    }
    EXPECT_TRUE(std::filesystem::exists(top_));
    JobEvent opened = open(path("w"), 2, 1);
    YSmartPtr<MHVPFileJobWrite> nothing = manager_->writeFile(static_cast<uint32_t>(opened.first), 0, nullptr, 3);
    nothing->onResult.add(recorder_.get(), &HVPFileJobRecorder::written);
    EXPECT_EQ(finish(nothing.get()).result, -5);
    EXPECT_EQ(withResult(manager_->closeFile(static_cast<uint32_t>(opened.first))).result, 0);
}

// Folders --------------------------------------------------------------------------------------

TEST_F(HVPFileManagerAsyncTest, ListsAFolderInBatchesOfTheMaximum)
{
    const std::string big = path("big");
    std::filesystem::create_directories(big);
    for (int i = 0; i < 2500; ++i) hvpft_test::writeFile(big + "/" + std::to_string(i), "");
    std::vector<size_t> batches;
    auto entries = listing(big, 1000, &batches);
    EXPECT_EQ(batches, (std::vector<size_t>{1000, 1000, 500, 0}));
    EXPECT_EQ(entries.size(), 2500u);

    JobEvent opened = openDirectory(big);
    JobEvent none = readDirectory(static_cast<uint32_t>(opened.first), 0);
    EXPECT_EQ(none.result, -103);
    EXPECT_EQ(none.entries->count(), 0u);
    // Fewer than the maximum: all of them at once, then the end.
    batches.clear();
    listing(path("big/.."), 1000000, &batches);
    EXPECT_EQ(batches, (std::vector<size_t>{1, 0}));
    EXPECT_EQ(withResult(manager_->closeDirectory(static_cast<uint32_t>(opened.first))).result, 0);
}

TEST_F(HVPFileManagerAsyncTest, EntriesHaveTheirOwnTypesAndSizesAsLstatSees)
{
    hvpft_test::makeMixedTree(top_);
    hvpft_test::writeFile(path(".hidden"), "h");
    std::filesystem::create_directories(path("beside"));
    ASSERT_EQ(::symlink("beside", path("to-beside").c_str()), 0);
    auto entries = listing(top_, 1000);
    // "name type size" of every entry as os.lstat sees it, stat's type numbers mapped to ours.
    const std::string lstat = halvane::test::commandOutput(
        "python3 -c '\n"
        "import os, stat, sys\n"
        "kinds = [(stat.S_ISDIR, 1), (stat.S_ISREG, 2), (stat.S_ISLNK, 3), (stat.S_ISSOCK, 4),\n"
        "         (stat.S_ISCHR, 5), (stat.S_ISBLK, 6), (stat.S_ISFIFO, 7)]\n"
        "for name in sorted(os.listdir(sys.argv[1])):\n"
        "    st = os.lstat(os.path.join(sys.argv[1], name))\n"
        "    kind = next((k for test, k in kinds if test(st.st_mode)), 0)\n"
        "    print(name, kind, st.st_size)\n"
        "' '" + top_ + "'");
    std::string ours;
    for (const auto& [name, entry] : entries)
        ours += name + " " + std::to_string(entry->type) + " " + std::to_string(entry->size) + "\n";
    EXPECT_EQ(ours, lstat);

    struct LinkCase {
        const char* name;
        bool hasTarget;
        uint8_t targetType;
    } links[] = {{"to-beside", true, 1}, {"link-to-sub", true, 1}, {"link-absolute", true, 2},
                 {"link-dangling", false, 0}};
    for (const LinkCase& c : links) {
        ASSERT_TRUE(entries.count(c.name)) << c.name;
        const HVPFileDirEntry* entry = entries[c.name].get();
        EXPECT_EQ(entry->type, 3) << c.name;
        EXPECT_EQ(entry->hasLinkTargetType, c.hasTarget) << c.name;
        if (c.hasTarget) EXPECT_EQ(entry->linkTargetType, c.targetType) << c.name;
    }
    EXPECT_FALSE(entries["a.txt"]->hasLinkTargetType);
    for (const auto& [name, entry] : entries) EXPECT_EQ(entry->isHidden, name[0] == '.') << name;
    EXPECT_STREQ(entries["a.txt"]->description()->UTF8String(), "<FileDirEntry: type 0x02, size 10, [a.txt]>\n");
    EXPECT_STREQ(YMake<HVPFileDirEntry>()->description()->UTF8String(), "<FileDirEntry: type 0x00, size -1, [NULL]>\n");
}

TEST_F(HVPFileManagerAsyncTest, AFolderThatVanishesAfterOpeningEndsItsListing)
{
    std::filesystem::create_directories(path("gone"));
    JobEvent opened = openDirectory(path("gone"));
    ASSERT_EQ(opened.result, 0);
    std::filesystem::remove(path("gone"));
    JobEvent batch = readDirectory(static_cast<uint32_t>(opened.first), 10);
    EXPECT_EQ(batch.result, -103);
    EXPECT_EQ(batch.entries->count(), 0u);
    EXPECT_EQ(withResult(manager_->closeDirectory(static_cast<uint32_t>(opened.first))).result, 0);
    EXPECT_EQ(openDirectory(path("gone")).result, -506);
}

TEST_F(HVPFileManagerAsyncTest, CreatesDeletesAndMovesItems)
{
    EXPECT_EQ(withResult(manager_->createDirectory(str(path("x/y/z")).get(), false)).result < 0, true);
    EXPECT_FALSE(std::filesystem::exists(path("x")));
    JobEvent made = withResult(manager_->createDirectory(str(path("x/y/z")).get(), true));
    EXPECT_EQ(made.result, 0);
    EXPECT_STREQ(made.text->UTF8String(), path("x/y/z").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(path("x/y/z")));
    EXPECT_EQ(withResult(manager_->createDirectory(str(path("x")).get(), false)).result, -503);
    hvpft_test::writeFile(path("x/y/file"), "keep");

    JobEvent moved = withResult(manager_->moveItem(str(path("x/y")).get(), str(path("moved")).get()));
    EXPECT_EQ(moved.result, 0);
    EXPECT_STREQ(moved.text->UTF8String(), path("x/y").c_str());
    EXPECT_EQ(hvpft_test::readFile(path("moved/file")), "keep");
    EXPECT_EQ(withResult(manager_->moveItem(str(path("nothing")).get(), str(path("else")).get())).result, -506);

    JobEvent deleted = withResult(manager_->deleteItem(str(path("moved")).get()));
    EXPECT_EQ(deleted.result, 0);
    EXPECT_STREQ(deleted.text->UTF8String(), path("moved").c_str());
    EXPECT_FALSE(std::filesystem::exists(path("moved")));
    EXPECT_EQ(withResult(manager_->deleteItem(str(path("moved")).get())).result, -506);
}

TEST_F(HVPFileManagerAsyncTest, AccessDeniedComesAsTheFileManagersCode)
{
    HALVANE_REQUIRE(::getuid() == 0, "needs root to become another user");
    ASSERT_EQ(::chmod(halvane::test::testHome().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(top_.c_str(), 0755), 0);
    hvpft_test::writeFile(path("secret"), "s");
    ASSERT_EQ(::chmod(path("secret").c_str(), 0600), 0);
    std::filesystem::create_directories(path("closed"));
    ASSERT_EQ(::chmod(path("closed").c_str(), 0700), 0);
    const std::string secret = path("secret"), closed = path("closed");
    manager_->stop();
    // In the child, the handlers run on the worker and the child waits for them itself.
    int status = halvane::test::asNobody([&] {
        YSmartPtr<HVPFileManagerAsync> manager = YMake<HVPFileManagerAsync>(YFileManager::defaultManager().get());
        YSmartPtr<HVPFileJobRecorder> recorder = YMake<HVPFileJobRecorder>();
        YSmartPtr<MHVPFileJobOpen> read = manager->openFile(str(secret).get(), 1, 1);
        read->onResult.addSynchronous(recorder.get(), &HVPFileJobRecorder::opened);
        YSmartPtr<MHVPFileJobOpenDir> list = manager->openDirectory(str(closed).get());
        list->onResult.addSynchronous(recorder.get(), &HVPFileJobRecorder::openedDirectory);
        YSmartPtr<MHVPFileJobWithResult> make = manager->createDirectory(str(closed + "/new").get(), false);
        make->onResult.addSynchronous(recorder.get(), &HVPFileJobRecorder::finished);
        read->start();
        list->start();
        make->start();
        const bool all = recorder->waitOffMainFor(3);
        manager->stop();
        if (!all) return 0;
        return (recorder->events[0].result == -501 ? 1 : 0) | (recorder->events[1].result == -501 ? 2 : 0) |
               (recorder->events[2].result == -501 ? 4 : 0);
    });
    EXPECT_EQ(status, 7);
}

// Statistics and icons -------------------------------------------------------------------------

TEST_F(HVPFileManagerAsyncTest, PathStatisticsReportProgressAtOnceThenTheResultWithTheLastPath)
{
    hvpft_test::makeMixedTree(top_);
    YSmartPtr<MHVPFileJobPathStats> job = manager_->pathStats(str(top_).get());
    job->onProgress.add(recorder_.get(), &HVPFileJobRecorder::progressed);
    job->onResult.add(recorder_.get(), &HVPFileJobRecorder::counted);
    job->start();
    ASSERT_TRUE(halvane::test::pumpUntil([&] {
        return !recorder_->events.empty() && recorder_->events.back().kind == "stats";
    }));
    // The real clock moves little during so small a walk: one progress event, at the first file.
    ASSERT_EQ(recorder_->events.size(), 2u);
    EXPECT_EQ(recorder_->events[0].kind, "progress");
    EXPECT_EQ(recorder_->events[0].stats.files, 1u);
    const JobEvent& result = recorder_->events[1];
    EXPECT_EQ(result.result, 0);
    // The walk ends on the last entry of the folder, whichever the listing gives last.
    EXPECT_EQ(std::string(result.text->UTF8String()).rfind(top_ + "/", 0), 0u);
    const HVPFilePathStats& s = result.stats;
    EXPECT_EQ(std::to_string(s.files) + " " + std::to_string(s.folders) + " " + std::to_string(s.symbolicLinks) + " " +
                  std::to_string(s.bytes),
              hvpft_test::walkCounts(top_));

    JobEvent missing;
    YSmartPtr<MHVPFileJobPathStats> lost = manager_->pathStats(str(path("missing")).get());
    lost->onResult.add(recorder_.get(), &HVPFileJobRecorder::counted);
    missing = finish(lost.get());
    EXPECT_EQ(missing.result, -1);
    EXPECT_STREQ(missing.text->UTF8String(), path("missing").c_str());
}

TEST_F(HVPFileManagerAsyncTest, StatisticsOfADeepTreeWithALinkLoopCountOnTheWorker)
{
    std::string deep = top_;
    for (int level = 0; level < 500; ++level) deep += "/d";
    std::filesystem::create_directories(deep);
    ASSERT_EQ(::symlink("../..", (deep + "/up").c_str()), 0);
    ASSERT_EQ(::symlink("loop", (deep + "/loop").c_str()), 0);
    hvpft_test::writeFile(deep + "/leaf", "leaf");
    YSmartPtr<MHVPFileJobPathStats> job = manager_->pathStats(str(top_).get());
    job->onResult.add(recorder_.get(), &HVPFileJobRecorder::counted);
    JobEvent e = finish(job.get());
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(std::to_string(e.stats.files) + " " + std::to_string(e.stats.folders) + " " +
                  std::to_string(e.stats.symbolicLinks) + " " + std::to_string(e.stats.bytes),
              "1 501 2 4");
}

TEST_F(HVPFileManagerAsyncTest, ProgressIsThrottledToOneEventEveryTwoSecondsOfTheTestClock)
{
    halvane::test::FakeClock clock;
    YSmartPtr<MHVPFileJobPathStats> job = manager_->pathStats(str(top_).get());
    job->onProgress.add(recorder_.get(), &HVPFileJobRecorder::progressed);
    auto* receiver = static_cast<MHVPFTUtilsStatsProgress*>(job->cast(MHVPFTUtilsStatsProgress::kClassName));
    ASSERT_TRUE(receiver);
    // Seconds after the start at which a file is counted; the events that must fire.
    const double times[] = {0, 0.5, 1.999, 2.0, 3.9, 4.1, 10};
    const bool fires[] = {true, false, false, true, false, true, true};
    double now = 0;
    std::vector<uint64_t> expected;
    for (size_t i = 0; i < std::size(times); ++i) {
        clock.advanceSeconds(times[i] - now);
        now = times[i];
        HVPFilePathStats stats;
        stats.files = i + 1;
        receiver->statsProgress(stats);
        if (fires[i]) expected.push_back(i + 1);
    }
    ASSERT_TRUE(recorder_->waitFor(expected.size()));
    halvane::test::pumpPending();
    std::vector<uint64_t> fired;
    for (const JobEvent& e : recorder_->events) fired.push_back(e.stats.files);
    EXPECT_EQ(fired, expected);
}

TEST_F(HVPFileManagerAsyncTest, IconsComeAsPNGAt32By32WithOneCacheIdPerImage)
{
    HALVANE_REQUIRE(std::filesystem::exists("/usr/share/icons/Adwaita/32x32/mimetypes/text-x-generic.png"),
                    "the Adwaita icon theme is not installed");
    hvpft_test::writeFile(path("one.txt"), "one text\n");
    hvpft_test::writeFile(path("two.txt"), "another text file\n");
    std::filesystem::create_directories(path("folder"));
    auto icon = [&](const std::string& file) {
        YSmartPtr<MHVPFileJobGetIcon> job = manager_->getIcon(str(file).get());
        job->onResult.add(recorder_.get(), &HVPFileJobRecorder::iconed);
        return finish(job.get());
    };
    JobEvent one = icon(path("one.txt"));
    JobEvent two = icon(path("two.txt"));
    JobEvent folder = icon(path("folder"));
    for (const JobEvent* e : {&one, &two, &folder}) {
        ASSERT_EQ(e->result, 0);
        ASSERT_TRUE(e->data && e->data->length() > 24);
        const auto* png = static_cast<const uint8_t*>(e->data->bytes());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(png) + 1, 3), "PNG");
        // IHDR: width and height, big-endian, at 16 and 20.
        EXPECT_EQ((png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19], 32);
        EXPECT_EQ((png[20] << 24) | (png[21] << 16) | (png[22] << 8) | png[23], 32);
    }
    EXPECT_EQ(one.first, two.first);
    EXPECT_NE(one.first, folder.first);
    EXPECT_STREQ(two.text->UTF8String(), path("two.txt").c_str());
    JobEvent missing = icon(path("missing"));
    EXPECT_EQ(missing.result, -1);
    EXPECT_EQ(static_cast<int64_t>(missing.first), -1);
    EXPECT_FALSE(missing.data);
}

} // namespace
