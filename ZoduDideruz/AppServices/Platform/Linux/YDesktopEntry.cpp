#include "ZoduDideruz/AppServices/Platform/Linux/YDesktopEntry.h"

#include "RizuDuvadudova/YResult.h"

namespace {

const char* const kMainGroup = "[Desktop Entry]";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isKeyCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Inside double quotes these four are written with a backslash before them.
bool isQuotedEscape(char c)
{
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

} // namespace

bool YDesktopEntry::nextLine(const std::string& text, size_t& at, Line& line)
{
    if (at >= text.size()) return false;
    size_t newline = text.find('\n', at);
    line.begin = at;
    line.end = newline == std::string::npos ? text.size() : newline;
    at = newline == std::string::npos ? text.size() : newline + 1;
    return true;
}

bool YDesktopEntry::isBlankOrComment(const std::string& text, const Line& line)
{
    size_t at = line.begin;
    while (at < line.end && isBlank(text[at]))
        ++at;
    return at == line.end || text[at] == '#';
}

bool YDesktopEntry::isGroupHeader(const std::string& text, const Line& line)
{
    if (line.end - line.begin < 3 || text[line.begin] != '[' || text[line.end - 1] != ']') return false;
    for (size_t at = line.begin + 1; at + 1 < line.end; ++at) {
        char c = text[at];
        if (c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

bool YDesktopEntry::splitEntry(const std::string& text, const Line& line, std::string& key, std::string& value)
{
    size_t at = line.begin;
    while (at < line.end && isKeyCharacter(text[at]))
        ++at;
    if (at == line.begin) return false;
    // A localised key carries its locale in brackets.
    if (at < line.end && text[at] == '[') {
        size_t close = text.find(']', at);
        if (close == std::string::npos || close >= line.end || close == at + 1) return false;
        at = close + 1;
    }
    key.assign(text, line.begin, at - line.begin);
    while (at < line.end && isBlank(text[at]))
        ++at;
    if (at == line.end || text[at] != '=') return false;
    ++at;
    while (at < line.end && isBlank(text[at]))
        ++at;
    value.assign(text, at, line.end - at);
    return true;
}

YResult YDesktopEntry::walkMainGroup(const std::string& text, const EntryVisitor& visit, size_t& groupEnd)
{
    bool seenGroup = false;
    bool inMainGroup = false;
    groupEnd = std::string::npos;
    size_t at = 0;
    Line line{};
    while (nextLine(text, at, line)) {
        if (isBlankOrComment(text, line)) continue;
        if (isGroupHeader(text, line)) {
            inMainGroup = !seenGroup && text.compare(line.begin, line.end - line.begin, kMainGroup) == 0;
            if (!seenGroup && !inMainGroup) return kYResultFail;
            seenGroup = true;
            if (inMainGroup) groupEnd = line.end;
            continue;
        }
        std::string key;
        std::string value;
        if (!seenGroup || !splitEntry(text, line, key, value)) return kYResultFail;
        if (!inMainGroup) continue;
        groupEnd = line.end;
        visit(key, value, line);
    }
    return seenGroup ? kYResultOK : kYResultFail;
}

YResult YDesktopEntry::programOfEntry(const std::string& text, std::string& program)
{
    if (text.size() > kLongestEntry) return kYResultOverflow;
    if (text.find('\0') != std::string::npos) return kYResultFail;
    bool foundExec = false;
    std::string exec;
    size_t groupEnd = 0;
    YResult walked = walkMainGroup(
        text,
        [&](const std::string& key, const std::string& value, const Line&) {
            if (key == "Exec" && !foundExec) {
                foundExec = true;
                exec = value;
            }
        },
        groupEnd);
    if (walked != kYResultOK) return walked;
    if (!foundExec) return kYResultNotFound;
    std::string unescaped;
    if (!unescapeString(exec, unescaped) || !firstExecWord(unescaped, program)) return kYResultInvalidArguments;
    return kYResultOK;
}

YResult YDesktopEntry::setKey(std::string& text, const std::string& key, const std::string& value)
{
    if (text.size() > kLongestEntry) return kYResultOverflow;
    bool found = false;
    Line keyLine{};
    size_t groupEnd = 0;
    YResult walked = walkMainGroup(
        text,
        [&](const std::string& lineKey, const std::string&, const Line& line) {
            if (lineKey == key && !found) {
                found = true;
                keyLine = line;
            }
        },
        groupEnd);
    if (walked != kYResultOK || groupEnd == std::string::npos) return kYResultFail;
    if (found)
        text.replace(keyLine.begin, keyLine.end - keyLine.begin, key + "=" + value);
    else
        text.insert(groupEnd, "\n" + key + "=" + value);
    return kYResultOK;
}

std::string YDesktopEntry::entryForProgram(const std::string& program, const std::string& key,
                                           const std::string& value)
{
    size_t slash = program.rfind('/');
    std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    if (name.empty()) name = program;
    return std::string(kMainGroup) + "\nType=Application\nName=" + escapedString(name) +
           "\nExec=" + execValueForProgram(program) + "\n" + key + "=" + value + "\n";
}

std::string YDesktopEntry::execValueForProgram(const std::string& program)
{
    std::string quoted = "\"";
    for (char c : program) {
        if (isQuotedEscape(c)) quoted += '\\';
        // A lone "%" would start a field code.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return escapedString(quoted);
}

std::string YDesktopEntry::escapedString(const std::string& value)
{
    std::string stored;
    stored.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
        case '\\': stored += "\\\\"; break;
        case '\n': stored += "\\n"; break;
        case '\t': stored += "\\t"; break;
        case '\r': stored += "\\r"; break;
        case ' ': stored += i == 0 ? "\\s" : " "; break;
        default: stored += c;
        }
    }
    return stored;
}

bool YDesktopEntry::unescapeString(const std::string& stored, std::string& value)
{
    value.clear();
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] != '\\') {
            value += stored[i];
            continue;
        }
        if (++i == stored.size()) return false;
        switch (stored[i]) {
        case 's': value += ' '; break;
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'r': value += '\r'; break;
        case '\\': value += '\\'; break;
        default: return false;
        }
    }
    return true;
}

bool YDesktopEntry::readQuoted(const std::string& exec, size_t& at, std::string& word)
{
    for (++at; at < exec.size(); ++at) {
        char c = exec[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c == '\\' || c == '%') {
            // Field codes are not allowed inside quotes; "%%" is a "%".
            if (at + 1 == exec.size()) return false;
            char next = exec[++at];
            if (c == '\\' ? !isQuotedEscape(next) : next != '%') return false;
            word += next;
            continue;
        }
        word += c;
    }
    return false;
}

bool YDesktopEntry::readUnquoted(const std::string& exec, size_t& at, std::string& word)
{
    for (; at < exec.size() && !isBlank(exec[at]); ++at) {
        char c = exec[at];
        if (c == '"' || c == '\\') return false;
        if (c == '%') {
            // The program itself cannot be a field code.
            if (at + 1 == exec.size() || exec[at + 1] != '%') return false;
            ++at;
        }
        word += c;
    }
    return true;
}

bool YDesktopEntry::firstExecWord(const std::string& exec, std::string& word)
{
    word.clear();
    size_t at = 0;
    while (at < exec.size() && isBlank(exec[at]))
        ++at;
    if (at == exec.size()) return false;
    bool read = exec[at] == '"' ? readQuoted(exec, at, word) : readUnquoted(exec, at, word);
    if (!read || word.empty()) return false;
    return at == exec.size() || isBlank(exec[at]);
}
