#include "HVTerminal.h"

#include <fcntl.h>
#include <string.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

namespace {

void hvTerminalWrite(int tty, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(tty, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

// One line up to its end or the buffer's size; true when a line end or any byte came.
bool hvTerminalReadLine(int tty, std::string* answer)
{
    char line[1024];
    size_t length = 0;
    char c = 0;
    bool ended = false;
    while (length < sizeof line && ::read(tty, &c, 1) == 1) {
        if (c == '\n' || c == '\r') {
            ended = true;
            break;
        }
        line[length++] = c;
    }
    answer->reserve(length + 1);
    answer->assign(line, length);
    ::explicit_bzero(line, sizeof line);
    ::explicit_bzero(&c, sizeof c);
    return ended || !answer->empty();
}

} // namespace

bool HVTerminal::askHidden(const char* prompt, std::string* answer)
{
    return ask("", prompt, true, answer);
}

bool HVTerminal::askLine(const std::string& text, const char* prompt, std::string* answer)
{
    return ask(text, prompt, false, answer);
}

bool HVTerminal::ask(const std::string& text, const char* prompt, bool hidden, std::string* answer)
{
    answer->clear();
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    termios saved{};
    if (::tcgetattr(tty, &saved) != 0) {
        ::close(tty);
        return false;
    }
    termios mode = saved;
    mode.c_lflag |= ICANON;
    if (hidden) mode.c_lflag &= ~tcflag_t(ECHO);
    // Typed-ahead bytes are dropped before the prompt shows, never after: an answer typed as soon
    // as the prompt appears is kept.
    ::tcsetattr(tty, TCSAFLUSH, &mode);
    hvTerminalWrite(tty, text + prompt);
    const bool read = hvTerminalReadLine(tty, answer);
    ::tcsetattr(tty, TCSANOW, &saved);
    if (hidden) hvTerminalWrite(tty, "\n");
    ::close(tty);
    return read;
}
