// Print jobs against a CUPS daemon of the test's own: the document's title, the destinations
// offered (never the product's own printer), printing on the chosen queue, "Open document" into
// a folder of the user's own, one job waiting at a time, and the documents dropped unread.

#include "Client/Desktop/Sources/Windows/Printing/HVViewerPrintJobs.h"

#include "Client/Desktop/Sources/Windows/Printing/PrintJobsTestSupport.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/SystemPrinters/SystemPrintersTestCups.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::printers;

namespace {

YSmartPtr<YData> dataOf(const std::string& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

std::string utf8(const YString* text)
{
    return text && text->UTF8String() ? text->UTF8String() : "";
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A folder of the test's own, removed with everything in it.
struct ScratchFolder {
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "print-jobs-XXXXXX").string();
        // A failed mkdtemp leaves the path empty, which is why the tests assert on it before they
        // build file names from it.
        folder = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~ScratchFolder() { std::filesystem::remove_all(folder); }
    const std::string& path() const { return folder; }
    std::string folder;
};

// What the sheet was shown, and what was opened.
struct Sheets {
    int shown = 0;
    std::vector<std::string> names;
    std::string title = "(none)";
    std::vector<std::string> opened;
    void attach(HVViewerPrintJobs* jobs)
    {
        // Both lambdas hold a plain pointer to this object, so it must stay in place for as long
        // as jobs may call them.
        jobs->setPresenter([this](YArray* list, YString* documentTitle) {
            ++shown;
            names.clear();
            for (uint64_t i = 0; list && i < list->count(); ++i)
                names.push_back(utf8(YCastPtr<YString>(list->objectAtIndex(i))));
            // "(none)" stands for a null title, so the tests can tell it from a title that is
            // present but empty.
            title = documentTitle ? utf8(documentTitle) : "(none)";
        });
        jobs->setOpener([this](const YString* path) { opened.push_back(utf8(path)); });
    }
};

class PrintJobsTest : public CupsTest {
protected:
    void SetUp() override
    {
        CupsTest::SetUp();
        sheets.attach(jobs.get());
    }
    // Waits (at most 30 s) until the queue's backend wrote the whole job.
    std::string printedBy(const std::string& queue, size_t length) const
    {
        // The queue's output is a file that grows while CUPS works, some time after print has
        // returned, hence the polling.
        const std::string path = cups_->path(queue + ".out");
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30); std::chrono::steady_clock::now() < end;) {
            std::string bytes = fileBytes(path);
            if (bytes.size() >= length) return bytes;
            std::this_thread::yield();
        }
        // On a timeout the partial output is returned, so the caller's comparison fails and shows
        // how far the job got.
        return fileBytes(path);
    }

    YSmartPtr<HVViewerPrintJobs> jobs = YMake<HVViewerPrintJobs>();
    Sheets sheets;
    LogCapture log;
};

TEST_F(PrintJobsTest, AJobOffersTheQueuesButOurOwnAndPrintsOnTheChosenOne)
{
    addQueue("Office_Laser");
    addQueue("Halvane_Printer");
    addQueue("Basement");
    const std::string pdf = pdfWithTitle("(Quarterly Report)");
    jobs->receive(dataOf(pdf).get());
    // The numbers are the log levels: 3 matches the debug lines, 2 the info lines and 1 the
    // warnings.
    EXPECT_TRUE(log.contains("CocoaViewer", 3, "got printer data: " + std::to_string(pdf.size()) + " bytes."));
    ASSERT_EQ(sheets.shown, 1);
    EXPECT_EQ(sheets.title, "Quarterly Report");
    // Basement comes first although it was added last, so row 1, chosen below, is Office_Laser.
    // Halvane_Printer takes up no row.
    EXPECT_EQ(sheets.names, (std::vector<std::string>{"Basement", "Office_Laser"}));
    // A second job while the first waits is dropped.
    jobs->receive(dataOf(pdfWithTitle("(Other)")).get());
    EXPECT_EQ(sheets.shown, 1);
    EXPECT_TRUE(log.contains("CocoaViewer", 3, "previous print job is not handled yet, ignoring."));
    jobs->print(HVViewerPrintJobs::kPrintTo, 1);
    EXPECT_TRUE(log.contains("CocoaViewer", 2, "printing, printerID: [Office_Laser]."));
    EXPECT_TRUE(log.contains("CocoaViewer", 3, "printing done.")) << cups_->path("error_log");
    // The output equals the input byte for byte, so the queue has to pass the PDF on unconverted.
    EXPECT_EQ(printedBy("Office_Laser", pdf.size()), pdf);
    EXPECT_FALSE(jobs->waitingJob());
    // After the answer the next job is shown again.
    jobs->receive(dataOf(pdfWithTitle("(Next)")).get());
    EXPECT_EQ(sheets.shown, 2);
    EXPECT_EQ(sheets.title, "Next");
    // Two rows are listed, so index 7 is out of range. Nothing is printed, yet the job must end
    // all the same.
    jobs->print(HVViewerPrintJobs::kPrintTo, 7);
    EXPECT_TRUE(log.contains("CocoaViewer", 1, "bad printerID."));
    EXPECT_FALSE(jobs->waitingJob());
}

TEST_F(PrintJobsTest, TitlesAreCleanedAndAMissingOneIsNone)
{
    // The titles are PDF strings with their brackets. An empty one leaves out the info dictionary,
    // "()" gives a title of no characters, and both must reach the sheet as null. In the last case
    // \r\n turns into one space, and so do \t and the bell \007.
    const struct {
        const char* title;
        const char* shown;
    } cases[] = {
        {"", "(none)"},
        {"()", "(none)"},
        // UTF-16 with its byte-order mark: "Zürich" and a line break in the middle.
        {"<FEFF005A00FC0072000A00690063>", "Z\xC3\xBCr ic"},
        {"(Line\\r\\nbreak\\tand\\007bell)", "Line break and bell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        jobs->receive(dataOf(pdfWithTitle(c.title)).get());
        EXPECT_EQ(sheets.title, c.shown);
        // -1 matches none of the answers and so cancels, which frees the slot; otherwise the next
        // case would be ignored as a second job.
        jobs->print(-1, -1);
    }
    EXPECT_EQ(sheets.shown, 4);
}

TEST_F(PrintJobsTest, UnreadableDocumentsAreDroppedWithoutASheet)
{
    const std::string pdf = pdfWithTitle("(Report)");
    // The first two cases reach poppler and fail there. The third is one byte over the limit and
    // stops at the size check, hence its different log line.
    const struct {
        const char* name;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"no PDF", "hello, printer", "CGPDFDocumentCreateWithProvider error."},
        {"truncated", pdf.substr(0, 30), "CGPDFDocumentCreateWithProvider error."},
        {"above 64 MiB", std::string(HVViewerPrintJobs::kMaximumJobBytes + 1, ' '), "CGDataProviderCreateWithCFData error."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the first case's line would also satisfy the check of the second, which
        // expects the same text.
        log.clear();
        jobs->receive(dataOf(c.bytes).get());
        EXPECT_TRUE(log.contains("CocoaViewer", 1, c.line));
        EXPECT_FALSE(jobs->waitingJob());
    }
    log.clear();
    // Null and empty data both count as 0 bytes and return before anything is stored.
    jobs->receive(nullptr);
    jobs->receive(dataOf("").get());
    EXPECT_TRUE(log.contains("CocoaViewer", 3, "got printer data: 0 bytes."));
    EXPECT_EQ(sheets.shown, 0);
    // A good job still comes through afterwards.
    jobs->receive(dataOf(pdf).get());
    // This also shows that none of the dropped documents stayed behind in job_, since a leftover
    // would have kept the sheet away.
    EXPECT_EQ(sheets.shown, 1);
}

// A document locked by a password (Ghostscript writes it) cannot be read without one.
TEST_F(PrintJobsTest, AnEncryptedDocumentIsDroppedWithoutASheet)
{
    HALVANE_REQUIRE_TOOL("gs");
    ScratchFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string plain = folder.path() + "/plain.pdf", locked = folder.path() + "/locked.pdf";
    { std::ofstream(plain, std::ios::binary) << pdfWithTitle("(Secret)"); }
    // The block above closes its stream, so the plain file is complete before gs opens it. The
    // user password is what locks the document for reading.
    commandOutput("gs -q -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOwnerPassword=owner-pw -sUserPassword=user-pw "
                  "-dEncryptionR=3 -dKeyLength=128 -o '" + locked + "' '" + plain + "' 2>&1");
    const std::string bytes = fileBytes(locked);
    // These two checks make sure gs really wrote an encrypted PDF; an error message in its place
    // would be dropped too, and the test would pass for the wrong reason.
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u) << bytes.substr(0, 200);
    ASSERT_NE(bytes.find("/Encrypt"), std::string::npos);
    jobs->receive(dataOf(bytes).get());
    EXPECT_TRUE(log.contains("CocoaViewer", 1, "CGPDFDocumentCreateWithProvider error."));
    EXPECT_EQ(sheets.shown, 0);
    EXPECT_FALSE(jobs->waitingJob());
}

TEST_F(PrintJobsTest, WithoutARunningCupsTheSheetOffersNoPrinter)
{
    addQueue("Office_Laser");
    // Points the client at a loopback port picked as free, so connecting fails although the test's
    // own daemon has a queue.
    useServer("127.0.0.1:" + std::to_string(freeLoopbackPort()));
    jobs->receive(dataOf(pdfWithTitle("(Report)")).get());
    ASSERT_EQ(sheets.shown, 1);
    EXPECT_TRUE(sheets.names.empty());
    EXPECT_TRUE(log.contains("CocoaViewer", 1, "or no printerList if 0"));
    // With an empty list even index 0 is out of range.
    jobs->print(HVViewerPrintJobs::kPrintTo, 0);
    EXPECT_TRUE(log.contains("CocoaViewer", 1, "bad printerID."));
}

TEST_F(PrintJobsTest, OpenDocumentWritesAFileOfTheUsersOwnAndReplacesAPlantedLink)
{
    ScratchFolder runtime;
    ASSERT_FALSE(runtime.path().empty());
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const std::string folder = runtime.path() + "/Halvane";
    const std::string path = folder + "/HalvanePrintJob.pdf";
    // This call also creates the folder, which must exist before the link can be planted in it.
    ASSERT_EQ(HVViewerPrintJobs::jobFolder(), folder);
    // Another file planted where the job goes, as a link, is replaced and left alone.
    const std::string victim = runtime.path() + "/victim";
    { std::ofstream(victim) << "keep me"; }
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    // The first round replaces the planted link, the second the regular file that the first one
    // left.
    for (const char* title : {"(First)", "(Second)"}) {
        const std::string pdf = pdfWithTitle(title);
        jobs->receive(dataOf(pdf).get());
        jobs->print(HVViewerPrintJobs::kOpenDocument, 0);
        EXPECT_EQ(fileBytes(path), pdf);
    }
    EXPECT_EQ(sheets.opened, (std::vector<std::string>{path, path}));
    // Had the job been written through the link, this file would now hold the PDF.
    EXPECT_EQ(fileBytes(victim), "keep me");
    struct stat info {};
    // lstat, because stat would follow a link and report the file behind it as regular.
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    unsetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder: a fresh private folder under the temporary one.
    const std::string fresh = HVViewerPrintJobs::jobFolder();
    ASSERT_FALSE(fresh.empty());
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_NE(fresh.find("/Halvane-"), std::string::npos);
    // The process remembers this path, but a later call finds the folder gone and makes another.
    std::filesystem::remove_all(fresh);
}

} // namespace
