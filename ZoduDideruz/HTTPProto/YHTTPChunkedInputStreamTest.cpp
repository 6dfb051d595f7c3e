/*
 * Feeds chunked bodies to the decoder from an in-memory queue, from a Python server and from nginx
 * with gzip, and checks the decoded bytes, the final result and what is left in the source. The
 * table test goes through drain, which repeats reads until one fails or brings nothing. The server
 * tests go through fetchChunked, where one buffer over the connection first gives up the message
 * head and then feeds the decoder. The last test covers the output stream, which must write
 * nothing and must pass a cancel on.
 */
#include "ZoduDideruz/HTTPProto/YHTTPChunkedInputStream.h"

#include "ZoduDideruz/HTTPProto/HTTPTestPeers.h"
#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"
#include "ZoduDideruz/Sockets/QueuedTestSource.h"
#include "ZoduDideruz/Sockets/YSourceStreamBuffer.h"
#include "ZoduDideruz/ZLib/YGUnZipStream.h"

#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using halvane::test::QueuedTestSource;
namespace http = halvane::test::http;

// Reads the decoder until it stops; the decoded bytes and the last result.
std::string drain(YInputStream* stream, uint64_t piece, YResult* last)
{
    std::string out;
    std::string buffer(piece, '\0');
    // The bound keeps a decoder that never stops returning bytes from hanging the test.
    for (int guard = 0; guard < 1000000; ++guard) {
        uint64_t count = 0;
        *last = stream->read(buffer.data(), piece, &count);
        if (*last < 0) {
            // Bytes counted by a failing read still belong to the body, so a pause that arrives
            // together with data loses none of it. A count that comes with kYResultEOF is left
            // out, so rows ending in kYResultEOF need their bytes from earlier reads.
            if (*last != kYResultEOF) out.append(buffer.data(), count);
            break;
        }
        // A successful read of nothing would otherwise repeat until the guard runs out.
        if (count == 0) break;
        out.append(buffer.data(), count);
    }
    return out;
}

TEST(YHTTPChunkedInputStream, DecodesBodiesAndRefusesBadOnes)
{
    // Sizes are hexadecimal: "1A" is 1 * 16 + 10 = 26 bytes. The extensions "ab=cd" and
    // "name=face" contain hex digits, which would spoil the size if parsing went on past the blank
    // or the semicolon. 7fffffff is the largest size taken and 80000000, one more, must overflow.
    // The very long size is 16 to the 40th, whose low 64 bits are all zero, so a sum that wrapped
    // would pass for the last chunk.
    struct Case {
        const char* name;
        std::string wire;
        std::string decoded;
        YResult result;
    };
    const Case cases[] = {
        {"two chunks", "4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n", "Wikipedia", kYResultEOF},
        {"upper-case size", "1A\r\n" + std::string(26, 'u') + "\r\n0\r\n\r\n", std::string(26, 'u'), kYResultEOF},
        {"extension after a blank", "1a ;ab=cd\r\n" + std::string(26, 'b') + "\r\n0\r\n\r\n", std::string(26, 'b'),
         kYResultEOF},
        {"extension without a blank", "1a;name=face\r\n" + std::string(26, 'e') + "\r\n0;x=1\r\n\r\n",
         std::string(26, 'e'), kYResultEOF},
        {"largest size, cut short", "7fffffff\r\nabc", "abc", kYResultSocketEmpty},
        {"size above 7fffffff", "80000000\r\nabc", "", kYResultOverflow},
        {"very long size", "1" + std::string(40, '0') + "\r\n", "", kYResultOverflow},
        {"empty size line", "\r\nabc", "", kYResultFail},
        {"carriage return without line feed", "4\rWiki\r\n", "", kYResultFail},
        // A malformed line end fails the call without a count.
        {"data without its line end", "4\r\nWikiX\r\n0\r\n\r\n", "", kYResultFail},
        {"trailer after the last chunk", "4\r\nWiki\r\n0\r\nX-Trailer: 1\r\n\r\n", "", kYResultFail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = YMake<QueuedTestSource>();
        source->push(c.wire);
        auto decoder = YMake<YHTTPChunkedInputStream>(source);
        YResult last = 0;
        // 100 is more than the longest body here (26 bytes), so one read has room for a whole body
        // and can meet an error behind it in the same call. That is why the trailer row expects no
        // "Wiki".
        EXPECT_EQ(drain(decoder, 100, &last), c.decoded);
        EXPECT_EQ(last, c.result);
    }
}

TEST(YHTTPChunkedInputStream, SmallBuffersPausesAndTheBytesTaken)
{
    auto source = YMake<QueuedTestSource>();
    auto decoder = YMake<YHTTPChunkedInputStream>(source);
    char buffer[8] = {};
    // The start value 99 shows that a read which fails for want of input still sets the count to
    // 0.
    uint64_t count = 99;
    EXPECT_EQ(decoder->read(buffer, 3, &count), -102);
    EXPECT_EQ(count, 0u);

    // The chunk announces 4 bytes but only 2 are there. The read hands over those 2 with success
    // instead of holding out for the 3 asked for.
    source->push("4\r\nWi");
    EXPECT_EQ(decoder->read(buffer, 3, &count), 0);
    EXPECT_EQ(std::string(buffer, count), "Wi");
    // The decoder has to remember that 2 bytes of the first chunk are still due. The start of a
    // next reply follows the body directly, to show where decoding stops.
    source->push("ki\r\n5\r\npedia\r\n0\r\n\r\nHTTP/1.1 200 OK\r\n");
    std::string out;
    // Seven bytes remain and a read takes at most 3, so at least three reads are needed before
    // kYResultEOF. Ten rounds leave room for shorter reads at chunk borders.
    for (int i = 0; i < 10; ++i) {
        YResult result = decoder->read(buffer, 3, &count);
        if (result != 0) {
            EXPECT_EQ(result, kYResultEOF);
            break;
        }
        EXPECT_LE(count, 3u);
        out.append(buffer, count);
    }
    EXPECT_EQ(out, "kipedia");
    EXPECT_TRUE(decoder->isAtEnd());
    EXPECT_EQ(decoder->waitForBytes(0), 0);
    // Exactly the chunked body left the source.
    EXPECT_EQ(source->left(), "HTTP/1.1 200 OK\r\n");

    // The source's end in mid-body comes with the bytes decoded before it.
    auto cut = YMake<QueuedTestSource>();
    // "a" announces 10 bytes and the source ends after 5. The read gives kYResultEOF and a count
    // of 5 together, so a caller must look at the count even when the result is negative.
    cut->push("a\r\n01234");
    cut->end();
    auto early = YMake<YHTTPChunkedInputStream>(cut);
    EXPECT_EQ(early->read(buffer, 8, &count), kYResultEOF);
    EXPECT_EQ(std::string(buffer, count), "01234");
}

std::string patternBody(size_t length)
{
    // Must stay the same formula as the body in kChunkedServer. The values repeat every 251 bytes
    // (index 35 gives 245, index 36 gives 1), a period that fits none of the server's larger chunk
    // sizes, so a lost or doubled chunk shows up as a mismatch.
    std::string body(length, '\0');
    for (size_t i = 0; i < length; ++i)
        body[i] = char(i * 7 % 251);
    return body;
}

// An http.server whose replies are chunked with extensions and sent in odd pieces, each flushed.
const char* const kChunkedServer = R"(
import http.server, random, socket, sys
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args): pass
    def do_GET(self):
        rng = random.Random(int(self.path[1:]))
        body = bytes(i * 7 % 251 for i in range(60000))
        wire = bytearray()
        at = 0
        while at < len(body):
            size = rng.choice([1, 2, 15, 16, 255, 4096, 9000])
            piece = body[at:at + size]
            at += len(piece)
            ext = rng.choice(["", ";name=value", " ;a=b", ";deadbeef"])
            wire += b"%x%s\r\n" % (len(piece), ext.encode()) + piece + b"\r\n"
        wire += b"0;last=1\r\n\r\n"
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        self.wfile.flush()
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        at = 0
        while at < len(wire):
            step = rng.choice([1, 2, 3, 5, 7, 100, 3000])
            self.wfile.write(wire[at:at + step])
            self.wfile.flush()
            at += step
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
)";

std::string fetchChunked(int port, const std::string& path, bool gzip, std::string* head)
{
    http::Connection connection = http::connectLoopback(port);
    if (!connection.input) return "";
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                (gzip ? "Accept-Encoding: gzip\r\n" : "") + "\r\n";
    EXPECT_EQ(connection.output->write(request.data(), request.size()), 0);
    // Reading the head can pull the first body bytes into this buffer, so the decoder must
    // continue from it and not from connection.input.
    auto buffer = YMake<YSourceStreamBuffer>(connection.input, 65536);
    buffer->setTimeout(http::kBound);
    auto message = YHTTPMessage::message();
    EXPECT_EQ(message->readFromStream(buffer), 0);
    *head = message->description()->UTF8String();
    auto chunked = YMake<YHTTPChunkedInputStream>(buffer);
    chunked->setTimeout(http::kBound);
    YSmartPtr<YInputStream> body = chunked;
    // The chunked coding is the outer layer and gzip the inner one, so the inflater reads from the
    // decoder.
    if (gzip) {
        auto inflater = YMake<YGUnZipStream>(2);
        inflater->setSourceStream(chunked);
        inflater->setTimeout(http::kBound);
        body = inflater;
    }
    YSmartPtr<YMutableData> all = body->readAll();
    // Asked of the decoder in the gzip case too: the closing chunk must have been taken, not just
    // the last compressed byte.
    EXPECT_TRUE(chunked->isAtEnd());
    return all ? http::bytesOf(all) : "(read failed)";
}

TEST(YHTTPChunkedInputStream, DecodesWhatPythonSendsInOddPieces)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::TestDaemon daemon("chunked-server");
    daemon.writeFile("server.py", kChunkedServer);
    const int port = halvane::test::freeLoopbackPort();
    ASSERT_EQ(daemon.start({"python3", daemon.path("server.py"), std::to_string(port)}, port), "");
    const std::string expected = patternBody(60000);
    // The seed travels as the request path, "/1" to "/3", and the server seeds its random choices
    // with it, so each seed names one fixed set of chunk sizes, extensions and write steps.
    for (int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        std::string head;
        EXPECT_TRUE(fetchChunked(port, "/" + std::to_string(seed), false, &head) == expected);
        EXPECT_NE(head.find("Transfer-Encoding: chunked"), std::string::npos) << head;
    }
}

TEST(YHTTPChunkedInputStream, DecodesNginxGzipReplies)
{
    HALVANE_REQUIRE_TOOL("nginx");
    auto nginx = http::startNginx("chunked-nginx");
    ASSERT_TRUE(nginx);
    std::string text;
    // The numbers run 0, 7919, 5831 and so on, which keeps the lines varied. The text comes to
    // more than half a megabyte, well beyond the 65536 given to the stream buffer.
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i * 7919 % 10007) + " of the served text\n";
    nginx->writeFile("www/text.txt", text);
    std::string head;
    const std::string got = fetchChunked(nginx->port(), "/text.txt", true, &head);
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text) << head << got.substr(0, 200);
    // These two checks prove that the reply really went through both layers.
    EXPECT_NE(head.find("Content-Encoding: gzip"), std::string::npos) << head;
    EXPECT_NE(head.find("Transfer-Encoding: chunked"), std::string::npos) << head;
}

} // namespace

#include "ZoduDideruz/HTTPProto/YHTTPChunkedOutputStream.h"

namespace {

TEST(YHTTPChunkedOutputStream, WritesNothingAndCancelsItsDestination)
{
    auto written = YMutableData::data();
    auto destination = YOutputStream::outputStreamWithData(written);
    auto chunked = YMake<YHTTPChunkedOutputStream>(destination);
    // Both calls must leave the destination empty, and the null run loop and completion are fine
    // because writeAsync uses none of its arguments.
    EXPECT_EQ(chunked->write("abc", 3), kYResultFail);
    EXPECT_EQ(chunked->writeAsync(nullptr, "abc", 3, nullptr), kYResultNotImplemented);
    EXPECT_EQ(written->length(), 0u);
    chunked->cancel();
    EXPECT_TRUE(chunked->isCancelled());
    EXPECT_TRUE(destination->isCancelled());
}

} // namespace
