#pragma once
// The port a connection file or a link names for its server. What comes from outside is taken
// only when it is a port the network can reach (1 to 65535); anything else is refused with a
// sentence that names it, rather than quietly replaced by the protocol's default port, which
// would connect to a server the sender never named.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <string>

class HVServerPort {
public:
    static constexpr int64_t kLowest = 1;
    static constexpr int64_t kHighest = 65535;

    // The port of a number or of a text of decimal digits alone, or -1 for anything else (0, a
    // negative or larger number, a fraction, a text with other characters, another object).
    static int64_t parse(const YObject* value);
    // The sentence refusing the value as a port, naming it; null when the value is a port.
    static YSmartPtr<YString> refusal(const YObject* value);
    // The refusal of the port written in a URL's authority ("scheme://user@host:port/..."), for a
    // URL that does not parse: null when it names no port or a port that is one.
    static YSmartPtr<YString> refusalInURLText(const YString* text);
    // The text after the colon of a URL's authority ("scheme://user@host:port/..."), "" when it
    // names none (no authority, no colon, a bare IPv6 address, "host:").
    static std::string portTextInURL(const std::string& url);

    HVServerPort() = delete;
};
