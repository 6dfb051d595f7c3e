// The transfer task over sessions the test drives: its names, the progress it shows before and
// after the totals are known (sampled on the test clock), its events, a failure and a cancel.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXSessionTask.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerTestSupport.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using hvfx_test::FakeSession;
using hvfx_test::FakeTransfers;

namespace {

std::string text(const YString* value)
{
    return value ? value->UTF8String() : "<null>";
}

YSmartPtr<YArray> paths(const std::vector<std::string>& list)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (const std::string& path : list)
        array->addObject(YString::stringWithUTF8String(path.c_str()).get());
    return array;
}

class SessionEvents : public YObject {
public:
    void attach(HVFXTask* task)
    {
        task->onEvent.addSynchronous(this, &SessionEvents::event);
        task->onStateChanged.addSynchronous(this, &SessionEvents::changed);
    }
    void event(HVFXTask*, YString* line) { events.push_back(text(line)); }
    void changed(HVFXTask*) { ++changes; }

    std::vector<std::string> events;
    int changes = 0;
};

struct Running {
    Running(bool sending, const std::vector<std::string>& sources, int32_t kind = kHVFXSessionOrdinary)
    {
        task = YMake<HVFXSessionTask>(sending, &transfers, paths(sources).get(),
                                      YString::stringWithUTF8String("C:\\Users\\u").get(), kind);
        watcher->attach(task.get());
        task->start();
        session = transfers.sessions.back();
    }
    // One tick of the statistics timer.
    bool sample()
    {
        const int before = transfers.samples;
        // The next firing is scheduled once the loop has served the last one; the loop's
        // deadlines are kept to the millisecond.
        halvane::test::pumpPending();
        clock.advanceMicroseconds(501000);
        return halvane::test::pumpUntil([&] { return transfers.samples > before; });
    }

    halvane::test::FakeClock clock;
    FakeTransfers transfers{'\\'};
    YSmartPtr<SessionEvents> watcher = YMake<SessionEvents>();
    YSmartPtr<HVFXSessionTask> task;
    YSmartPtr<FakeSession> session;
};

} // namespace

TEST(HVFXSessionTask, NamesTellTheKindAndTheItems)
{
    struct Case {
        bool sending;
        std::vector<std::string> sources;
        int32_t kind;
        const char* name;
    } cases[] = {
        {true, {"/home/u/notes.pdf"}, kHVFXSessionOrdinary, "Send (notes.pdf)"},
        {true, {"/a", "/b", "/c"}, kHVFXSessionOrdinary, "Send (3 items)"},
        {true, {}, kHVFXSessionOrdinary, "Send"},
        {false, {"/x/report.txt"}, kHVFXSessionOrdinary, "Receive (report.txt)"},
        {false, {"/x/a.png", "/x/b.png"}, kHVFXSessionQuickLook, "QuickLook (2 items)"},
        {false, {"/x/a.png"}, kHVFXSessionOpen, "Open (a.png)"},
    };
    FakeTransfers transfers;
    for (const Case& c : cases) {
        YSmartPtr<HVFXSessionTask> task = YMake<HVFXSessionTask>(
            c.sending, &transfers, paths(c.sources).get(), YString::stringWithUTF8String("/d").get(), c.kind);
        EXPECT_EQ(text(task->name().get()), c.name);
        EXPECT_TRUE(task->isVisible);
    }
}

// Preparing until the totals come; then the share done, the sizes, the item with the remote
// computer's separator and the speed; the events of the items and of the end.
TEST(HVFXSessionTask, ShowsPreparingThenTheFiguresAndEndsDone)
{
    Running r(true, {"/home/u/notes.pdf"});
    EXPECT_TRUE(r.session->sending);
    EXPECT_EQ(r.session->destination, "C:\\Users\\u");
    EXPECT_TRUE(r.session->started);
    EXPECT_EQ(r.task->state(), kHVFXTaskStatePreparing);
    EXPECT_EQ(text(r.task->progressString().get()), "Preparing");
    EXPECT_EQ(r.task->progress(), 0.0f);

    r.session->statistics.totalsKnown = 1;
    ASSERT_TRUE(r.sample());
    EXPECT_EQ(r.task->state(), kHVFXTaskStateCopying);
    EXPECT_EQ(text(r.task->name().get()), "Send (notes.pdf): 0 % [0.0 KB / 0.0 KB]");
    EXPECT_EQ(r.task->progress(), 0.0f);

    r.session->statistics.totalBytes = 2 * 1048576;
    r.session->statistics.bytesDone = 1048576;
    r.session->statistics.currentItem = YString::stringWithUTF8String("docs/notes.pdf");
    // No rate until the session has timed one: no "(0 B/s)" meanwhile.
    ASSERT_TRUE(r.sample());
    EXPECT_EQ(text(r.task->progressString().get()), "docs\\notes.pdf");
    r.session->statistics.speed = 1048576;
    ASSERT_TRUE(r.sample());
    EXPECT_EQ(text(r.task->name().get()), "Send (notes.pdf): 50 % [1.0 MB / 2.0 MB]");
    EXPECT_EQ(text(r.task->progressString().get()), "docs\\notes.pdf (1.00 MB/s)");
    EXPECT_FLOAT_EQ(r.task->progress(), 0.5f);

    r.session->item(kHVPFileSessionItemFolder, "docs");
    r.session->item(kHVPFileSessionItemFile, "docs/notes.pdf");
    r.session->item(kHVPFileSessionItemSymbolicLink, "docs/link");
    r.session->item(9, "docs/odd");
    r.session->finish(0);
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return r.task->isFinished; }));
    EXPECT_EQ(r.watcher->events,
              (std::vector<std::string>{
                  "Transfer: sending...", "Transfer: creating directory: docs",
                  "Transfer: copying file: docs/notes.pdf", "Transfer: creating symlink: docs/link",
                  "Transfer: unknown operation: docs/odd", "Transfer: done (1.00 MB/s)"}));
    EXPECT_EQ(r.task->state(), kHVFXTaskStateSuccess);
    EXPECT_EQ(text(r.task->progressString().get()), "Done");
    EXPECT_EQ(text(r.task->name().get()), "Send (notes.pdf)");
    EXPECT_EQ(r.task->job.get(), nullptr);
    // The timer went with the job.
    const int samples = r.transfers.samples;
    r.clock.advanceSeconds(2);
    halvane::test::pumpPending();
    EXPECT_EQ(r.transfers.samples, samples);
}

// Each item of a deep tree has its event, which keeps only the end of a long path: the log of a
// deep tree grows with the number of folders, not with its square.
TEST(HVFXSessionTask, EventsOfDeepItemsKeepTheEndOfTheirPath)
{
    Running r(false, {"/deep"});
    std::string path = "deep";
    for (int depth = 1; depth < 2000; ++depth) {
        path += "/d" + std::to_string(depth);
        r.session->item(kHVPFileSessionItemFolder, path);
    }
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return r.watcher->events.size() == 2000; }));
    size_t longest = 0;
    for (const std::string& line : r.watcher->events)
        longest = std::max(longest, line.size());
    EXPECT_LT(longest, 200u);
    EXPECT_EQ(r.watcher->events[1], "Transfer: creating directory: deep/d1");
    const std::string& last = r.watcher->events.back();
    EXPECT_EQ(last.rfind("Transfer: creating directory: .../d", 0), 0u) << last;
    EXPECT_EQ(last.substr(last.size() - 12), "/d1998/d1999");
}

// A failure reads as a sentence: the session's own when it made one (it names its item), else
// the code's, after the last item; a text that is only the item (a failed send) is no sentence.
TEST(HVFXSessionTask, AFailureNamesTheLastItemAndTheError)
{
    struct Case {
        YResult code;
        const char* text;
        const char* event;
        const char* progress;
    };
    const Case cases[] = {
        {kYResultFail, nullptr, "Transfer: error: the operation failed",
         "big.iso: error: the operation failed"},
        {kYResultFileExists, "big.iso", "Transfer: error: an item of that name already exists",
         "big.iso: error: an item of that name already exists"},
        {kYResultIncomplete, "'big.iso' ended at 1.0 MB of 4.0 GB",
         "Transfer: error: 'big.iso' ended at 1.0 MB of 4.0 GB", "error: 'big.iso' ended at 1.0 MB of 4.0 GB"},
        {kYResultCancelled, "cancelled by the remote computer", "Transfer: error: cancelled by the remote computer",
         "error: cancelled by the remote computer"},
        {kYResultEOF, "the connection was interrupted", "Transfer: error: the connection was interrupted",
         "error: the connection was interrupted"},
        {-12345, nullptr, "Transfer: error: an unexpected error occurred (-12345)",
         "big.iso: error: an unexpected error occurred (-12345)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Running r(false, {"/x/big.iso"});
        r.session->statistics.currentItem = YString::stringWithUTF8String("big.iso");
        ASSERT_TRUE(r.sample());
        r.session->finish(c.code, c.text);
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return r.task->isFinished; }));
        EXPECT_EQ(r.watcher->events.front(), "Transfer: receiving...");
        EXPECT_EQ(r.watcher->events.back(), c.event);
        EXPECT_EQ(r.task->state(), kHVFXTaskStateFailure);
        EXPECT_EQ(text(r.task->progressString().get()), c.progress);
    }
}

// A cancel ends the task at once; what the session still sends is not heard. A silent cancel
// tells nothing at all.
TEST(HVFXSessionTask, CancelEndsAtOnceWithCancelled)
{
    Running r(true, {"/a", "/b"});
    const int changes = r.watcher->changes;
    r.task->cancel(false);
    EXPECT_TRUE(r.session->cancelled);
    EXPECT_EQ(r.task->result, kYResultCancelled);
    EXPECT_EQ(r.task->state(), kHVFXTaskStateFailure);
    EXPECT_EQ(r.watcher->changes, changes + 1);
    EXPECT_EQ(r.watcher->events.back(), "Transfer: canceled.");
    EXPECT_EQ(text(r.task->progressString().get()), "Canceled");
    r.session->finish(0);
    halvane::test::pumpPending();
    EXPECT_EQ(r.watcher->events.back(), "Transfer: canceled.");

    Running quiet(false, {"/a"});
    const size_t events = quiet.watcher->events.size();
    quiet.task->cancel(true);
    EXPECT_TRUE(quiet.session->cancelled);
    EXPECT_FALSE(quiet.task->isFinished);
    EXPECT_EQ(quiet.watcher->events.size(), events);
}
