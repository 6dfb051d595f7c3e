#include "RDP/encoding/HrdpTerminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Shared with the signal handler: the settings to restore while echo is off.
struct TerminalState {
    termios saved;
    volatile sig_atomic_t echoOff;
    volatile sig_atomic_t descriptor;
};
TerminalState terminalState = {{}, 0, -1};

const int kSignals[] = {SIGABRT, SIGALRM, SIGBUS,  SIGFPE,  SIGHUP,  SIGILL,  SIGINT,    SIGKILL,
                        SIGPIPE, SIGQUIT, SIGSEGV, SIGSTOP, SIGTERM, SIGTSTP, SIGTTIN,   SIGTTOU,
                        SIGUSR1, SIGUSR2, SIGPROF, SIGSYS,  SIGTRAP, SIGVTALRM, SIGXCPU, SIGXFSZ};

void restoreTerminal(int signal)
{
    if (terminalState.echoOff && terminalState.descriptor >= 0) {
        tcsetattr(terminalState.descriptor, TCSAFLUSH, &terminalState.saved);
        terminalState.echoOff = 0;
    }
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
}

// Reads characters one at a time to a newline or the end; false on a read error.
bool readLine(int descriptor, char* buffer, size_t size)
{
    size_t kept = 0;
    for (;;) {
        char c;
        const ssize_t got = read(descriptor, &c, 1);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0 || c == '\n') break;
        if (kept + 1 < size) buffer[kept++] = c;
    }
    buffer[kept] = '\0';
    return true;
}

} // namespace

char* hrdp_passphrase_read(const char* prompt, char* buffer, size_t size, BOOL fromStdin)
{
    if (size == 0 || !buffer) {
        errno = EINVAL;
        return nullptr;
    }
    int input = STDIN_FILENO, output = STDERR_FILENO;
    int terminal = fromStdin ? -1 : open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal >= 0) input = output = terminal;
    termios settings;
    const bool isTerminal = tcgetattr(input, &settings) == 0;
    if (isTerminal) {
        terminalState.saved = settings;
        terminalState.descriptor = input;
        settings.c_lflag &= tcflag_t(~ECHO);
        settings.c_lflag |= ECHONL; // the newline is still echoed
        if (tcsetattr(input, TCSAFLUSH, &settings) != 0) {
            const int error = errno;
            if (terminal >= 0) close(terminal);
            errno = error;
            return nullptr;
        }
        terminalState.echoOff = 1;
    }
    if (prompt && write(output, prompt, strlen(prompt)) < 0) {
        // The prompt is a courtesy: reading goes on without it.
    }
    const bool read = readLine(input, buffer, size);
    const int error = errno;
    if (isTerminal) {
        tcsetattr(input, TCSAFLUSH, &terminalState.saved);
        terminalState.echoOff = 0;
        terminalState.descriptor = -1;
    }
    if (terminal >= 0) close(terminal);
    if (!read) {
        errno = error;
        return nullptr;
    }
    return buffer;
}

int hrdp_handle_signals()
{
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    for (int signal : kSignals) {
        struct sigaction current = {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = restoreTerminal;
        sigfillset(&action.sa_mask);
        sigaction(signal, &action, nullptr); // fails for SIGKILL and SIGSTOP, as it must
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return 0;
}
