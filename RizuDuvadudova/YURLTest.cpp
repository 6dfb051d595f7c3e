/*
 * Pins down how YURL splits text into parts, which text it refuses and how it writes a URL back,
 * along with query coding and default ports. Small helpers turn C strings into YString and turn
 * results back into std::string, so expectations compare plain text. Each test builds its own URLs
 * and dictionaries, so the tests can run in any order. The Python test also pipes one query
 * through a python3 process to get a reading from outside the library.
 */
#include "RizuDuvadudova/YURL.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

std::string utf8(const YString* s)
{
    return s ? s->UTF8String() : "(null)";
}

std::string portText(const YURL* url)
{
    YSmartPtr<YNumber> port = url->port();
    return port ? std::to_string(port->longLongValue()) : "(null)";
}

// One input and the expected text of its parts, the port included, so that all columns compare as
// strings. `absolute` is the written form, which gains a default port and drops a trailing "#" or
// "?" with nothing after it.
struct ParseCase {
    const char* text;
    const char* scheme;
    const char* user;
    const char* password;
    const char* host;
    const char* port;
    const char* path;
    const char* query;
    const char* fragment;
    const char* absolute;
};

TEST(YURL, ParsesEachPartIntoItsField)
{
    // The rows fix which separator counts. User and password split at the first colon
    // ("me:se:cret" gives "me" and "se:cret"), host and port at the last ("a:b:80" gives "a:b" and
    // 80), and the query starts at the last "?" ("/p?a=1?b=2" gives the path "/p?a=1"). Brackets
    // stay part of an IPv6 host, and the colons inside them never start a port.
    const ParseCase cases[] = {
        {"vnc://host", "vnc", "(null)", "(null)", "host", "5900", "", "(null)", "(null)", "vnc://host:5900"},
        {"ssh://me:se:cret@10.0.0.5:2222/x?a=1#b=2", "ssh", "me", "se:cret", "10.0.0.5", "2222", "/x", "a=1",
         "b=2", "ssh://me:se:cret@10.0.0.5:2222/x?a=1#b=2"},
        {"ssh://me@h/", "ssh", "me", "(null)", "h", "22", "/", "(null)", "(null)", "ssh://me@h:22/"},
        {"rdp://[fe80::1]:3390", "rdp", "(null)", "(null)", "[fe80::1]", "3390", "", "(null)", "(null)",
         "rdp://[fe80::1]:3390"},
        {"rdp://[fe80::1]", "rdp", "(null)", "(null)", "[fe80::1]", "3389", "", "(null)", "(null)",
         "rdp://[fe80::1]:3389"},
        {"vnc://h/p?a=1?b=2", "vnc", "(null)", "(null)", "h", "5900", "/p?a=1", "b=2", "(null)",
         "vnc://h:5900/p?a=1?b=2"},
        {"vnc://a:b:80", "vnc", "(null)", "(null)", "a:b", "80", "", "(null)", "(null)", "vnc://a:b:80"},
        {"foo://h", "foo", "(null)", "(null)", "h", "(null)", "", "(null)", "(null)", "foo://h"},
        {"https://h:0/a#", "https", "(null)", "(null)", "h", "0", "/a", "(null)", "", "https://h:0/a"},
        {"wss://h:65535?", "wss", "(null)", "(null)", "h", "65535", "", "", "(null)", "wss://h:65535"},
    };
    for (const ParseCase& c : cases) {
        // Names the row in a failure message, since the expectations below don't show the text
        // that was parsed.
        SCOPED_TRACE(c.text);
        YSmartPtr<YURL> url = YURL::URLWithString(str(c.text));
        // The lines below dereference the URL, so a refused row has to end the test here.
        ASSERT_TRUE(url);
        EXPECT_EQ(utf8(url->scheme()), c.scheme);
        EXPECT_EQ(utf8(url->user()), c.user);
        EXPECT_EQ(utf8(url->password()), c.password);
        EXPECT_EQ(utf8(url->host()), c.host);
        EXPECT_EQ(portText(url), c.port);
        EXPECT_EQ(utf8(url->path()), c.path);
        EXPECT_EQ(utf8(url->query()), c.query);
        EXPECT_EQ(utf8(url->fragment()), c.fragment);
        EXPECT_EQ(utf8(url->absoluteString()), c.absolute);
    }
}

TEST(YURL, RejectsMalformedTextAndPorts)
{
    // The last entry is 2^64 + 1, which would wrap round to port 1 in 64-bit arithmetic, so the
    // digits must be checked for overflow and not only the final value. 65536 is the first number
    // out of range, and a colon with no digits after it is refused too.
    const char* bad[] = {"mailto:x",    "no colon",       "vnc:",          "rdp://[fe80::1", "vnc://h:x/",
                         "vnc://h:x",   "vnc://h:99999",  "vnc://h:-1",    "vnc://h:",       "vnc://h:65536",
                         "rdp://[::1]:", "rdp://[::1]:70000", "rdp://[::1]x", "vnc://h:18446744073709551617"};
    halvane::test::LogCapture log;
    for (const char* text : bad) EXPECT_FALSE(YURL::URLWithString(str(text))) << text;
    EXPECT_FALSE(YURL::URLWithString(nullptr));
    // Only the parser's own tag: the capture takes every thread's records, and a thread an earlier
    // test left behind may still log.
    EXPECT_EQ(log.messagesOf("YURL"), "");

    // This has to follow the empty-log check, because refusing this form does write a "notimpl"
    // record.
    EXPECT_FALSE(YURL::URLWithString(str("file:/x")));
    EXPECT_TRUE(log.contains("YURL", 3, "notimpl"));
}

TEST(YURL, RelativeStringAlwaysHasAPath)
{
    // No path is among these components. relativeString then supplies "/" before the query, while
    // absoluteString puts the query straight after the port.
    YSmartPtr<YURL> made = YURL::URLWithComponents(str("http"), str("h"), YNumber::numberWithInt(80), nullptr,
                                                   str("q=1"), nullptr, nullptr);
    EXPECT_EQ(utf8(made->relativeString()), "/?q=1");
    EXPECT_EQ(utf8(made->absoluteString()), "http://h:80?q=1");
    EXPECT_EQ(utf8(YURL::URLWithString(str("http://h"))->relativeString()), "/");
    EXPECT_EQ(utf8(YURL::URLWithString(str("http://h/a/b?c#d"))->relativeString()), "/a/b?c#d");
}

TEST(YURL, DescriptionMasksThePasswordButTheStoredFormKeepsIt)
{
    YSmartPtr<YURL> url = YURL::URLWithString(str("vnc://anna:s3cret@h:5901/"));
    const std::string description = utf8(url->description());
    // Looks for the password anywhere in the text before the exact form is compared, so a leak is
    // reported as such even if the layout changes.
    EXPECT_EQ(description.find("s3cret"), std::string::npos) << description;
    EXPECT_EQ(description, "<YURL: vnc://anna:***@h:5901/>");
    // The formatter's %Y gives the same masked text, so a URL printed that way doesn't show its
    // password. Only absoluteString keeps it.
    EXPECT_EQ(utf8(YString::stringWithFormat("%Y", url.get())), description);
    EXPECT_EQ(utf8(url->absoluteString()), "vnc://anna:s3cret@h:5901/");
}

TEST(YURL, EqualityHashAndCopyFollowTheAbsoluteString)
{
    YSmartPtr<YURL> a = YURL::URLWithString(str("vnc://h"));
    YSmartPtr<YURL> b = YURL::URLWithString(str("vnc://h:5900"));
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(YURL::URLWithString(str("vnc://h:5901"))));
    // A string holding exactly the absolute form is still not equal, because the class counts as
    // well as the text.
    EXPECT_FALSE(a->isEqual(str("vnc://h:5900")));
    EXPECT_FALSE(a->isEqual(nullptr));
    // copy() must give a new object with equal content, not the same pointer again; mutableCopy()
    // gives null.
    YSmartPtr<YURL> copy = YCast<YURL>(a->copy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), a.get());
    EXPECT_TRUE(copy->isEqual(a));
    EXPECT_FALSE(a->mutableCopy());
    EXPECT_TRUE(YCastPtr<YObject>(a.get()));
}

TEST(YURL, QueryTextAndDictionaries)
{
    // Four keys remain: a, c, e and x. The later "a=2" replaces "a=1", "b" has no "=" and is
    // dropped, and "e=" keeps an empty value. "+" reads as a space and "%21" as "!", while a "%"
    // without two hex digits after it stays as it is.
    YSmartPtr<YMutableDictionary> d = YURL::dictionaryFromQueryString(str("a=1&b&c=3+4%21&a=2&e=&x=100%"));
    EXPECT_EQ(d->count(), 4);
    EXPECT_EQ(utf8(d->stringForKey(str("a"))), "2");
    EXPECT_EQ(utf8(d->stringForKey(str("c"))), "3 4!");
    EXPECT_EQ(utf8(d->stringForKey(str("e"))), "");
    EXPECT_EQ(utf8(d->stringForKey(str("x"))), "100%");
    EXPECT_FALSE(d->objectForKey(str("b")));
    EXPECT_EQ(YURL::dictionaryFromQueryString(nullptr)->count(), 0);
    EXPECT_EQ(YURL::dictionaryFromQueryString(str(""))->count(), 0);

    EXPECT_EQ(utf8(YURL::queryStringFromDictionary(nullptr)), "");
    YSmartPtr<YMutableDictionary> one = YMutableDictionary::dictionary();
    // The value comes first and the key second. An empty value is written as the bare key, without
    // "=".
    one->setObjectForKey(str(""), str("k"));
    EXPECT_EQ(utf8(YURL::queryStringFromDictionary(one)), "k");
    // A space becomes "%20", not "+", and a character outside ASCII is coded byte by byte from its
    // UTF-8 form, here C3 A9.
    one->setObjectForKey(str("a b&c=\xC3\xA9"), str("k"));
    EXPECT_EQ(utf8(YURL::queryStringFromDictionary(one)), "k=a%20b%26c%3D%C3%A9");

    YSmartPtr<YMutableDictionary> many = YMutableDictionary::dictionary();
    many->setObjectForKey(str("1 2"), str("x y"));
    many->setObjectForKey(str("+/?#"), str("z"));
    // A number is not written as a value: its key comes out alone, so it is lost when the text is
    // read back.
    many->setObjectForKey(YNumber::numberWithInt(5), str("n"));
    YSmartPtr<YDictionary> back = YURL::dictionaryFromQueryString(YURL::queryStringFromDictionary(many));
    EXPECT_EQ(utf8(back->stringForKey(str("x y"))), "1 2");
    EXPECT_EQ(utf8(back->stringForKey(str("z"))), "+/?#");
    EXPECT_FALSE(back->objectForKey(str("n"))); // a key standing alone has no pair
}

TEST(YURL, ParametersMergeQueryAndFragment)
{
    // The fragment is read with the same pair syntax as the query, and its value wins where both
    // hold a key: k is "q" in the query and "f" in the fragment. That leaves the three keys a, k
    // and b.
    YSmartPtr<YMutableDictionary> p = YURL::URLWithString(str("ssh://u@h/x?a=1&k=q#b=2&k=f"))->parameters();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->count(), 3);
    EXPECT_EQ(utf8(p->stringForKey(str("a"))), "1");
    EXPECT_EQ(utf8(p->stringForKey(str("b"))), "2");
    EXPECT_EQ(utf8(p->stringForKey(str("k"))), "f");
    EXPECT_EQ(utf8(YURL::URLWithString(str("h://x#c=3"))->parameters()->stringForKey(str("c"))), "3");
    // With neither query nor fragment the result is null, not an empty dictionary.
    EXPECT_FALSE(YURL::URLWithString(str("vnc://h"))->parameters());
}

// Python's query parser reads our query text as the same pairs.
TEST(YURL, QueryTextReadsBackInPython)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YMutableDictionary> d = YMutableDictionary::dictionary();
    d->setObjectForKey(str("v a&l=u\xC3\xA9+"), str("k\xE2\x82\xAC y"));
    const std::string query = utf8(YURL::queryStringFromDictionary(d));
    // The query passes through a shell inside single quotes, so it must not hold one itself; this
    // key and value have none.
    const std::string command = "python3 -c \"import sys,urllib.parse as u; "
                                "print(u.parse_qsl(sys.argv[1])[0][0] + '|' + u.parse_qsl(sys.argv[1])[0][1])\" '" +
                                query + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    char buffer[256] = {};
    // fgets keeps the line end, which is why the expected text closes with a newline.
    std::string output = fgets(buffer, sizeof buffer, pipe) ? buffer : "";
    pclose(pipe);
    EXPECT_EQ(output, "k\xE2\x82\xAC y|v a&l=u\xC3\xA9+\n");
}

TEST(YURL, DefaultPorts)
{
    // Schemes match by exact case: "vnc" has a default port and "VNC" has none.
    const std::pair<const char*, const char*> table[] = {{"http", "80"},  {"ws", "80"},   {"https", "443"},
                                                         {"wss", "443"},  {"vnc", "5900"}, {"ssh", "22"},
                                                         {"rdp", "3389"}, {"VNC", "(null)"}, {"ftp", "(null)"}};
    for (const auto& [scheme, port] : table) {
        YSmartPtr<YNumber> n = YURL::defaultPortForScheme(str(scheme));
        EXPECT_EQ(n ? std::to_string(n->longLongValue()) : "(null)", port) << scheme;
    }
    EXPECT_FALSE(YURL::defaultPortForScheme(nullptr));
}

} // namespace
