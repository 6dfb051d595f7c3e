/*
 * Checks HTTP messages from both sides: bytes parsed into a YHTTPMessage, and messages or requests
 * written back to bytes. The parser is first fed literal strings, whole and in pieces, around its
 * limits on lines, lengths, fields and heads. Later tests run the blocking reads against a local
 * nginx and against a queued source that ends, fails or stays silent as told. Results appear
 * partly as plain numbers: the same kinds of input show -602 to be kYResultHTTPLineTooLong and
 * -603 to be kYResultHTTPBodyTooLong.
 */
#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"
#include "ZoduDideruz/HTTPProto/YHTTPRequest.h"

#include "ZoduDideruz/HTTPProto/HTTPTestPeers.h"
#include "ZoduDideruz/Sockets/QueuedTestSource.h"

#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using halvane::test::http::str;

// Passes the size on its own, so bytes outside ASCII reach the parser as they are. Calls on the
// same message continue where the last one stopped.
YResult feed(YHTTPMessage* message, const std::string& bytes, bool headOnly, uint64_t* consumed = nullptr)
{
    return message->parseBytes(bytes.data(), bytes.size(), consumed, headOnly);
}

TEST(YHTTPMessage, ParsesAHeadWithOrWithoutItsBody)
{
    // 41 bytes: a status line of 17, a field line of 19, the empty line of 2 and a body of 3.
    const std::string wire = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";
    auto whole = YHTTPMessage::message();
    EXPECT_EQ(feed(whole, wire, false), 0);
    EXPECT_TRUE(whole->isComplete());
    EXPECT_EQ(whole->statusCode(), 200);
    EXPECT_EQ(str(whole->statusText()), "OK");
    EXPECT_EQ(std::string(static_cast<const char*>(whole->body()->bytes()), whole->body()->length()), "abc");
    // A complete message takes no more bytes.
    EXPECT_EQ(feed(whole, "x", false), -1);

    auto head = YHTTPMessage::message();
    uint64_t consumed = 0;
    EXPECT_EQ(feed(head, wire, true, &consumed), 0);
    // The head is 38 bytes. The three body bytes must be left to the caller, since
    // YHTTPMessageInputStream relies on this count to keep what follows the head.
    EXPECT_EQ(consumed, wire.size() - 3);
    EXPECT_TRUE(head->isHeadComplete());
    // Content-Length promises three bytes that this message has not taken, so only its head is
    // complete.
    EXPECT_FALSE(head->isComplete());

    // Split in the middle of a line: the counts add up to the head.
    auto split = YHTTPMessage::message();
    uint64_t first = 0, second = 0;
    // Byte 20 falls three bytes into the field line, after "Con", so the parser has to hold an
    // unfinished line between the calls.
    EXPECT_EQ(feed(split, wire.substr(0, 20), true, &first), 0);
    EXPECT_EQ(feed(split, wire.substr(20), true, &second), 0);
    EXPECT_EQ(first + second, consumed);
    // The field came as Content-Length and is looked up in lower case: names match without regard
    // to case.
    EXPECT_EQ(str(split->header()->valueForKey(YString::stringWithUTF8String("content-length"))), "3");
}

TEST(YHTTPMessage, LinesAndLengths)
{
    struct Case {
        const char* name;
        std::string wire;
        YResult result;
        bool headComplete;
    };
    // "HTTP/1.1 200 " is 13 bytes, so 16384 - 13 more make a line of exactly 16384, which passes,
    // and one more is refused; the line end does not count. The blank after the code is needed
    // even if no text follows it, as the 204 row shows. 4294967295 is the largest 32-bit length;
    // the next value and a negative one both give -603.
    const Case cases[] = {
        {"bare line feeds, several carriage returns", "HTTP/1.1 204 \n\r\r\n", 0, true},
        {"no blank after the code", "HTTP/1.1 200\r\n\r\n", -1, false},
        {"field without a colon", "HTTP/1.1 200 OK\r\nBroken\r\n\r\n", -1, false},
        {"byte outside ASCII", "HTTP/1.1 200 \xc3\xa9\r\n\r\n", -1, false},
        {"largest length", "HTTP/1.1 200 OK\r\nContent-Length: 4294967295\r\n\r\n", 0, true},
        {"length beyond 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\n", -603, false},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", -603, false},
        {"line at the limit", "HTTP/1.1 200 " + std::string(16384 - 13, 'x') + "\n\n", 0, true},
        {"line over the limit", "HTTP/1.1 200 " + std::string(16384 - 12, 'x') + "\n\n", -602, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = YHTTPMessage::message();
        // Head-only parsing lets the row with the largest length finish without a body.
        EXPECT_EQ(feed(message, c.wire, true), c.result);
        EXPECT_EQ(message->isHeadComplete(), c.headComplete);
    }
    // Held across calls, a line is limited all the same.
    auto message = YHTTPMessage::message();
    // No line end has come yet, so 16384 bytes are merely held. The next byte makes 16385 and is
    // refused at once, without waiting for the line to end.
    EXPECT_EQ(feed(message, std::string(16384, 'x'), true), 0);
    EXPECT_EQ(feed(message, "x", true), -602);

    auto cookies = YHTTPMessage::message();
    EXPECT_EQ(feed(cookies, "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n\r\n", true), 0);
    // Repeated fields are joined with a comma and a blank, in the order they came.
    EXPECT_EQ(str(cookies->header()->valueForKey(YString::stringWithUTF8String("Set-Cookie"))), "a=1, b=2");
    // The masked header keeps the field and hides its value.
    EXPECT_EQ(
        str(cookies->header()->maskedHeader()->valueForKey(YString::stringWithUTF8String("set-cookie"))),
        "<hidden>");
}

std::string fields(size_t count, const std::string& line)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += line;
    return out;
}

TEST(YHTTPMessage, HeadsAreBoundedInFieldsAndBytes)
{
    const std::string status = "HTTP/1.1 200 OK\r\n";
    struct Case {
        const char* name;
        std::string wire;
        YResult result;
    };
    // A long field is 8 + 16374 + 2 = 16384 bytes with its line end. Four of them and the 17-byte
    // status line make 65553, over 65536, while three stay near 49 KiB. The 10,000 short fields
    // are 10 bytes each, so at 100,000 bytes that row is over the byte limit as well. The 1 MiB
    // field gives -602 because it breaks the line limit.
    const Case cases[] = {
        {"100 fields", status + fields(100, "X-Empty:\r\n") + "\r\n", 0},
        {"10,000 empty-valued fields", status + fields(10000, "X-Empty:\r\n") + "\r\n", -604},
        {"one 1 MiB field", status + "X-Big: " + std::string(1 << 20, 'v') + "\r\n\r\n", -602},
        {"fields without a colon", status + fields(3, "no colon here\r\n") + "\r\n", -1},
        // Four fields just under the line limit reach the head limit before the field limit.
        {"head over 64 KiB", status + fields(4, "X-Long: " + std::string(16374, 'v') + "\r\n") + "\r\n", -604},
        {"head near 64 KiB", status + fields(3, "X-Long: " + std::string(16374, 'v') + "\r\n") + "\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each head goes in whole and in pieces of 7 bytes, since the result must not depend on
        // where the reads happen to split it. The loop below stops at the first failure, which is
        // then the result compared.
        for (size_t piece : {c.wire.size(), size_t{7}}) {
            auto message = YHTTPMessage::message();
            YResult result = 0;
            for (size_t at = 0; at < c.wire.size() && result == 0; at += piece)
                result = feed(message, c.wire.substr(at, piece), true);
            EXPECT_EQ(result, c.result) << "pieces of " << piece;
            EXPECT_EQ(message->isHeadComplete(), c.result == 0);
        }
    }
    // A head that never ends is refused while it is still unfinished, whatever the pieces.
    auto endless = YHTTPMessage::message();
    YResult result = feed(endless, status, true);
    // The pieces hold no line end, so they pile up as one line of 405 bytes each. 40 pieces make
    // 16200 and the 41st makes 16605, over 16384, so the loop ends long before its 200 rounds.
    for (int i = 0; i < 200 && result == 0; ++i)
        result = feed(endless, "X-A: " + std::string(400, 'a'), true);
    EXPECT_EQ(result, -602);
}

TEST(YHTTPHeader, RepeatedFieldsMergeWithoutChangingAValueAlreadyHandedOut)
{
    auto header = YHTTPHeader::header();
    auto name = YString::stringWithUTF8String("Via");
    header->addValueForKey(name, YString::stringWithUTF8String("a"));
    header->addValueForKey(name, YString::stringWithUTF8String("b"));
    // Held across the next merge: adding "c" must build a new value and leave this string as it
    // was. The copied header must take "d" without showing it in the first one.
    YSmartPtr<YString> held = header->valueForKey(name);
    auto copy = YHTTPHeader::copyHeader(header);
    header->addValueForKey(name, YString::stringWithUTF8String("c"));
    copy->addValueForKey(name, YString::stringWithUTF8String("d"));
    EXPECT_EQ(str(held), "a, b");
    EXPECT_EQ(str(header->valueForKey(name)), "a, b, c");
    EXPECT_EQ(str(copy->valueForKey(name)), "a, b, d");
    // With the caller's reference gone, merging must still give the full list, so both the shared
    // and the unshared case are covered.
    held = nullptr;
    header->addValueForKey(name, YString::stringWithUTF8String("e"));
    EXPECT_EQ(str(header->valueForKey(name)), "a, b, c, e");
}

TEST(YHTTPRequest, ConnectRequestAndTheWriterRefusingLineBreaks)
{
    auto url = YURL::URLWithString(YString::stringWithUTF8String("http://example.test:8443/ignored?q"));
    // CONNECT names only host and port, so the path and query of the URL must not appear in the
    // target. No header is passed, so the Host line comes from the URL.
    auto request = YHTTPRequest::requestWithURL(url, YString::stringWithUTF8String("CONNECT"));
    auto bytes = request->httpMessage(false);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(static_cast<const char*>(bytes->bytes()), bytes->length()),
              "CONNECT example.test:8443 HTTP/1.1\r\nHost: example.test:8443\r\n\r\n");

    // A null method means GET, and the target is then the path with its query.
    auto get = YHTTPRequest::requestWithURL(url, nullptr);
    auto getBytes = get->httpMessage(false);
    ASSERT_TRUE(getBytes);
    EXPECT_EQ(std::string(static_cast<const char*>(getBytes->bytes()), getBytes->length()),
              "GET /ignored?q HTTP/1.1\r\nHost: example.test:8443\r\n\r\n");

    // A line break inside a value or a target would end the line early, and the rest would be read
    // as a further line of the head. CR LF, a lone LF and a lone CR must each make data() return
    // null.
    for (const char* bad : {"x\r\ny", "x\ny", "x\ry"}) {
        auto message = YHTTPMessage::requestMessage(YString::stringWithUTF8String("GET"),
                                                    YString::stringWithUTF8String("/"),
                                                    YString::stringWithUTF8String("HTTP/1.1"));
        message->header()->setValueForKey("X-Value", YString::stringWithUTF8String(bad));
        EXPECT_FALSE(message->data());
        auto named = YHTTPMessage::requestMessage(YString::stringWithUTF8String("GET"),
                                                  YString::stringWithUTF8String(bad),
                                                  YString::stringWithUTF8String("HTTP/1.1"));
        EXPECT_FALSE(named->data());
    }
}

} // namespace

namespace {

using halvane::test::QueuedTestSource;
namespace http = halvane::test::http;

// The "(failed)" text keeps a failed read apart from an empty rest, which one of the checks below
// expects.
std::string readRest(YInputStream* stream)
{
    YSmartPtr<YMutableData> rest = stream->readAll();
    return rest ? http::bytesOf(rest) : "(failed)";
}

TEST(YHTTPMessage, BlockingReadsOfAnNginxReply)
{
    HALVANE_REQUIRE_TOOL("nginx");
    auto nginx = http::startNginx("message-nginx");
    ASSERT_TRUE(nginx);
    const std::string file = halvane::test::hex("some bytes of the file", 22) + "\n";
    nginx->writeFile("www/file.bin", file);
    // Connection: close makes the server end the connection after its reply, which gives readAll
    // an end to reach.
    const std::string request = "GET /file.bin HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // Each round opens its own connection, because the first one reads the body straight from the
    // stream and the second through the message.
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "whole message" : "head only");
        http::Connection connection = http::connectLoopback(nginx->port());
        ASSERT_TRUE(connection.input);
        ASSERT_EQ(connection.output->write(request.data(), request.size()), 0);
        auto message = YHTTPMessage::message();
        ASSERT_EQ(message->readFromStream(connection.input), 0);
        EXPECT_EQ(message->statusCode(), 200);
        EXPECT_TRUE(message->isHeadComplete());
        EXPECT_FALSE(message->isComplete());
        EXPECT_EQ(message->body()->length(), 0u);
        if (!complete) {
            // The read stopped right after the empty line: the body is still in the stream.
            EXPECT_EQ(readRest(connection.input), file);
            continue;
        }
        // Goes on with the same message, whose head is already parsed, and takes only the body.
        ASSERT_EQ(message->readCompleteFromStream(connection.input), 0);
        EXPECT_TRUE(message->isComplete());
        EXPECT_EQ(http::bytesOf(message->body()), file);
        // On a complete message the call succeeds and does nothing more.
        EXPECT_EQ(message->readCompleteFromStream(connection.input), 0);
        EXPECT_EQ(readRest(connection.input), "");
    }
}

TEST(YHTTPMessage, BlockingReadFailures)
{
    struct Case {
        const char* name;
        std::string wire;
        YResult end;
        YResult result;
    };
    // The source's own end or failure must come back unchanged when it cuts a head short. The long
    // line is 16385 bytes, one over the limit. A zero end leaves the source open and silent, so
    // the last row runs into its time-out.
    const Case cases[] = {
        {"end in mid-head", "HTTP/1.1 200 OK\r\nX-A: 1\r\n", kYResultEOF, kYResultEOF},
        {"line over the limit", "HTTP/1.1 200 " + std::string(16385 - 13, 'x') + "\r\n\r\n", kYResultEOF,
         kYResultHTTPLineTooLong},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n", kYResultEOF, kYResultFail},
        {"length beyond 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: 4294967296\r\n\r\n", kYResultEOF,
         kYResultHTTPBodyTooLong},
        {"reset", "HTTP/1.1 200 OK\r\n", kYResultSocketResetByPeer, kYResultSocketResetByPeer},
        {"nothing within the time-out", "HTTP/1.1 200 OK\r\n", 0, kYResultTimeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = YMake<QueuedTestSource>();
        // Short, because the silent row waits the full 0.05 seconds.
        source->setTimeout(0.05);
        source->push(c.wire);
        if (c.end) source->end(c.end);
        auto message = YHTTPMessage::message();
        EXPECT_EQ(message->readFromStream(source), c.result);
        EXPECT_FALSE(message->isHeadComplete());
    }
    auto cancelled = YMake<QueuedTestSource>();
    // Cancelled before anything is read, so the result cannot depend on bytes having arrived.
    cancelled->cancel();
    EXPECT_EQ(YHTTPMessage::message()->readFromStream(cancelled), kYResultCancelled);
}

TEST(YHTTPMessage, ComposedResponsesAndFinish)
{
    auto response = YHTTPMessage::responseMessage(404, YString::stringWithUTF8String("Not Here"),
                                                  YString::stringWithUTF8String("HTTP/1.0"));
    response->header()->setValueForKey("X-A", YString::stringWithUTF8String("1"));
    EXPECT_EQ(http::bytesOf(response->data()), "HTTP/1.0 404 Not Here\r\nX-A: 1\r\n\r\n");
    // data() was already called once. The second call must show the new status, so the bytes are
    // built afresh and not kept.
    response->setStatusCode(200);
    response->setStatusText(YString::stringWithUTF8String("OK"));
    EXPECT_EQ(http::bytesOf(response->data()), "HTTP/1.0 200 OK\r\nX-A: 1\r\n\r\n");
    // What can reach a log hides credentials and cookies; the wire bytes carry them.
    response->header()->setValueForKey("Set-Cookie", YString::stringWithUTF8String("sessionid=s3cr3t"));
    EXPECT_EQ(std::string(response->description()->UTF8String()).find("s3cr3t"), std::string::npos);
    EXPECT_NE(http::bytesOf(response->data()).find("s3cr3t"), std::string::npos);

    auto request = YHTTPMessage::requestMessage(YString::stringWithUTF8String("GET"),
                                                YString::stringWithUTF8String("/"),
                                                YString::stringWithUTF8String("HTTP/1.1"));
    request->setMethod(YString::stringWithUTF8String("PUT"));
    request->setTarget(YString::stringWithUTF8String("/x"));
    request->setVersion(YString::stringWithUTF8String("HTTP/1.0"));
    // With no fields, the request line is followed directly by the empty line.
    EXPECT_EQ(http::bytesOf(request->data()), "PUT /x HTTP/1.0\r\n\r\n");

    // A body its reader ends itself (chunked, or up to the connection's end).
    auto parsed = YHTTPMessage::message();
    // Content-Length asks for 10 bytes and none are fed, so the message stays incomplete until
    // finish() declares the body ended. After that it refuses bytes like any complete message.
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 10\r\n\r\n";
    ASSERT_EQ(parsed->parseBytes(head.data(), head.size(), nullptr, true), 0);
    EXPECT_FALSE(parsed->isComplete());
    parsed->finish();
    EXPECT_TRUE(parsed->isComplete());
    EXPECT_EQ(parsed->kind(), YHTTPMessage::kResponse);
    EXPECT_EQ(parsed->parseBytes("x", 1, nullptr, false), kYResultFail);
}

} // namespace
