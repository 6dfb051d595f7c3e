// The HVP file client behind a loopback: the agent's messages are fed to the channel's framing,
// and what the client sends is read back from its channel stream and compared with the Python
// coder of the channel (Tests/HVPAgent/file_messages.py).

#include "Engine/HVP/Client/FileClient/HVPFileClientLoopback.h"

#include "Engine/HVP/FT/HVPFileJobRecorder.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using hvpft_test::HVPFileJobRecorder;
using hvpft_test::LoopbackFileClient;
using hvpft_test::JobEvent;

namespace {

// Keeps the client's callbacks as plain values a test can compare whole. Both handlers are added
// with addSynchronous, so tests read them straight after a feed, while job results go through the
// recorder and are waited for.
class ClientEvents : public YObject {
public:
    void failed(HVPClientModule*, int32_t code, YString* text)
    {
        errors.push_back(std::to_string(code) + " " + (text ? text->UTF8String() : "(null)"));
    }
    void started(MHVPFileClient*) { ++starts; }
    std::vector<std::string> errors;
    int starts = 0;
};

// Runs the Python coder on a JSON description and returns its output lines, one hex message each,
// in the form takeSent() gives. The expected bytes thus come from a second implementation, not
// from the client's own writer.
std::vector<std::string> pythonMessages(const std::string& json)
{
    const std::string file = testing::TempDir() + "/file-client-records.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(file) << json;
    const std::string tool = halvane::test::sourcePath("Tests/HVPAgent/file_tool.py").string();
    std::istringstream lines(halvane::test::commandOutput("python3 '" + tool + "' encode '" + file + "'"));
    std::vector<std::string> out;
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
}

// Each test gets a new client, so job ids start at zero and the ids in the hex below can be
// counted off from the order of the jobs. Ids and results are zigzag numbers: 04 is job 2, 11 is
// -9.
class HVPFileClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        client_ = YMake<LoopbackFileClient>();
        events_ = YMake<ClientEvents>();
        recorder_ = YMake<HVPFileJobRecorder>();
        client_->errorCallback.addSynchronous(events_.get(), &ClientEvents::failed);
        client_->onStarted.addSynchronous(events_.get(), &ClientEvents::started);
    }
    // Also runs after the test that stops the client itself, so stop() has to bear a second call.
    void TearDown() override { client_->stop(); }

    // Opens the channel and answers the capabilities.
    void ready(const char* caps = "0200" "00000000" "00" "5e")
    {
        client_->channelOpened(nullptr, 5, 0);
        // Taking the client's own announcement here leaves the sent list empty, so later
        // comparisons hold just the requests of the test.
        ASSERT_EQ(client_->takeSent(), std::vector<std::string>{"010001000000"});
        feed(caps);
        ASSERT_EQ(events_->starts, 1);
    }
    // One agent message, framed as the channel carries it.
    void feed(const std::string& hex)
    {
        std::vector<uint8_t> message = halvane::test::fromHex(hex);
        YWriteByteBuffer framed;
        // The length is that of the bytes given, so even a body cut short makes a whole frame and
        // reaches the decoder.
        framed.writeVarInt(static_cast<int64_t>(message.size()));
        framed.writeBytes(message.data(), message.size());
        client_->receiveData(0, framed.bytes(), framed.length());
    }
    JobEvent waitForEvent(size_t count)
    {
        // Counts are totals since the start of the test: 1 is the first event recorded. After a
        // failed wait an empty event comes back, so the index stays in range.
        EXPECT_TRUE(recorder_->waitFor(count));
        return recorder_->events.size() >= count ? recorder_->events[count - 1] : JobEvent{};
    }
    YSmartPtr<MHVPFileJobWithResult> withResult(YSmartPtr<MHVPFileJobWithResult> job)
    {
        // The handler is added before the start, so that an answer cannot come ahead of it.
        job->onResult.add(recorder_.get(), &HVPFileJobRecorder::finished);
        job->start();
        return job;
    }

    YSmartPtr<LoopbackFileClient> client_;
    YSmartPtr<ClientEvents> events_;
    YSmartPtr<HVPFileJobRecorder> recorder_;
};

TEST_F(HVPFileClientTest, OnlyTheServersCapabilitiesAreAcceptedUntilTheyCome)
{
    halvane::test::LogCapture log;
    client_->channelOpened(nullptr, 5, 0);
    EXPECT_EQ(client_->takeSent(), std::vector<std::string>{"010001000000"});
    // A well-formed status for job 0 with result 0, refused just because no capabilities have come
    // yet.
    feed("0300" "00" "00");
    EXPECT_EQ(events_->errors, std::vector<std::string>{"-1 Unexpected message"});
    EXPECT_TRUE(log.contains("HVPFileClient", 3, "Unexpected message 3, failing"));
    // Capabilities that do not decode go back to the framing; the client still waits for them.
    feed("0200" "000000");
    EXPECT_EQ(events_->errors.back(), "-10 decoding message fail");
    EXPECT_EQ(client_->capabilities(), 0);
    // b801 is the varint 56 + 128 = 184, zigzag for 92, so the value takes two bytes here.
    feed("0200" "00000000" "00" "b801");
    EXPECT_EQ(events_->starts, 1);
    EXPECT_EQ(client_->capabilities(), 92);
    // A second announcement is not taken (-7) and changes nothing.
    client_->takeSent();
    const size_t errors = events_->errors.size();
    // This one would give 47 (5e is 94), so the 92 below shows that the first value stayed.
    feed("0200" "00000000" "00" "5e");
    EXPECT_EQ(events_->starts, 1);
    EXPECT_EQ(client_->capabilities(), 92);
    EXPECT_EQ(events_->errors.size(), errors);
    EXPECT_EQ(client_->takeSent(), pythonMessages(R"([{"type":3,"id":0,"result":-7}])"));
}

TEST_F(HVPFileClientTest, AFailedOpenOfTheChannelIsReported)
{
    client_->channelOpened(nullptr, 5, -104);
    EXPECT_EQ(events_->errors, std::vector<std::string>{"-104 open channel fail"});
    EXPECT_TRUE(client_->takeSent().empty());
    client_->channelClosed();
    // Closing has its own code and no text, and is reported although the channel never opened.
    EXPECT_EQ(events_->errors.back(), "-103 (null)");
}

TEST_F(HVPFileClientTest, RequestsCarryTheJobIdsFromZeroAndThePathsAsTheyGo)
{
    ready();
    char buffer[8];
    const char bytes[] = "xyz";
    std::vector<YSmartPtr<MHVPFileJob>> jobs;
    // The call takes access before disposition; the JSON below names them the other way round.
    // Doubled and closing slashes are dropped from the path.
    jobs.push_back(client_->openFile(YStr("//home//u/a.txt/").get(), 2, 0));
    jobs.push_back(client_->readFile(7, 10, buffer, 8));
    jobs.push_back(client_->writeFile(7, 3, bytes, 3));
    jobs.push_back(client_->closeFile(7));
    jobs.push_back(client_->openDirectory(YStr("/home/").get()));
    jobs.push_back(client_->readDirectory(8, 1000));
    jobs.push_back(client_->closeDirectory(8));
    jobs.push_back(client_->createDirectory(YStr("/a//b").get(), true));
    // A delete sends its path as given, slashes included, while the move below turns the same text
    // into "/a/b".
    jobs.push_back(client_->deleteItem(YStr("//a//b/").get()));
    jobs.push_back(client_->moveItem(YStr("//a//b/").get(), YStr("/c///d/").get()));
    jobs.push_back(client_->pathStats(YStr("/a/").get()));
    jobs.push_back(client_->getIcon(YStr("/a/x.png").get()));
    // Start order equals creation order, so the ids 0 to 11 below follow the list.
    for (auto& job : jobs) job->start();
    EXPECT_EQ(client_->takeSent(), pythonMessages(R"([
      {"type":10,"id":0,"disposition":0,"access":2,"path":"/home/u/a.txt"},
      {"type":12,"id":1,"handle":7,"offset":10,"length":8},
      {"type":14,"id":2,"handle":7,"offset":3,"data":"78797a"},
      {"type":18,"id":3,"handle":7},
      {"type":30,"id":4,"path":"/home"},
      {"type":32,"id":5,"handle":8,"maximum":1000},
      {"type":34,"id":6,"handle":8},
      {"type":36,"id":7,"path":"/a/b","intermediates":true},
      {"type":40,"id":8,"path":"//a//b/"},
      {"type":42,"id":9,"source":"/a/b","destination":"/c/d"},
      {"type":43,"id":10,"path":"/a"},
      {"type":19,"id":11,"path":"/a/x.png"}])"));
    EXPECT_TRUE(client_->hasActiveJobs());
}

TEST_F(HVPFileClientTest, WireResultsMapToLocalResults)
{
    ready();
    // Pairs of the agent's result and the client's. Several share the general -1, among them -3,
    // -6, -12 and the positive 5, so the local code alone cannot tell them apart.
    const std::pair<int64_t, YResult> table[] = {
        {0, 0},    {-1, -1},  {-2, -103}, {-3, -1},   {-4, -8},   {-5, -5},  {-6, -1},
        {-7, -7},  {-8, -503}, {-9, -506}, {-10, -507}, {-11, -509}, {-12, -1}, {5, -1},
    };
    size_t count = 0;
    for (const auto& [wire, local] : table) {
        YSmartPtr<MHVPFileJobWithResult> job = withResult(client_->createDirectory(YStr("/d").get(), false));
        YWriteByteBuffer status;
        HVPFileMsgStatus message;
        message.result = wire;
        message.secondText = YStr("why");
        // count doubles as the job id: the new client numbers its jobs from zero and each row
        // makes one job. It is raised only afterwards, so row 0 answers job 0 and waits for event
        // 1.
        HVPFileWriteMessage(&status, static_cast<int64_t>(count), message);
        feed(halvane::test::hex(status.bytes(), status.length()));
        JobEvent e = waitForEvent(++count);
        EXPECT_EQ(e.result, local) << wire;
        EXPECT_STREQ(e.text ? e.text->UTF8String() : "", "why");
    }
    EXPECT_FALSE(client_->hasActiveJobs());
}

TEST_F(HVPFileClientTest, RepliesReachTheirJobsAndEachKindTakesAStatus)
{
    ready();
    uint8_t first[4] = {}, second[4] = {};
    YSmartPtr<MHVPFileJobRead> a = client_->readFile(1, 0, first, 4);
    YSmartPtr<MHVPFileJobRead> b = client_->readFile(1, 0, second, 4);
    a->onResult.add(recorder_.get(), &HVPFileJobRecorder::read);
    b->onResult.add(recorder_.get(), &HVPFileJobRecorder::read);
    a->start();
    b->start();
    // Answered in the reverse order.
    feed("0d02" "00000000" "04" "6262");
    // Type 0d is the read reply; then come id 0, four zero bytes, the length 06 for 3 and the
    // three letters.
    feed("0d00" "00000000" "06" "616161");
    waitForEvent(2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(first), 3), "aaa");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(second), 2), "bb");
    EXPECT_EQ(recorder_->events[0].job, b->object());
    EXPECT_EQ(recorder_->events[1].first, 3u);

    YSmartPtr<MHVPFileJobGetIcon> icon = client_->getIcon(YStr("/x").get());
    icon->onResult.add(recorder_.get(), &HVPFileJobRecorder::iconed);
    icon->start();
    // Job 2 with result 11 for -9, which becomes -506; 0e is the text length 7. The icon's own
    // kind of reply never comes, yet its handler runs, with no data.
    feed("0304" "11" "04" "0e" "6e6f2069636f6e");
    JobEvent iconed = waitForEvent(3);
    EXPECT_EQ(iconed.result, -506);
    EXPECT_EQ(iconed.first, 0u);
    EXPECT_FALSE(iconed.data);
    EXPECT_STREQ(iconed.text->UTF8String(), "no icon");

    YSmartPtr<MHVPFileJobGetIcon> none = client_->getIcon(YStr("/y").get());
    none->onResult.add(recorder_.get(), &HVPFileJobRecorder::iconed);
    none->start();
    // The icon reply itself with a single zero after the id: success, no data and -1 as the
    // number, unlike the 0 that the failed status gave above.
    feed("1406" "00");
    JobEvent plain = waitForEvent(4);
    EXPECT_EQ(plain.result, 0);
    EXPECT_EQ(static_cast<int64_t>(plain.first), -1);
    EXPECT_FALSE(plain.data);

    YSmartPtr<MHVPFileJobPathStats> stats = client_->pathStats(YStr("/").get());
    stats->onProgress.add(recorder_.get(), &HVPFileJobRecorder::progressed);
    stats->onResult.add(recorder_.get(), &HVPFileJobRecorder::counted);
    stats->start();
    // The last byte tells progress (00) from the end (02). In zigzag 14, 02, 04 and 06 are the 10,
    // 1, 2 and 3 checked below.
    for (int i = 0; i < 3; ++i) feed("2c08" "14" "02" "00" "04" "06" "00");
    feed("2c08" "14" "02" "00" "04" "06" "02");
    // Four events came before and three of progress follow, so the final one is the eighth.
    JobEvent counted = waitForEvent(8);
    EXPECT_EQ(counted.kind, "stats");
    EXPECT_EQ(counted.stats, (HVPFilePathStats{1, 2, 3, 10}));
    EXPECT_FALSE(counted.text);
    EXPECT_EQ(recorder_->events[4].kind, "progress");

    // An open answered by a status (which the agent should not send) still reports once.
    YSmartPtr<MHVPFileJobOpen> open = client_->openFile(YStr("/f").get(), 1, 1);
    open->onResult.add(recorder_.get(), &HVPFileJobRecorder::opened);
    open->start();
    feed("030a" "11" "00");
    EXPECT_EQ(waitForEvent(9).result, -506);
    EXPECT_FALSE(client_->hasActiveJobs());
}

TEST_F(HVPFileClientTest, SharesComeInTheAgentsOrderOrAsAFailedStatus)
{
    ready();
    YSmartPtr<MHVPFileJobShares> listed = client_->getShares();
    listed->onResult.add(recorder_.get(), &HVPFileJobRecorder::shared);
    listed->start();
    EXPECT_EQ(client_->takeSent(), std::vector<std::string>{"3200"});
    // In the raw string the double backslash is JSON's escape, so the path sent holds single ones.
    std::vector<std::string> reply = pythonMessages(R"({"type":51,"id":0,"shares":[
      {"name":"Home","path":"/home/u","flags":23,"native_path":"C:\\Users\\u"},
      {"name":"Disk","path":"/mnt/d","flags":7,"native_path":"D:\\"}]})");
    ASSERT_EQ(reply.size(), 1u);
    feed(reply[0]);
    JobEvent e = waitForEvent(1);
    ASSERT_EQ(e.result, 0);
    ASSERT_EQ(e.entries->count(), 2u);
    YSmartPtr<HVPFileClientShare> home = e.entries->objectAtIndexAs<HVPFileClientShare>(0);
    EXPECT_STREQ(home->description()->UTF8String(), "<FileClientShare: [/home/u], [Home], flags 0x00000017>\n");
    EXPECT_STREQ(home->nativePath->UTF8String(), "C:\\Users\\u");

    YSmartPtr<MHVPFileJobShares> refused = client_->getShares();
    refused->onResult.add(recorder_.get(), &HVPFileJobRecorder::shared);
    refused->start();
    // Job 1; 07 is zigzag for -4, which maps to the local -8.
    feed("0302" "07" "00");
    JobEvent failed = waitForEvent(2);
    EXPECT_EQ(failed.result, -8);
    EXPECT_FALSE(failed.entries);

    // A shares reply cut short fails that job with the decoder's code; the channel goes on.
    YSmartPtr<MHVPFileJobShares> malformed = client_->getShares();
    malformed->onResult.add(recorder_.get(), &HVPFileJobRecorder::shared);
    malformed->start();
    // Job 2 (zigzag 04), its body cut after five bytes.
    feed(reply[0].substr(0, 2) + "04" + reply[0].substr(4, 10));
    JobEvent broken = waitForEvent(3);
    EXPECT_EQ(broken.result, kYResultInsufficientData);
    EXPECT_FALSE(broken.entries);
    // A reply of the right kind with a bad body costs that job alone. One of the wrong kind for
    // its job fails the channel, as the next test shows.
    EXPECT_TRUE(events_->errors.empty());
    EXPECT_FALSE(client_->hasActiveJobs());
}

TEST_F(HVPFileClientTest, FaultyAnswersAreCaughtWithoutTouchingTheCallersBuffer)
{
    ready();
    halvane::test::LogCapture log;
    // 54 is zigzag for 42, a job never made. A status without a job is logged and raises no
    // channel error.
    feed("0354" "11" "00");
    EXPECT_TRUE(log.contains("HVPFileClient", 3, "Got status -9 for job 42, job not found"));
    EXPECT_TRUE(events_->errors.empty());

    // More data than asked: the job fails and nothing is copied.
    uint8_t buffer[2] = {0x55, 0x55};
    YSmartPtr<MHVPFileJobRead> read = client_->readFile(1, 0, buffer, 2);
    read->onResult.add(recorder_.get(), &HVPFileJobRecorder::read);
    read->start();
    // 06 announces three bytes where two were asked for. The 0x55 put in the buffer would turn to
    // 0x61 if the first were copied.
    feed("0d00" "00000000" "06" "616263");
    EXPECT_EQ(waitForEvent(1).result, -1);
    EXPECT_EQ(buffer[0], 0x55);

    // A read reply for an open job fails the channel and removes the job.
    YSmartPtr<MHVPFileJobOpen> open = client_->openFile(YStr("/f").get(), 1, 1);
    open->onResult.add(recorder_.get(), &HVPFileJobRecorder::opened);
    open->start();
    feed("0d02" "00000000" "00");
    EXPECT_EQ(events_->errors, std::vector<std::string>{"-1 decoding message fail"});
    EXPECT_FALSE(client_->hasActiveJobs());
    // The proper reply for job 1 comes too late: the job is gone, and such a reply without a job
    // is an error, unlike the stray status above.
    feed("0b02" "00000000" "01000000" "00");
    EXPECT_EQ(events_->errors.size(), 2u);
    // Unknown types and requests only a client makes are answered as not taken (-7); the
    // channel goes on.
    client_->takeSent();
    feed("0900");
    feed(pythonMessages(R"([{"type":10,"id":5,"disposition":0,"access":1,"path":"/x"}])")[0]);
    feed(pythonMessages(R"([{"type":60,"id":6,"folder":"/d"}])")[0]);
    EXPECT_EQ(client_->takeSent(), pythonMessages(R"([{"type":3,"id":0,"result":-7},
      {"type":3,"id":5,"result":-7},{"type":3,"id":6,"result":-7}])"));
    EXPECT_EQ(events_->errors.size(), 2u);
    // Runs handlers still queued, so the count below would also catch a late result of the open
    // job; only the read has reported.
    halvane::test::pumpPending();
    EXPECT_EQ(recorder_->events.size(), 1u);
}

TEST_F(HVPFileClientTest, CancelledJobsAreRemovedByTheirAnswerAndStopFiresNothing)
{
    ready();
    YSmartPtr<MHVPFileJobWithResult> cancelled = withResult(client_->deleteItem(YStr("/a").get()));
    EXPECT_TRUE(client_->hasActiveJobs());
    client_->cancelJob(cancelled.get());
    // A cancelled job no longer counts as active, even before its answer has come.
    EXPECT_FALSE(client_->hasActiveJobs());
    feed("0300" "00" "00");
    YSmartPtr<MHVPFileJobOpenDir> listing = client_->openDirectory(YStr("/").get());
    listing->onResult.add(recorder_.get(), &HVPFileJobRecorder::openedDirectory);
    listing->start();
    client_->cancelJob(listing.get());
    // The directory reply for the cancelled job 1. The open reply for a removed job in the test
    // above was an error; the empty error list below shows that a cancelled job's reply is still
    // taken quietly.
    feed("1f02" "00000000" "01000000");
    YSmartPtr<MHVPFileJobWithResult> pending = withResult(client_->deleteItem(YStr("/b").get()));
    EXPECT_TRUE(client_->hasActiveJobs());
    client_->stop();
    EXPECT_FALSE(client_->hasActiveJobs());
    feed("0304" "00" "00");
    // Without this a queued handler could run after the check and go unseen.
    halvane::test::pumpPending();
    EXPECT_TRUE(recorder_->events.empty());
    EXPECT_TRUE(events_->errors.empty());
}

} // namespace
