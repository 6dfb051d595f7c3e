#pragma once
// Questions a command-line job asks on the controlling terminal (/dev/tty), never on standard
// input or output, which may be pipes. Each answer is one line; without a terminal nothing is
// asked and the call says so at once, so a job under a service or a pipe never waits.

#include <string>

class HVTerminal {
public:
    // Asks with echo off (a password). The typed bytes go through one fixed buffer that is wiped
    // once they are handed over. False when there is no terminal or nothing could be read.
    static bool askHidden(const char* prompt, std::string* answer);
    // Asks with echo on, after the lines of `text` (a question that needs explaining); the prompt
    // starts a line of its own.
    static bool askLine(const std::string& text, const char* prompt, std::string* answer);

private:
    static bool ask(const std::string& text, const char* prompt, bool hidden, std::string* answer);
};
