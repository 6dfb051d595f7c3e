// Responses of the gateway over a socketpair: what each kind of response leaves in the channel's
// reader, the schemes of "WWW-Authenticate", and responses cut short.

#include "RDP/gateway/GatewayChannelsForTests.h"
#include "RDP/gateway/HttpResponse.h"

#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using halvane::test::rdg::ChannelPair;

// What the reader serves now (nothing waited for).
std::string readerHolds(YHTTPMessageInputStream* reader)
{
    // Any result other than 0 ends the loop, and bytes that came with such a result are not added.
    std::string all;
    for (;;) {
        char buffer[4096];
        uint64_t got = 0;
        const YResult result = reader->read(buffer, sizeof buffer, &got);
        if (result != 0) break;
        all.append(buffer, got);
    }
    return all;
}

// Serves bytes sent after the response was read. They may not have arrived yet, so this waits up
// to five seconds before taking what the reader holds.
std::string waitAndRead(YHTTPMessageInputStream* reader)
{
    EXPECT_EQ(reader->waitForBytes(5.0), 0);
    return readerHolds(reader);
}

// Flattens the dictionary into a std::map, so a case needs one comparison whatever order allKeys
// returns. The dictionary is used without a null check, so even a response that stored no scheme
// must have one.
std::map<std::string, std::string> schemes(const HttpResponse* response)
{
    std::map<std::string, std::string> found;
    YSmartPtr<YMutableArray> keys = response->authenticateParams->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        auto* key = YCastPtr<YString>(keys->objectAtIndex(i));
        YSmartPtr<YObject> value = response->authenticateParams->objectForKey(key);
        // Asking for the placeholder first keeps a bare scheme apart from one whose parameter is
        // empty text.
        found[YUTF8OrEmpty(key)] = YCastPtr<YNull>(value.get()) ? "(placeholder)" : YUTF8OrEmpty(YCastPtr<YString>(value.get()));
    }
    return found;
}

// In the last row the first NTLM is bare, Basic leaves no entry, and the second NTLM replaces the
// placeholder with "abc=", its equals sign kept.
TEST(HttpResponse, AuthenticateSchemesAndTheirParameters)
{
    struct Case {
        const char* value;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"Negotiate, NTLM", {{"Negotiate", "(placeholder)"}, {"NTLM", "(placeholder)"}}},
        {"NTLM TlRMTVNTUAACAAAA", {{"NTLM", "TlRMTVNTUAACAAAA"}}},
        {"Basic realm=\"gateway\"", {}},
        {"NTLM, Basic realm=\"gateway\", NTLM abc=", {{"NTLM", "abc="}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        YSmartPtr<HttpResponse> response = YMake<HttpResponse>();
        http_response_apply_field(response.get(), YStr("www-AUTHENTICATE").get(), YStr(c.value).get());
        EXPECT_EQ(schemes(response.get()), c.expected);
    }
    // The dictionary does hold an NTLM entry here, but the lookup must answer null for it;
    // answerChallenge in Rdg.cpp checks for null before it takes the text.
    YSmartPtr<HttpResponse> response = YMake<HttpResponse>();
    http_response_apply_field(response.get(), YStr("WWW-Authenticate").get(), YStr("NTLM").get());
    EXPECT_EQ(http_response_auth_param(response.get(), "NTLM"), nullptr) << "a bare scheme has no challenge";
}

// What is left is where the channel's next reader starts. With a length of 6, "secret" is consumed
// and "next" stays, while the 503 names a length of 4 and still leaves "busy".
TEST(HttpResponse, WhatEachKindOfResponseLeavesInTheChannel)
{
    struct Case {
        const char* name;
        std::string sent;
        int32_t status;
        std::string leftNow;
    } cases[] = {
        {"an RPC body without a length is the channel's stream",
         "HTTP/1.1 200 OK\r\nContent-Type: Application/RPC\r\n\r\n\x01\x02stream", 200, "\x01\x02stream"},
        {"a body of known length is read past", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 6\r\n\r\nsecretnext", 401,
         "next"},
        {"a 503 keeps its body", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 4\r\n\r\nbusy", 503, "busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelPair channel;
        auto reader = YMake<YHTTPMessageInputStream>(channel.input.get(), false);
        channel.send(c.sent);
        YSmartPtr<HttpResponse> response = http_response_read(reader.get());
        ASSERT_TRUE(response);
        EXPECT_EQ(response->statusCode, c.status);
        EXPECT_EQ(readerHolds(reader.get()), c.leftNow);
    }
}

// The second response is sent only after the first was read, and it must come out with nothing in
// front of it. Had the drain stopped early, the text would begin with part of "an unframed body".
TEST(HttpResponse, A401WithoutLengthDrainsOnlyWhatHasArrived)
{
    ChannelPair channel;
    auto reader = YMake<YHTTPMessageInputStream>(channel.input.get(), false);
    channel.send("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: NTLM TlRM\r\n\r\nan unframed body");
    YSmartPtr<HttpResponse> response = http_response_read(reader.get());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 401);
    EXPECT_FALSE(response->hasContentLength);
    EXPECT_EQ(YUTF8OrEmpty(http_response_auth_param(response.get(), "NTLM").get()), std::string("TlRM"));
    EXPECT_EQ(YUTF8OrEmpty(response->reasonPhrase), std::string("Unauthorized"));
    channel.send("HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(waitAndRead(reader.get()), "HTTP/1.1 200 OK\r\n");
}

TEST(HttpResponse, AResponseCutShortIsNone)
{
    // The first head never reaches its blank line, the second brings 5 of the 10 body bytes it
    // names, and the third ends properly but has no status line. Closing the peer lets the reader
    // meet the end of the stream.
    for (const char* sent : {"HTTP/1.1 401 Unauth", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 10\r\n\r\nshort",
                             "not a status line\r\n\r\n"}) {
        SCOPED_TRACE(sent);
        ChannelPair channel;
        auto reader = YMake<YHTTPMessageInputStream>(channel.input.get(), false);
        channel.send(sent);
        channel.closePeer();
        EXPECT_FALSE(http_response_read(reader.get()));
    }
}

// The reason is everything after the second space, so "Service Unavailable" keeps its own space.
// "HTTP/1.1 200" has only one space, and the refused split must leave the code at its initial 0.
TEST(HttpResponse, StatusLineSplit)
{
    struct Case {
        const char* line;
        bool ok;
        int32_t code;
        const char* reason;
    } cases[] = {
        {"HTTP/1.1 401 Unauthorized", true, 401, "Unauthorized"},
        {"HTTP/1.1 503 Service Unavailable", true, 503, "Service Unavailable"},
        {"HTTP/1.1 200", false, 0, ""},
        {"HTTP/1.1", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        YSmartPtr<HttpResponse> response = YMake<HttpResponse>();
        EXPECT_EQ(http_status_line_split(response.get(), YStr(c.line).get()), c.ok);
        EXPECT_EQ(response->statusCode, c.code);
        EXPECT_EQ(std::string(YUTF8OrEmpty(response->reasonPhrase)), c.reason);
    }
}

} // namespace
