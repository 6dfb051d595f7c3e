#pragma once
// One line typed on a terminal, with echo off for a secret and the terminal's settings put back
// afterwards. Its callers differ in where they read when there is no terminal, in what ends a
// line, in what becomes of a line longer than the buffer and of bytes typed after it, in how the
// newline of a hidden line shows, and in whether a fatal signal while echo is off must put the
// terminal back: each of those is an option.

#include <cstddef>
#include <string_view>

struct YTerminalReadOptions {
    enum class Source {
        Terminal,                // the controlling terminal (/dev/tty) only; without one nothing is read
        TerminalOrStandardInput, // without a controlling terminal, standard input (prompt on standard error)
        StandardInput,           // standard input always, the prompt on standard error
    };
    Source source = Source::Terminal;
    // Echo off while the line is typed.
    bool hidden = true;
    // A carriage return ends the line as a newline does.
    bool returnEndsLine = false;
    // Past the buffer's capacity the rest of the line is read and dropped; otherwise reading stops
    // once the buffer is full and the rest stays unread.
    bool dropRestOfLongLine = false;
    // Bytes typed after the line are dropped when the settings are put back.
    bool flushWhenRestored = false;
    // For a hidden line, the terminal echoes the typed newline itself; otherwise a newline is
    // written once the settings are back.
    bool terminalEchoesNewline = false;
    // While echo is off, the settings are left where the handlers of restoreOnFatalSignals find
    // them, so that a fatal or stopping signal puts the terminal back before it takes effect.
    bool restoreOnSignal = false;
};

struct YTerminalReadResult {
    bool opened = false;   // a source was found and, for a terminal, set up
    bool ended = false;    // a line end came (not the end of input or a full buffer)
    bool failed = false;   // a read error; `error` holds its errno
    int error = 0;
    size_t length = 0;     // the bytes kept in the buffer (no terminator is written)
};

class YTerminalReader {
public:
    // Writes the prompt and reads one line, keeping at most `capacity` bytes in `buffer`. An
    // interrupted read is taken up again. The byte being read is wiped from the stack afterwards;
    // the buffer is the caller's to wipe.
    static YTerminalReadResult readLine(const YTerminalReadOptions& options, std::string_view prompt,
                                        char* buffer, size_t capacity);
    // Installs the terminal-restoring handler for the fatal and stopping signals not ignored now;
    // reads made with `restoreOnSignal` are the ones it restores.
    static void restoreOnFatalSignals();
};
