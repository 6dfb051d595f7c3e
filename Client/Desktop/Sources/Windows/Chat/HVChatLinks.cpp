/*
 * Splits the text at white space, trims punctuation from both ends of each word and keeps the
 * words urlOf() can turn into an address. All work is on bytes, so the offsets fit the UTF-8 text
 * as given.
 */
#include "Client/Desktop/Sources/Windows/Chat/HVChatLinks.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool isHostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || (c & 0x80); }

// A host name of at least two labels: "example.com".
bool isHostName(const std::string& host)
{
    size_t dot = host.find('.');
    // An empty host has no dot and returns before back() is reached.
    if (dot == std::string::npos || dot == 0 || host.back() == '.') return false;
    for (char c : host)
        if (c != '.' && !isHostChar(c)) return false;
    return host.find("..") == std::string::npos;
}

bool isEmailAddress(const std::string& core)
{
    size_t at = core.find('@');
    if (at == std::string::npos || at == 0 || core.find('@', at + 1) != std::string::npos) return false;
    for (size_t i = 0; i < at; ++i) {
        char c = core[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("._%+-", c)) return false;
    }
    return isHostName(core.substr(at + 1));
}

// The address a word (without its surrounding punctuation) stands for, or empty.
std::string urlOf(const std::string& core)
{
    if (startsWithNoCase(core, "http://") || startsWithNoCase(core, "https://")) {
        size_t start = core.find("//") + 2;
        return start < core.size() && isHostChar(core[start]) ? core : std::string();
    }
    if (startsWithNoCase(core, "mailto:")) return isEmailAddress(core.substr(7)) ? core : std::string();
    if (startsWithNoCase(core, "www.")) {
        std::string host = core.substr(0, core.find_first_of("/?#:"));
        return isHostName(host.substr(4)) ? "http://" + core : std::string();
    }
    return isEmailAddress(core) ? "mailto:" + core : std::string();
}

} // namespace

std::vector<HVChatLink> HVChatFindLinks(const std::string& text)
{
    std::vector<HVChatLink> links;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) ++i;
        size_t end = i;
        while (end < text.size() && !isBlank(text[end])) ++end;
        size_t first = i, last = end;
        while (first < last && std::strchr("([<{\"'", text[first])) ++first;
        while (last > first && std::strchr(".,;:!?)]>}\"'", text[last - 1])) --last;
        if (first < last) {
            std::string url = urlOf(text.substr(first, last - first));
            if (!url.empty()) links.push_back(HVChatLink{first, last - first, url});
        }
        // Continues after the whole word, trimmed punctuation included.
        i = end;
    }
    return links;
}
