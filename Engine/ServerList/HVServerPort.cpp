#include "Engine/ServerList/HVServerPort.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YNumber.h"

#include <cmath>
#include <string>

namespace {

int64_t inRange(int64_t port)
{
    return port >= HVServerPort::kLowest && port <= HVServerPort::kHighest ? port : -1;
}

int64_t parseText(const YString* text)
{
    const uint64_t length = text->length();
    // Five digits hold every port; more (leading zeros included) are no port anyone writes.
    if (length == 0 || length > 5) return -1;
    int64_t port = 0;
    for (uint64_t i = 0; i < length; ++i) {
        const YUniChar unit = text->characterAtIndex(i);
        if (unit < u'0' || unit > u'9') return -1;
        port = port * 10 + (unit - u'0');
    }
    return inRange(port);
}

// The value as the user would recognise it in the file or the link.
std::string shown(const YObject* value)
{
    if (const YString* text = YCastPtr<YString>(value)) return text->UTF8String();
    if (const YNumber* number = YCastPtr<YNumber>(value)) {
        const double exact = number->doubleValue();
        if (std::isfinite(exact) && exact == std::floor(exact) && std::fabs(exact) < 1e15)
            return std::to_string(static_cast<long long>(exact));
        return std::to_string(exact);
    }
    return "?";
}

} // namespace

int64_t HVServerPort::parse(const YObject* value)
{
    if (const YString* text = YCastPtr<YString>(value)) return parseText(text);
    const YNumber* number = YCastPtr<YNumber>(value);
    if (!number) return -1;
    const double exact = number->doubleValue();
    if (!std::isfinite(exact) || exact != std::floor(exact)) return -1;
    if (exact < double(kLowest) || exact > double(kHighest)) return -1;
    return inRange(static_cast<int64_t>(exact));
}

YSmartPtr<YString> HVServerPort::refusal(const YObject* value)
{
    if (parse(value) > 0) return nullptr;
    return YString::stringWithFormat(
        YLocalizedString("The port \u201c%s\u201d can't be used: a port is a number from 1 to 65535.",
                         "Refused port - message")
            ->UTF8String(),
        shown(value).c_str());
}

YSmartPtr<YString> HVServerPort::refusalInURLText(const YString* text)
{
    if (!text) return nullptr;
    const std::string port = portTextInURL(text->UTF8String());
    // "host:" names no port: the scheme's default stands.
    if (port.empty()) return nullptr;
    return refusal(YString::stringWithUTF8String(port.c_str()));
}

std::string HVServerPort::portTextInURL(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return "";
    std::string authority = url.substr(scheme + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t user = authority.rfind('@'); user != std::string::npos) authority = authority.substr(user + 1);
    size_t colon = std::string::npos;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos || close + 1 >= authority.size() || authority[close + 1] != ':') return "";
        colon = close + 1;
    } else {
        colon = authority.find(':');
        // A bare IPv6 address is no host and port.
        if (colon == std::string::npos || authority.find(':', colon + 1) != std::string::npos) return "";
    }
    return authority.substr(colon + 1);
}
