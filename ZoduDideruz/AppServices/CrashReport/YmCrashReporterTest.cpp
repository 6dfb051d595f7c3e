// Child processes that install the crash reporter and die, each report written to its file and
// nothing sent; then the post of a report, as the next start sends it once the user agreed, to a
// Python receiver on loopback that parses the form with the standard email parser. The frames
// are checked with addr2line, the images with the child's own /proc/self/maps.

#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReporter.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashUpload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using halvane::test::TestDaemon;

const char* const kReportID = "0123456789abcdef0123456789abcdef";

// A missing file gives an empty string rather than a failure, so the caller's own check has to
// notice it.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Resolved from the running test program, so the child is found whatever the working directory is.
// The same string is later compared with the report's "Path:" line and with its first image.
std::string childProgram()
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "YmCrashTestChild").string();
}

// The defaults describe a child that never ran: exitedWith is false for it, as it is for a child
// that timed out or was ended by a signal.
struct ChildRun {
    pid_t pid = -1;
    bool finished = false;
    int status = 0;
    double seconds = 0;
    std::string errors;   // its standard error
    bool exitedWith(int code) const { return finished && WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Runs the child to its end or the time-out (then it is killed).
// Its report goes to folder/report.crash.
ChildRun runChild(const std::string& way, const std::string& folder, double timeoutSeconds)
{
    ChildRun run;
    std::string errorsPath = folder + "/child-errors.txt";
    std::vector<std::string> arguments = {childProgram(), way, folder + "/report.crash", kReportID, folder + "/maps.txt"};
    // posix_spawn wants mutable pointers and a null at the end. They point into the strings of
    // arguments, which must stay unchanged until the child has been spawned.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto start = std::chrono::steady_clock::now();
    int spawned = posix_spawn(&run.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself instead of setting errno, so 0 is the one good
    // value.
    EXPECT_EQ(spawned, 0) << argv[0];
    if (spawned != 0)
        return run;
    // A pidfd becomes readable when the process ends, which gives a wait with a time-out. For 30
    // seconds poll gets 30000 milliseconds and returns 1 if the child ended in time, 0 if not. The
    // child isn't reaped by this, so its pid stays valid for the kill and the waitpid below.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, run.pid, 0));
    pollfd entry{pidfd, POLLIN, 0};
    run.finished = poll(&entry, 1, static_cast<int>(timeoutSeconds * 1000)) == 1;
    if (!run.finished)
        kill(run.pid, SIGKILL);
    // Needed on both ways, after a normal end and after the kill, to collect the status and leave
    // no zombie. After a time-out the status tells of SIGKILL, but finished stays false.
    waitpid(run.pid, &run.status, 0);
    close(pidfd);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.errors = readFile(errorsPath);
    return run;
}

// The Python receiver, answering as told.
struct Receiver {
    explicit Receiver(const std::string& answer, bool tls = false) : daemon("crash-receiver")
    {
        int port = halvane::test::freeLoopbackPort();
        std::string script =
            (halvane::test::sourceFolder(__FILE__) / "../../../Tests/CrashReportReceiver/crash_report_receiver.py").string();
        std::vector<std::string> command = {"python3", script, "--port", std::to_string(port), "--out", daemon.dir(),
                                            "--answer", answer};
        // The certificate names "localhost", so the TLS address must use that name for the host
        // check to pass, while the plain one uses 127.0.0.1.
        if (tls) {
            // A certificate for "localhost" made by the openssl command line.
            std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost"
                               " -addext subjectAltName=DNS:localhost -keyout '" + daemon.path("key.pem")
                             + "' -out '" + daemon.path("cert.pem") + "' 2>/dev/null";
            EXPECT_EQ(system(make.c_str()), 0);
            command.insert(command.end(), {"--tls", daemon.path("cert.pem"), daemon.path("key.pem")});
        }
        // start hands back a description of what went wrong, and an empty one means the receiver
        // is up.
        std::string failure = daemon.start(command, port);
        EXPECT_EQ(failure, "");
        url = std::string(tls ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(port) + "/crash/submit";
    }
    // The receiver leaves each request's parts as files in its folder: request 1's head is read
    // from "request-1.head", its report field from "request-1.field-report".
    std::string file(int request, const std::string& part) const
    {
        return readFile(daemon.path("request-" + std::to_string(request) + "." + part));
    }
    bool received(int request) const
    {
        return std::filesystem::exists(daemon.path("request-" + std::to_string(request) + ".done"));
    }
    TestDaemon daemon;
    std::string url;
};

// Checks the request as a report must be sent; returns the report field.
std::string checkUpload(const Receiver& receiver)
{
    // The first request must have arrived and no second one, so a sender that repeats its post
    // fails here.
    EXPECT_TRUE(receiver.received(1));
    EXPECT_FALSE(receiver.received(2));
    std::string head = receiver.file(1, "head");
    std::string body = receiver.file(1, "body");
    EXPECT_EQ(head.rfind("POST /crash/submit HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nContent-Type: multipart/form-data; boundary=0xKhTmLbOuNdArY\r\n"), std::string::npos);
    EXPECT_NE(head.find("\r\nUser-Agent: YmImmediateCrashReporter\r\n"), std::string::npos);
    // The announced length is compared with the bytes that really came in, so a body cut short or
    // padded is noticed.
    EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << head;
    const std::string end = "--0xKhTmLbOuNdArY--\r\n";
    // The size is compared first because the subtraction is unsigned and would wrap for a body
    // shorter than the closing boundary.
    EXPECT_TRUE(body.size() > end.size() && body.compare(body.size() - end.size(), end.size(), end) == 0);
    EXPECT_EQ(receiver.file(1, "fields"), "comment\nreport\n");
    EXPECT_EQ(receiver.file(1, "field-comment"), "immediate reporter");
    return receiver.file(1, "field-report");
}

// The child's report as its file holds it, checked whole and private.
std::string writtenReport(const std::string& folder)
{
    const std::string path = folder + "/report.crash";
    struct stat status{};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // Readable and writable by the owner alone; the mask drops the file type bits from st_mode.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    std::string report;
    // On failure the first 200 characters of the raw file go into the message, enough to see what
    // was written instead.
    EXPECT_TRUE(ymReadCrashReportFile(path, &report)) << readFile(path).substr(0, 200);
    return report;
}

struct Frame {
    int position;
    uint64_t rip;
    std::string image;    // its file's name
    uint64_t offset;      // in that file
    std::string symbol;   // exported there, else empty
};

// The end is the last address that belongs to the image, not one past it: the tests count a frame
// at exactly this address as inside.
struct Image {
    uint64_t start;
    uint64_t end;
    std::string path;
};

struct ThreadBlock {
    bool crashed = false;
    std::vector<Frame> frames;
};

struct ParsedReport {
    std::vector<ThreadBlock> threads;
    std::vector<Image> images;
};

// Reads the report line by line with one piece of state, whether the image list has begun. Frames
// go to the thread whose header came last, and lines that fit no pattern are skipped.
ParsedReport parseReport(const std::string& report)
{
    ParsedReport parsed;
    std::istringstream lines(report);
    std::string line;
    const std::regex header(R"(Thread (\d+) \(([0-9a-f]+)\)( Crashed)?:)");
    // The number is followed by one to three spaces. "12  0x00007f0000001234 libc.so.6 + 0x1234
    // (abort + 18)" gives position 12, the address, image "libc.so.6", offset 0x1234 and symbol
    // "abort". Without the part in parentheses the symbol is empty.
    const std::regex frame(R"((\d+) {0,2} 0x([0-9a-f]{8,}) (\S+) \+ 0x([0-9a-f]+)(?: \((.+) \+ \d+\))?)");
    const std::regex image(R"(0x([0-9a-f]+) - 0x([0-9a-f]+) (.+))");
    bool inImages = false;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (line == "Binary Images:") {
            inImages = true;
        } else if (line.empty() && inImages) {
            // The blank line after the images ends the parse, so that log text further down can't
            // be taken for threads or frames.
            break;
        } else if (inImages && std::regex_match(line, match, image)) {
            parsed.images.push_back({std::stoull(match[1], nullptr, 16), std::stoull(match[2], nullptr, 16), match[3]});
        } else if (std::regex_match(line, match, header)) {
            // Threads must be numbered from 0 in the order they appear: the count of blocks so far
            // is the number the next header has to carry.
            EXPECT_EQ(std::stoi(match[1]), static_cast<int>(parsed.threads.size())) << line;
            parsed.threads.push_back({match[3].matched, {}});
        } else if (!parsed.threads.empty() && std::regex_match(line, match, frame)) {
            parsed.threads.back().frames.push_back({std::stoi(match[1]), std::stoull(match[2], nullptr, 16), match[3],
                                                    std::stoull(match[4], nullptr, 16), match[5]});
        }
    }
    return parsed;
}

// The function names addr2line gives for offsets into the child program.
std::vector<std::string> functionsAt(const std::vector<uint64_t>& offsets)
{
    std::string command = "addr2line -f -e '" + childProgram() + "'";
    for (uint64_t offset : offsets) {
        char text[32];
        snprintf(text, sizeof text, " 0x%llx", static_cast<unsigned long long>(offset));
        command += text;
    }
    std::vector<std::string> names;
    FILE* output = popen(command.c_str(), "r");
    char line[4096];
    for (int i = 0; output && fgets(line, sizeof line, output); ++i)
        if (i % 2 == 0)
            names.push_back(std::string(line, strcspn(line, "\n")));
    if (output)
        pclose(output);
    return names;
}

// Lines of the report with these beginnings, in this order.
void expectLinesInOrder(const std::string& report, const std::vector<std::string>& beginnings)
{
    size_t at = 0;
    for (const std::string& beginning : beginnings) {
        // Starts one character back, because a beginning that ends in a line feed has already
        // consumed the one that must stand before the next line.
        size_t found = report.find("\n" + beginning, at == 0 ? 0 : at - 1);
        // The first line of the report has no line feed before it, so it is matched at position 0
        // separately.
        if (at == 0 && report.rfind(beginning, 0) == 0)
            found = 0;
        else if (found != std::string::npos)
            ++found;
        // ASSERT returns from this helper alone; the calling test carries on with its later
        // checks.
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << beginning << "\n" << report;
        at = found + beginning.size();
    }
}

// Compares the images with the memory map the child saved. An image must start where its file is
// mapped at offset 0 and end inside an executable mapping of the same file.
void checkImagesAgainstMaps(const std::vector<Image>& images, const std::string& maps)
{
    struct Mapping {
        uint64_t start, end;
        std::string permissions, path;
        uint64_t offset;
    };
    std::vector<Mapping> mappings;
    std::istringstream lines(maps);
    std::string line;
    while (std::getline(lines, line)) {
        Mapping mapping;
        char range[64], permissions[8], offset[32], device[16];
        unsigned long inode;
        char path[4096] = {};
        // Five fields are enough, as anonymous memory has no path; those mappings keep an empty
        // one and match no image. The path is read up to the line end, so it may contain spaces.
        if (sscanf(line.c_str(), "%63s %7s %31s %15s %lu %4095[^\n]", range, permissions, offset, device, &inode, path) < 5)
            continue;
        sscanf(range, "%lx-%lx", &mapping.start, &mapping.end);
        mapping.permissions = permissions;
        mapping.offset = std::stoull(offset, nullptr, 16);
        mapping.path = path;
        mappings.push_back(mapping);
    }
    int checked = 0;
    for (const Image& image : images) {
        if (image.path.empty() || image.path[0] != '/')
            continue;   // the kernel's vDSO has no file
        SCOPED_TRACE(image.path);
        // The kernel names the file by its real path (/lib is a link to /usr/lib).
        std::string real = std::filesystem::weakly_canonical(image.path).string();
        bool startMatches = false;
        bool endInText = false;
        for (const Mapping& mapping : mappings) {
            if (mapping.path != real)
                continue;
            startMatches |= mapping.offset == 0 && mapping.start == image.start;
            // The image's end is an address inside it, hence <= at the start of the mapping and <
            // at its exclusive end.
            endInText |= mapping.permissions.find('x') != std::string::npos && mapping.start <= image.end
                         && image.end < mapping.end;
        }
        EXPECT_TRUE(startMatches);
        EXPECT_TRUE(endInText);
        ++checked;
    }
    // Guards against passing with nothing compared, since images without a file path are skipped
    // above.
    EXPECT_GE(checked, 3);
}

// One way to die and what the report must say about it. The exception lines may stop in the middle
// of a line where the rest, such as an address, differs from run to run.
struct CrashCase {
    const char* way;
    int signal;
    std::string exceptionLines;
    const char* crashFunction;   // frame 0's function in the program, when it is the program's
};

class YmCrashReporterChild : public testing::TestWithParam<CrashCase> {};

TEST_P(YmCrashReporterChild, ReportIsWrittenWithEveryPartAndTheChildExitsWithOne)
{
    const CrashCase& c = GetParam();
    TestDaemon folder("crash-child");
    ChildRun run = runChild(c.way, folder.dir(), 30);
    // Status 1 means that the handler went through to its own end; a death by signal would fail
    // here and print the child's error output.
    ASSERT_TRUE(run.exitedWith(1)) << "status " << run.status << "\n" << run.errors;
    EXPECT_NE(run.errors.find("[CrashHandler] signal " + std::to_string(c.signal) + ", report written."), std::string::npos)
        << run.errors;
    std::string report = writtenReport(folder.dir());

    // "AppServicesTests" has 16 characters and appears as "AppServicesTest"; the child's name
    // loses its last letter the same way in the "Process:" line.
    std::string parent = "AppServicesTests";
    parent.resize(15);   // the kernel keeps 15 characters of a command name
    std::vector<std::string> lines = {
        "Process:         YmCrashTestChil[" + std::to_string(run.pid) + "]\n",
        "Path:            " + childProgram() + "\n",
        "Identifier:      com.halvane.crash-test-child\n",
        "Version:         1.2 (34)\n",
        "Code type:       X86-64 (Native)\n",
        "Parent process:  " + parent + "[" + std::to_string(getpid()) + "]\n\n",
        std::string("Report ID: ") + kReportID + "\n",
        "Date/Time: ",
        "OS Version: Test OS 1\n\n",
        c.exceptionLines,
        "Crashed thread registers:\n"};
    // Added one by one, so the order of the registers is checked along with their presence.
    for (const char* name : {"rax", "rbx", "rcx", "rdx", "rdi", "rsi", "rbp", "rsp", "r10", "r11", "r12", "r13",
                             "r14", "r15", "rip", "rflags", "cs", "fs", "gs"})
        lines.push_back(std::string(name) + ": 0x");
    lines.insert(lines.end(), {"Thread 0 (", "Binary Images:\n", "Log:\nfirst line of the log\nlast line of the log\n"});
    expectLinesInOrder(report, lines);
    EXPECT_TRUE(std::regex_search(report, std::regex(R"(\nDate/Time: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4}\n)")));
    // The report must end with the log's last line, 21 characters with its line feed, and have
    // nothing after it.
    EXPECT_TRUE(report.size() > 45 && report.compare(report.size() - 21, 21, "last line of the log\n") == 0);

    ParsedReport parsed = parseReport(report);
    ASSERT_FALSE(parsed.threads.empty());
    ASSERT_FALSE(parsed.images.empty());
    // The program comes first in the image list, and the frame checks below take images[0] for it.
    EXPECT_EQ(parsed.images[0].path, childProgram());
    int crashedBlocks = 0;
    const ThreadBlock* crashed = nullptr;
    for (const ThreadBlock& thread : parsed.threads)
        if (thread.crashed) {
            ++crashedBlocks;
            crashed = &thread;
        }
    ASSERT_EQ(crashedBlocks, 1);
    ASSERT_FALSE(crashed->frames.empty());
    // The child's only other thread is the lock holder's, or the one that blocks every signal.
    const bool twoThreads = std::string(c.way) == "locked" || std::string(c.way) == "blocked";
    EXPECT_EQ(parsed.threads.size(), twoThreads ? 2u : 1u);
    // Compares two truths: the note must be there for "blocked" and must be missing in the other
    // ways.
    EXPECT_EQ(report.find("(not stopped: its stack is not shown)") != std::string::npos, std::string(c.way) == "blocked");
    // Ended well within the two seconds a user waits for the dead windows to go.
    EXPECT_LT(run.seconds, 2.0);
    EXPECT_TRUE(parsed.threads[0].crashed);

    // Frames in the program have no exported symbol: its file's name and the offset in it, which
    // addr2line must place in a function of the program (a return address minus 1 lies in the call).
    const Image& program = parsed.images[0];
    std::vector<uint64_t> offsets;
    for (const Frame& frame : crashed->frames) {
        EXPECT_EQ(frame.position, static_cast<int>(&frame - crashed->frames.data()));
        // Frames in libraries are left out here, so offsets and functions hold the program's
        // frames alone and their indexes can differ from the frame positions.
        if (frame.rip < program.start || frame.rip > program.end)
            continue;
        EXPECT_EQ(frame.image, "YmCrashTestChild");
        EXPECT_EQ(frame.symbol, "");
        EXPECT_EQ(frame.offset, frame.rip - program.start);
        // Frame 0 holds the faulting instruction itself and is taken as it is. For a caller at
        // offset 0x14d5 the lookup uses 0x14d4.
        offsets.push_back(frame.offset - (frame.position > 0 ? 1 : 0));
    }
    std::vector<std::string> functions = functionsAt(offsets);
    // If addr2line is missing or fails, names are missing too, and the test stops here before it
    // uses them.
    ASSERT_EQ(functions.size(), offsets.size());
    for (const std::string& function : functions)
        EXPECT_NE(function, "??");
    // Null for the ways whose top frame need not lie in the program, such as abort. Where it is
    // set, frame 0 is the program's, so functions[0] belongs to it.
    if (c.crashFunction) {
        ASSERT_FALSE(functions.empty());
        EXPECT_EQ(crashed->frames[0].image, "YmCrashTestChild");
        EXPECT_EQ(functions[0], c.crashFunction);
        if (std::string(c.way) != "overflow") {
            EXPECT_NE(std::find(functions.begin(), functions.end(), "crashTheWay"), functions.end());
            EXPECT_EQ(functions.back(), "main");
        } else {
            // The recursion is deeper than the report shows, so main is out of reach and the line
            // about the omitted frames is expected instead.
            EXPECT_NE(report.find("\n... more frames not shown\n"), std::string::npos);
        }
    }
    checkImagesAgainstMaps(parsed.images, readFile(folder.path("maps.txt")));
}

// abort and raise send their signal with tgkill, which Linux reports as code -6 (SI_TKILL), so
// these cases expect "#-6". The overflow case leaves the SEGV_ code open. The last argument names
// each test after its way, as in "Ways/.../null".
INSTANTIATE_TEST_SUITE_P(
    Ways, YmCrashReporterChild,
    testing::Values(
        CrashCase{"null", SIGSEGV, "Exception type: SIGSEGV\nException Codes: SEGV_MAPERR at 0x0000000000000000\n\n",
                  "crashByNullWrite"},
        CrashCase{"abort", SIGABRT, "Exception type: SIGABRT\nException Codes: #-6 at 0x", nullptr},
        CrashCase{"divide", SIGFPE, "Exception type: SIGFPE\nException Codes: FPE_INTDIV at 0x", "crashByDivision"},
        CrashCase{"exception", SIGTRAP,
                  "Exception: std::runtime_error\nReason: the disk is full\n\nException type: SIGTRAP\n"
                  "Exception Codes: #-6 at 0x",
                  nullptr},
        CrashCase{"overflow", SIGSEGV, "Exception type: SIGSEGV\nException Codes: SEGV_", "crashByRecursion"},
        CrashCase{"locked", SIGSEGV, "Exception type: SIGSEGV\nException Codes: SEGV_MAPERR at 0x0000000000000000\n\n",
                  "crashByNullWrite"},
        CrashCase{"blocked", SIGSEGV, "Exception type: SIGSEGV\nException Codes: SEGV_MAPERR at 0x0000000000000000\n\n",
                  "crashByNullWrite"}),
    [](const testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.way); });

// The post of a written report: the whole report in the form, whatever the receiver answers
// the call ends, and an answer of another kind than 2xx is no success.
TEST(YmCrashReportSending, PostsTheReportAndTellsWhetherTheReceiverTookIt)
{
    TestDaemon folder("crash-child");
    ChildRun run = runChild("null", folder.dir(), 30);
    ASSERT_TRUE(run.exitedWith(1)) << run.errors;
    const std::string report = writtenReport(folder.dir());
    ASSERT_FALSE(report.empty());
    struct Case {
        const char* answer;
        bool taken;
    };
    // Each answer gets a receiver of its own with its own folder, so the post is request 1 both
    // times.
    for (const Case& c : {Case{"ok", true}, Case{"error", false}}) {
        SCOPED_TRACE(c.answer);
        Receiver receiver(c.answer);
        YmCrashUploadAddress address;
        std::string error;
        ASSERT_TRUE(ymParseCrashUploadAddress(receiver.url, &address, &error)) << error;
        EXPECT_EQ(ymSendCrashReport(address, report), c.taken);
        // Checked for the refused post as well: the sender must have delivered the complete report
        // even when the answer is an error.
        EXPECT_EQ(checkUpload(receiver), report);
    }
    {
        SCOPED_TRACE("an address where nothing listens");
        YmCrashUploadAddress address;
        std::string error;
        // The port was free a moment ago and nothing was started on it, so the connection is
        // refused and the call must return false instead of hanging or throwing.
        ASSERT_TRUE(ymParseCrashUploadAddress(
            "http://127.0.0.1:" + std::to_string(halvane::test::freeLoopbackPort()) + "/crash", &address, &error));
        EXPECT_FALSE(ymSendCrashReport(address, report));
    }
}

// A scoped environment variable.
struct ScopedVariable {
    // Keeps the name as a pointer, so it must outlive the object; the tests pass literals. The old
    // value is copied before setenv, which may invalidate what getenv returned.
    ScopedVariable(const char* name, const std::string& value) : name(name)
    {
        if (const char* old = getenv(name))
            previous = old, had = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        // An old value that was empty is put back as empty, and a variable that was not set is
        // removed again.
        if (had)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }
    const char* name;
    std::string previous;
    bool had = false;
};

TEST(YmCrashReportSending, HttpsChecksTheReceiversCertificate)
{
    Receiver receiver("ok", true);
    YmCrashUploadAddress address;
    std::string error;
    ASSERT_TRUE(ymParseCrashUploadAddress(receiver.url, &address, &error)) << error;
    {
        SCOPED_TRACE("a certificate the sender does not trust");
        // OpenSSL looks in these two places for trusted certificates; with both pointing nowhere,
        // the receiver's self-made certificate has no issuer to rest on.
        ScopedVariable file("SSL_CERT_FILE", "/nonexistent");
        ScopedVariable dir("SSL_CERT_DIR", "/nonexistent");
        EXPECT_FALSE(ymSendCrashReport(address, "Process: x\n"));
        // The sender must give up during the handshake, before any of the report has gone out.
        EXPECT_FALSE(receiver.received(1));
    }
    {
        SCOPED_TRACE("the receiver's certificate trusted");
        ScopedVariable file("SSL_CERT_FILE", receiver.daemon.path("cert.pem"));
        EXPECT_TRUE(ymSendCrashReport(address, "Process: x\n"));
        // checkUpload looks at request 1, which holds because the refused attempt above left no
        // request behind.
        EXPECT_EQ(checkUpload(receiver), "Process: x\n");
    }
}

// What the dying process writes to disk names neither the user nor this machine: the home folder,
// another account's, the user's and the machine's names are gone before the file is written.
TEST(YmCrashReporterChildReport, TheWrittenFileHoldsNoUserHostOrHomeFolder)
{
    TestDaemon folder("crash-child");
    ChildRun run = runChild("private-logs", folder.dir(), 30);
    ASSERT_TRUE(run.exitedWith(1)) << run.errors;
    const std::string written = readFile(folder.path("report.crash"));
    // Taken in this process, which shares the user, the machine and the environment with the child
    // it spawned.
    const YmCrashReportPrivacy privacy = ymCurrentCrashReportPrivacy();
    // An empty home would be found at position 0 of any text, and the next check would fail for
    // the wrong reason.
    ASSERT_FALSE(privacy.home.empty());
    EXPECT_EQ(written.find(privacy.home), std::string::npos) << written;
    EXPECT_EQ(written.find("alice"), std::string::npos);
    // Searched as whole words, since a short name may well occur inside a longer, unrelated word.
    for (const std::string& word : {privacy.userName, privacy.hostName})
        EXPECT_FALSE(std::regex_search(written, std::regex("\\b" + word + "\\b"))) << word << "\n" << written;
    // The user's own home becomes "~", while another account's keeps "/home/" and loses the name.
    EXPECT_NE(written.find("\nLog:\n~/Documents/plan.txt opened by <user> on <host>, beside /home/<user>/notes\n"),
              std::string::npos)
        << written;
}

TEST(YmCrashReporterChildReport, LongExtraLogsAreCutAFaultInTheReportWritesNothingAndAHangEndsInTime)
{
    {
        TestDaemon folder("crash-child");
        ChildRun run = runChild("long-logs", folder.dir(), 30);
        EXPECT_TRUE(run.exitedWith(1)) << run.errors;
        std::string report = writtenReport(folder.dir());
        // The cut falls at exactly 512 * 1024 = 524288 bytes. The log comes last in the report, so
        // the process lines and the images before it are still there.
        EXPECT_EQ(report.size(), YmCrashReporter::kReportCapacity);
        EXPECT_EQ(report.rfind("Process:", 0), 0u);
        EXPECT_NE(report.find("\nBinary Images:\n"), std::string::npos);
    }
    {
        // The handlers are back to their defaults once the first signal came.
        TestDaemon folder("crash-child");
        ChildRun run = runChild("fault-in-report", folder.dir(), 30);
        ASSERT_TRUE(run.finished);
        // The second fault, raised while the report is being built, meets the default action, so
        // the child dies of SIGSEGV instead of exiting with 1.
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGSEGV) << run.status << run.errors;
        EXPECT_NE(run.errors.find("[CrashHandler] catched fatal signal: 11.\n[CrashHandler] signal 11, generating report.\n"),
                  std::string::npos);
        // The file is made after the report is complete and scrubbed, so a fault before that
        // leaves none.
        EXPECT_FALSE(std::filesystem::exists(folder.path("report.crash")));
    }
    {
        // A report whose writing never ends: the watchdog ends the process all the same.
        TestDaemon folder("crash-child");
        ChildRun run = runChild("hang-in-report", folder.dir(), 30);
        ASSERT_TRUE(run.finished);
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGALRM) << run.status << run.errors;
        EXPECT_LT(run.seconds, 2.0);
        // The lower bound shows that the timer ended the child and nothing earlier did: the run
        // has to last at least 1.8 seconds and less than 2.
        EXPECT_GE(run.seconds, YmCrashReporter::kWatchdogMilliseconds / 1000.0);
    }
}

} // namespace
