#include "RDP/encoding/HrdpTerminal.h"

#include "RizuDuvadudova/Platform/Linux/YTerminalReader.h"

#include <cerrno>

char* hrdp_passphrase_read(const char* prompt, char* buffer, size_t size, BOOL fromStdin)
{
    if (size == 0 || !buffer) {
        errno = EINVAL;
        return nullptr;
    }
    YTerminalReadOptions options;
    options.source = fromStdin ? YTerminalReadOptions::Source::StandardInput
                               : YTerminalReadOptions::Source::TerminalOrStandardInput;
    options.dropRestOfLongLine = true;
    options.flushWhenRestored = true;
    options.terminalEchoesNewline = true; // the newline is still echoed
    options.restoreOnSignal = true;
    const YTerminalReadResult read = YTerminalReader::readLine(options, prompt ? prompt : "", buffer, size - 1);
    if (!read.opened || read.failed) {
        errno = read.error;
        return nullptr;
    }
    buffer[read.length] = '\0';
    return buffer;
}

int hrdp_handle_signals()
{
    YTerminalReader::restoreOnFatalSignals();
    return 0;
}
