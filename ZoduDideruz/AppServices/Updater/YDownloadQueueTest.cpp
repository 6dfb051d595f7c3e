// The download queue against the scripted Python server on loopback: order, statuses, redirects,
// files and their failures, cancelling, and the content length.

#include "ZoduDideruz/AppServices/Updater/UpdaterTestSupport.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

using namespace halvane::test;
using namespace halvane::test::updater;

std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

class DownloadQueueTest : public testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        server_ = startUpdateServer("download-queue");
        ASSERT_TRUE(server_);
        queue_ = YMake<YDownloadQueue>();
        recorder_ = YMake<QueueRecorder>();
    }
    void TearDown() override
    {
        if (queue_) queue_->cancelAll();
    }

    YSmartPtr<YDownloadQueueItem> inMemory(const std::string& path, const std::string& name)
    {
        return YDownloadQueueItem::itemInMemory(str(url(*server_, path)), str(name));
    }
    YSmartPtr<YDownloadQueueItem> toFile(const std::string& path, const std::string& file, const std::string& name)
    {
        return YDownloadQueueItem::itemWithPath(str(url(*server_, path)), str(file), str(name));
    }
    bool waitForEnds(size_t count)
    {
        return pumpUntil([&] { return recorder_->ended.size() >= count; }, kBound);
    }

    std::unique_ptr<TestDaemon> server_;
    YSmartPtr<YDownloadQueue> queue_;
    YSmartPtr<QueueRecorder> recorder_;
};

// The first item is told it ended before the second one's request is made: the first stalls in
// the middle of its body, and the server sees no second request until it was released.
TEST_F(DownloadQueueTest, ItemsRunOneAfterTheOtherAndTheFirstIsToldFirst)
{
    const std::string first = patternOf(20000), second = patternOf(3000);
    serve(*server_, "first.bin", first);
    serve(*server_, "second.bin", second);
    size_t requestsWhenFirstEnded = 0;
    recorder_->onEnd = [&](YDownloadQueue* queue, YDownloadQueueItem* item) {
        if (QueueRecorder::name(item) != "one") return;
        requestsWhenFirstEnded = requests(*server_).size();
        EXPECT_EQ(queue->count(), 1u);
    };
    YSmartPtr<YDownloadQueueItem> one = inMemory("/stall/first.bin", "one");
    YSmartPtr<YDownloadQueueItem> two = inMemory("/files/second.bin", "two");
    queue_->addItem(one, recorder_);
    queue_->addItem(two, recorder_);
    EXPECT_EQ(queue_->count(), 2u);
    ASSERT_TRUE(pumpUntil([&] { return one->byteCount() == 10000; }, kBound));
    EXPECT_EQ(requests(*server_).size(), 1u);
    release(*server_);
    ASSERT_TRUE(waitForEnds(2));
    EXPECT_EQ(recorder_->ends(), (std::vector<std::string>{"finished one", "finished two"}));
    // The release's own request is the second line; the second item's comes after the first ended.
    EXPECT_EQ(requestsWhenFirstEnded, 2u);
    EXPECT_EQ(bytesOf(one->data()), first);
    EXPECT_EQ(bytesOf(two->data()), second);
    EXPECT_EQ(queue_->count(), 0u);
}

// Statuses and addresses: 404 ends with -600, 206 is taken, a redirect is followed, a body
// without length runs to the close, an address that does not parse fails at once and the next
// item still runs.
TEST_F(DownloadQueueTest, StatusesRedirectsAndBadAddresses)
{
    const std::string body = patternOf(5000);
    serve(*server_, "body.bin", body);
    struct Case {
        std::string address;
        std::string expected;
    } cases[] = {
        {url(*server_, "/missing"), "failed missing -600"},
        {url(*server_, "/partial/body.bin"), "finished partial"},
        {url(*server_, "/redirect/body.bin"), "finished redirect"},
        {url(*server_, "/nolength/body.bin"), "finished nolength"},
        {"http://[oops", "failed unparsable -600"},
        {url(*server_, "/files/body.bin"), "finished plain"},
    };
    std::vector<YSmartPtr<YDownloadQueueItem>> items;
    for (const Case& each : cases) {
        const std::string name = each.expected.substr(each.expected.find(' ') + 1);
        items.push_back(YDownloadQueueItem::itemInMemory(str(each.address), str(name.substr(0, name.find(' ')))));
        queue_->addItem(items.back(), recorder_);
    }
    ASSERT_TRUE(waitForEnds(std::size(cases)));
    std::vector<std::string> expected;
    for (const Case& each : cases) expected.push_back(each.expected);
    EXPECT_EQ(recorder_->ends(), expected);
    for (size_t i : {1, 2, 3, 5}) EXPECT_EQ(bytesOf(items[i]->data()), body) << cases[i].address;
    EXPECT_EQ(items[0]->response()->statusCode(), 404);
    EXPECT_EQ(items[1]->response()->statusCode(), 206);
}

TEST_F(DownloadQueueTest, UnparsableAddressFailsInTheSameCallAndTheNextStarts)
{
    serve(*server_, "next.bin", "next");
    YSmartPtr<YDownloadQueueItem> bad = YDownloadQueueItem::itemInMemory(str("no address"), str("bad"));
    YSmartPtr<YDownloadQueueItem> next = inMemory("/files/next.bin", "next");
    queue_->addItem(bad, recorder_);
    EXPECT_EQ(recorder_->ends(), (std::vector<std::string>{"failed bad -600"}));
    EXPECT_EQ(queue_->count(), 0u);
    // A failure told inside addItem may queue the next item from its delegate.
    recorder_->onEnd = nullptr;
    queue_->addItem(next, recorder_);
    EXPECT_EQ(queue_->count(), 1u);
    ASSERT_TRUE(waitForEnds(2));
    EXPECT_EQ(bytesOf(next->data()), "next");
}

// Files: the body lands in the file (0644); a missing folder fails on the first block with the
// log line; a reset in the middle keeps the part stored; cancelAll deletes a partial file and
// tells nobody.
TEST_F(DownloadQueueTest, FileItemsWriteFailAndCancel)
{
    const std::string body = patternOf(30000);
    serve(*server_, "package.bin", body);
    const std::string folder = testHome();
    LogCapture log;
    YSmartPtr<YDownloadQueueItem> written = toFile("/files/package.bin", folder + "/written.bin", "written");
    YSmartPtr<YDownloadQueueItem> noFolder = toFile("/files/package.bin", folder + "/none/x.bin", "nofolder");
    YSmartPtr<YDownloadQueueItem> reset = toFile("/reset/package.bin", folder + "/reset.bin", "reset");
    queue_->addItem(written, recorder_);
    queue_->addItem(noFolder, recorder_);
    queue_->addItem(reset, recorder_);
    ASSERT_TRUE(waitForEnds(3));
    ASSERT_EQ(recorder_->ends().size(), 3u);
    EXPECT_EQ(recorder_->ends()[0], "finished written");
    EXPECT_EQ(recorder_->ends()[1], "failed nofolder -500");
    EXPECT_TRUE(log.contains("YDownloadQueueItem", 3, "failed to write " + url(*server_, "/files/package.bin")));
    const std::string resetEnd = recorder_->ends()[2];
    EXPECT_TRUE(resetEnd == "failed reset -103" || resetEnd == "failed reset -106") << resetEnd;
    EXPECT_EQ(readWhole(folder + "/written.bin"), body);
    struct stat info {};
    ASSERT_EQ(stat((folder + "/written.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/none"));
    // A failed item keeps what it stored.
    EXPECT_EQ(readWhole(folder + "/reset.bin"), body.substr(0, reset->byteCount()));

    const size_t told = recorder_->events.size();
    YSmartPtr<YDownloadQueueItem> stalled = toFile("/stall/package.bin", folder + "/stalled.bin", "stalled");
    YSmartPtr<YDownloadQueueItem> waiting = toFile("/files/package.bin", folder + "/waiting.bin", "waiting");
    queue_->addItem(stalled, recorder_);
    queue_->addItem(waiting, recorder_);
    ASSERT_TRUE(pumpUntil([&] { return stalled->byteCount() == 15000; }, kBound));
    EXPECT_TRUE(std::filesystem::exists(folder + "/stalled.bin"));
    const size_t progress = recorder_->events.size();
    queue_->cancelAll();
    EXPECT_EQ(queue_->count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/stalled.bin"));
    release(*server_);
    pumpPending();
    EXPECT_EQ(recorder_->events.size(), progress);
    EXPECT_GT(progress, told);
    EXPECT_FALSE(std::filesystem::exists(folder + "/waiting.bin"));
}

// cancelItem: the running item's partial file goes and the next starts; a waiting one just
// leaves.
TEST_F(DownloadQueueTest, CancelItem)
{
    const std::string body = patternOf(30000);
    serve(*server_, "package.bin", body);
    const std::string folder = testHome();
    YSmartPtr<YDownloadQueueItem> stalled = toFile("/stall/package.bin", folder + "/stalled.bin", "stalled");
    YSmartPtr<YDownloadQueueItem> skipped = inMemory("/files/package.bin", "skipped");
    YSmartPtr<YDownloadQueueItem> last = inMemory("/files/package.bin", "last");
    queue_->addItem(stalled, recorder_);
    queue_->addItem(skipped, recorder_);
    queue_->addItem(last, recorder_);
    ASSERT_TRUE(pumpUntil([&] { return stalled->byteCount() == 15000; }, kBound));
    queue_->cancelItem(skipped);
    EXPECT_EQ(queue_->count(), 2u);
    queue_->cancelItem(stalled);
    EXPECT_FALSE(std::filesystem::exists(folder + "/stalled.bin"));
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(recorder_->ends(), (std::vector<std::string>{"finished last"}));
    EXPECT_EQ(bytesOf(last->data()), body);
    release(*server_);
}

TEST_F(DownloadQueueTest, ContentLength)
{
    serve(*server_, "body.bin", patternOf(1234));
    YSmartPtr<YDownloadQueueItem> sized = inMemory("/files/body.bin", "sized");
    YSmartPtr<YDownloadQueueItem> unsized = inMemory("/nolength/body.bin", "unsized");
    EXPECT_EQ(sized->contentLength(), -1);
    queue_->addItem(sized, recorder_);
    queue_->addItem(unsized, recorder_);
    ASSERT_TRUE(waitForEnds(2));
    EXPECT_EQ(sized->contentLength(), 1234);
    EXPECT_EQ(unsized->contentLength(), -1);
    EXPECT_EQ(unsized->byteCount(), 1234);
}

// An in-memory item with a limit stops at the first block past it.
TEST_F(DownloadQueueTest, MemoryLimit)
{
    serve(*server_, "big.bin", patternOf(100000));
    YSmartPtr<YDownloadQueueItem> limited = inMemory("/files/big.bin", "limited");
    limited->setMemoryLimit(65536);
    queue_->addItem(limited, recorder_);
    ASSERT_TRUE(waitForEnds(1));
    EXPECT_EQ(recorder_->ends(), (std::vector<std::string>{"failed limited -500"}));
    EXPECT_LE(limited->data()->length(), 65536u);
}

} // namespace
