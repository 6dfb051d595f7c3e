/*
 * Runs real searches over small trees built under /tmp and compares the reports with what GNU find
 * prints or with fixed lists. FileSearch ties a searcher to a recorder whose handlers run on the
 * main thread, so its run() has to pump the main loop to see anything. Tests that must act in the
 * middle of a search add synchronous handlers instead, which run on the search thread, and hold or
 * release it with a gate. Where batch timing matters, the monotonic clock is replaced.
 */
#include "ZoduDideruz/AppServices/YFileSearcher.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YTime.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestGate.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using appservices::test::runCommand;
using appservices::test::str;
using appservices::test::utf8;

// A temporary folder for one test's tree, removed with everything in it.
class FileSearcherTree {
public:
    FileSearcherTree()
    {
        // mkdtemp writes the final name into this array, so it has to be writable and not a string
        // literal.
        char name[] = "/tmp/halvane-searcher-XXXXXX";
        root_ = mkdtemp(name) ? name : "";
    }
    ~FileSearcherTree()
    {
        // Unreadable folders are opened again first, so that removal gets into them.
        runCommand("chmod -R u+rwx '" + root_ + "' 2>/dev/null; rm -rf '" + root_ + "'");
    }
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    void file(const std::string& relative) const
    {
        // Parents are made as needed, so a test can name a deep path straight away. One byte is
        // enough content, since the searcher looks at names and folder status only.
        fs::create_directories(fs::path(path(relative)).parent_path());
        appservices::test::writeFile(path(relative), "x");
    }
    void folder(const std::string& relative) const { fs::create_directories(path(relative)); }
    void link(const std::string& relative, const std::string& target) const
    {
        // The standard call takes the target first, the reverse of this method's order. The folder
        // that holds the link must exist already, as nothing creates it here.
        fs::create_directory_symlink(target, path(relative));
    }

private:
    std::string root_;
};

// Records what the searcher reports, from whichever thread it calls on.
class FileSearcherRecorder : public YObject {
public:
    // order gains one letter per call, S, R or F, so the whole course of a search can be compared
    // as one word such as SRRRF. The count goes up before the letter is added: whoever polls
    // finishedCount from another thread must join the search before reading order.
    void started(YFileSearcher*) { ++startedCount; order += "S"; }
    void finished(YFileSearcher*) { ++finishedCount; order += "F"; }
    void results(YFileSearcher*, YArray* batch)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Sizes are kept apart from the paths, so a test can check how the finds were split as
        // well as what was found.
        batches.push_back(batch->count());
        for (uint64_t i = 0; i < batch->count(); ++i)
            paths.push_back(utf8(YCastPtr<YString>(batch->objectAtIndex(i))));
        order += "R";
    }
    // Duplicates vanish in a set, so a test that cares about them has to look at paths as well.
    std::set<std::string> pathSet() const { return {paths.begin(), paths.end()}; }

    std::mutex mutex;
    std::atomic<int> startedCount{0};
    // Atomic because the main thread polls it while a synchronous handler may raise it on the
    // search thread.
    std::atomic<int> finishedCount{0};
    std::vector<uint64_t> batches;
    std::vector<std::string> paths;
    std::string order;
};

// A searcher whose handlers run on the main thread, as a caller binds them.
struct FileSearch {
    YSmartPtr<YFileSearcher> searcher = YMake<YFileSearcher>();
    YSmartPtr<FileSearcherRecorder> recorder = YMake<FileSearcherRecorder>();

    FileSearch()
    {
        // add() without an executor means the main thread, so with these bindings the recorder's
        // plain fields are touched by that thread alone.
        searcher->startedCallbacks.add(recorder.get(), &FileSearcherRecorder::started);
        searcher->finishedCallbacks.add(recorder.get(), &FileSearcherRecorder::finished);
        searcher->resultsCallbacks.add(recorder.get(), &FileSearcherRecorder::results);
    }
    void setPaths(const std::vector<std::string>& paths)
    {
        // An empty list gives an empty array and not null, which lets a test tell "set to nothing"
        // from "never set".
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        for (const std::string& path : paths)
            array->addObject(str(path));
        searcher->setPaths(array);
    }
    void setFilters(const std::vector<std::string>& filters)
    {
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        for (const std::string& filter : filters)
            array->addObject(str(filter));
        searcher->setFilters(array);
    }
    // Starts and pumps the main loop until the finished handlers have run.
    bool run()
    {
        searcher->start();
        // finishedCount is not reset, so one FileSearch serves one run: on a second, the condition
        // would hold from the start.
        return halvane::test::pumpUntil([this] { return recorder->finishedCount > 0; }, 20.0);
    }
};

// GNU find's answer: the lines it prints, those that are not valid UTF-8 left out (the file
// manager skips such names).
std::set<std::string> fileSearcherFind(const std::string& arguments)
{
    std::set<std::string> lines;
    // Output is split at line breaks, so the names in a tree must not contain any. Messages from
    // find are discarded; a failed call shows up as an empty set.
    std::istringstream output(runCommand("find " + arguments + " 2>/dev/null"));
    for (std::string line; std::getline(output, line);)
        if (!line.empty() && YString::stringWithUTF8String(line.c_str())) lines.insert(line);
    return lines;
}

void fileSearcherMakeMixedTree(const FileSearcherTree& tree)
{
    // Each odd name has its purpose: b.PNG for case, Tools.app and Other.APP for bundles in both
    // spellings, shots.png for a folder that matches a file filter, and the last one for a name
    // that is not valid UTF-8.
    for (const char* file : {"a.png", "b.PNG", "c.jpg", "notes.txt", "one/d.png", "one/two/e.png", "one/two/f.gif",
                             "one/two/three/g.png", "Tools.app/Contents/inside.png", "Other.APP/inside.png",
                             "shots.png/h.png", "x/y/z/deep.jpg", "\xff\xfe.png"})
        tree.file(file);
    tree.folder("empty");
}

TEST(YFileSearcher, FindsWhatGNUFindFinds)
{
    FileSearcherTree tree;
    fileSearcherMakeMixedTree(tree);
    const std::string root = "'" + tree.root() + "'";
    // The searcher's settings beside the find arguments that should give the same answer. In the
    // mixed tree the four cases come to 7, 2, 3 and 1 paths; the first counts Tools.app, shots.png
    // and shots.png/h.png, but not Other.APP.
    struct Case {
        const char* name;
        bool recursive;
        std::vector<std::string> filters;
        std::string find;
    };
    // Folders named *.app in any case are not entered; they are reported when the filter matches
    // exactly. Every other folder is entered (a folder named *.png is reported and entered).
    const Case cases[] = {
        {"recursive png and app", true, {"png", "app"},
         root + " -mindepth 1 \\( -iname '*.app' -prune -name '*.app' -print \\) -o \\( -name '*.png' -print \\)"},
        {"recursive jpg", true, {"jpg"}, root + " -mindepth 1 -iname '*.app' -prune -o -name '*.jpg' -print"},
        {"first level only", false, {"png", "app"}, root + " -mindepth 1 -maxdepth 1 \\( -name '*.png' -o -name '*.app' \\)"},
        {"extensions compared exactly", true, {"PNG"}, root + " -mindepth 1 -iname '*.app' -prune -o -name '*.PNG' -print"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileSearch search;
        search.setPaths({tree.root()});
        search.setFilters(c.filters);
        search.searcher->setRecursive(c.recursive);
        ASSERT_TRUE(search.run());
        const std::set<std::string> expected = fileSearcherFind(c.find);
        // Two empty sets would compare equal, so without this a find that failed or matched
        // nothing could let the case pass.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(search.recorder->pathSet(), expected);
        EXPECT_EQ(search.recorder->paths.size(), expected.size()) << "a path reported twice";
        EXPECT_FALSE(search.searcher->isSearching());
    }
}

TEST(YFileSearcher, PathsThatAreFilesOrMissing)
{
    FileSearcherTree tree;
    tree.file("shot.png");
    tree.file("shot.jpg");
    tree.file("folder/inner.png");
    halvane::test::LogCapture log;
    FileSearch search;
    // The missing path comes first to show that it does not end the search. shot.png is judged by
    // its own extension, shot.jpg fails the filter, and the folder is walked one level deep.
    search.setPaths({tree.path("missing"), tree.path("shot.png"), tree.path("shot.jpg"), tree.path("folder")});
    search.setFilters({"png"});
    ASSERT_TRUE(search.run());
    EXPECT_TRUE(log.contains("YFileSearcher", kYLogLevelDebug, "path does not exists."));
    EXPECT_TRUE(log.contains("YFileSearcher", kYLogLevelDebug, "search path is not a dir."));
    // Compared as a list and not a set: finds must follow the order of the given paths.
    EXPECT_EQ(search.recorder->paths, (std::vector<std::string>{tree.path("shot.png"), tree.path("folder/inner.png")}));
    // With no size limit, both wait for the end as long as the walk stays within the default
    // interval of one second.
    EXPECT_EQ(search.recorder->batches, std::vector<uint64_t>{2});
}

TEST(YFileSearcher, BatchesOfTheMaximumSizeThenTheRestAtTheEnd)
{
    halvane::test::FakeClock clock; // never moves: no batch goes out for the interval
    FileSearcherTree tree;
    // Seven matches against a limit of 3: results_ fills and empties twice, and the last file is
    // left for the delivery at the end.
    for (int i = 0; i < 7; ++i)
        tree.file("f" + std::to_string(i) + ".png");
    FileSearch search;
    search.setPaths({tree.root()});
    search.setFilters({"png"});
    search.searcher->setMaxBatchSize(3);
    ASSERT_TRUE(search.run());
    EXPECT_EQ(search.recorder->batches, (std::vector<uint64_t>{3, 3, 1}));
    EXPECT_EQ(search.recorder->order, "SRRRF");
}

// A clock (in nanoseconds, as the seam takes it) that moves on by 0.6 s every time it is read.
std::atomic<uint64_t> fileSearcherSteppingNow{1000000000000000};
uint64_t fileSearcherSteppingClock()
{
    // The 600000000 ns are 600000 microseconds, above the 500000 of a 0.5 s interval, so a single
    // reading between two checks is enough to make a batch due. Atomic, since more than one thread
    // may read the clock.
    return fileSearcherSteppingNow += 600000000;
}

TEST(YFileSearcher, TheResultIntervalIsMeasuredOnTheClockSeam)
{
    FileSearch check;
    // 0.1 lies under the minimum and is raised to 0.5, while 2.0 is kept as given.
    check.searcher->setResultInterval(0.1);
    EXPECT_EQ(check.searcher->resultInterval(), 0.5);
    check.searcher->setResultInterval(2.0);
    EXPECT_EQ(check.searcher->resultInterval(), 2.0);

    FileSearcherTree tree;
    tree.file("a.png");
    tree.file("sub/b.png");
    for (bool stepping : {false, true}) {
        SCOPED_TRACE(stepping ? "a clock that moves" : "a clock that stands");
        halvane::test::FakeClock clock;
        // From here the walk's reading after the root folder is at least 0.6 s past the starting
        // one, so a.png goes out alone, and the same happens after sub. With the standing clock
        // the difference stays 0 and both files wait for the end.
        if (stepping) YSetMonotonicClockSource(&fileSearcherSteppingClock);
        FileSearch search;
        search.setPaths({tree.root()});
        search.setFilters({"png"});
        search.searcher->setRecursive(true);
        search.searcher->setResultInterval(0.5);
        ASSERT_TRUE(search.run());
        // Moving on, each folder's match goes out after its folder; standing, both at the end.
        EXPECT_EQ(search.recorder->batches, (stepping ? std::vector<uint64_t>{1, 1} : std::vector<uint64_t>{2}));
    }
}

TEST(YFileSearcher, NoPathsStartAndFinishOnce)
{
    // The first round leaves the paths null, the second sets an empty array; the search must treat
    // them alike.
    for (bool empty : {false, true}) {
        FileSearch search;
        if (empty) search.setPaths({});
        halvane::test::LogCapture log;
        ASSERT_TRUE(search.run());
        // run() returns at the first finished call; this lets anything still queued run, so a
        // second one would show in order.
        halvane::test::pumpPending();
        EXPECT_EQ(search.recorder->order, "SF");
        EXPECT_TRUE(log.contains("YFileSearcher", kYLogLevelDebug, "no paths to search."));
    }
}

TEST(YFileSearcher, ASecondStartKeepsTheFirstSearch)
{
    FileSearcherTree tree;
    tree.file("a.png");
    YSmartPtr<YFileSearcher> searcher = YMake<YFileSearcher>();
    YSmartPtr<FileSearcherRecorder> recorder = YMake<FileSearcherRecorder>();
    halvane::test::Gate gate;
    // Called on the search thread: it holds the first search until the second start is done.
    struct Holder : YObject {
        halvane::test::Gate* gate = nullptr;
        // Blocks the search thread inside the started callbacks, where it does not hold the
        // searcher's mutex, so the main thread can still call start() and isSearching().
        void started(YFileSearcher*) { gate->pass(); }
    };
    YSmartPtr<Holder> holder = YMake<Holder>();
    holder->gate = &gate;
    searcher->startedCallbacks.addSynchronous(holder.get(), &Holder::started);
    searcher->startedCallbacks.addSynchronous(recorder.get(), &FileSearcherRecorder::started);
    searcher->finishedCallbacks.addSynchronous(recorder.get(), &FileSearcherRecorder::finished);
    searcher->resultsCallbacks.addSynchronous(recorder.get(), &FileSearcherRecorder::results);
    YSmartPtr<YMutableArray> paths = YMutableArray::array();
    paths->addObject(str(tree.root()));
    searcher->setPaths(paths);
    searcher->addFilter(str("png"));
    halvane::test::LogCapture log;
    searcher->start();
    EXPECT_TRUE(searcher->isSearching());
    // The first search is held at the gate, so it cannot have finished by now; otherwise this call
    // would rightly begin a second search.
    searcher->start();
    EXPECT_TRUE(log.contains("YFileSearcher", kYLogLevelDebug, "started already."));
    gate.open();
    // The synchronous handlers need no main loop; pumping is just the way to wait here.
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return recorder->finishedCount > 0; }, 20.0));
    searcher->stop(); // joins the finished thread
    // One letter of each kind: a second search would have added its own S and F.
    EXPECT_EQ(recorder->order, "SRF");
}

TEST(YFileSearcher, StopFromAResultsHandlerEndsTheSearch)
{
    FileSearcherTree tree;
    for (int i = 0; i < 40; ++i)
        tree.file("d" + std::to_string(i) + "/match.png");
    YSmartPtr<YFileSearcher> searcher = YMake<YFileSearcher>();
    YSmartPtr<FileSearcherRecorder> recorder = YMake<FileSearcherRecorder>();
    struct Stopper : YObject {
        // Runs on the search thread, so stop() only cancels. The thread already holds the
        // searcher's mutex during a delivery, so YMutexInline has to let its holder lock it again.
        void results(YFileSearcher* searcher, YArray*) { searcher->stop(); }
    };
    YSmartPtr<Stopper> stopper = YMake<Stopper>();
    searcher->resultsCallbacks.addSynchronous(recorder.get(), &FileSearcherRecorder::results);
    searcher->resultsCallbacks.addSynchronous(stopper.get(), &Stopper::results);
    searcher->finishedCallbacks.addSynchronous(recorder.get(), &FileSearcherRecorder::finished);
    YSmartPtr<YMutableArray> paths = YMutableArray::array();
    paths->addObject(str(tree.root()));
    searcher->setPaths(paths);
    searcher->addFilter(str("png"));
    searcher->setRecursive(true);
    // Each match goes out the moment it is found, so the stop comes with the first of the 40
    // folders.
    searcher->setMaxBatchSize(1);
    searcher->start();
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return recorder->finishedCount > 0; }, 20.0));
    // Called from the main thread this time, so it waits for the search thread and lets go of it.
    searcher->stop();
    // The folder being listed is finished, no other is entered.
    EXPECT_EQ(recorder->batches, std::vector<uint64_t>{1});
    EXPECT_FALSE(searcher->isSearching());
}

TEST(YFileSearcher, LinkLoopsAreEnteredOnce)
{
    FileSearcherTree tree;
    // The files are made before the links because they also create the folders a and b in which
    // the links are placed.
    tree.file("top.png");
    tree.file("a/in-a.png");
    tree.file("b/in-b.png");
    tree.link("a/up", tree.root());          // a link to one of its own parent folders
    tree.link("a/to-b", tree.path("b"));     // two folders linking to each other
    tree.link("b/to-a", tree.path("a"));
    FileSearch search;
    search.setPaths({tree.root()});
    search.setFilters({"png"});
    search.searcher->setRecursive(true);
    ASSERT_TRUE(search.run());
    // Each real file once, whichever way the walk reached it.
    std::multiset<std::string> real;
    // The walk may meet a file under a link, as a/to-b/in-b.png in place of b/in-b.png.
    // canonical() brings both to one spelling, and the multiset still shows a file that was
    // reported twice.
    for (const std::string& path : search.recorder->paths)
        real.insert(fs::canonical(path).string());
    EXPECT_EQ(real, (std::multiset<std::string>{fs::canonical(tree.path("top.png")).string(),
                                                  fs::canonical(tree.path("a/in-a.png")).string(),
                                                  fs::canonical(tree.path("b/in-b.png")).string()}));
}

// Takes the capabilities that let root read any folder from the calling thread's effective set
// (threads it starts inherit that), and gives them back at the end.
class FileSearcherWithoutOverride {
public:
    FileSearcherWithoutOverride()
    {
        // Version 3 splits the 64-bit capability sets into two 32-bit halves, hence the arrays of
        // two.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Both capability numbers are below 32 and so belong to the first half. Only the effective
        // set is lowered; the permitted set keeps them, which is what allows the destructor to
        // raise them again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~FileSearcherWithoutOverride()
    {
        // capset acts on the calling thread, so the object must be destroyed on the thread that
        // made it. Nothing is restored if nothing was dropped.
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }
    bool dropped() const { return dropped_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

TEST(YFileSearcher, AFolderThatCannotBeListedIsSkipped)
{
    FileSearcherTree tree;
    tree.file("open/seen.png");
    tree.file("closed/hidden.png");
    tree.file("later/also.png");
    // Closed only after hidden.png has been put inside.
    ASSERT_EQ(chmod(tree.path("closed").c_str(), 0), 0);
    halvane::test::LogCapture log;
    FileSearch search;
    search.setPaths({tree.root()});
    search.setFilters({"png"});
    search.searcher->setRecursive(true);
    {
        // Root reads every folder; without those capabilities the search thread is refused.
        FileSearcherWithoutOverride refused;
        // If root kept its capabilities, the closed folder would be listed after all and the test
        // would say nothing about refusal.
        HALVANE_REQUIRE(geteuid() != 0 || refused.dropped(), "cannot drop the capabilities of root");
        // The search thread must be started within this scope to inherit the lowered set; the main
        // thread has its own back as soon as the scope ends.
        search.searcher->start();
    }
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return search.recorder->finishedCount > 0; }, 20.0));
    EXPECT_EQ(search.recorder->pathSet(),
              (std::set<std::string>{tree.path("open/seen.png"), tree.path("later/also.png")}));
    bool logged = false;
    // The message is matched by its beginning and its end, leaving the error number between them
    // open.
    for (const auto& record : log.records())
        logged = logged || (record.message.find("error ") == 0 &&
                            record.message.find(", skipping dir " + tree.path("closed") + ".") != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST(YFileSearcher, SettingsChangedWhileASearchRuns)
{
    FileSearcherTree tree;
    // File i goes to folder i % 20: 20 folders, d0 to d19, with 10 files each.
    for (int i = 0; i < 200; ++i)
        tree.file("d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".png");
    FileSearch search;
    search.setPaths({tree.root()});
    search.setFilters({"png"});
    search.searcher->setRecursive(true);
    // The changes begin once the search has taken its settings (the started handlers come after).
    halvane::test::Gate taken;
    struct Opener : YObject {
        halvane::test::Gate* gate = nullptr;
        void started(YFileSearcher*) { gate->open(); }
    };
    YSmartPtr<Opener> opener = YMake<Opener>();
    opener->gate = &taken;
    search.searcher->startedCallbacks.addSynchronous(opener.get(), &Opener::started);
    search.searcher->start();
    std::thread changer([&] {
        taken.pass();
        for (int i = 0; i < 200; ++i) {
            search.searcher->addFilter(str("ext" + std::to_string(i)));
            // If the running search took over these paths, the 10 files of d1 would be reported a
            // second time and the total would be 210.
            search.setPaths({tree.root(), tree.path("d1")});
        }
    });
    // The changer waits only for the gate, which the search thread opens, so joining it before the
    // main loop is pumped does not block.
    changer.join();
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return search.recorder->finishedCount > 0; }, 20.0));
    search.searcher->stop();
    // The search kept the settings it started with.
    EXPECT_EQ(search.recorder->paths.size(), 200u);
    // The first filter plus the 200 added ones: the changes did reach the searcher, just not the
    // search under way.
    EXPECT_EQ(search.searcher->filters()->count(), 201u);
}

} // namespace
