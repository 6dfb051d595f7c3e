/*
 * Copies a report in one pass from left to right, trying at each position the own home folder,
 * another home folder, the user name and the host name, and otherwise copying one byte. prepare
 * has to run first, outside the handler, since it copies a std::string; scrub then reads just the
 * fixed arrays that keep filled.
 */
#include "ZoduDideruz/AppServices/CrashReport/YmCrashPrivacyScrubber.h"

#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"

namespace {

// ASCII only and independent of the locale; a byte of a multi-byte UTF-8 letter counts as a word
// boundary.
bool isWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool endsName(char c)
{
    return c == '/' || c == ' ' || c == '\n' || c == '\t' || c == '"' || c == '\'' || c == ']' || c == ')';
}

bool startsWith(const char* bytes, size_t length, size_t at, const char* text, size_t textLength)
{
    // An empty value never matches; otherwise scrub would add a replacement and advance by 0
    // without end. The subtraction can't wrap, as scrub keeps at below length.
    if (textLength == 0 || length - at < textLength) return false;
    for (size_t i = 0; i < textLength; ++i)
        if (bytes[at + i] != text[i]) return false;
    return true;
}

constexpr char kHomes[] = "/home/";
constexpr size_t kHomesLength = sizeof kHomes - 1;

} // namespace

void YmCrashPrivacyScrubber::keep(Value& value, const char* text, size_t length, size_t shortest)
{
    // Cleared first, so a refused value matches nothing and none from an earlier call stays.
    value.length = 0;
    // The longest value kept is 511 bytes, which leaves room for the closing NUL.
    if (length < shortest || length >= kValueCapacity) return;
    for (size_t i = 0; i < length; ++i) value.text[i] = text[i];
    value.text[length] = 0;
    value.length = length;
}

void YmCrashPrivacyScrubber::prepare(const YmCrashReportPrivacy& privacy)
{
    std::string home = privacy.home;
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // "/" as home would turn every path into "~".
    keep(home_, home.data(), home.size(), 2);
    keep(userName_, privacy.userName.data(), privacy.userName.size(), 1);
    keep(hostName_, privacy.hostName.data(), privacy.hostName.size(), 2);
}

size_t YmCrashPrivacyScrubber::homeAt(const char* bytes, size_t length, size_t at) const
{
    if (!startsWith(bytes, length, at, home_.text, home_.length)) return 0;
    const size_t end = at + home_.length;
    // With home "/home/al", "/home/al/bin" matches but "/home/al2" does not and is left to
    // otherHomeAt.
    return end == length || endsName(bytes[end]) ? home_.length : 0;
}

size_t YmCrashPrivacyScrubber::otherHomeAt(const char* bytes, size_t length, size_t at) const
{
    if (!startsWith(bytes, length, at, kHomes, kHomesLength)) return 0;
    size_t end = at + kHomesLength;
    while (end < length && !endsName(bytes[end])) ++end;
    // "/home/" with no name after it gives 0 and is copied unchanged.
    return end > at + kHomesLength ? end - at : 0;
}

bool YmCrashPrivacyScrubber::wordAt(const Value& word, const char* bytes, size_t length, size_t at)
{
    if (!startsWith(bytes, length, at, word.text, word.length)) return false;
    const size_t end = at + word.length;
    return (at == 0 || !isWordCharacter(bytes[at - 1])) && (end == length || !isWordCharacter(bytes[end]));
}

void YmCrashPrivacyScrubber::scrub(const char* bytes, size_t length, YmCrashText& out) const
{
    for (size_t at = 0; at < length && !out.truncated();) {
        // The own home comes first, or otherHomeAt would turn it into "/home/<user>" instead of
        // "~".
        if (size_t home = homeAt(bytes, length, at)) {
            out.appendChar('~');
            at += home;
        } else if (size_t other = otherHomeAt(bytes, length, at)) {
            out.append("/home/<user>");
            at += other;
        } else if (wordAt(userName_, bytes, length, at)) {
            out.append("<user>");
            at += userName_.length;
        } else if (wordAt(hostName_, bytes, length, at)) {
            out.append("<host>");
            at += hostName_.length;
        } else {
            // Matching reads the source and never the output, so a user named "user" is not found
            // again inside "<user>".
            out.appendChar(bytes[at++]);
        }
    }
}
