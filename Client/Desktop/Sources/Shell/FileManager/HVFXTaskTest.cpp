// The tasks of the file manager's panes on trees in the test's home through the local file
// manager: the events each kind tells, its states and status texts, failures (a few forced by a
// file set that breaks one step of the real one), cancels and the names.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXBrowseDirTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXCreateDirTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXDeleteItemsTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXGetIconTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXRenameTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXStatsTask.h"
#include "Engine/HVP/FT/HVPFTTestSupport.h"
#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using hvpft_test::folder;
using hvpft_test::str;
using hvpft_test::writeFile;

namespace {

// A null text shows as "<null>", so a comparison can tell it from an empty one.
std::string utf8(const YString* text)
{
    return text ? text->UTF8String() : "<null>";
}

// The events and states of one task as they came; each state change notes the status text.
class TaskWatcher : public YObject {
public:
    // Both handlers are attached as synchronous, so the log keeps events and state changes in the
    // order the task fired them, and each status is read at the moment of its change.
    void attach(HVFXTask* task)
    {
        task->onEvent.addSynchronous(this, &TaskWatcher::event);
        task->onStateChanged.addSynchronous(this, &TaskWatcher::changed);
    }
    void event(HVFXTask*, YString* text) { log.push_back(utf8(text)); }
    void changed(HVFXTask* task)
    {
        // A marker in the same log as the events lets a test check whether a state came before or
        // after a text.
        log.push_back("<state>");
        statuses.push_back(utf8(task->progressString().get()));
    }
    std::vector<std::string> events() const
    {
        std::vector<std::string> out;
        for (const std::string& line : log)
            if (line != "<state>") out.push_back(line);
        return out;
    }

    std::vector<std::string> log;
    std::vector<std::string> statuses;
};

// The local file set with one fault: readings of a folder after the first few get an unknown
// handle, so the real set answers them with its own error.
class FaultyReads : public YObject, public MHVPFileAsync {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Holds the real set by plain pointer, so that set must outlive this one; in the tests the
    // fixture's manager does.
    FaultyReads(MHVPFileAsync* files, int goodReads) : files_(files), goodReads_(goodReads) {}
    void* cast(YClassName name) const override
    {
        // MHVPFileAsync is the second base and may lie at another address than the object, so the
        // pointer has to be converted before it becomes a void*.
        if (name == MHVPFileAsync::kClassName) return const_cast<MHVPFileAsync*>(static_cast<const MHVPFileAsync*>(this));
        return YObject::cast(name);
    }
    YSmartPtr<MHVPFileJobOpen> openFile(const YString* p, uint8_t a, uint8_t d) override { return files_->openFile(p, a, d); }
    YSmartPtr<MHVPFileJobRead> readFile(uint32_t h, uint64_t o, void* b, uint32_t l) override
    {
        return files_->readFile(h, o, b, l);
    }
    YSmartPtr<MHVPFileJobWrite> writeFile(uint32_t h, uint64_t o, const void* b, uint64_t l) override
    {
        return files_->writeFile(h, o, b, l);
    }
    YSmartPtr<MHVPFileJobWithResult> closeFile(uint32_t h) override { return files_->closeFile(h); }
    YSmartPtr<MHVPFileJobOpenDir> openDirectory(const YString* p) override { return files_->openDirectory(p); }
    YSmartPtr<MHVPFileJobReadDir> readDirectory(uint32_t h, uint32_t count) override
    {
        // The count drops on every call. With goodReads 1 the first call sees 1 > 0 and passes h;
        // the second sees 0 and passes h + 1000, as do all later ones.
        return files_->readDirectory(goodReads_-- > 0 ? h : h + 1000, count);
    }
    YSmartPtr<MHVPFileJobWithResult> closeDirectory(uint32_t h) override
    {
        // Noted before the call goes on, so a test can check which handles were closed and how
        // often.
        closedHandles.push_back(h);
        return files_->closeDirectory(h);
    }
    YSmartPtr<MHVPFileJobWithResult> createDirectory(const YString* p, bool i) override
    {
        return files_->createDirectory(p, i);
    }
    YSmartPtr<MHVPFileJobWithResult> deleteItem(const YString* p) override { return files_->deleteItem(p); }
    YSmartPtr<MHVPFileJobWithResult> moveItem(const YString* s, const YString* d) override
    {
        return files_->moveItem(s, d);
    }
    YSmartPtr<MHVPFileJobPathStats> pathStats(const YString* p) override { return files_->pathStats(p); }
    YSmartPtr<MHVPFileJobGetIcon> getIcon(const YString* p) override { return files_->getIcon(p); }
    void cancelJob(MObject* job) override { files_->cancelJob(job); }

    std::vector<uint32_t> closedHandles;

private:
    MHVPFileAsync* files_;
    int goodReads_;
};

const YClassName FaultyReads::kClassName = "FaultyReads";

// Each test gets a manager of its own over the default file manager, stopped again at the end.
// Tasks hold it by plain pointer and work on real files.
class HVFXTaskTest : public ::testing::Test {
protected:
    void SetUp() override { manager_ = YMake<HVPFileManagerAsync>(YFileManager::defaultManager().get()); }
    void TearDown() override { manager_->stop(); }

    MHVPFileAsync* files() { return manager_.get(); }
    // Starts the task with a watcher and waits (bounded) for it to finish.
    YSmartPtr<TaskWatcher> run(HVFXTask* task)
    {
        YSmartPtr<TaskWatcher> watcher = YMake<TaskWatcher>();
        // Attached before start(), since a task may tell its first event from within that call.
        watcher->attach(task);
        task->start();
        // Results arrive while the run loop is pumped. EXPECT is used because a gtest ASSERT
        // cannot stand in a function that returns a value; after a timeout the caller's own checks
        // still run.
        EXPECT_TRUE(halvane::test::pumpUntil([&] { return task->isFinished; }));
        return watcher;
    }
    static YSmartPtr<YArray> pathList(const std::vector<std::string>& list)
    {
        YSmartPtr<YMutableArray> out = YMutableArray::array();
        for (const std::string& p : list) out->addObject(str(p).get());
        return out;
    }

    YSmartPtr<HVPFileManagerAsync> manager_;
};

TEST_F(HVFXTaskTest, BrowsingAnEmptyFolderTellsItIsEmptyAndSucceeds)
{
    std::string empty = folder("empty");
    YSmartPtr<HVFXBrowseDirTask> task = YMake<HVFXBrowseDirTask>(true, files(), str("/").get(), str(empty).get());
    YSmartPtr<TaskWatcher> watcher = run(task.get());
    EXPECT_EQ(watcher->events(), (std::vector<std::string>{"Browse: " + empty, "Browse: directory is empty."}));
    EXPECT_EQ(task->state(), kHVFXTaskStateSuccess);
    // A browse that succeeds is not shown in the task list; the failing ones below stay visible.
    EXPECT_FALSE(task->isVisible);
    EXPECT_EQ(utf8(task->progressString().get()), "Done");
    EXPECT_EQ(utf8(task->name().get()), "Browse local (empty)");
}

TEST_F(HVFXTaskTest, BrowsingReadsInBatchesAndTheEndBecomesSuccess)
{
    std::string big = folder("big");
    // More files than one read returns: the next test gets 1000 entries from a single good read,
    // so these take 1000, 1000 and 500.
    for (int i = 0; i < 2500; ++i) writeFile(big + "/f" + std::to_string(i), "");
    YSmartPtr<HVFXBrowseDirTask> task = YMake<HVFXBrowseDirTask>(true, files(), str("/").get(), str(big).get());
    YSmartPtr<TaskWatcher> watcher = run(task.get());
    EXPECT_EQ(task->entries->count(), 2500u);
    // Reaching the end of the folder must not stay behind as the task's result, or state() would
    // report a failure.
    EXPECT_EQ(task->result, 0);
    EXPECT_EQ(task->state(), kHVFXTaskStateSuccess);
    EXPECT_EQ(watcher->events().back(), "Browse: done, got 2500 item(s).");
}

TEST_F(HVFXTaskTest, AReadErrorKeepsTheBatchClosesTheFolderAndFails)
{
    std::string some = folder("some");
    for (int i = 0; i < 1200; ++i) writeFile(some + "/f" + std::to_string(i), "");
    // One good read brings 1000 of the 1200 files; the second goes out with the unknown handle and
    // fails, leaving 200 unread.
    YSmartPtr<FaultyReads> faulty = YMake<FaultyReads>(files(), 1);
    YSmartPtr<HVFXBrowseDirTask> task =
        YMake<HVFXBrowseDirTask>(true, static_cast<MHVPFileAsync*>(faulty.get()), str("/").get(), str(some).get());
    YSmartPtr<TaskWatcher> watcher = run(task.get());
    EXPECT_EQ(task->entries->count(), 1000u);
    // The error is told first, and the closing line still counts what was read before it.
    std::vector<std::string> expected{"Browse: " + some,
                                      "Browse: error: the remote computer's answer could not be read",
                                      "Browse: done, got 1000 item(s)."};
    EXPECT_EQ(watcher->events(), expected);
    EXPECT_EQ(task->state(), kHVFXTaskStateFailure);
    EXPECT_TRUE(task->isVisible);
    // Without an errorText the status is put together from errorPath and the sentence of the code.
    EXPECT_EQ(utf8(task->progressString().get()), some + ": error: the remote computer's answer could not be read");
    // Exactly one close, and with the handle that opening gave, not the altered one used for the
    // failed read.
    EXPECT_EQ(faulty->closedHandles, std::vector<uint32_t>{task->directoryHandle});
}

TEST_F(HVFXTaskTest, BrowsingAMissingFolderFailsAtOpening)
{
    std::string missing = folder("x") + "/missing";
    // Not local and with "\" as separator: the event must show the path rewritten, though the task
    // is given it with "/".
    YSmartPtr<HVFXBrowseDirTask> task = YMake<HVFXBrowseDirTask>(false, files(), str("\\").get(), str(missing).get());
    YSmartPtr<TaskWatcher> watcher = run(task.get());
    // ASSERT, because the next lines index both events.
    ASSERT_EQ(watcher->events().size(), 2u);
    EXPECT_EQ(watcher->events()[0].find("Browse: \\"), 0u) << watcher->events()[0];
    // Only the start is compared, which leaves the wording of the error itself open.
    EXPECT_EQ(watcher->events()[1].find("Browse: open error: "), 0u) << watcher->events()[1];
    EXPECT_NE(task->result, 0);
    EXPECT_TRUE(task->isVisible);
    // The last component is found although the task shows its paths with "\", because the name is
    // built from the path with "/". A task that is not local also lacks the word "local".
    EXPECT_EQ(utf8(task->name().get()), "Browse (missing)");
}

TEST_F(HVFXTaskTest, CancellingABrowseTellsTheStateThenTheCancel)
{
    YSmartPtr<HVFXBrowseDirTask> task =
        YMake<HVFXBrowseDirTask>(true, files(), str("/").get(), str(folder("c")).get());
    YSmartPtr<TaskWatcher> watcher = YMake<TaskWatcher>();
    watcher->attach(task.get());
    task->start();
    // Drops what start() told, so that only the entries made by the cancel are compared.
    watcher->log.clear();
    task->cancel(false);
    // cancel() tells the state first and its text second; a handler of the text therefore finds
    // the task already finished.
    EXPECT_EQ(watcher->log, (std::vector<std::string>{"<state>", "Browse: canceled."}));
    EXPECT_EQ(task->result, kYResultCancelled);
    EXPECT_EQ(utf8(task->progressString().get()), "Canceled");
    // Lets anything still queued from the cancelled job arrive. The log must stay at two entries:
    // a late result may neither speak nor change the state again.
    halvane::test::pumpPending();
    EXPECT_EQ(watcher->log.size(), 2u);
}

TEST_F(HVFXTaskTest, DeletingTellsTheCountOnlyForSeveralItems)
{
    std::string base = folder("del");
    for (const char* name : {"a", "b", "c", "one"}) writeFile(base + "/" + name, "x");

    YSmartPtr<HVFXDeleteItemsTask> one =
        YMake<HVFXDeleteItemsTask>(true, files(), str("/").get(), pathList({base + "/one"}).get());
    // A single path goes without the heading line that several paths get.
    EXPECT_EQ(run(one.get())->events(), (std::vector<std::string>{"Delete: " + base + "/one", "Delete: done."}));
    EXPECT_EQ(utf8(one->name().get()), "Delete local (one)");

    // Passing false for local changes the name to "Delete" without "local"; the files still go
    // through the local manager and are really deleted.
    YSmartPtr<HVFXDeleteItemsTask> three = YMake<HVFXDeleteItemsTask>(
        false, files(), str("/").get(), pathList({base + "/a", base + "/b", base + "/c"}).get());
    // All paths are told in list order, and "done" comes once, after the last of them.
    std::vector<std::string> expected{"Deleting 3 items:", "Delete: " + base + "/a", "Delete: " + base + "/b",
                                      "Delete: " + base + "/c", "Delete: done."};
    EXPECT_EQ(run(three.get())->events(), expected);
    EXPECT_EQ(three->state(), kHVFXTaskStateSuccess);
    EXPECT_EQ(utf8(three->name().get()), "Delete (3 items)");
    EXPECT_FALSE(std::filesystem::exists(base + "/a"));
}

TEST_F(HVFXTaskTest, DeletingCountsTheRemainingAndKeepsTheFirstFailure)
{
    std::string base = folder("del5");
    for (const char* name : {"a", "c", "e"}) writeFile(base + "/" + name, "x");
    // The missing paths lie between existing ones, so the task has to go on past a failure to
    // reach c and e.
    YSmartPtr<HVFXDeleteItemsTask> task = YMake<HVFXDeleteItemsTask>(
        true, files(), str("/").get(),
        pathList({base + "/a", base + "/missing1", base + "/c", base + "/missing2", base + "/e"}).get());
    // Before start() nothing has been counted off, so all five paths remain.
    EXPECT_EQ(utf8(task->progressString().get()), "Running (5 remaining)");
    YSmartPtr<TaskWatcher> watcher = run(task.get());
    // The first status is after the starts; then one per result.
    ASSERT_EQ(watcher->statuses.size(), 6u);
    // Entry 0 still has five remaining and each result takes one away, so entry 3 follows the
    // third result: 5 - 3 = 2.
    EXPECT_EQ(watcher->statuses[3], "Running (2 remaining)");
    // The deletions that succeed after a failure must not set the result back to 0.
    EXPECT_NE(task->result, 0);
    EXPECT_EQ(task->state(), kHVFXTaskStateFailure);
    int errors = 0;
    // Each failing path gets an error line of its own that names it; the two missing paths make
    // two lines.
    for (const std::string& line : watcher->events())
        if (line.find("Delete (" + base + "/missing") == 0 && line.find("): error: ") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(watcher->events().back(), "Delete: done.");
    // The last path is gone although two before it failed.
    EXPECT_FALSE(std::filesystem::exists(base + "/e"));
}

TEST_F(HVFXTaskTest, StatsThatSucceedLeaveTheListAndAFailureStays)
{
    std::string base = folder("stats");
    writeFile(base + "/f", "12345");
    // Under d lie the folder e and the file g with 3 bytes. The expected 2 folders therefore
    // include d itself, next to 1 file and 3 bytes.
    std::filesystem::create_directories(base + "/d/e");
    writeFile(base + "/d/e/g", "123");

    YSmartPtr<HVFXStatsTask> good =
        YMake<HVFXStatsTask>(true, files(), str("/").get(), pathList({base + "/f", base + "/d"}).get());
    EXPECT_TRUE(good->isVisible);
    YSmartPtr<TaskWatcher> watcher = run(good.get());
    // Visible before the start and hidden after success: a finished count has nothing left to show
    // in the list.
    EXPECT_FALSE(good->isVisible);
    EXPECT_EQ(good->state(), kHVFXTaskStateSuccess);
    std::vector<std::string> events = watcher->events();
    EXPECT_EQ(events.front(), "Stats: 2 items.");
    EXPECT_EQ(events.back(), "Stats: done.");
    // Looked for anywhere among the events, because the paths are counted at once and the place of
    // this line is not fixed.
    EXPECT_NE(std::find(events.begin(), events.end(),
                        "Stats: " + base + "/d: files: 1, folders: 2; total bytes: 3."),
              events.end());
    // The results are keyed by the path as it was passed in, and can still be read after the task
    // has finished.
    YSmartPtr<YDictionary> counted = good->results->dictionaryForKey(str(base + "/d").get());
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->longLongForKey(str("bytes").get()), 3);
    EXPECT_EQ(counted->longLongForKey(str("status").get()), 0);
    // The key is absent once the path is done, rather than present with a false value.
    EXPECT_FALSE(counted->objectForKey(str("isRunning").get()));

    std::string missing = base + "/missing";
    // One good path and one missing: a single failure is enough to fail the whole task and keep it
    // in the list.
    YSmartPtr<HVFXStatsTask> bad =
        YMake<HVFXStatsTask>(true, files(), str("/").get(), pathList({base + "/f", missing}).get());
    run(bad.get());
    EXPECT_TRUE(bad->isVisible);
    EXPECT_EQ(bad->state(), kHVFXTaskStateFailure);
    // The status names the path that failed, not the first of the list.
    EXPECT_EQ(utf8(bad->progressString().get()), missing + ": error: the operation failed");
    EXPECT_EQ(utf8(bad->name().get()), "Directory stats (2 items)");
}

TEST_F(HVFXTaskTest, CancelledStatsLeaveTheList)
{
    YSmartPtr<HVFXStatsTask> task =
        YMake<HVFXStatsTask>(true, files(), str("/").get(), pathList({folder("s1")}).get());
    YSmartPtr<TaskWatcher> watcher = YMake<TaskWatcher>();
    watcher->attach(task.get());
    task->start();
    // Cancelled before the run loop is pumped again, so the count is still open. A cancelled task
    // counts as a failure in state(), yet here it leaves the list, unlike a count that failed.
    task->cancel(false);
    EXPECT_FALSE(task->isVisible);
    EXPECT_EQ(watcher->events().back(), "Stats: canceled.");
}

TEST_F(HVFXTaskTest, CreateAndRenameTellTheirStepsAndErrors)
{
    std::string base = folder("cr");
    // Only base has been prepared, so x has to be created along with y.
    YSmartPtr<HVFXCreateDirTask> create =
        YMake<HVFXCreateDirTask>(true, files(), str("/").get(), str(base + "/x/y").get());
    EXPECT_EQ(run(create.get())->events(), (std::vector<std::string>{"Create: " + base + "/x/y", "Create: done."}));
    EXPECT_TRUE(std::filesystem::is_directory(base + "/x/y"));
    EXPECT_EQ(utf8(create->name().get()), "Create local directory (y)");

    YSmartPtr<HVFXRenameTask> rename =
        YMake<HVFXRenameTask>(true, files(), str("/").get(), str(base + "/x/y").get(), str(base + "/x/z").get());
    // The event gives just the last components of the two paths, not the full paths.
    EXPECT_EQ(run(rename.get())->events(), (std::vector<std::string>{"Rename: y to z", "Rename: done."}));
    EXPECT_TRUE(std::filesystem::is_directory(base + "/x/z"));
    EXPECT_EQ(utf8(rename->name().get()), "Rename local");

    // The source does not exist, which makes the move itself fail after the first event has been
    // told.
    YSmartPtr<HVFXRenameTask> failed =
        YMake<HVFXRenameTask>(false, files(), str("/").get(), str(base + "/none").get(), str(base + "/w").get());
    std::vector<std::string> events = run(failed.get())->events();
    ASSERT_EQ(events.size(), 2u);
    // This sentence is not among those HVFXErrorSentence() spells out, so it must come from
    // errorText or from the reason text of the code.
    EXPECT_EQ(events[1], "Rename: error: there is no such file or folder");
    EXPECT_TRUE(failed->isVisible);
    EXPECT_EQ(failed->state(), kHVFXTaskStateFailure);
    EXPECT_EQ(utf8(failed->name().get()), "Rename");
}

TEST_F(HVFXTaskTest, AFailedIconEndsFailedWithoutAName)
{
    std::string missing = folder("ic") + "/missing.png";
    YSmartPtr<HVFXGetIconTask> task = YMake<HVFXGetIconTask>(true, files(), str("/").get(), str(missing).get());
    YSmartPtr<TaskWatcher> watcher = run(task.get());
    EXPECT_EQ(task->state(), kHVFXTaskStateFailure);
    // A null name marks a task that never shows in the task list, even when it fails.
    EXPECT_FALSE(task->name());
    // The failure is the only event: this kind tells nothing when it starts.
    ASSERT_EQ(watcher->events().size(), 1u);
    EXPECT_EQ(watcher->events()[0].find("Failed to fetch icon (" + missing + "): "), 0u);
}

TEST(HVFXTaskStrings, StateImagesAndSeparators)
{
    // Covers each value of HVFXTaskState; a new state needs a row here and a case in
    // imageNameForState(), which otherwise returns null.
    const std::pair<HVFXTaskState, const char*> images[] = {
        {kHVFXTaskStateSuccess, "FXStateSuccessTemplate"},   {kHVFXTaskStateFailure, "FXStateFailTemplate"},
        {kHVFXTaskStateRunning, "FXStateRunningTemplate"},   {kHVFXTaskStatePreparing, "FXStatePreparingTemplate"},
        {kHVFXTaskStateCopying, "FXStateCopyingTemplate"},
    };
    for (const auto& [state, image] : images) EXPECT_STREQ(HVFXTask::imageNameForState(state), image);
    // Every "/" is replaced, the leading one included, so the result starts with "\" before the
    // drive letter. With "/" as the separator the path comes back unchanged.
    EXPECT_EQ(utf8(HVFXTask::pathWithSeparator(str("/C:/Users/a").get(), str("\\").get()).get()), "\\C:\\Users\\a");
    EXPECT_EQ(utf8(HVFXTask::pathWithSeparator(str("/home/a").get(), str("/").get()).get()), "/home/a");
}

} // namespace
