/*
 * Both public questions end in one private function, which reads a single line from the terminal
 * into a fixed buffer and copies it out; they differ in echo and leading text.
 */
#include "HVTerminal.h"

#include "RizuDuvadudova/Platform/Linux/YTerminalReader.h"

#include <string.h>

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
    YTerminalReadOptions options;
    options.hidden = hidden;
    options.returnEndsLine = true;
    // The question's last line ends before the prompt starts its own.
    const std::string lead = text.empty() || text.back() == '\n' ? text : text + '\n';
    char line[1024];
    const YTerminalReadResult read = YTerminalReader::readLine(options, lead + prompt, line, sizeof line);
    answer->reserve(read.length + 1);
    answer->assign(line, read.length);
    ::explicit_bzero(line, sizeof line);
    // An ended line counts even when empty; one that was not ended counts only if some bytes
    // arrived.
    return read.opened && (read.ended || !answer->empty());
}
