/*
 * Checks the line reader on piped standard input and on real pseudo-terminals. PipedStandardInput
 * and readInto cover line ends and buffer limits in the test process itself. Tests that depend on
 * a controlling terminal fork, because a process must start a new session to lose or gain one; the
 * child does the reading and reports through its exit code. On a pseudo-terminal the parent holds
 * the master end, where it types as a user would and collects in a string what the screen would
 * show.
 */
#include "RizuDuvadudova/Platform/Linux/YTerminalReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Source = YTerminalReadOptions::Source;

// Standard input replaced by a pipe holding `bytes` (then its end) for the life of the object.
class PipedStandardInput {
public:
    explicit PipedStandardInput(const std::string& bytes)
    {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        // Written before anyone reads, so the bytes must fit the pipe's buffer or this would
        // block. Closing the write end next makes the reader meet the end of input after them.
        EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(ends[1]);
        // The real standard input is kept under another number, so that the destructor can put it
        // back for the tests that follow.
        saved_ = dup(STDIN_FILENO);
        dup2(ends[0], STDIN_FILENO);
        close(ends[0]);
    }
    ~PipedStandardInput()
    {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }

private:
    int saved_ = -1;
};

// The capacity may be at most 64, the size of the local buffer. The string is built from the
// reported length because the reader writes no terminator.
std::string readInto(const YTerminalReadOptions& options, size_t capacity, YTerminalReadResult* result)
{
    char buffer[64];
    *result = YTerminalReader::readLine(options, "", buffer, capacity);
    return std::string(buffer, result->length);
}

// Waits up to 30 s for `text` on the descriptor, adding what comes to `seen`.
bool waitFor(int descriptor, const std::string& text, std::string* seen)
{
    // 300 rounds of at most 100 ms make up the 30 s. The text already in seen is searched first,
    // so a match there returns without reading.
    for (int round = 0; round < 300 && seen->find(text) == std::string::npos; ++round) {
        pollfd ready{descriptor, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char chunk[256];
        const ssize_t got = read(descriptor, chunk, sizeof chunk);
        // On Linux, reading the master fails once the other end is closed everywhere, so a child
        // that has gone ends the wait early.
        if (got <= 0) return false;
        seen->append(chunk, size_t(got));
    }
    return seen->find(text) != std::string::npos;
}

// Starts `child` in a new session whose controlling terminal is a new pseudo-terminal; its exit
// code is the child's result. The master end comes back, -1 on failure.
template <class Child> int forkOnNewTerminal(pid_t* pid, Child child)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    // ptsname returns a static buffer, so the name is copied, and this is done before the fork so
    // that the child has it.
    const std::string slaveName = ptsname(master);
    *pid = fork();
    if (*pid == 0) {
        // Only a session leader without a controlling terminal can take one with TIOCSCTTY, so
        // setsid has to come first.
        setsid();
        const int slave = open(slaveName.c_str(), O_RDWR);
        if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(2);
        // _exit leaves the child without running the test program's exit handlers or flushing its
        // copied output buffers. Code 2 above marks a failed setup, apart from the child's own 0
        // or 1.
        _exit(child(slave));
    }
    return *pid > 0 ? master : -1;
}

int exitCode(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal gives 128 plus its number, as shells do: signal 9 gives 137,
    // which cannot be taken for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

TEST(YTerminalReader, LineEndsAndLongLinesFollowTheOptions)
{
    // One input read twice with the same options: first and firstEnded describe the first read,
    // and second is what the next read finds, which shows how much the first one consumed.
    struct Case {
        const char* input;
        bool returnEndsLine;
        bool dropRestOfLongLine;
        size_t capacity;
        const char* first;
        bool firstEnded;
        const char* second;
    };
    // The first two rows differ only in whether the carriage return ends the line. The next two
    // fill a buffer of 4: either "ij" stays for the second read, or it is dropped up to the
    // newline and "kl" follows. The last is plain end of input, with an empty result and ended
    // false.
    const Case cases[] = {
        {"ab\rcd\nef", false, false, 16, "ab\rcd", true, "ef"},
        {"ab\rcd\nef", true, false, 16, "ab", true, "cd"},
        {"efghij\nkl", false, false, 4, "efgh", false, "ij"},
        {"efghij\nkl", false, true, 4, "efgh", true, "kl"},
        {"", false, false, 4, "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        PipedStandardInput input(c.input);
        YTerminalReadOptions options;
        options.source = Source::StandardInput;
        options.returnEndsLine = c.returnEndsLine;
        options.dropRestOfLongLine = c.dropRestOfLongLine;
        YTerminalReadResult result;
        EXPECT_EQ(readInto(options, c.capacity, &result), c.first);
        EXPECT_TRUE(result.opened);
        EXPECT_FALSE(result.failed);
        EXPECT_EQ(result.ended, c.firstEnded);
        // The same pipe is still standard input, so this read starts at the first byte the
        // previous one left.
        EXPECT_EQ(readInto(options, c.capacity, &result), c.second);
    }
}

TEST(YTerminalReader, WithoutAControllingTerminalOnlyTheFallbackReads)
{
    // The session change happens in a child so that the test process keeps its own terminal.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setsid(); // a new session has no controlling terminal
        PipedStandardInput input("typed\n");
        YTerminalReadOptions options;
        YTerminalReadResult result;
        // The default source is the controlling terminal alone, so this read must not open
        // anything. It must not take bytes from the pipe either, or the second read would not find
        // "typed".
        const bool refused = readInto(options, 16, &result).empty() && !result.opened;
        options.source = Source::TerminalOrStandardInput;
        const bool fellBack = readInto(options, 16, &result) == "typed" && result.opened && result.ended;
        // The outcome travels as the exit code, since an expectation failing in the child would
        // not be counted by the parent.
        _exit(refused && fellBack ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(YTerminalReader, HiddenLineIsNotEchoedOnTheControllingTerminal)
{
    pid_t child = -1;
    // The child reads a hidden line and then a visible one through the default source, /dev/tty,
    // and writes its verdict to the same terminal.
    const int master = forkOnNewTerminal(&child, [](int slave) {
        char buffer[32];
        YTerminalReadOptions options;
        YTerminalReadResult hidden = YTerminalReader::readLine(options, "First: ", buffer, sizeof buffer);
        const bool hiddenRead = std::string(buffer, hidden.length) == "s3cret" && hidden.ended;
        options.hidden = false;
        YTerminalReadResult shown = YTerminalReader::readLine(options, "Second: ", buffer, sizeof buffer);
        const bool shownRead = std::string(buffer, shown.length) == "shown" && shown.ended;
        const std::string report = hiddenRead && shownRead ? "read both\n" : "read wrong\n";
        return write(slave, report.data(), report.size()) > 0 ? 0 : 1;
    });
    ASSERT_GE(master, 0);
    std::string seen;
    // Typing starts only after the prompt appears, because the reader discards earlier input when
    // it changes the mode.
    EXPECT_TRUE(waitFor(master, "First: ", &seen));
    ASSERT_EQ(write(master, "s3cret\n", 7), 7);
    EXPECT_TRUE(waitFor(master, "Second: ", &seen));
    // The hidden line's newline shows, written by the reader once the settings are back.
    EXPECT_EQ(seen, "First: \r\nSecond: ");
    ASSERT_EQ(write(master, "shown\n", 6), 6);
    EXPECT_TRUE(waitFor(master, "read ", &seen));
    waitFor(master, "\n", &seen);
    close(master);
    EXPECT_EQ(exitCode(child), 0);
    // The second line was read with echo on, so the typed text is on the screen. The terminal
    // turns each newline into a carriage return and newline on output.
    EXPECT_EQ(seen.substr(seen.find("Second: ")), "Second: shown\r\nread both\r\n");
}

TEST(YTerminalReader, AHiddenLineEndedWithoutNewlineGetsOneOnlyWhenTheReaderWritesIt)
{
    // Ended by the end of input (two end-of-file characters), no newline is typed: the terminal
    // echoes none, and only the reader that writes its own newline shows one.
    for (const bool terminalEchoesNewline : {false, true}) {
        SCOPED_TRACE(terminalEchoesNewline);
        pid_t child = -1;
        const int master = forkOnNewTerminal(&child, [terminalEchoesNewline](int slave) {
            char buffer[32];
            YTerminalReadOptions options;
            options.terminalEchoesNewline = terminalEchoesNewline;
            const YTerminalReadResult read = YTerminalReader::readLine(options, "Secret: ", buffer, sizeof buffer);
            const bool right = std::string(buffer, read.length) == "ab" && !read.ended && read.opened;
            // The counts 5 and 6 are the lengths of "done\n" and "wrong\n".
            return write(slave, right ? "done\n" : "wrong\n", right ? 5 : 6) > 0 ? 0 : 1;
        });
        ASSERT_GE(master, 0);
        std::string seen;
        EXPECT_TRUE(waitFor(master, "Secret: ", &seen));
        // The first end-of-file character hands the pending "ab" to the reader; the second comes
        // on an empty line, makes read return 0 and so ends the input.
        ASSERT_EQ(write(master, "ab\x04\x04", 4), 4);
        EXPECT_TRUE(waitFor(master, "\n", &seen) && waitFor(master, "done", &seen)) << seen;
        close(master);
        EXPECT_EQ(exitCode(child), 0);
        // What stands before "done" shows who wrote a newline: nothing follows the prompt when it
        // is left to the terminal, and "\r\n" does when the reader adds its own.
        EXPECT_EQ(seen.substr(0, seen.find("done")), terminalEchoesNewline ? "Secret: " : "Secret: \r\n");
    }
}
