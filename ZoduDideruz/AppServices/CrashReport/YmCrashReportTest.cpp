// The crash reporter's parts that run in the test's own process: the report buffer, the frame
// walk over built stacks, the form fields and body, the report address, the report file and what
// its reading removes, and the installation.

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReporter.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashUpload.h"
#include "ZoduDideruz/AppServices/CrashReport/YmFrameCursor.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"
#include "ZoduDideruz/AppServices/YmImmediateCrashHandler.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLogRecord.h"
#include "RizuDuvadudova/YLoggerOutputMemory.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <pthread.h>
#include <regex>
#include <sys/stat.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// The pieces go into one buffer with bars between them, so a single comparison covers digits and
// padding. The decimal width is a minimum and pads with spaces on the right: 7 at width 3 gives "7
// ", while 1234 stays whole. The hex width pads with zeros on the left, so 0x1f at 8 gives
// 0000001f.
TEST(YmCrashText, FormatsNumbersAsTheReportWritesThem)
{
    char storage[256];
    YmCrashText text(storage, sizeof storage);
    text.appendDecimal(7, 3);
    text.append("|");
    text.appendDecimal(1234, 3);
    text.append("|");
    text.appendDecimal(-6);
    text.append("|");
    // The lowest value has no positive counterpart in int64_t, so a conversion that simply negates
    // its argument would overflow here.
    text.appendDecimal(INT64_MIN);
    text.append("|");
    text.appendHex(0x1f, 8);
    text.append("|");
    text.appendHex(0, 16);
    text.append("|");
    text.appendHex(UINT64_MAX);
    EXPECT_STREQ(storage, "7  |1234|-6|-9223372036854775808|0000001f|0000000000000000|ffffffffffffffff");
    EXPECT_FALSE(text.truncated());
}

// The text is given 10 of the 16 bytes, which leaves nine characters and the terminator. "0123456"
// takes seven, 123456 gets only its first two digits in, and "more" finds no room, so the length
// stays at 9.
TEST(YmCrashText, CutsAtTheEndOfItsStorageAndNeverPastIt)
{
    char storage[16];
    // The fill makes a write past the tenth byte visible: storage[10] is the first byte outside
    // the text's share and must still be 'x' at the end.
    memset(storage, 'x', sizeof storage);
    YmCrashText text(storage, 10);
    text.append("0123456");
    text.appendDecimal(123456);
    text.append("more");
    EXPECT_EQ(text.length(), 9u);
    EXPECT_STREQ(storage, "012345612");
    EXPECT_TRUE(text.truncated());
    EXPECT_EQ(storage[10], 'x');
    // With no storage at all an append must write nothing, and data() must still give an empty
    // string that can be read rather than a null pointer.
    YmCrashText none(nullptr, 0);
    none.append("anything");
    EXPECT_EQ(none.length(), 0u);
    EXPECT_STREQ(none.data(), "");
}

// A stack of frames built in memory: each frame is two words, the saved frame pointer and the
// return address, as a call with frame pointers leaves them. The page after it is unmapped.
struct BuiltStack {
    // Both pages come from one mapping and the second is given back, so the hole lies directly
    // after the words. The page that stays holds 512 words, and an anonymous mapping starts them
    // at zero.
    BuiltStack()
    {
        void* pages = mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        words = static_cast<uint64_t*>(pages);
        munmap(static_cast<char*>(pages) + 4096, 4096);
    }
    // The second page went back in the constructor, so one page is left to release.
    ~BuiltStack() { munmap(words, 4096); }
    // The index counts 8-byte words, not bytes: address(4) lies 32 bytes past address(0).
    uint64_t address(int index) const { return reinterpret_cast<uint64_t>(&words[index]); }
    // An address 64 bytes into the hole is aligned to 8 and higher than any frame in the page, so
    // neither its alignment nor its direction can be what a walk objects to, just the reading.
    uint64_t unmapped() const { return reinterpret_cast<uint64_t>(words) + 4096 + 64; }
    // A frame takes the word at the index and the one after it, so frames at 0, 4 and 8 don't
    // overlap. The first word is the one the frame pointer points at.
    void frame(int index, uint64_t next, uint64_t returnAddress)
    {
        words[index] = next;
        words[index + 1] = returnAddress;
    }
    uint64_t* words;
};

// Walks from registers whose rbp is the first frame; the rips it gives and the last result.
std::pair<std::vector<uint64_t>, int> walk(uint64_t rbp, uint64_t rip)
{
    // The other registers stay zero; the walk is steered by rbp and rip alone.
    greg_t registers[NGREG] = {};
    registers[REG_RBP] = static_cast<greg_t>(rbp);
    registers[REG_RIP] = static_cast<greg_t>(rip);
    YmFrameCursor cursor;
    EXPECT_EQ(cursor.initWithRegisters(registers), kYmFrameOK);
    std::vector<uint64_t> rips;
    int result;
    // The cursor has to be stepped before its first register is read. The first step gives the
    // context's own frame, so the first entry is the rip passed in, and the later ones are return
    // addresses read from the stack. The result that ends the loop is kept, as it tells a proper
    // end from a bad frame.
    while ((result = cursor.next()) == kYmFrameOK) {
        uint64_t value = 0;
        EXPECT_EQ(cursor.getRegister(kYmCrashRegisterRIP, &value), kYmFrameOK);
        rips.push_back(value);
    }
    return {rips, result};
}

// The same three frames are built for each case, and just the link of the third changes. A
// caller's rip is given only if the link beside it is accepted, so with a zero or refused link the
// walk ends after 0x2222, and 0x3333 shows up only for the link into the unmapped page.
TEST(YmFrameCursor, WalkEndsAtZeroDownwardSelfAndUnreadableFramePointers)
{
    BuiltStack stack;
    struct Case {
        const char* name;
        uint64_t thirdLink;   // what the third frame names as its caller's frame
        // This is the outcome of the step that reads the third frame. kYmFrameOK means that this
        // step works and the one after it fails, which is why the checks below branch on it.
        int result;
    } cases[] = {
        {"zero frame pointer", 0, kYmFrameEnd},
        {"frame pointer going down", stack.address(0), kYmFrameBad},
        {"frame pointing to itself", stack.address(8), kYmFrameBad},
        {"frame pointer into unmapped memory", stack.unmapped(), kYmFrameOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The links go up because a stack on x86-64 grows down: a caller's frame lies at a higher
        // address than that of the function it called.
        stack.frame(0, stack.address(4), 0x1111);
        stack.frame(4, stack.address(8), 0x2222);
        stack.frame(8, c.thirdLink, 0x3333);
        auto [rips, result] = walk(stack.address(0), 0x1000);
        if (c.result == kYmFrameOK) {
            // The step onto the unmapped frame succeeds (its link is above); reading it fails.
            EXPECT_EQ(rips, (std::vector<uint64_t>{0x1000, 0x1111, 0x2222, 0x3333}));
            EXPECT_EQ(result, kYmFrameBad);
        } else {
            EXPECT_EQ(rips, (std::vector<uint64_t>{0x1000, 0x1111, 0x2222}));
            EXPECT_EQ(result, c.result);
        }
    }
    // A first frame pointer that can't be read ends the walk after the context's own frame.
    auto [rips, result] = walk(stack.unmapped(), 0x1000);
    EXPECT_EQ(rips, std::vector<uint64_t>{0x1000});
    EXPECT_EQ(result, kYmFrameBad);
}

TEST(YmFrameCursor, FirstFrameHasEveryRegisterLaterFramesOnlyRip)
{
    greg_t registers[NGREG] = {};
    registers[REG_RAX] = 1;
    registers[REG_R15] = 15;
    registers[REG_EFL] = 0x246;
    registers[REG_CSGSFS] = 0x0000'0000'002b'0033;   // fs 0, gs 0x2b, cs 0x33
    BuiltStack stack;
    stack.frame(0, stack.address(4), 0xabc);
    // The zero link here ends the walk at the third step. The first step gives the context, the
    // second reads frame 0 and gives 0xabc, and the third reads this frame and finds no caller.
    stack.frame(4, 0, 0);
    registers[REG_RBP] = static_cast<greg_t>(stack.address(0));
    YmFrameCursor cursor;
    cursor.initWithRegisters(registers);
    ASSERT_EQ(cursor.next(), kYmFrameOK);
    const std::pair<const char*, uint64_t> expected[] = {{"rax", 1}, {"r15", 15}, {"rflags", 0x246},
                                                         {"cs", 0x33}, {"fs", 0}, {"gs", 0x2b}};
    for (auto [name, value] : expected) {
        // The index is looked up by name, so the test doesn't depend on the order of the
        // registers. The search has no bound, so a name added to the list above must be one of
        // kYmCrashRegisterNames.
        int index = 0;
        while (strcmp(kYmCrashRegisterNames[index], name) != 0)
            ++index;
        // None of the expected values is 99, so a call that reports success without storing
        // anything is noticed, even for fs, whose right value is 0.
        uint64_t read = 99;
        EXPECT_EQ(cursor.getRegister(index, &read), kYmFrameOK) << name;
        EXPECT_EQ(read, value) << name;
    }
    uint64_t value = 0;
    // The count is the first index past the last register, so it has to be refused instead of
    // read.
    EXPECT_EQ(cursor.getRegister(kYmCrashRegisterCount, &value), kYmFrameNoRegister);
    ASSERT_EQ(cursor.next(), kYmFrameOK);
    EXPECT_EQ(cursor.getRegister(kYmCrashRegisterRIP, &value), kYmFrameOK);
    EXPECT_EQ(value, 0xabcu);
    // Index 0 was readable in the first frame, but a caller's frame has just the return address to
    // offer, and a stale value from the crash context must not be passed off as the caller's.
    EXPECT_EQ(cursor.getRegister(0, &value), kYmFrameNoRegister);
    EXPECT_EQ(cursor.next(), kYmFrameEnd);
}

TEST(YmImmediateCrashHandler, FormDataOfCommentAndReportHasExactlyTwoParts)
{
    YSmartPtr<YString> comment = YString::stringWithUTF8String("immediate reporter");
    // The accented letter is two bytes in UTF-8, so a body that counted characters instead of
    // bytes, or named another charset, would not come back the same from the parser.
    YSmartPtr<YString> report = YString::stringWithUTF8String("Process: x[1]\nCaf\xc3\xa9\n");
    // The arguments go in pairs, the object before its key, and the null pointer ends the list.
    YSmartPtr<YDictionary> fields = YDictionary::dictionaryWithObjectsAndKeys(
        comment.get(), YString::stringWithUTF8String("comment").get(), report.get(),
        YString::stringWithUTF8String("report").get(), nullptr);
    YSmartPtr<YString> boundary = YString::stringWithUTF8String(kYmCrashFormBoundary);
    YSmartPtr<YData> body = YmImmediateCrashHandler::generateFormData(fields.get(), boundary.get());
    std::string bytes(static_cast<const char*>(body->bytes()), body->length());
    // The closing delimiter is spelled out instead of built from kYmCrashFormBoundary, so a change
    // of that constant shows up here. The two dashes after the boundary are what mark the end of
    // the last part.
    const std::string end = "--0xKhTmLbOuNdArY--\r\n";
    // The sizes are unsigned, so without this stop a shorter body would make the subtraction below
    // wrap and substr throw.
    ASSERT_GE(bytes.size(), end.size());
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
    // Python's email parser as the second opinion on the parts.
    std::string parsed = halvane::test::runPython(
        "import sys, email.parser, email.policy\n"
        "body = open(sys.argv[1], \"rb\").read()\n"
        "m = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes("
        "b\"Content-Type: multipart/form-data; boundary=0xKhTmLbOuNdArY\\r\\n\\r\\n\" + body)\n"
        "parts = sorted(m.iter_parts(), key=lambda p: p.get_param(\"name\", header=\"content-disposition\"))\n"
        "print(len(parts))\n"
        "for p in parts:\n"
        "    print(p.get_param(\"name\", header=\"content-disposition\"), p.get_content_type(),"
        " p.get_content_charset(), repr(p.get_payload(decode=True).decode(\"utf-8\")))\n",
        std::vector<uint8_t>(bytes.begin(), bytes.end()));
    // The first line is the number of parts. The script prints each text with repr(), so the line
    // breaks of the report come back as a backslash and an n, which is why they are escaped twice
    // here.
    EXPECT_EQ(halvane::test::trimmed(parsed),
              "2\ncomment text/plain utf-8 'immediate reporter'\n"
              "report text/plain utf-8 'Process: x[1]\\nCaf\xc3\xa9\\n'");
    // A missing dictionary or boundary gives an empty data object, not a null one: length() is
    // called on the result straight away.
    EXPECT_EQ(YmImmediateCrashHandler::generateFormData(nullptr, boundary.get())->length(), 0u);
    EXPECT_EQ(YmImmediateCrashHandler::generateFormData(fields.get(), nullptr)->length(), 0u);
}

TEST(YmCrashUpload, FieldsTakeTheEmailFromTheFirstUUIDLine)
{
    // The upper-case "UUID: " is taken out of its line and what is left becomes the email: "uuid:
    // UUID: 77" gives "uuid: 77". A report without such a line has no email field, and an empty
    // report has no report field either, while the comment is there in all four cases.
    struct Case {
        std::string report;
        YmFormFields fields;
    } cases[] = {
        {"Process: a[1]\n\nUUID: 1234-AB\nDate/Time: x\nuuid: other\n",
         {{"email", "1234-AB"}, {"comment", "immediate reporter"},
          {"report", "Process: a[1]\n\nUUID: 1234-AB\nDate/Time: x\nuuid: other\n"}}},
        {"uuid: UUID: 77", {{"email", "uuid: 77"}, {"comment", "immediate reporter"}, {"report", "uuid: UUID: 77"}}},
        {"Process: a[1]\n", {{"comment", "immediate reporter"}, {"report", "Process: a[1]\n"}}},
        {"", {{"comment", "immediate reporter"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ymCrashReportFields(c.report), c.fields) << c.report;
}

TEST(YmCrashUpload, ReportAddressMustBeHttpOrHttps)
{
    struct Good {
        const char* url;
        bool tls;
        const char* host;
        const char* port;
        const char* path;
    } good[] = {
        {"http://127.0.0.1:8080/crash/submit?app=1", false, "127.0.0.1", "8080", "/crash/submit?app=1"},
        {"HTTPS://reports.example.org", true, "reports.example.org", "443", "/"},
        {"http://[::1]:9/r#part", false, "::1", "9", "/r"},
        {"http://host?x=1", false, "host", "80", "/?x=1"},
    };
    for (const Good& g : good) {
        YmCrashUploadAddress address;
        std::string error;
        ASSERT_TRUE(ymParseCrashUploadAddress(g.url, &address, &error)) << g.url << ": " << error;
        EXPECT_EQ(address.tls, g.tls) << g.url;
        EXPECT_EQ(address.host, g.host) << g.url;
        EXPECT_EQ(address.port, g.port) << g.url;
        EXPECT_EQ(address.path, g.path) << g.url;
    }
    // Ports must lie within 1 to 65535 and be digits throughout, so 0, 99999 and 8x fail. Login
    // data in the address is refused, and so are blanks and line breaks, because in an HTTP
    // request they would end the request line early or start a header of their own.
    for (const char* bad : {"", "not a url", "ftp://host/x", "file:///etc/passwd", "http://", "http://:80/",
                            "http://host:0/", "http://host:99999/", "http://host:8x/", "http://[::1/",
                            "http://user:pw@host/", "http://host/a b", "http://host/\r\nX: y"}) {
        YmCrashUploadAddress address;
        // A new string for each address makes sure that the message checked below comes from this
        // call.
        std::string error;
        EXPECT_FALSE(ymParseCrashUploadAddress(bad, &address, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(YmImmediateCrashHandler, ProcessValuesComeFromTheSystemWithARandomReportIDNeverTheDevices)
{
    YmCrashProcessValues values = YmImmediateCrashHandler::processValues();
    YSmartPtr<YDeviceInfo> info = YDeviceInfo::sharedInfo();
    ASSERT_TRUE(info);
    // The ID is 32 lower-case hex digits, enough for 16 bytes. The next line asks for the values a
    // second time, and the two IDs must differ.
    EXPECT_TRUE(std::regex_match(values.reportID, std::regex("[0-9a-f]{32}"))) << values.reportID;
    EXPECT_NE(values.reportID, YmImmediateCrashHandler::processValues().reportID);
    const std::string device = info->deviceUID()->UTF8String();
    // An empty device ID would fail this check as well, since an empty string is found at position
    // 0.
    EXPECT_EQ(values.reportID.find(device), std::string::npos);
    // The kernel keeps this link to the running executable, so the comparison doesn't lean on argv
    // or the working directory.
    EXPECT_EQ(values.path, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(values.version, HALVANE_APP_VERSION);
    // Python reads the system's os-release data by itself, which gives a value to compare with
    // that is independent of the code under test.
    std::string pretty = halvane::test::runPython(
        "import platform\nprint(platform.freedesktop_os_release().get(\"PRETTY_NAME\", \"\"))\n", {});
    EXPECT_EQ(values.osVersion, halvane::test::trimmed(pretty));
}

TEST(YmImmediateCrashHandler, SetupInstallsTheSixHandlersOnTheAlternateStack)
{
    // The actions in force before the set-up are kept, because the last loop checks that
    // uninstall() brings back exactly these.
    struct sigaction before[6];
    // With a null new action the call changes nothing and just reports the present one.
    for (int i = 0; i < 6; ++i)
        sigaction(YmCrashReporter::kFatalSignals[i], nullptr, &before[i]);
    YmImmediateCrashHandler* handler = YmImmediateCrashHandler::sharedInstance().get();
    ASSERT_EQ(handler, YmImmediateCrashHandler::sharedInstance().get());
    // The folder is made private and this run's file named in it; nothing is written before a crash.
    const std::string folder = halvane::test::testHome() + "/state/Halvane/Crash Reports";
    EXPECT_TRUE(handler->setupCrashHandlerWithReportFolder(YString::stringWithUTF8String(folder.c_str()).get()));
    struct stat status{};
    ASSERT_EQ(stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    const std::string path = handler->reportPath()->UTF8String();
    EXPECT_TRUE(std::regex_match(path, std::regex(folder + "/[0-9a-f]{16}-[0-9a-f]{32}\\.crash"))) << path;
    EXPECT_EQ(YmCrashReporter::reportPath(), path);
    EXPECT_TRUE(ymCrashReportFiles(folder).empty());
    // The alternate stack belongs to a thread, not to the process, so this asks about the thread
    // that ran the set-up. Without such a stack a handler could not run after a stack overflow, as
    // the normal stack has no room left.
    stack_t stack{};
    ASSERT_EQ(sigaltstack(nullptr, &stack), 0);
    EXPECT_FALSE(stack.ss_flags & SS_DISABLE);
    EXPECT_GE(stack.ss_size, 64u * 1024);
    // The first signal's handler is remembered here and the other signals are compared with it, so
    // one function must serve the six.
    void (*installed)(int, siginfo_t*, void*) = nullptr;
    for (int signal : YmCrashReporter::kFatalSignals) {
        struct sigaction now{};
        sigaction(signal, nullptr, &now);
        // Both flags are needed: SA_SIGINFO passes the signal's details and the register context
        // to the handler, and SA_ONSTACK moves it to the alternate stack.
        EXPECT_EQ(now.sa_flags & (SA_SIGINFO | SA_ONSTACK), SA_SIGINFO | SA_ONSTACK) << signal;
        if (!installed)
            installed = now.sa_sigaction;
        EXPECT_EQ(now.sa_sigaction, installed) << signal;
    }
    // One signal's earlier handler is enough as a sample to show that the set-up really changed
    // something; otherwise the comparison after uninstall() would prove nothing.
    EXPECT_NE(reinterpret_cast<void*>(installed), reinterpret_cast<void*>(before[4].sa_sigaction));
    YmCrashReporter::uninstall();
    EXPECT_EQ(YmCrashReporter::reportPath(), "");
    for (int i = 0; i < 6; ++i) {
        struct sigaction now{};
        sigaction(YmCrashReporter::kFatalSignals[i], nullptr, &now);
        EXPECT_EQ(reinterpret_cast<void*>(now.sa_sigaction), reinterpret_cast<void*>(before[i].sa_sigaction));
    }
}

std::string writeBytes(const std::string& name, const std::string& bytes)
{
    const std::string path = halvane::test::testHome() + "/" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller can open the path. Opening it empties an existing file, so one name can serve case
    // after case.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Only a whole report of ours is read; a file cut short, another program's, one with a NUL or
// too long is not, and never becomes a report.
// Set up, the handler has the logger's kept lines (those a report shows) lose the reached
// computers' names and logins as they are kept; the lines the log shows stay whole.
TEST(YmImmediateCrashHandler, KeptLogLinesLoseHostsAndLoginsAsTheyAreKept)
{
    const std::string folder = halvane::test::testHome() + "/state/Halvane/Crash Reports";
    ASSERT_TRUE(YmImmediateCrashHandler::sharedInstance()->setupCrashHandlerWithReportFolder(
        YString::stringWithUTF8String(folder.c_str()).get()));
    YSmartPtr<YLoggerOutputMemory> memory = YMake<YLoggerOutputMemory>(10);
    // With the prefixes off, a kept line starts with the message itself, which the check for the
    // beginning of the text below relies on.
    memory->showTime = memory->showDate = memory->showThreadId = memory->showTag = false;
    const char* message = "processing URL: [vnc://someone@127.0.0.9:37299], asking before connecting to 127.0.0.9.";
    YLogRecord record;
    record.level = kYLogLevelInfo;
    record.messageUTF8 = message;
    record.messageLength = strlen(message);
    memory->write(record);
    std::vector<char> out(YLoggerOutputMemory::kKeptTextBytes);
    // The call fills the buffer and returns the length used, so the string is cut to the text
    // instead of taking the whole buffer.
    const std::string kept(out.data(), memory->copyKeptText(out.data(), out.size()));
    // A search backwards from position 0 can match at the very start alone, so this asks whether
    // the text begins with these words.
    EXPECT_EQ(kept.rfind("processing URL: [vnc://<host>", 0), 0u) << kept;
    EXPECT_NE(kept.find(" asking before connecting to <host>.\n"), std::string::npos) << kept;
    for (const char* secret : {"someone", "127.0.0.9"})
        EXPECT_EQ(kept.find(secret), std::string::npos) << kept;
    ASSERT_EQ(memory->lines()->count(), 1u);
    // A line far longer than the ring keeps (a URL of colons, made to be long): the patterns run
    // over the kept part only, within the smallest stack a thread of ours has (512 KiB).
    std::string endless = "processing URL: [vnc://" + std::string(1 << 16, ':') + "].";
    // Each turn puts another word of the greatest length in front, so the line starts with four
    // such words and the URL of 65536 colons comes after them.
    for (int i = 0; i < 4; ++i) endless = std::string(kYmCrashReportLongestWord, ':') + " " + endless;
    // The record only points at the text, so the string must neither change nor go away until the
    // thread has been joined.
    record.messageUTF8 = endless.c_str();
    record.messageLength = endless.size();
    // A thread's start function takes a single pointer, so the two things it needs travel in one
    // struct. It lives on this function's stack, which holds because the thread is joined below.
    struct Write {
        YLoggerOutputMemory* memory;
        const YLogRecord* record;
    } write{memory.get(), &record};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes,
                             [](void* data) -> void* {
                                 auto* w = static_cast<Write*>(data);
                                 w->memory->write(*w->record);
                                 return nullptr;
                             },
                             &write),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    const std::string longKept(out.data(), memory->copyKeptText(out.data(), out.size()));
    // The long line may add no more than kKeptLineBytes to what was kept before, however many
    // bytes it had.
    EXPECT_LT(longKept.size(), kept.size() + YLoggerOutputMemory::kKeptLineBytes + 1);
    // The handlers and the line filter belong to the process, not to this test, so both are taken
    // back to keep them from reaching into the tests that run after it.
    YmCrashReporter::uninstall();
    YLoggerOutputMemory::setKeptLineFilter(nullptr);
}

// A report folder that someone put in place beforehand is not used: a link to a folder elsewhere,
// a file, a folder open to others, or (as root) a folder of the user nobody. The handlers are
// installed all the same, but a crash writes no report, and nothing is made in the link's target.
TEST(YmImmediateCrashHandler, APlantedReportFolderIsRefused)
{
    namespace fs = std::filesystem;
    const fs::path state = fs::path(halvane::test::testHome()) / "planted-state";
    // This is the link's target and starts out empty, so anything found in it later was written
    // through the link.
    const fs::path elsewhere = state / "elsewhere";
    fs::create_directories(elsewhere);
    // The function of a case puts its obstacle at the exact path that is then given to the set-up
    // as the report folder.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
    };
    const Case cases[] = {
        {"link", [&](const fs::path& at) { fs::create_directory_symlink(elsewhere, at); }},
        {"file", [](const fs::path& at) { std::ofstream(at) << "x"; }},
        {"open", [](const fs::path& at) { fs::create_directory(at); fs::permissions(at, fs::perms::all); }},
        {"nobody's",
         [](const fs::path& at) {
             fs::create_directory(at);
             // The mode is the one a good folder has, so the owner is the single thing wrong with
             // this one.
             fs::permissions(at, fs::perms::owner_all);
             if (chown(at.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "chown";
         }},
    };
    YmImmediateCrashHandler* handler = YmImmediateCrashHandler::sharedInstance().get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "nobody's" && geteuid() != 0) continue;   // only root gives folders away
        const fs::path folder = state / c.name / "Crash Reports";
        // Just the parent is made here; the last part of the path must be free for the case to put
        // something there.
        fs::create_directories(folder.parent_path());
        c.plant(folder);
        // The result speaks of the handlers alone. That the folder was refused shows in the
        // missing report path, for the handler as well as for the reporter.
        EXPECT_TRUE(handler->setupCrashHandlerWithReportFolder(YString::stringWithUTF8String(folder.c_str()).get()));
        EXPECT_FALSE(handler->reportPath());
        EXPECT_EQ(YmCrashReporter::reportPath(), "");
        EXPECT_TRUE(fs::is_empty(elsewhere));
    }
    YmCrashReporter::uninstall();
    YLoggerOutputMemory::setKeptLineFilter(nullptr);
}

TEST(YmCrashReportFile, OnlyAWholeReportOfOursIsRead)
{
    const std::string report = "Process:         halvane[7]\nLog:\nline\n";
    const std::string path = halvane::test::testHome() + "/whole.crash";
    ASSERT_TRUE(ymWriteCrashReportFile(path.c_str(), report.data(), report.size()));
    struct stat status{};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Never over an existing file.
    EXPECT_FALSE(ymWriteCrashReportFile(path.c_str(), "x", 1));
    std::string read;
    ASSERT_TRUE(ymReadCrashReportFile(path, &read));
    // The header and trailer that frame the file are not part of what is read back: the text
    // equals what was handed to the writing function.
    EXPECT_EQ(read, report);

    // The same framing is put together by hand, so the cases below can spoil one thing at a time.
    const std::string whole = std::string(kYmCrashReportFileHeader) + report + kYmCrashReportFileTrailer;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cut case loses its last five bytes, so its trailer no longer matches. The long case has
    // nine bytes of "Process: " and then a full kYmCrashReportFileLimit of letters, so its content
    // alone is over the limit. The NUL is added as a string of its own, since a literal would end
    // at it.
    const Case cases[] = {
        {"empty", ""},
        {"cut short", whole.substr(0, whole.size() - 5)},
        {"only the header", kYmCrashReportFileHeader},
        {"another program's", "Process: x\n" + std::string(kYmCrashReportFileTrailer)},
        {"another version", "Halvane crash report 2\n" + report + kYmCrashReportFileTrailer},
        {"not a report inside", std::string(kYmCrashReportFileHeader) + "GET / HTTP/1.1\n" + kYmCrashReportFileTrailer},
        {"a NUL inside", std::string(kYmCrashReportFileHeader) + "Process: a" + std::string(1, '\0') + "b" +
                             kYmCrashReportFileTrailer},
        {"too long", std::string(kYmCrashReportFileHeader) + "Process: " + std::string(kYmCrashReportFileLimit, 'x') +
                         kYmCrashReportFileTrailer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused file may leave the target untouched or empty it, but no part of the file may
        // end up in it.
        std::string out = "left alone";
        EXPECT_FALSE(ymReadCrashReportFile(writeBytes("bad.crash", c.bytes), &out));
        EXPECT_TRUE(out.empty() || out == "left alone");
    }
    EXPECT_FALSE(ymReadCrashReportFile(halvane::test::testHome() + "/missing.crash", &read));
    EXPECT_FALSE(ymReadCrashReportFile(halvane::test::testHome(), &read));

    // A link put in the listed file's place after the listing is not followed, though it names a
    // whole report; a FIFO neither holds the reading nor is read.
    const std::string folder = halvane::test::testHome() + "/planted";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(ymWriteCrashReportFile((folder + "/0001-a.crash").c_str(), report.data(), report.size()));
    const std::vector<std::string> listed = ymCrashReportFiles(folder);
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_EQ(unlink(listed[0].c_str()), 0);
    // The link points at the file that was read without trouble above, so a refusal can't come
    // from the content.
    ASSERT_EQ(symlink(path.c_str(), listed[0].c_str()), 0);
    EXPECT_FALSE(ymReadCrashReportFile(listed[0], &read));
    const std::string fifo = folder + "/0002-b.crash";
    // Nobody writes to this FIFO, and a plain blocking open for reading would wait for a writer,
    // so a reader that opens it that way would hang the test here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ymReadCrashReportFile(fifo, &read));
}

TEST(YmCrashReportFile, FilesAreListedOldestFirstAndOnlyReports)
{
    const std::string folder = halvane::test::testHome() + "/listed";
    std::filesystem::create_directories(folder);
    // The later report is created first, so a listing in order of creation would fail. The other
    // two files lack the ending or begin with a dot and must be left out.
    for (const char* name : {"0002-b.crash", "0001-a.crash", "notes.txt", ".0000-hidden.crash"})
        std::ofstream(folder + "/" + name) << "x";
    EXPECT_EQ(ymCrashReportFiles(folder), (std::vector<std::string>{folder + "/0001-a.crash", folder + "/0002-b.crash"}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(ymCrashReportFiles(folder + "/none").empty());
}

// What names the user and the computers they reach leaves the report; the rest stays.
TEST(YmCrashReportFile, ScrubbingRemovesUserHomeAndHostsAndKeepsTheRest)
{
    // The three values are the home folder, the user's name and the computer's name, in this
    // order.
    YmCrashReportPrivacy privacy{"/home/alice", "alice", "alices-box"};
    const std::string report =
        "Process:         halvane[7]\n"
        "Path:            /home/alice/bin/halvane\n"
        "Report ID: 0123456789abcdef0123456789abcdef\n"
        "Binary Images:\n0x1000 - 0x2000 /usr/lib/x86_64-linux-gnu/libssl.so.3\n"
        "Log:\n"
        "2026-12-29 19:54:48.123 [Dispatcher] processing URL: [vnc://bob@desk.example.com:5901/?x=1].\n"
        "2026-12-29 19:54:48.124 [RFB] connecting to 192.168.7.23:5900 for alice on alices-box\n"
        "2026-12-29 19:54:48.125 [SSH] tunnel carol@gateway.corp via [fe80::1%eth0]:22 and ::1\n"
        "2026-12-29 19:54:48.126 [Files] reading /home/alice/Documents/plan.txt and /home/dave/x\n"
        "2026-12-29 19:54:48.127 [Bonjour] found office-mac.local\n"
        "2026-12-29 19:54:48.128 [Session] finished, 3 rects\n";
    const std::string scrubbed = ymScrubCrashReport(report, privacy);
    // The port must go together with its host, so "5901" is looked for as well. Other people's
    // names count too: bob and carol stand in logins, dave in the path of another home folder.
    for (const char* gone : {"alice", "bob", "carol", "dave", "desk.example.com", "5901", "192.168.7.23", "gateway",
                             "fe80", "::1", "office-mac", "alices-box"})
        EXPECT_EQ(scrubbed.find(gone), std::string::npos) << gone << "\n" << scrubbed;
    // Some of what must stay looks much like a host or an address: the library name has dots, the
    // time has colons and a dot, and the report ID is a long run of hex digits. The query of the
    // URL stays as well, behind the replaced host.
    for (const char* kept : {"Path:            ~/bin/halvane\n", "Report ID: 0123456789abcdef0123456789abcdef\n",
                             "/usr/lib/x86_64-linux-gnu/libssl.so.3\n", "2026-12-29 19:54:48.128 [Session] finished, 3 rects\n",
                             "processing URL: [vnc://<host>/?x=1]", "~/Documents/plan.txt", "/home/<user>/x"})
        EXPECT_NE(scrubbed.find(kept), std::string::npos) << kept << "\n" << scrubbed;
    // A damaged report's endless line is cut, never run over whole.
    const std::string endless = ymScrubCrashReport("Process: x\n/home/" + std::string(1 << 20, 'a') + "\nLog:\nvnc://" +
                                                       std::string(1 << 20, 'b') + "\nend\n",
                                                   privacy);
    // The input has two lines of more than 1048576 bytes. With each cut at the limit, the whole
    // comes to less than three limits, short lines included.
    EXPECT_LT(endless.size(), 3 * kYmCrashReportLineLimit);
    // "\nend\n" is five bytes long, so it must stand at the very end: cutting a long line must not
    // swallow the line after it.
    EXPECT_EQ(endless.rfind("\nend\n"), endless.size() - 5);
    // A short user name is replaced as a word only.
    EXPECT_EQ(ymScrubCrashReport("Process: al\nLog:\nal is not in also\n", {"", "al", ""}),
              "Process: <user>\nLog:\n<user> is not in also\n");
}

} // namespace

