/*
 * Drives the printer client in two ways: over a logged-in session, where a scripted agent answers
 * it and logs what it sent, and with hand-built messages delivered straight to it. A listener
 * turns the client's callbacks into text entries that the tests wait for or compare as a whole
 * list, so an unexpected event fails them as well as a missing one. Job bytes are kept beside the
 * entries, which lets contents be compared and not just lengths. In the agent tests the printers
 * are set before the start, so that the moment the list goes out is decided by the driver
 * exchange.
 */
#include "Engine/HVP/Client/PrinterClient/HVPPrinterClient.h"

#include "Engine/HVP/Client/HVPChannelTestSupport.h"
#include "Engine/HVP/Client/PrinterClient/HVPPrinterInfo.h"

#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PdfDocument.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using hvp_channel_test::LoggedInSession;
using hvp_channel_test::Recorder;

namespace {

// Callbacks are added synchronously, so an entry exists by the time a directly delivered message
// returns; with the agent the tests wait for it instead.
class HVPPrinterClientTestEvents : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void watch(HVPPrinterClient* client)
    {
        client->startedCallback.addSynchronous(this, &HVPPrinterClientTestEvents::onStarted);
        client->jobFinishedCallback.addSynchronous(this, &HVPPrinterClientTestEvents::onJob);
        client->errorCallback.addSynchronous(this, &HVPPrinterClientTestEvents::onError);
    }
    void onStarted(HVPPrinterClient*) { recorder.add("started"); }
    void onJob(HVPPrinterClient*, YString* name, YData* data)
    {
        // Built with an explicit length, since job data may hold zero bytes.
        const std::string bytes(static_cast<const char*>(data->bytes()), data->length());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs.push_back(bytes);
        }
        // Added after the bytes are stored: a test woken by this entry reads job(index) at once
        // and must find them there.
        recorder.add("job " + (name ? std::string(YUTF8OrEmpty(name)) : "(null)") + " " + std::to_string(data->length()));
    }
    // A missing text is written as "(null)", which keeps it apart from an empty one.
    void onError(HVPClientModule*, int32_t code, YString* text)
    {
        recorder.add("error " + std::to_string(code) + " " + (text ? YUTF8OrEmpty(text) : "(null)"));
    }
    // An index past the jobs received gives an empty string, so a missing job shows up as a failed
    // comparison and not as a bad access.
    std::string job(size_t index)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return index < jobs.size() ? jobs[index] : std::string();
    }
    Recorder recorder;

private:
    // Jobs can arrive on another thread while the test thread reads them through job().
    std::mutex mutex_;
    std::vector<std::string> jobs;
};
const YClassName HVPPrinterClientTestEvents::kClassName = "HVPPrinterClientTestEvents";

// The number in the middle is not a printer and must be left out of the list sent; the accented
// name checks that text beyond ASCII reaches the agent.
YSmartPtr<YArray> HVPPrinterClientTestPrinters()
{
    YSmartPtr<YMutableArray> printers = YMake<YMutableArray>();
    printers->addObject(YMake<HVPPrinterInfo>(1, YStr("Office").get()).get());
    printers->addObject(YNumber::numberWithInt(5).get());
    printers->addObject(YMake<HVPPrinterInfo>(2, YStr("Label \xC3\xA9").get()).get());
    return printers;
}

// A PDF document of several pages of text, with a correct cross-reference table.
std::string HVPPrinterClientTestPDF(int pages)
{
    // Object 1 is the catalog and object 2 the page tree, left empty here because its list of kids
    // is known only after the loop.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int page = 0; page < pages; ++page) {
        // PDF object numbers start at 1, so the next object is size + 1: the first page is 3 with
        // its content in 4, the second is 5 with its content in 6.
        const int pageObject = int(objects.size()) + 1;
        std::string content = "BT /F1 12 Tf 72 720 Td";
        // Forty lines, 14 points apart from 720, put the last one at 174, still on the page.
        for (int line = 0; line < 40; ++line) content += " (Page " + std::to_string(page + 1) + " line " + std::to_string(line) + ") Tj 0 -14 Td";
        content += " ET";
        // The font follows the two leading objects and two per page, hence 2 * pages + 3: with 30
        // pages, 62 objects come before it and it is number 63.
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 " +
                          std::to_string(2 * pages + 3) + " 0 R >> >> /Contents " + std::to_string(pageObject + 1) + " 0 R >>");
        // The length counts the content alone, without the line breaks around it that belong to
        // the stream keywords.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
        kids += std::to_string(pageObject) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    return halvane::test::pdfOfObjects(objects);
}

// The position of the agent's log entry with the text, or npos.
size_t HVPPrinterClientTestAt(LoggedInSession& session, const std::string& text)
{
    // Finds the first match, so a message logged twice is placed by its earlier entry.
    return session.agent.readFile("agent.log").find(text);
}

} // namespace

// The factory is asked for the interface name and must hand back the concrete class, which is how
// a caller knowing only the interface gets a client.
TEST(HVPPrinterClient, RegisteredUnderItsInterface)
{
    YSmartPtr<YObject> made = YClassFactory::sharedFactory()->createInstance(true, MHVPPrinterClient::kClassName);
    ASSERT_TRUE(made);
    EXPECT_TRUE(YCastPtr<HVPPrinterClient>(made.get()));
    EXPECT_STREQ(made->className(), "HVPPrinterClient");
}

// Against the agent: message 0 on open; capabilities {3, 5} send the driver status request only;
// a status of -3 asks for an installation, whose success sends the printer list (entries that are
// not printers skipped) with that reply's request id. Jobs cut from files arrive whole: 10, 20 and
// 30 bytes as those 60 bytes, a PDF in pieces equal to its file (cmp), a job without flags with no
// name; an end for a job never started is answered -1 and raises nothing.
TEST(HVPPrinterClient, DriverCheckPrinterListAndJobs)
{
    HALVANE_REQUIRE_TOOL("python3");
    HALVANE_REQUIRE_TOOL("cmp");
    // Replies are keyed by the type of the client's message: 0 brings the capabilities, 3 the
    // driver status and 5 the installation result. Each reply has its own id (7, 8, 9), so the log
    // shows which one led to the next request.
    LoggedInSession session(R"({"PRINTER":{"result":0,"replies":{
        "0":[{"type":1,"id":7,"caps":[3,5]}],"3":[{"type":4,"id":8,"status":-3}],"5":[{"type":6,"id":9,"status":0}]}}})");
    ASSERT_TRUE(session.loggedIn);
    YSmartPtr<HVPPrinterClient> printer = YMake<HVPPrinterClient>();
    YSmartPtr<HVPPrinterClientTestEvents> events = YMake<HVPPrinterClientTestEvents>();
    events->watch(printer.get());
    printer->setPrinters(HVPPrinterClientTestPrinters().get());
    printer->start(session.source(), session.destination());
    // The list ends the chain, so once it is logged the entries of the earlier messages can be
    // looked up.
    ASSERT_TRUE(session.agentLogged(R"({"id": 9, "printers": [[1, "Office", ""], [2, "Label \u00e9", ""]], "type": 2})"));
    const size_t ready = HVPPrinterClientTestAt(session, R"({"id": 0, "type": 0})");
    const size_t status = HVPPrinterClientTestAt(session, R"({"id": 7, "type": 3})");
    const size_t install = HVPPrinterClientTestAt(session, R"({"id": 8, "type": 5})");
    // A missing entry has the position npos, the largest size_t, so a lost status or installation
    // request fails the comparison in which it stands on the left.
    ASSERT_NE(ready, std::string::npos);
    EXPECT_LT(ready, status);
    EXPECT_LT(status, install);
    EXPECT_LT(install, HVPPrinterClientTestAt(session, R"("type": 2})"));
    // Capability 5 alone must not ask for an installation: the request has to carry the status
    // reply's id 8, not the capabilities' id 7.
    EXPECT_EQ(HVPPrinterClientTestAt(session, R"({"id": 7, "type": 5})"), std::string::npos);
    EXPECT_TRUE(printer->isDriverReady());

    const std::vector<uint8_t> sixty = halvane::test::patternBytes(60, 9);
    session.agent.writeFile("sixty.bin", std::string(sixty.begin(), sixty.end()));
    session.cue(R"({"print_job":"PRINTER","file":")" + session.agent.path("sixty.bin") + R"(","pieces":[10,20,30],"flags":1,"name":"doc"})");
    ASSERT_TRUE(events->recorder.waitFor("job doc 60"));
    EXPECT_EQ(events->job(0), std::string(sixty.begin(), sixty.end()));
    EXPECT_TRUE(session.agentLogged(R"({"id": 0, "job": 0, "result": 0, "type": 11})"));

    // One page's content is already over 1000 bytes, so the 30 pages arrive in more than 30
    // pieces.
    session.agent.writeFile("job.pdf", HVPPrinterClientTestPDF(30));
    session.cue(R"({"print_job":"PRINTER","file":")" + session.agent.path("job.pdf") + R"(","piece":1000,"flags":3,"name":"report","second":"x"})");
    ASSERT_TRUE(events->recorder.waitFor("job report " + std::to_string(HVPPrinterClientTestPDF(30).size())));
    {
        // The inner scope closes the stream, which writes out its buffer before cmp reads the
        // file.
        std::ofstream delivered(session.agent.path("delivered.pdf"), std::ios::binary);
        delivered << events->job(1);
    }
    // cmp prints nothing for equal files, so the echo gives success an output that can be told
    // from a command that failed.
    EXPECT_EQ(halvane::test::commandOutput("cmp '" + session.agent.path("job.pdf") + "' '" + session.agent.path("delivered.pdf") +
                                           "' && echo same"),
              "same\n");

    session.cue(R"({"print_job":"PRINTER","file":")" + session.agent.path("sixty.bin") + R"(","piece":60})");
    ASSERT_TRUE(events->recorder.waitFor("job (null) 60"));
    session.cue(R"({"send":"PRINTER","message":{"type":30,"id":3,"job":7}})");
    EXPECT_TRUE(session.agentLogged(R"({"id": 3, "result": -1, "type": 31})"));
    EXPECT_EQ(printer->openJobCount(), 0u);
    // Comparing the whole list also proves that the end of job 7 raised no event.
    EXPECT_EQ(events->recorder.entries(), std::vector<std::string>({"started", "job doc 60", "job report " + std::to_string(HVPPrinterClientTestPDF(30).size()),
                                                                    "job (null) 60"}));
    printer->stop();
    EXPECT_TRUE(session.agentLogged(R"({"closed": 1})"));
}

// Capabilities without 3 or 5 make the driver ready at once: printers already set go out with the
// capabilities' request id, and a later setPrinters sends them again with id 0.
TEST(HVPPrinterClient, NoDriverCapabilitiesSendTheListAtOnce)
{
    HALVANE_REQUIRE_TOOL("python3");
    LoggedInSession session(R"({"PRINTER":{"result":0,"replies":{"0":[{"type":1,"id":12,"caps":[]}]}}})");
    ASSERT_TRUE(session.loggedIn);
    YSmartPtr<HVPPrinterClient> printer = YMake<HVPPrinterClient>();
    printer->setPrinters(HVPPrinterClientTestPrinters().get());
    printer->start(session.source(), session.destination());
    ASSERT_TRUE(session.agentLogged(R"({"id": 12, "printers": [[1, "Office", ""], [2, "Label \u00e9", ""]], "type": 2})"));
    // No message from the agent prompts this list, so it goes out with id 0 and not with the 12 of
    // the capabilities.
    YSmartPtr<YMutableArray> one = YMake<YMutableArray>();
    one->addObject(YMake<HVPPrinterInfo>(4, YStr("Only").get()).get());
    printer->setPrinters(one.get());
    EXPECT_TRUE(session.agentLogged(R"({"id": 0, "printers": [[4, "Only", ""]], "type": 2})"));
}

namespace {

// Lays out a message as one type byte, the id in four bytes with the lowest first, then the body.
// Type 30 with id 0 starts 30, 0, 0, 0, 0.
std::vector<uint8_t> HVPPrinterClientTestMessage(uint8_t type, uint32_t id, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> message = {type, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(id >> 24)};
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

} // namespace

// Messages handled without an agent: failures of the Part (-10 for 4 bytes and a short job end,
// -1 for unknown types) reported once each by the base; driver and installation failures and the
// agent's error while started reach the error event, an error before start or after stop does
// not; data past the limit of the open jobs is refused and drops its job.
TEST(HVPPrinterClient, MessagesItRefusesAndLimits)
{
    halvane::test::LogCapture logs;
    YSmartPtr<HVPPrinterClient> printer = YMake<HVPPrinterClient>();
    YSmartPtr<HVPPrinterClientTestEvents> events = YMake<HVPPrinterClientTestEvents>();
    events->watch(printer.get());
    auto deliver = [&](const std::vector<uint8_t>& message) { hvp_channel_test::deliverMessage(printer.get(), message); };
    // The code is a four-byte integer, lowest byte first: F6 FF FF FF is -10. Counts, statuses and
    // lengths in these bodies are zigzag coded, even bytes standing for 0, 1, 2 and odd ones for
    // -1, -2, -3, so the length 0x04 means the two letters that follow.
    const std::vector<uint8_t> error = HVPPrinterClientTestMessage(100, 0, {0, 0, 0, 0, 0xF6, 0xFF, 0xFF, 0xFF, 0x04, 'n', 'o'});
    // Sent before the capabilities, so it must leave no entry; the same bytes are sent again
    // below, once the client has started.
    deliver(error);
    // Four bytes cannot hold the type and the whole id.
    deliver({1, 0, 0, 0});
    // Three bytes where the job number takes four.
    deliver(HVPPrinterClientTestMessage(30, 0, {7, 0, 0}));
    deliver(HVPPrinterClientTestMessage(99, 0, {}));
    // One capability (0x02 is 1), number 3 (0x06): the client starts, then waits for the driver's
    // status.
    deliver(HVPPrinterClientTestMessage(1, 0, {0x02, 0x06}));
    // 0x0F is -8. Unlike the -3 of the agent test, this status is reported as an error and does
    // not lead to an installation.
    deliver(HVPPrinterClientTestMessage(4, 0, {0x0F}));
    deliver(HVPPrinterClientTestMessage(6, 0, {0x03}));
    deliver(error);
    EXPECT_EQ(events->recorder.entries(),
              std::vector<std::string>({"error -10 decoding message fail", "error -10 decoding message fail", "error -1 decoding message fail",
                                        "started", "error -1 driver version check failed with printer error -8",
                                        "error -1 driver installation failed with printer error -2", "error -10 no"}));
    EXPECT_TRUE(logs.contains("HVPPrinterClient", 3, "driver status: [-8]."));

    events->recorder.clear();
    printer->setJobDataLimit(100);
    // Two starts open jobs 0 and 1, numbered in the order they come.
    deliver(HVPPrinterClientTestMessage(10, 0, {0x00}));
    deliver(HVPPrinterClientTestMessage(10, 0, {0x00}));
    // The first four bytes are the job number and 120 is the zigzag form of the 60 bytes of data
    // that follow.
    std::vector<uint8_t> piece = {0, 0, 0, 0, 0x00, 120};
    piece.insert(piece.end(), 60, 'a');
    deliver(HVPPrinterClientTestMessage(20, 0, piece));
    // The same piece for job 1 would bring the open jobs to 60 + 60 = 120 bytes, above the limit
    // of 100. Job 1 is dropped while job 0 keeps its 60.
    piece[0] = 1;
    deliver(HVPPrinterClientTestMessage(20, 0, piece));
    EXPECT_EQ(printer->openJobCount(), 1u);
    // Ending the dropped job raises nothing, and job 0 still finishes whole after it.
    deliver(HVPPrinterClientTestMessage(30, 0, {1, 0, 0, 0}));
    deliver(HVPPrinterClientTestMessage(30, 0, {0, 0, 0, 0}));
    EXPECT_EQ(events->recorder.entries(), std::vector<std::string>({"job (null) 60"}));
    EXPECT_TRUE(logs.contains("HVPPrinterClient", 1, "print jobs above 100 bytes, dropping job 1"));

    printer->stop();
    events->recorder.clear();
    deliver(error);
    printer->channelClosed();
    // The agent's error is silent after stop, while the closing of the channel is still reported,
    // without a text.
    EXPECT_EQ(events->recorder.entries(), std::vector<std::string>({"error -103 (null)"}));
}
