// Print jobs against the test's own CUPS daemon: the bytes of two writes reach the queue's file
// under the job's title (ipptool reads the job back), a job finishes once however it is ended,
// writes outside a job send nothing, and each way a job cannot start fails with its log line,
// among them a print server that takes the job but refuses its document.

#include "ZoduDideruz/SystemPrinters/YSystemPrinterJobMac.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "ZoduDideruz/SystemPrinters/SystemPrintersTestCups.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Repeats the tag of the implementation, whose constant is private to its file; the log checks
// find nothing if the two differ.
constexpr const char* kTag = "YSystemPrinterMac";

// An HTTP relay to the CUPS daemon that passes every request but a chunked one (the upload of a
// document) and answers that one "403 Forbidden": a server that accepts jobs but no documents.
constexpr const char* kRefusingRelay = R"(
import socket, sys, threading
listen_port, cups_port = int(sys.argv[1]), int(sys.argv[2])

def pump(source, sink):
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            sink.sendall(data)
    except OSError:
        pass
    for s in (source, sink):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

def serve(client):
    server = socket.create_connection(("127.0.0.1", cups_port), timeout=30)
    server.settimeout(None)
    threading.Thread(target=pump, args=(server, client), daemon=True).start()
    pending = b""
    while True:
        while b"\r\n\r\n" not in pending:
            data = client.recv(65536)
            if not data:
                server.close()
                return
            pending += data
        head, pending = pending.split(b"\r\n\r\n", 1)
        fields = {}
        for line in head.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            fields[name.strip().lower()] = value.strip().lower()
        if fields.get(b"transfer-encoding") == b"chunked":
            server.close()
            client.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            while client.recv(65536):
                pass
            return
        length = int(fields.get(b"content-length", b"0"))
        while len(pending) < length:
            data = client.recv(65536)
            if not data:
                server.close()
                return
            pending += data
        server.sendall(head + b"\r\n\r\n" + pending[:length])
        pending = pending[length:]

listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", listen_port))
listener.listen(8)
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
)";

// Adds a raw queue named "office" to the daemon that each test gets.
class YSystemPrinterJobMacTest : public halvane::test::printers::CupsTest {
protected:
    void SetUp() override
    {
        CupsTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns from that function alone. Without
        // this check addQueue would go on with no daemon or tools to work with.
        if (HasFatalFailure() || IsSkipped()) return;
        addQueue("office");
    }

    // Asks for the abstract name, as callers do, then casts to the Mac class to reach jobId and
    // isOpen.
    static YSmartPtr<YSystemPrinterJobMac> newJob()
    {
        return YCast<YSystemPrinterJobMac>(
            YClassFactory::sharedFactory()->createInstance(true, YSystemPrinterJob::kClassName));
    }
    // Waits until the queue's file holds the bytes (the backend writes it once the job runs).
    bool queueFileHolds(const std::string& queue, const std::string& bytes) const
    {
        // The whole content has to match, so a file the backend has only partly written does not
        // count yet.
        return cups_->waitForContent(queue + ".out", [&](const std::string& content) { return content == bytes; });
    }
    // One line for each finished job, so the size of the result is the number of jobs.
    std::vector<std::string> completedJobs(const std::string& queue) const
    {
        return lines(tool("lpstat -W completed -o " + queue));
    }
};

TEST_F(YSystemPrinterJobMacTest, TwoWritesReachTheQueueFileUnderTheTitle)
{
    YSmartPtr<YSystemPrinterJobMac> job = newJob();
    ASSERT_TRUE(job);
    // The length is given because the data holds a zero byte, where a plain C string would end: 9
    // characters of text and 3 binary bytes make 12.
    const std::string first("%PDF-1.4\n\x00\x01\x02", 12);
    const std::string second = std::string("\xFF\xFE binary tail \r\n", 16) + std::string(70000, 'x');
    // The title goes beyond ASCII, so reading job-name back also checks that its UTF-8 bytes
    // survive.
    ASSERT_EQ(job->start(YStr("Quarterly report \xC3\xBC").get(), YStr("office").get()), kYResultOK);
    // Saved now because close sets jobId() back to 0, while the attribute checks need the number
    // afterwards.
    const int jobId = job->jobId();
    EXPECT_GT(jobId, 0);
    EXPECT_EQ(job->write(first.data(), first.size()), HTTP_STATUS_CONTINUE);
    EXPECT_EQ(job->write(second.data(), second.size()), HTTP_STATUS_CONTINUE);
    job->close();
    EXPECT_FALSE(job->isOpen());
    EXPECT_EQ(job->jobId(), 0);

    // On failure the start of the daemon's error log is printed, which may tell why the job did
    // not run.
    EXPECT_TRUE(queueFileHolds("office", first + second)) << cups_->readFile("error_log").substr(0, 3000);
    EXPECT_EQ(jobAttribute("office", jobId, "job-name"), "Quarterly report \xC3\xBC");
    EXPECT_EQ(jobAttribute("office", jobId, "document-format-supplied"), "application/octet-stream");
}

TEST_F(YSystemPrinterJobMacTest, ClosingTwiceOrClosingAndReleasingFinishesTheDocumentOnce)
{
    halvane::test::LogCapture log;
    YSmartPtr<YSystemPrinterJobMac> twice = newJob();
    ASSERT_EQ(twice->start(YStr("twice").get(), YStr("office").get()), kYResultOK);
    const int twiceId = twice->jobId();
    twice->write("once", 4);
    twice->close();
    twice->close();
    // Has to be seen before the second job is sent: both go to the same queue file, which the
    // backend overwrites for each job.
    EXPECT_TRUE(queueFileHolds("office", "once"));
    EXPECT_EQ(twice->write("late", 4), HTTP_STATUS_ERROR);
    // Drops the last reference, so the destructor calls close once more on a job that is already
    // closed.
    twice = nullptr;

    YSmartPtr<YSystemPrinterJobMac> released = newJob();
    ASSERT_EQ(released->start(YStr("released").get(), YStr("office").get()), kYResultOK);
    const int releasedId = released->jobId();
    released->write("again", 5);
    released->close();
    released = nullptr;
    EXPECT_TRUE(queueFileHolds("office", "again"));

    size_t closings = 0;
    for (const auto& record : log.records())
        if (record.tag == kTag && record.message == "closing") ++closings;
    // close runs five times in all: two calls and a destructor for the first job, one call and a
    // destructor for the second. Just the first for each job finds an open connection and logs
    // "closing", which makes 2.
    EXPECT_EQ(closings, 2u);
    EXPECT_FALSE(log.contains(kTag, kYLogLevelWarn, "cupsFinishDocument"));
    EXPECT_EQ(jobAttribute("office", twiceId, "job-state"), "completed");
    EXPECT_EQ(jobAttribute("office", releasedId, "job-state"), "completed");
    // The server's own count agrees: two documents, two jobs.
    EXPECT_EQ(completedJobs("office").size(), 2u);
}

// Covers a job object that was never started: write is refused for want of a connection, and close
// returns without doing anything.
TEST_F(YSystemPrinterJobMacTest, AWriteOutsideAJobSendsNothing)
{
    YSmartPtr<YSystemPrinterJobMac> job = newJob();
    EXPECT_EQ(job->write("early", 5), HTTP_STATUS_ERROR);
    job->close();
    EXPECT_FALSE(job->isOpen());
    // Asks for jobs in any state, so even a pending or cancelled one would show.
    EXPECT_EQ(tool("lpstat -W all -o office"), "");
}

TEST_F(YSystemPrinterJobMacTest, AJobThatCannotStartFailsWithTheReason)
{
    halvane::test::LogCapture log;
    YSmartPtr<YSystemPrinterJobMac> unknown = newJob();
    // The server is reachable here, so start gets past the connection and fails when it creates
    // the job.
    EXPECT_EQ(unknown->start(YStr("t").get(), YStr("no-such-queue").get()), kYResultFail);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelWarn, "cupsCreateJob: "));
    EXPECT_FALSE(unknown->isOpen());
    EXPECT_EQ(unknown->write("x", 1), HTTP_STATUS_ERROR);

    // Drops the records of the first failure, so the next check sees those of the second alone.
    log.clear();
    // Redirects libcups in this process, not the command line tools, which are still given the
    // daemon's address. That is why lpstat below can confirm that the daemon got no job.
    useServer("127.0.0.1:" + std::to_string(halvane::test::freeLoopbackPort()));
    YSmartPtr<YSystemPrinterJobMac> unreachable = newJob();
    EXPECT_EQ(unreachable->start(YStr("t").get(), YStr("office").get()), kYResultFail);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelWarn, "httpConnectEncrypt: "));
    EXPECT_FALSE(unreachable->isOpen());
    EXPECT_EQ(tool("lpstat -W all -o office"), "");
}

// Reaches the last step at which start can fail. The relay lets the job creation through, so the
// daemon holds a real job, and then answers the chunked upload with 403. start must report the
// failure and cancel that job, and the relay passes the cancel on like other requests that are not
// chunked.
TEST_F(YSystemPrinterJobMacTest, ADocumentTheServerRefusesFailsTheStartAndCancelsTheJob)
{
    halvane::test::TestDaemon relay("cups-relay");
    relay.writeFile("relay.py", kRefusingRelay);
    const int relayPort = halvane::test::freeLoopbackPort();
    // The script takes the port to listen on first and the daemon's port second.
    ASSERT_EQ(relay.start({"python3", relay.path("relay.py"), std::to_string(relayPort), std::to_string(port_)},
                          relayPort),
              "");
    // From here libcups talks to the relay, while lpstat and ipptool go on asking the daemon
    // directly.
    useServer("127.0.0.1:" + std::to_string(relayPort));

    halvane::test::LogCapture log;
    YSmartPtr<YSystemPrinterJobMac> job = newJob();
    EXPECT_EQ(job->start(YStr("refused").get(), YStr("office").get()), kYResultFail);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelWarn, "cupsStartDocument: "));
    EXPECT_FALSE(job->isOpen());
    // The id is cleared along with the connection, so the object does not point at the cancelled
    // job.
    EXPECT_EQ(job->jobId(), 0);
    EXPECT_EQ(job->write("lost", 4), HTTP_STATUS_ERROR);
    // The job the server made for it does not wait for a document that never comes.
    const std::vector<std::string> jobs = lines(tool("lpstat -W all -o office"));
    ASSERT_EQ(jobs.size(), 1u);
    // A new daemon numbers its jobs from 1, and this is the single job listed. The number is
    // written out because jobId() is 0 again by now.
    EXPECT_EQ(jobAttribute("office", 1, "job-state"), "canceled");
}

TEST_F(YSystemPrinterJobMacTest, AQueueDeletedBeforeTheCloseIsLoggedAndTheJobEnds)
{
    halvane::test::LogCapture log;
    YSmartPtr<YSystemPrinterJobMac> job = newJob();
    ASSERT_EQ(job->start(YStr("orphan").get(), YStr("office").get()), kYResultOK);
    EXPECT_EQ(job->write("part", 4), HTTP_STATUS_CONTINUE);
    // Deletes the queue while the document is still open, so the finish request in close names a
    // printer that is gone.
    tool("lpadmin -x office");
    // Makes sure the queue has really gone before the close; otherwise the finish could succeed.
    ASSERT_EQ(tool("lpstat -e"), "");
    job->close();
    // A failed finish does not keep the job open: close logs it, then clears the id and
    // disconnects.
    EXPECT_FALSE(job->isOpen());
    EXPECT_EQ(job->jobId(), 0);
    job = nullptr;
    size_t closings = 0;
    for (const auto& record : log.records())
        if (record.tag == kTag && record.message == "closing") ++closings;
    // The release above ran close a second time, but with no connection left it logged nothing.
    EXPECT_EQ(closings, 1u);
    EXPECT_TRUE(log.contains(kTag, kYLogLevelWarn, "cupsFinishDocument: "));
}

} // namespace
