// Uploads to and downloads from the fake Apple server's file copy: the frames and the trees they
// carry, the ready flag before the first chunk, the container of a download with its progress
// attribute and the move into place, the commands a session refuses, and hostile downloads that
// must not reach outside their container.

#include "Engine/RFB/FileCopy/RFBAppleFileTransferItem.h"
#include "Engine/RFB/FileCopy/RFBAppleFileTransferSession.h"
#include "Engine/RFB/FileCopy/RFBAppleFileTransferTestSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <openssl/sha.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace halvane::test;
using namespace halvane::test::applepeer;
namespace fs = std::filesystem;

namespace {

// Goes through a C string, so a text with a NUL byte in it would end there.
YSmartPtr<YString> text(const std::string& value)
{
    return YString::stringWithUTF8String(value.c_str());
}

// Makes the array that sendItems and retrieveItems take. One entry becomes one session, numbered
// from 0 in the order given here.
YSmartPtr<YMutableArray> pathsOf(std::initializer_list<std::string> paths)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    for (const std::string& path : paths)
        array->addObject(text(path).get());
    return array;
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the bytes
// can be read by another process right after the call. An existing file is replaced.
void writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream(path, std::ios::binary) << contents;
}

// A file that is missing or cannot be opened reads as "", so comparing with a text that is not
// empty also checks that the file is there.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The folders of one link below the test's home. `local` is this side's end of a copy, `uploads`
// is where the fake server puts what it receives, and `root` has room for things that belong to
// neither.
struct Folders {
    Folders()
    {
        // One of its own for every link a test makes.
        static int made = 0;
        // Gives filecopy1, filecopy2 and so on. The loops over cases build a new link per case,
        // and none of them must find what the previous one left.
        root = fs::path(testHome()) / ("filecopy" + std::to_string(++made));
        local = root / "local";
        uploads = root / "uploads";
        fs::create_directories(local);
        fs::create_directories(uploads);
    }
    fs::path root, local, uploads;
};

// The uploads tests: a link with the manager, the drain that lets the data go.
struct Upload {
    // The order of the members matters. The server needs the uploads folder for its arguments, the
    // recorder has to listen before a manager can notify, and the link needs the server's port.
    // They are destroyed in reverse, so the link stops its sessions while the recorder and the
    // server are still there.
    Folders folders;
    ApplePeer peer{"--upload-root " + folders.uploads.string()};
    YSmartPtr<NotificationRecorder> notes = YMake<NotificationRecorder>();
    FileCopyLink link{peer.port};
    // The notifications come on the main thread, which this one is: it serves them meanwhile.
    bool noted(const std::string& prefix)
    {
        // Looks through the whole record each time, so a line that came before the call counts
        // too. As only the start is compared, a test names the keys up to the one it cares about
        // and leaves out the rest.
        return pumpUntil([&] { return notes->lines.countFrom(prefix) > 0; }, kPeerBound);
    }
};

} // namespace

// Two items are sent and become two sessions: folder A is session 0, the empty file session 1. The
// test follows the frames the server lists, releases the data by hand with outputDrained, and ends
// with the files the server wrote.
TEST(RFBAppleFileTransferUpload, FilesFoldersAndLinksByteExact)
{
    Upload up;
    REQUIRE_APPLE_PEER(up.peer);
    ASSERT_TRUE(up.link.ready());
    const fs::path a = up.folders.local / "A";
    fs::create_directories(a / "C");
    writeFile(a / "b.txt", "bee");
    writeFile(a / "C" / "d", std::string(65536, 'd'));
    // The target is stored as the relative text "b.txt", and the same text has to reach the
    // server, not a resolved path.
    fs::create_symlink("b.txt", a / "link");
    writeFile(up.folders.local / "empty", "");
    struct stat info {};
    // Taken before the transfer, as the time the server reports is compared with the source file's
    // own.
    ASSERT_EQ(lstat((a / "b.txt").c_str(), &info), 0);

    up.link.manager->sendItems(pathsOf({(a).string(), (up.folders.local / "empty").string()}).get(),
                               text("/Users/ann/Desktop").get());
    Lines& lines = up.peer.lines;
    std::string line;
    ASSERT_TRUE(lines.waitFor("FILECOPY field=1 command=2 session=0", &line)) << lines.joined();
    EXPECT_EQ(fieldOf(line, "first"), "0");
    EXPECT_EQ(fieldOf(line, "second"), "0");
    EXPECT_EQ(fieldOf(line, "path"), "/Users/ann/Desktop");
    EXPECT_EQ(fieldOf(line, "zero"), "0");
    ASSERT_TRUE(lines.waitFor("FILECOPY field=1 command=100 session=0", &line)) << lines.joined();
    EXPECT_EQ(fieldOf(line, "length"), "52");
    // The link is not counted.
    EXPECT_EQ(fieldOf(line, "size"), "65539");
    // Each file is rounded up to a multiple of 4096 here: 3 bytes of b.txt count as 4096 and the
    // 65536 of d stay as they are, 69632 together. The plain size above is 3 + 65536 = 65539.
    EXPECT_EQ(fieldOf(line, "padded"), "69632");
    EXPECT_EQ(fieldOf(line, "files"), "2");
    EXPECT_EQ(fieldOf(line, "forks"), "2");
    EXPECT_EQ(fieldOf(line, "folders"), "2");
    // No data before the connection's output drained.
    ASSERT_TRUE(lines.waitFor("FILECOPY field=1 command=101 session=0", nullptr)) << lines.joined();
    // Counting does not wait, so this comes after a 101 frame has been seen, which shows that the
    // session is already past its announcement and is holding the data back.
    EXPECT_EQ(lines.countFrom("FILECOPY field=1 command=102"), 0u);
    up.link.manager->outputDrained();
    // Waited for before the lines are collected: the frames arrive in order on one connection, so
    // the session's items and chunks sent ahead of this one are in the list by then.
    ASSERT_TRUE(lines.waitFor("FILECOPY field=1 command=104 session=0")) << lines.joined();

    std::vector<std::string> items;
    // Keeps the 101 and 102 lines of session 0 and cuts off what stands before "length=". The
    // session is matched with a space on both sides, so that session 1 stays out.
    for (const std::string& l : lines.all())
        if (l.find(" session=0 ") != std::string::npos &&
            (l.find("command=101") != std::string::npos || l.find("command=102") != std::string::npos))
            items.push_back(l.substr(l.find("length=")));
    // Depth first in listing order; the order of b.txt, C and link is the system's.
    std::vector<std::string> names;
    // fieldOf finds a key only behind a space, and the cut above took the one in front of the
    // first key, so it is put back. The folder at the top gives "A@0", the file d inside C gives
    // "d@2".
    for (const std::string& l : items)
        if (l.find(" item ") != std::string::npos) names.push_back(fieldOf(" " + l, "name") + "@" + fieldOf(" " + l, "level"));
    // A, b.txt, C, d and link. A has to be first because a folder is announced before what it
    // contains; the others are looked up wherever they stand.
    ASSERT_EQ(names.size(), 5u) << lines.joined();
    EXPECT_EQ(names[0], "A@0");
    EXPECT_NE(std::find(names.begin(), names.end(), "b.txt@1"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "C@1"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "d@2"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "link@1"), names.end());
    for (const std::string& l : lines.all()) {
        if (l.find(" name=link ") != std::string::npos) {
            EXPECT_EQ(fieldOf(l, "type"), "3");
            // 18 hex digits are the first 9 bytes of the field; what follows them is not compared.
            EXPECT_EQ(fieldOf(l, "finder").substr(0, 18), "736c6e6b7268617080");
            EXPECT_EQ(fieldOf(l, "target"), "b.txt");
        }
        if (l.find(" name=b.txt ") != std::string::npos) {
            EXPECT_EQ(fieldOf(l, "size"), "3");
            // Whole seconds since 1904, read back by the server as the file's own time.
            EXPECT_EQ(fieldOf(l, "mtime"), std::to_string(info.st_mtim.tv_sec));
            // writeFile sets no mode of its own, so this is what a new file gets under a umask of
            // 022.
            EXPECT_EQ(fieldOf(l, "mode"), "644");
        }
    }
    // d goes as one chunk of exactly 64 KiB.
    EXPECT_EQ(lines.countFrom("FILECOPY field=1 command=102 session=0 length=65540 chunk=65536"), 1u) << lines.joined();

    // The server's EndStatus finishes it with the name the server gave.
    ASSERT_TRUE(up.noted("state 4 session 0 errorCode=0 name=A")) << up.notes->lines.joined();
    // The empty file: NewItem of size 0 and no data, once the first session left the list.
    up.link.manager->outputDrained();
    ASSERT_TRUE(lines.waitFor("FILECOPY field=1 command=104 session=1")) << lines.joined();
    // Checked after the 104 frame of session 1, when a chunk sent before it would already have
    // been listed.
    EXPECT_EQ(lines.countFrom("FILECOPY field=1 command=102 session=1"), 0u);
    EXPECT_EQ(readFile(up.folders.uploads / "A" / "C" / "d"), std::string(65536, 'd'));
    EXPECT_EQ(readFile(up.folders.uploads / "A" / "b.txt"), "bee");
    ASSERT_TRUE(up.noted("state 4 session 1 errorCode=0 name=empty")) << up.notes->lines.joined();
}

namespace {

// A command to the server is one line of words parted by spaces. The JSON has spaces, and the
// longer cases have line breaks too, so it travels as hex and stays a single word.
std::string itemsHex(const std::string& json)
{
    return hexOf(json);
}

// Asks the getfattr tool, so the value is read by a program independent of the code under test.
// The value comes without a line break and can be compared as it is; a missing attribute gives "",
// its error message being dropped. The path stands in single quotes and must not contain one.
std::string attributeOf(const fs::path& path)
{
    std::string out;
    const std::string command = "getfattr --only-values -n user.com.apple.progress.fractionCompleted '" +
                                path.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[64];
    // fread returns 0 at the end of the output, which ends the loop; a short last piece is still
    // appended.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Covers the content only, not the mode or the times. A file that is gone hashes like an empty
// one, which still differs from the digest of a file that had content.
std::string checksum(const fs::path& path)
{
    const std::string bytes = readFile(path);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return hexOf(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}

} // namespace

// A download beside an item of its name: the container, the progress attribute after each chunk,
// the move to a free name and the container's removal.
TEST(RFBAppleFileTransferDownload, ContainerProgressAndTheMoveIntoPlace)
{
    HALVANE_REQUIRE_TOOL("getfattr");
    Upload link;
    REQUIRE_APPLE_PEER(link.peer);
    ASSERT_TRUE(link.link.ready());
    // Takes the name the download wants, so the move at the end has to find another one.
    writeFile(link.folders.local / "summary.pdf", "already here");
    link.link.manager->retrieveItems(pathsOf({"/Users/ann/summary.pdf"}).get(), text(link.folders.local.string()).get());
    std::string line;
    ASSERT_TRUE(link.peer.lines.waitFor("FILECOPY field=1 command=1 session=0", &line)) << link.peer.lines.joined();
    EXPECT_EQ(fieldOf(line, "first"), "1");
    EXPECT_EQ(fieldOf(line, "path"), "/Users/ann/summary.pdf");
    // The first notification still carries the wanted name and path although they are taken. The
    // free name shows up only in the last one, after the move.
    ASSERT_TRUE(link.noted("state 0 session 0 name=summary.pdf revealPath=" + (link.folders.local / "summary.pdf").string()))
        << link.notes->lines.joined();

    // 8 bytes are announced and 4 are sent, so the progress stands at 4 / 8 = 0.50. In an item the
    // numbers are the type (1 file, 2 folder, 3 link), then after the name the level and the mode
    // in decimal: 420 is 0644. The last text is a link's target.
    ASSERT_TRUE(link.peer.send("items 0 " + itemsHex(R"([["info", 8], ["item", 1, "summary.pdf", 0, 420, ""],
                                                          ["data", "half"]])")));
    const fs::path container = link.folders.local / "summary.pdf.hvdownload";
    // The attribute is read right after this, so it has to be on the container by the time the
    // notification is out.
    ASSERT_TRUE(link.noted("state 2 session 0 bytesSent=4")) << link.notes->lines.joined();
    EXPECT_TRUE(fs::is_directory(container));
    EXPECT_EQ(attributeOf(container), "0.50");
    // Sent separately and only now: with the rest in the first batch the session could finish and
    // remove the container before it was looked at.
    ASSERT_TRUE(link.peer.send("items 0 " + itemsHex(R"([["data", "full"], ["end"]])")));
    ASSERT_TRUE(link.noted("state 4 session 0 errorCode=0 name=summary 1.pdf revealPath=" +
                           (link.folders.local / "summary 1.pdf").string()))
        << link.notes->lines.joined();
    EXPECT_EQ(readFile(link.folders.local / "summary 1.pdf"), "halffull");
    EXPECT_EQ(readFile(link.folders.local / "summary.pdf"), "already here");
    EXPECT_FALSE(fs::exists(container));
    // The session has to be off the manager's list by the time its final notification has been
    // received.
    EXPECT_EQ(link.link.manager->sessionCount(), 0u);

    // A container of that name already there: the next free one is taken. A tree, compressed.
    fs::create_directory(link.folders.local / "tree.hvdownload");
    // Lies beside `local`, not in it, so the source cannot be mistaken for the copy. Its last
    // component equals that of the requested path, /srv/tree, which the server takes no files
    // from: the download command below names the real folder.
    const fs::path server = link.folders.root / "server" / "tree";
    fs::create_directories(server / "inner");
    // More than the 65536 bytes that an upload puts into one chunk.
    writeFile(server / "one", std::string(70000, '1'));
    writeFile(server / "inner" / "two", "2");
    link.link.manager->retrieveItems(pathsOf({"/srv/tree"}).get(), text(link.folders.local.string()).get());
    ASSERT_TRUE(link.peer.lines.waitFor("FILECOPY field=1 command=1 session=1")) << link.peer.lines.joined();
    ASSERT_TRUE(link.peer.send("download 1 " + server.string() + " compressed"));
    // There is no name key between errorCode and revealPath here, unlike in the download above
    // that had to change its name.
    ASSERT_TRUE(link.noted("state 4 session 1 errorCode=0 revealPath=" + (link.folders.local / "tree").string()))
        << link.notes->lines.joined();
    EXPECT_EQ(readFile(link.folders.local / "tree" / "one"), std::string(70000, '1'));
    EXPECT_EQ(readFile(link.folders.local / "tree" / "inner" / "two"), "2");
    // The folder that was there first is not the session's own and has to outlive its cleanup.
    EXPECT_TRUE(fs::is_directory(link.folders.local / "tree.hvdownload"));
    EXPECT_FALSE(fs::exists(link.folders.local / "tree.hvdownload 1"));
}

// Commands a session cannot take abort it with code 5; later ones are only logged.
TEST(RFBAppleFileTransferDownload, RefusedCommands)
{
    // `items` is what the server is told to send, `log` the message that tells which check stopped
    // the session, as the error code is 5 in all the cases.
    struct Case {
        const char* name;
        std::string items;
        std::string log;
    };
    // A raw entry is a command number and its payload in hex, sent without being made valid first.
    // In the chunk case 00000009 promises 9 bytes and only 3 follow. The cases about a payload
    // send the info first, so that a missing SessionInfo is not what aborts them.
    const Case cases[] = {
        {"end before info", R"([["end"]])", "server sends SessionEnd before SessionInfo."},
        {"unknown command", R"([["raw", 77, ""]])", "unknown FileCopy command 77."},
        {"end status to a receiver", R"([["raw", 200, "00000000"]])", "we are RX, invalid command."},
        {"short payload", R"([["info", 8], ["raw", 101, "0102"]])", "command processing failed!"},
        {"chunk past the payload", R"([["info", 8], ["raw", 102, "00000009616263"]])", "command processing failed!"},
        {"four gigabytes inflated", R"([["info", 8], ["item", 1, "x", 0, 420, ""],
                                        ["raw", 103, "0001ffffffff000000047801"]])", "command processing failed!"},
        {"bytes that do not inflate", R"([["info", 8], ["item", 1, "x", 0, 420, ""],
                                          ["raw", 103, "000100000004000000040102030405"]])", "command processing failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Upload link;
        REQUIRE_APPLE_PEER(link.peer);
        // Has to be in place before the transfer starts, or the message of a quick abort could be
        // missed.
        LogCapture log;
        link.link.manager->retrieveItems(pathsOf({"/srv/x"}).get(), text(link.folders.local.string()).get());
        ASSERT_TRUE(link.peer.lines.waitFor("FILECOPY field=1 command=1 session=0")) << link.peer.lines.joined();
        ASSERT_TRUE(link.peer.send("items 0 " + itemsHex(c.items)));
        ASSERT_TRUE(link.noted("state 3 session 0 errorCode=5")) << link.notes->lines.joined();
        // The message is looked up without waiting, so it has to be logged before the abort is
        // notified. Either level will do, as the cases do not all log at the same one.
        EXPECT_TRUE(log.contains("AFTSession", kYLogLevelWarn, c.log) || log.contains("AFTSession", kYLogLevelInfo, c.log))
            << c.log;
        // An abort on this side is also told to the server, with the same command 5 that a server
        // uses to cancel.
        ASSERT_TRUE(link.peer.lines.waitFor("FILECOPY field=1 command=5 session=0")) << link.peer.lines.joined();
        EXPECT_FALSE(fs::exists(link.folders.local / "x.hvdownload"));
        // A command for the session now is one for a session that is gone.
        ASSERT_TRUE(link.peer.send("items 0 " + itemsHex(R"([["end"]])")));
        // A command without a session causes no notification, so the log is the only sign and has
        // to be waited for.
        EXPECT_TRUE(log.waitForCount("AFTManager", "session with ID 0 not found!", 1, kPeerBound));
    }
}

// A server that gives a download up (the item went, or it will not send it) answers Cancel: the
// session stops with code 5 at once, before its container or with half a file in it, and leaves
// nothing behind instead of waiting for ever.
TEST(RFBAppleFileTransferDownload, TheServersCancelStopsIt)
{
    // The first sequence cancels before anything was announced, the second after 4 of 8 bytes,
    // when a container and a partial file exist.
    for (const char* items : {R"([["raw", 5, ""]])", R"([["info", 8], ["item", 1, "x", 0, 420, ""], ["data", "half"],
                                                         ["raw", 5, ""]])"}) {
        SCOPED_TRACE(items);
        Upload link;
        REQUIRE_APPLE_PEER(link.peer);
        link.link.manager->retrieveItems(pathsOf({"/srv/x"}).get(), text(link.folders.local.string()).get());
        ASSERT_TRUE(link.peer.lines.waitFor("FILECOPY field=1 command=1 session=0")) << link.peer.lines.joined();
        ASSERT_TRUE(link.peer.send("items 0 " + itemsHex(items)));
        ASSERT_TRUE(link.noted("state 3 session 0 errorCode=5")) << link.notes->lines.joined();
        EXPECT_EQ(link.link.manager->sessionCount(), 0u);
        EXPECT_FALSE(fs::exists(link.folders.local / "x.hvdownload"));
        // The partial file must not have been moved to its final name either.
        EXPECT_FALSE(fs::exists(link.folders.local / "x"));
    }
}

// Hostile downloads: nothing outside the container changes, no setuid or setgid lands, the
// session aborts with code 5 and its container goes; a read-only folder with content arrives
// whole with its mode.
TEST(RFBAppleFileTransferDownload, HostileSequencesStayInTheContainer)
{
    // `arrives` tells whether the session has to finish with state 4 or abort with state 3. A case
    // that arrives is still checked for what landed where and with which mode.
    struct Case {
        const char* name;
        std::string items;
        bool arrives;
    };
    // In the two link cases a later item reuses the link's name, so writing through it would reach
    // the outside folder. The modes are decimal: 493 is 0755, 511 is 0777, 365 is 0555, 292 is
    // 0444, and 3583 is 06777, which is 0777 with setuid and setgid.
    const Case cases[] = {
        {"link then file", R"([["info", 4], ["item", 2, "x", 0, 493, ""], ["item", 3, "f", 1, 511, "OUTSIDE/secret"],
                               ["item", 1, "f", 1, 420, ""], ["data", "evil"], ["end"]])", false},
        {"link then folder", R"([["info", 4], ["item", 2, "x", 0, 493, ""], ["item", 3, "d", 1, 511, "OUTSIDE"],
                                 ["item", 2, "d", 1, 493, ""], ["item", 1, "secret", 2, 420, ""], ["data", "evil"], ["end"]])",
         false},
        {"dot dot", R"([["info", 4], ["item", 2, "x", 0, 493, ""], ["item", 1, "..", 1, 420, ""], ["end"]])", false},
        {"a slash b", R"([["info", 4], ["item", 2, "x", 0, 493, ""], ["item", 1, "a/b", 1, 420, ""], ["end"]])", false},
        {"absolute", R"([["info", 4], ["item", 2, "x", 0, 493, ""], ["item", 1, "/etc/x", 1, 420, ""], ["end"]])", false},
        {"setuid", R"([["info", 4], ["item", 2, "x", 0, 3583, ""], ["item", 1, "run", 1, 3583, ""], ["data", "evil"],
                       ["end"]])", true},
        {"a level three deeper", R"([["info", 4], ["item", 2, "x", 0, 493, ""], ["item", 1, "deep", 3, 420, ""],
                                     ["data", "deep"], ["end"]])", true},
        {"read-only folder", R"([["info", 4], ["item", 2, "x", 0, 365, ""], ["item", 2, "sub", 1, 365, ""],
                                 ["item", 1, "kept", 2, 292, ""], ["data", "data"], ["end"]])", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Upload link;
        REQUIRE_APPLE_PEER(link.peer);
        // A neighbour of the download folder, so a changed file here means that something left the
        // container.
        const fs::path outside = link.folders.root / "outside";
        fs::create_directories(outside);
        writeFile(outside / "secret", "precious");
        const std::string before = checksum(outside / "secret");
        std::string items = c.items;
        // Done before the hex encoding, while the placeholder is still readable. Each round
        // searches from the start again, which ends because the inserted path does not contain the
        // capitalised word itself.
        for (size_t at = items.find("OUTSIDE"); at != std::string::npos; at = items.find("OUTSIDE"))
            items.replace(at, 7, outside.string());
        link.link.manager->retrieveItems(pathsOf({"/srv/x"}).get(), text(link.folders.local.string()).get());
        ASSERT_TRUE(link.peer.lines.waitFor("FILECOPY field=1 command=1 session=0")) << link.peer.lines.joined();
        ASSERT_TRUE(link.peer.send("items 0 " + itemsHex(items)));
        if (!c.arrives) {
            ASSERT_TRUE(link.noted("state 3 session 0 errorCode=5")) << link.notes->lines.joined();
            EXPECT_FALSE(fs::exists(link.folders.local / "x.hvdownload"));
            EXPECT_FALSE(fs::exists(link.folders.local / "x"));
        } else {
            ASSERT_TRUE(link.noted("state 4 session 0 errorCode=0")) << link.notes->lines.joined();
        }
        EXPECT_EQ(checksum(outside / "secret"), before);
        // The digest shows only that the secret is unchanged; the count of one entry shows that
        // nothing was added beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
        // The item claims level 3 right after a folder of level 0. It lands directly in that
        // folder, as the levels between were never announced.
        if (std::string(c.name) == "a level three deeper") EXPECT_EQ(readFile(link.folders.local / "x" / "deep"), "deep");
        if (std::string(c.name) == "setuid") {
            struct stat info {};
            ASSERT_EQ(stat((link.folders.local / "x" / "run").c_str(), &info), 0);
            // The mask keeps the setuid, setgid and sticky bits in the comparison: 06777 was sent
            // and 0777 has to be left, for the file as well as for the folder.
            EXPECT_EQ(info.st_mode & 07777, 0777u);
            ASSERT_EQ(stat((link.folders.local / "x").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0777u);
        }
        if (std::string(c.name) == "read-only folder") {
            struct stat info {};
            ASSERT_EQ(stat((link.folders.local / "x" / "sub").c_str(), &info), 0);
            // A folder of mode 0555 takes no new entries from an ordinary user, so this mode and
            // the content below can both be right only if the mode was set after the folder was
            // filled.
            EXPECT_EQ(info.st_mode & 07777, 0555u);
            ASSERT_EQ(stat((link.folders.local / "x").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0555u);
            EXPECT_EQ(readFile(link.folders.local / "x" / "sub" / "kept"), "data");
            // Opened up again so the test's home can be removed.
            chmod((link.folders.local / "x").c_str(), 0755);
            chmod((link.folders.local / "x" / "sub").c_str(), 0755);
        }
    }
}

// A transmitting session refuses what only a receiver takes, and a progress report cut short.
TEST(RFBAppleFileTransferUpload, CommandsAnUploadRefuses)
{
    struct Case {
        const char* name;
        std::string items;
        std::string log;
    };
    // The data entry is what a server sends in a download; here this side is the sender. The
    // status case has a payload of 3 bytes.
    const Case cases[] = {
        {"file data", R"([["data", "x"]])", "we are TX, invalid command."},
        {"receiver status of 3 bytes", R"([["raw", 300, "010203"]])", "command processing failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Upload up;
        REQUIRE_APPLE_PEER(up.peer);
        // 200000 bytes would need four chunks, three of 65536 and one of 3392. None of them can
        // go, as this test never calls outputDrained, so the session is still waiting when the
        // refused command arrives.
        writeFile(up.folders.local / "big", std::string(200000, 'b'));
        LogCapture log;
        up.link.manager->sendItems(pathsOf({(up.folders.local / "big").string()}).get(), text("/tmp").get());
        ASSERT_TRUE(up.peer.lines.waitFor("FILECOPY field=1 command=101 session=0")) << up.peer.lines.joined();
        ASSERT_TRUE(up.peer.send("items 0 " + itemsHex(c.items)));
        ASSERT_TRUE(up.noted("state 3 session 0 errorCode=5")) << up.notes->lines.joined();
        EXPECT_TRUE(log.contains("AFTSession", kYLogLevelWarn, c.log));
        // Waited for before the count below, so that a chunk sent ahead of the cancel would have
        // been listed.
        ASSERT_TRUE(up.peer.lines.waitFor("FILECOPY field=1 command=5 session=0")) << up.peer.lines.joined();
        // The thread stopped before any data went.
        EXPECT_EQ(up.peer.lines.countFrom("FILECOPY field=1 command=102"), 0u);
    }
}
