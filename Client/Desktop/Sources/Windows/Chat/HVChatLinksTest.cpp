// Which parts of a message's text become links, and what a click on each opens.

#include "Client/Desktop/Sources/Windows/Chat/HVChatLinks.h"

#include <gtest/gtest.h>

namespace {

// "text|url" for each link found, joined by blanks.
std::string found(const std::string& text)
{
    std::string out;
    for (const HVChatLink& link : HVChatFindLinks(text))
        out += (out.empty() ? "" : " ") + text.substr(link.location, link.length) + "|" + link.url;
    return out;
}

} // namespace

TEST(HVChatLinks, AddressesAndWhatTheyOpen)
{
    struct Case {
        const char* text;
        const char* links;
    };
    const Case cases[] = {
        {"no addresses here, just 3.5 words.", ""},
        {"See www.example.com/build, please.", "www.example.com/build|http://www.example.com/build"},
        {"https://example.org/a?b=c#d.", "https://example.org/a?b=c#d|https://example.org/a?b=c#d"},
        {"(HTTP://Example.org)", "HTTP://Example.org|HTTP://Example.org"},
        {"mail ann.b+x@example.co.uk or mailto:bob@example.com!",
         "ann.b+x@example.co.uk|mailto:ann.b+x@example.co.uk mailto:bob@example.com|mailto:bob@example.com"},
        {"\"www.a.de\"\nnext http://b.example", "www.a.de|http://www.a.de http://b.example|http://b.example"},
        // Not addresses: a scheme with nothing after it, "www." alone or without a dot after,
        // an "@" without a host of two labels, other schemes.
        {"http:// www. www.localhost a@b @example.com ftp://example.com file:///etc", ""},
        // Text around them in other scripts keeps its bytes: the offsets are UTF-8 ones.
        {"привет www.пример.рф ✓", "www.пример.рф|http://www.пример.рф"},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.text), c.links) << c.text;
}
