/*
 * Checks the request, response and multipart classes by writing messages to wire bytes and reading
 * them back. Requests are built through setters, by constructor or from parsed messages; written
 * heads go back through YHTTPMessage and multipart bodies through YMIMENode. Responses are joined
 * into one byte stream and read by Python's http.client, so the expected text comes from an
 * independent parser. Order matters inside the tests: later steps often reuse a request or
 * response that earlier steps have changed.
 */
#include "ZoduDideruz/HTTPProto/YHTTPRequest.h"

#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"
#include "ZoduDideruz/HTTPProto/YHTTPResponse.h"
#include "ZoduDideruz/HTTPProto/YMIMENode.h"
#include "ZoduDideruz/HTTPProto/YMutableHTTPRequest.h"

#include "RizuDuvadudova/YNull.h"
#include "ZoduDideruz/HTTPProto/HTTPTestText.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace halvane::test::http;

YSmartPtr<YURL> url(const std::string& value)
{
    return YURL::URLWithString(text(value));
}

// The head of written bytes parsed back.
YSmartPtr<YHTTPMessage> parsedRequest(const YData* wire)
{
    // A parse result other than 0 is recorded as a failure but does not end the test, so the
    // caller still gets the message and its own checks run as well.
    auto message = YHTTPMessage::incomingRequestMessage();
    EXPECT_EQ(message->parseBytes(wire->bytes(), wire->length(), nullptr, false), 0);
    return message;
}

// One request passes through the whole test: first with a plain body, then with a part added, last
// with credential fields. Each stage builds on the values left by the one before.
TEST(YMutableHTTPRequest, SettersLengthsAndParts)
{
    auto request = YMutableHTTPRequest::requestWithURL(url("http://h.test:8080/a?b=1"));
    // The Host field was filled from the first URL and does not follow setURL(): the target below
    // becomes "/x" while Host stays "h.test:8080".
    request->setURL(url("http://other.test/x"));
    request->setMethod(text("PUT"));
    // The two spellings are separate fields. Writing replaces the exact "Content-Length" with the
    // 5 bytes of the body, while the lower-case field stays beside it.
    request->header()->setValueForKey("Content-Length", text("999"));
    request->header()->setValueForKey("content-length", text("999"));
    request->setBody(dataOf("12345"));
    auto message = parsedRequest(request->httpMessage(false));
    EXPECT_EQ(str(message->method()), "PUT");
    EXPECT_EQ(str(message->target()), "/x");
    EXPECT_EQ(str(message->header()->valueForKey(text("Host"))), "h.test:8080");
    EXPECT_EQ(str(message->header()->fields()->stringForKey(text("Content-Length"))), "5");
    EXPECT_TRUE(message->header()->fields()->stringForKey(text("content-length")));
    EXPECT_EQ(message->header()->contentLength(), 5);
    auto header = YHTTPHeader::header();
    // -1 stands for no usable length. An empty header gives it, as do a field spelled in lower
    // case and, further down, the text "abc".
    EXPECT_EQ(header->contentLength(), -1);
    header->setValueForKey("content-length", text("7"));
    EXPECT_EQ(header->contentLength(), -1);
    header->setContentLength(12);
    header->setContentType(text("text/plain"));
    EXPECT_EQ(header->contentLength(), 12);
    EXPECT_EQ(str(header->contentType()), "text/plain");
    header->setValueForKey("Content-Length", text("abc"));
    EXPECT_EQ(header->contentLength(), -1);

    // Parts replace the body and bring their type and length.
    request->addPart(YMIMENode::nodeWithNameAndString(text("note"), text("hi")));
    // The plain type is set after the part was added, yet the written message must carry the
    // multipart type: without the boundary in it the body could not be split again.
    request->header()->setValueForKey("Content-Type", text("text/plain"));
    auto wire = request->httpMessage(true);
    auto withParts = YHTTPMessage::incomingRequestMessage();
    // Receives the size of the head, so the bytes from this offset on are the body that
    // Content-Length has to match.
    uint64_t consumed = 0;
    ASSERT_EQ(withParts->parseBytes(wire->bytes(), wire->length(), &consumed, true), 0);
    // The absolute target spells out port 80 although the URL was given without a port.
    EXPECT_EQ(str(withParts->target()), "http://other.test:80/x");
    const std::string type = str(withParts->header()->fields()->stringForKey(text("Content-Type")));
    ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
    const std::string body = bytesOf(wire).substr(consumed);
    EXPECT_EQ(str(withParts->header()->fields()->stringForKey(text("Content-Length"))), std::to_string(body.size()));
    // "multipart/form-data; boundary=" is 30 characters long, so substr(30) leaves the bare
    // boundary.
    YSmartPtr<YArray> parts = YMIMENode::partsFromData(dataOf(body), text(type.substr(30)));
    ASSERT_TRUE(parts);
    EXPECT_EQ(bytesOf(parts->objectAtIndexAs<YMIMENode>(0)->data()), "hi");
    EXPECT_EQ(str(request->description()).find("12345"), std::string::npos);

    // A request's description hides credentials and cookies.
    request->header()->setValueForKey("Authorization", text("Bearer secret-token"));
    request->header()->setValueForKey("Cookie", text("sessionid=s3cr3t"));
    const std::string described = str(request->description());
    EXPECT_EQ(described.find("secret-token"), std::string::npos) << described;
    EXPECT_EQ(described.find("s3cr3t"), std::string::npos) << described;
    // Hiding is for the description alone; the wire bytes must still carry the real credential.
    EXPECT_NE(bytesOf(request->httpMessage(false)).find("Bearer secret-token"), std::string::npos);
}

TEST(YHTTPRequest, FromParsedMessages)
{
    struct Case {
        const char* wire;
        // The expected absolute URL, or null where no request may come out.
        const char* url;
    };
    const Case cases[] = {
        {"GET http://abs.test:81/p?q=1 HTTP/1.1\r\nHost: ignored.test\r\n\r\n", "http://abs.test:81/p?q=1"},
        {"GET /rel?x=2 HTTP/1.1\r\nhost: h.test:8000\r\n\r\n", "http://h.test:8000/rel?x=2"},
        {"GET /rel HTTP/1.1\r\n\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire);
        auto message = parsedRequest(dataOf(c.wire));
        auto request = YHTTPRequest::requestWithMessage(message);
        ASSERT_EQ(bool(request), c.url != nullptr);
        if (request) {
            EXPECT_EQ(str(request->URL()->absoluteString()), c.url);
        }
    }
    // A message that was never given a request line is no source for a request either.
    EXPECT_FALSE(YHTTPRequest::requestWithMessage(YHTTPMessage::message()));
    auto posted = parsedRequest(dataOf("POST /f HTTP/1.1\r\nHost: h.test\r\nContent-Length: 3\r\n\r\nb=2"));
    auto request = YHTTPRequest::requestWithMessage(posted);
    ASSERT_TRUE(request);
    EXPECT_EQ(bytesOf(request->body()), "b=2");
    EXPECT_EQ(str(request->method()), "POST");
}

TEST(YHTTPRequest, FormParameters)
{
    // The query covers the decoding rules: "x+y%21" becomes "x y!" and the name "%41" becomes "A".
    // "%zz" has no hex digits, and "%e9" is valid hex but a lone byte that is not UTF-8. The POST
    // body adds "b" and the valueless "c".
    auto request = YMake<YHTTPRequest>(url("http://h.test/f?a=1&sp=x+y%21&bad=%zz&lone=%e9&%41=b"), text("POST"),
                                       text("HTTP/1.1"), nullptr, dataOf("b=2&c"));
    YSmartPtr<YMutableDictionary> parameters = request->parameters();
    EXPECT_EQ(str(parameters->stringForKey(text("a"))), "1");
    EXPECT_EQ(str(parameters->stringForKey(text("b"))), "2");
    EXPECT_EQ(parameters->objectForKey(text("c")).get(), YNull::null().get());
    EXPECT_EQ(str(parameters->stringForKey(text("sp"))), "x y!");
    EXPECT_EQ(str(parameters->stringForKey(text("A"))), "b");
    // Pieces with a bad escape are skipped, the others stay.
    EXPECT_FALSE(parameters->objectForKey(text("bad")));
    EXPECT_FALSE(parameters->objectForKey(text("lone")));
    // The five are a, sp, A, b and c.
    EXPECT_EQ(parameters->count(), 5);

    // A GET takes only the query; parts come as text or as the part with a file name.
    auto get = YMake<YHTTPRequest>(url("http://h.test/f?a=1"), text("GET"), text("HTTP/1.1"), nullptr, dataOf("b=2"));
    EXPECT_EQ(get->parameters()->count(), 1);
    auto form = YMutableHTTPRequest::requestWithURL(url("http://h.test/f"));
    form->setMethod(text("POST"));
    form->addPart(YMIMENode::nodeWithNameAndString(text("t"), text("text")));
    auto file = YMIMENode::node();
    file->setName(text("f"));
    file->setFilename(text("f.bin"));
    form->addPart(file);
    EXPECT_EQ(str(form->parameters()->stringForKey(text("t"))), "text");
    // Compared by pointer: the parameter is the added node itself, not its data as text.
    EXPECT_EQ(form->parameters()->objectForKey(text("f")).get(), file.get());
}

TEST(YMutableHTTPRequest, FormDataBodiesSplitIntoParts)
{
    // One part named "k" with the data "v", closed by the final delimiter.
    const std::string body = "--bnd12345\r\nContent-Disposition: form-data; name=\"k\"\r\n\r\nv\r\n--bnd12345--\r\n";
    struct Case {
        const char* type;
        bool split;
    };
    // A split needs the form-data type and a boundary with a value; extra blanks before the
    // parameter do no harm. In every case the raw body must stay readable unchanged.
    const Case cases[] = {
        {"multipart/form-data; boundary=bnd12345", true},
        {"multipart/form-data;   boundary=bnd12345", true},
        {"multipart/form-data; boundary", false},
        {"multipart/form-data; bound", false},
        {"multipart/mixed; boundary=bnd12345", false},
        {"multipart/form-data", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto request = YMutableHTTPRequest::requestWithURL(url("http://h.test/"));
        request->header()->setValueForKey("Content-Type", text(c.type));
        request->setBody(dataOf(body));
        EXPECT_EQ(bool(request->parts()), c.split);
        EXPECT_EQ(bytesOf(request->body()), body);
    }
    // Set before the Content-Type, the body stays whole.
    auto late = YMutableHTTPRequest::requestWithURL(url("http://h.test/"));
    // Splitting happens inside setBody(), from the type known at that moment; a later header
    // change does not look at the body again.
    late->setBody(dataOf(body));
    late->header()->setValueForKey("Content-Type", text(cases[0].type));
    EXPECT_FALSE(late->parts());
}

TEST(YHTTPResponse, WireBytesThatPythonReads)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 299 has no standard text and so becomes "Unknown". "héllo" has 5 characters but 6 bytes in
    // UTF-8, hence the length 6 expected below.
    auto unknown = YHTTPResponse::responseWithString(text("héllo"), 299);
    unknown->headers()->setValueForKey("X-Kind", text("text"));
    auto own = YHTTPResponse::responseWithData(dataOf("0123456789"), text("application/octet-stream"));
    // A length set by hand wins over the 10 bytes of data, so Python stops after "0123".
    own->headers()->setValueForKey("Content-Length", text("4"));
    auto empty = YHTTPResponse::responseWithCode(404, text("Gone Away"), text("HTTP/1.0"), nullptr);
    // S stands in for a socket, of which http.client needs just makefile() here. The script splits
    // its input file at "|||", so no response may contain that sequence.
    const std::string script =
        "import http.client, io, sys\n"
        "class S:\n"
        "    def __init__(self, b): self.b = b\n"
        "    def makefile(self, mode): return io.BytesIO(self.b)\n"
        "for raw in open(sys.argv[1], \"rb\").read().split(b\"|||\"):\n"
        "    r = http.client.HTTPResponse(S(raw)); r.begin()\n"
        "    print(r.status, repr(r.reason), r.version, r.getheader(\"Content-Length\"), r.getheader(\"X-Kind\"),\n"
        "          r.read().decode())\n";
    const std::string wire = bytesOf(unknown->httpMessage()) + "|||" + bytesOf(own->httpMessage()) + "|||" +
                             bytesOf(empty->httpMessage());
    EXPECT_EQ(halvane::test::runPython(script, std::vector<uint8_t>(wire.begin(), wire.end())),
              "299 'Unknown' 11 6 text héllo\n"
              "200 'OK' 11 4 None 0123\n"
              "404 'Gone Away' 10 None None \n");
    EXPECT_EQ(str(unknown->statusText()), "Unknown");
    // The two bodies exclude each other, and text appended after data starts afresh: the result is
    // "y", without the earlier "héllo".
    unknown->setBodyData(dataOf("x"));
    EXPECT_FALSE(unknown->textBody());
    unknown->appendString(text("y"));
    EXPECT_FALSE(unknown->dataBody());
    EXPECT_EQ(str(unknown->textBody()), "y");
}

} // namespace
