/*
 * Feeds the screenshot command URLs it has to turn down and checks what it prints to standard
 * error. A table pairs each URL with words its message must contain. The loop hands each URL to a
 * helper that points descriptor 2 at a file for the length of the run, then checks the exit
 * status, the shape and length of the text, and fragments that must not appear.
 */
#include "Client/Desktop/Sources/App/Screenshot/HVScreenshotCommand.h"

#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct CommandRun {
    int status = -1;
    std::string output;
};

// Runs the job on the URL with its standard error caught in a file.
CommandRun runCommand(const std::string& url)
{
    const std::string caught = halvane::test::testHome() + "/stderr.txt";
    const std::string picture = halvane::test::testHome() + "/shot.png";
    // Anything still buffered belongs to the real standard error, so it goes out before descriptor
    // 2 is swapped.
    std::fflush(stderr);
    const int saved = ::dup(2);
    // O_TRUNC drops the text of the previous case, so each run is judged on its own output.
    const int file = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(file, 2);
    ::close(file);
    CommandRun run;
    run.status = YMake<HVScreenshotCommand>(url, picture)->run(10.0);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::ifstream in(caught);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

} // namespace

// Every URL the job cannot use ends it with exit status 1 and one line in words: no internal
// dump of an error object, no bare code, no password, and not the whole of a huge URL.
TEST(HVScreenshotCommand, EachBadURLFailsWithOneLineInWords)
{
    // A port nobody listens on, so the connection attempt itself is refused.
    const std::string closed = std::to_string(halvane::test::freeLoopbackPort());
    const struct {
        std::string url;
        const char* said;
    } cases[] = {
        {"vnc://:34001", "cannot read the URL \"vnc://:34001\": host is not set"},
        {"vnc://127.0.0.1:0", "the port is outside 1 to 65535"},
        {"rdp://127.0.0.1:65536", "the port is outside 1 to 65535"},
        {"halvane://127.0.0.1:99999999999?type=vnc", "the port is outside 1 to 65535"},
        {"vnc://[::1]:0", "the port is outside 1 to 65535"},
        {"vnc://" + std::string(10000, 'a') + ":5900", "the host name is longer than 253 characters"},
        {"vnc://:hunter2@127.0.0.1:0", "the port is outside 1 to 65535"},
        {"ftp://127.0.0.1/", "ftp://127.0.0.1/"},
        {"no url at all", "cannot read the URL \"no url at all\""},
        {"vnc://127.0.0.1:" + closed, "the connection was refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 60));
        CommandRun run = runCommand(c.url);
        EXPECT_EQ(run.status, 1);
        ASSERT_FALSE(run.output.empty());
        // The first newline must also be the last character. On empty output both sides would be
        // npos and match, which is why emptiness is ruled out first.
        EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
        EXPECT_EQ(run.output.rfind("halvane: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        // This bound matters for the 10000-letter host, which must not be echoed whole.
        EXPECT_LT(run.output.size(), 400u);
        for (const char* never : {"<Y", "YMutableDictionary", "kYError", "error -", "Unknown", "hunter2"})
            EXPECT_EQ(run.output.find(never), std::string::npos) << never << " in " << run.output;
    }
}
