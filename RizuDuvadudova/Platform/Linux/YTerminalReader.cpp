/*
 * Reads one line from the terminal or standard input, with echo off for a secret, and puts the
 * settings back. readLine chooses the descriptors, changes the terminal mode, prompts, reads,
 * restores and closes, in that order. One global record links it to the signal handler: with
 * restoreOnSignal, readLine leaves the saved settings there, and terminalReaderRestoreOnSignal
 * applies them if a signal comes while echo is off. The handler has to be installed first through
 * restoreOnFatalSignals. Since there is a single record, one read at a time can be covered.
 */
#include "RizuDuvadudova/Platform/Linux/YTerminalReader.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Shared with the signal handler: the settings to restore while echo is off.
struct YTerminalReaderSignalState {
    // Meaningful only while echoOff is set; readLine fills it and the descriptor before raising
    // that flag.
    termios saved;
    volatile sig_atomic_t echoOff;
    volatile sig_atomic_t descriptor;
};
YTerminalReaderSignalState terminalReaderSignalState = {{}, 0, -1};

const int kYTerminalReaderSignals[] = {SIGABRT, SIGALRM, SIGBUS,  SIGFPE,  SIGHUP,    SIGILL,  SIGINT,  SIGKILL,
                                       SIGPIPE, SIGQUIT, SIGSEGV, SIGSTOP, SIGTERM,   SIGTSTP, SIGTTIN, SIGTTOU,
                                       SIGUSR1, SIGUSR2, SIGPROF, SIGSYS,  SIGVTALRM, SIGTRAP, SIGXCPU, SIGXFSZ};

// Puts the terminal back if a covered read is under way, then lets the signal have its default
// effect by restoring the default action and raising it again. The process thus ends or stops with
// the signal's own status.
void terminalReaderRestoreOnSignal(int signal)
{
    YTerminalReaderSignalState& state = terminalReaderSignalState;
    if (state.echoOff && state.descriptor >= 0) {
        tcsetattr(state.descriptor, TCSAFLUSH, &state.saved);
        state.echoOff = 0;
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    // A signal is blocked while its handler runs, so without this the raised one would stay
    // pending until the handler returned.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
}

void terminalReaderWrite(int descriptor, std::string_view text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(descriptor, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return; // the prompt is a courtesy: reading goes on without it
        // write may take only part of the text; the next round goes on from the first byte not yet
        // written.
        done += size_t(n);
    }
}

// Reads a byte at a time so that nothing beyond the line end is taken from the descriptor, and the
// next read finds the following line whole.
void terminalReaderReadBytes(int descriptor, const YTerminalReadOptions& options, char* buffer, size_t capacity,
                             YTerminalReadResult* result)
{
    char c = 0;
    for (;;) {
        // Tested before reading, so a full buffer takes no further byte. With capacity 4, "efghij"
        // gives "efgh" with ended false and leaves "ij" unread; a capacity of 0 returns at once.
        if (result->length == capacity && !options.dropRestOfLongLine) break;
        const ssize_t got = read(descriptor, &c, 1);
        if (got < 0) {
            if (errno == EINTR) continue;
            result->failed = true;
            result->error = errno;
            break;
        }
        // End of input is neither a line end nor a failure: ended and failed both stay false, and
        // the bytes so far are kept.
        if (got == 0) break;
        if (c == '\n' || (c == '\r' && options.returnEndsLine)) {
            result->ended = true;
            break;
        }
        if (result->length < capacity) buffer[result->length++] = c;
    }
    // A plain memset could be dropped by the optimiser because c is not used again.
    explicit_bzero(&c, sizeof c);
}

// The descriptors to read and prompt on; -1 when the options allow no source here. `opened` is
// the terminal descriptor to close afterwards.
bool terminalReaderSource(const YTerminalReadOptions& options, int* input, int* output, int* opened)
{
    *input = STDIN_FILENO;
    *output = STDERR_FILENO;
    *opened = options.source == YTerminalReadOptions::Source::StandardInput
                  ? -1
                  : open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Both directions use the terminal, so the prompt is seen even when standard input or standard
    // error is redirected.
    if (*opened >= 0) *input = *output = *opened;
    // False only when /dev/tty did not open and the source is Terminal; in the other cases
    // standard input serves.
    return *opened >= 0 || options.source != YTerminalReadOptions::Source::Terminal;
}

void terminalReaderRestore(int descriptor, const YTerminalReadOptions& options, const termios& saved)
{
    // TCSAFLUSH throws away input not yet read, while TCSANOW leaves typed-ahead bytes for the
    // next read.
    tcsetattr(descriptor, options.flushWhenRestored ? TCSAFLUSH : TCSANOW, &saved);
    if (options.restoreOnSignal) {
        // Cleared after the settings are back, so a signal arriving in between still restores
        // them; doing so twice changes nothing.
        terminalReaderSignalState.echoOff = 0;
        terminalReaderSignalState.descriptor = -1;
    }
}

} // namespace

YTerminalReadResult YTerminalReader::readLine(const YTerminalReadOptions& options, std::string_view prompt,
                                              char* buffer, size_t capacity)
{
    YTerminalReadResult result;
    int input = -1, output = -1, opened = -1;
    if (!terminalReaderSource(options, &input, &output, &opened)) return result;
    termios saved{};
    // Standard input that is not a terminal is read as it is; the controlling terminal must be one.
    const bool isTerminal = tcgetattr(input, &saved) == 0;
    if (!isTerminal && options.source == YTerminalReadOptions::Source::Terminal) {
        close(opened);
        return result;
    }
    if (isTerminal) {
        termios mode = saved;
        // In canonical mode the terminal driver handles erase keys and end-of-file, so the reader
        // receives finished input.
        mode.c_lflag |= ICANON;
        if (options.hidden) {
            mode.c_lflag &= ~tcflag_t(ECHO);
            // ECHONL echoes the newline even with ECHO off.
            if (options.terminalEchoesNewline) mode.c_lflag |= ECHONL;
        }
        if (options.restoreOnSignal) {
            terminalReaderSignalState.saved = saved;
            terminalReaderSignalState.descriptor = input;
        }
        // Typed-ahead bytes are dropped before the prompt shows, never after: an answer typed as
        // soon as the prompt appears is kept. A secret is never read with echo left on.
        if (tcsetattr(input, TCSAFLUSH, &mode) != 0) {
            result.failed = true;
            result.error = errno;
            if (options.restoreOnSignal) terminalReaderSignalState.descriptor = -1;
            if (opened >= 0) close(opened);
            return result;
        }
        if (options.restoreOnSignal && options.hidden) terminalReaderSignalState.echoOff = 1;
    }
    result.opened = true;
    terminalReaderWrite(output, prompt);
    terminalReaderReadBytes(input, options, buffer, capacity, &result);
    if (isTerminal) {
        terminalReaderRestore(input, options, saved);
        // The typed newline was not shown, so one is written to keep later output off the prompt's
        // line. It follows the read however that ended.
        if (options.hidden && !options.terminalEchoesNewline) terminalReaderWrite(output, "\n");
    }
    if (opened >= 0) close(opened);
    return result;
}

void YTerminalReader::restoreOnFatalSignals()
{
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    for (int signal : kYTerminalReaderSignals) {
        struct sigaction current = {};
        // An ignored signal stays ignored, such as SIGHUP under nohup; an earlier handler is
        // replaced.
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = terminalReaderRestoreOnSignal;
        // The other signals wait while the handler runs, so it is not interrupted halfway through
        // the restore.
        sigfillset(&action.sa_mask);
        sigaction(signal, &action, nullptr); // fails for SIGKILL and SIGSTOP, as it must
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}
