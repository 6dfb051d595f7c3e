/*
 * Checks multipart writing and splitting against sources independent of each other. The writer's
 * bytes are compared with a literal body and read by Python's email parser; the splitter is given
 * literal bodies, one that Python wrote and several malformed ones. Boundaries come from the
 * shared random generator, so the redraw test seeds it to learn in advance which boundary the
 * writer will try first. The last test also runs the splitter through a request's setBody, where a
 * failed split must leave the earlier parts in place.
 */
#include "ZoduDideruz/HTTPProto/YMIMENode.h"

#include "ZoduDideruz/HTTPProto/YMutableHTTPRequest.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YRandom.h"
#include "ZoduDideruz/HTTPProto/HTTPTestText.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using namespace halvane::test::http;

TEST(YMIMENode, WritesTheTextPartExample)
{
    auto parts = YMutableArray::arrayWithObject(YMIMENode::nodeWithNameAndString(text("note"), text("hi")));
    YSmartPtr<YString> boundary;
    auto body = YMIMENode::multipartData(parts, &boundary);
    ASSERT_TRUE(boundary);
    EXPECT_EQ(boundary->length(), 8u);
    const std::string b = str(boundary);
    // The boundary is random, so the expected bytes are built around the one the writer returned.
    // The body ends with an empty line after the closing delimiter.
    EXPECT_EQ(bytesOf(body), "--" + b + "\r\nContent-Disposition: form-data; name=\"note\"\r\n"
                          "Content-Type: text/plain; charset=utf-8\r\n\r\nhi\r\n--" + b + "--\r\n\r\n");

    // A fixed boundary tests the splitter without relying on the writer's output.
    const std::string example = "--abcdefgh\r\nContent-Disposition: form-data; name=\"note\"\r\n"
                                "Content-Type: text/plain; charset=utf-8\r\n\r\nhi\r\n--abcdefgh--\r\n\r\n";
    YSmartPtr<YArray> split = YMIMENode::partsFromData(dataOf(example), text("abcdefgh"));
    ASSERT_TRUE(split);
    ASSERT_EQ(split->count(), 1u);
    auto note = split->objectAtIndexAs<YMIMENode>(0);
    EXPECT_EQ(str(note->name()), "note");
    EXPECT_EQ(str(note->contentType()), "text/plain; charset=utf-8");
    EXPECT_EQ(bytesOf(note->data()), "hi");
    // A disposition without a file name gives null, not an empty string.
    EXPECT_FALSE(note->filename());
}

// Repeats the writer's draw for a given seed: eight values, each reduced to 0 to 24 and added to
// "a". It uses up generator state, so a caller must seed again before the writer can draw the same
// letters.
std::string drawnBoundary(uint32_t seed)
{
    YRandom::setSeed(seed);
    std::string boundary;
    for (int i = 0; i < 8; ++i)
        boundary += char('a' + YRandom::pseudoRandom() % 25);
    return boundary;
}

TEST(YMIMENode, ABoundaryFoundInAPartIsDrawnAgain)
{
    const std::string first = drawnBoundary(4242);
    auto part = YMIMENode::node();
    // The data goes in before the name, because setData replaces the name with the one in the
    // disposition field, and this part has none.
    part->setData(dataOf("before " + first + " after"));
    part->setName(text("f"));
    // Rewinds the generator so that the writer's first candidate is exactly the text inside the
    // part.
    YRandom::setSeed(4242);
    YSmartPtr<YString> boundary;
    auto body = YMIMENode::multipartData(YMutableArray::arrayWithObject(part), &boundary);
    EXPECT_NE(str(boundary), first);
    // The largest remainder, 24, gives "y", so "z" cannot be drawn.
    EXPECT_EQ(str(boundary).find('z'), std::string::npos);
    YSmartPtr<YArray> split = YMIMENode::partsFromData(body, boundary);
    ASSERT_TRUE(split);
    EXPECT_EQ(bytesOf(split->objectAtIndexAs<YMIMENode>(0)->data()), "before " + first + " after");
    // Ends the fixed sequence so that later tests do not draw from it.
    YRandom::seedWithTime();
}

// Every byte but the line ends, which Python's parser would rewrite in an 8-bit payload.
std::string fileBytes()
{
    std::string binary;
    for (int i = 0; i < 600; ++i) {
        // 31 is odd, so the first 256 steps reach each byte value once; 600 steps go round twice
        // and 88 values further.
        const char c = char(i * 31 % 256);
        binary += c == '\r' || c == '\n' ? 'x' : c;
    }
    return binary;
}

// A text part with non-ASCII letters and a file part with binary data and quotation marks in its
// file name, to cover the escaping and byte-exact data together.
YSmartPtr<YMutableArray> twoParts()
{
    auto file = YMIMENode::node();
    file->setName(text("upload"));
    file->setFilename(text("a \"b\".bin"));
    file->setContentType(text("application/octet-stream"));
    const std::string binary = fileBytes();
    file->setData(dataOf(binary));
    // Set again because setData has just cleared both names: the part has a content type but no
    // disposition field to take them from.
    file->setName(text("upload"));
    file->setFilename(text("a \"b\".bin"));
    auto parts = YMutableArray::arrayWithObject(YMIMENode::nodeWithNameAndString(text("title"), text("Grüße")));
    parts->addObject(file);
    return parts;
}

TEST(YMIMENode, PythonsEmailParserReadsOurBody)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YString> boundary;
    auto body = YMIMENode::multipartData(twoParts(), &boundary);
    // The parser needs a whole message, so the boundary is announced in a head of its own, closed
    // by an empty line.
    const std::string message = "Content-Type: multipart/form-data; boundary=" + str(boundary) + "\r\n\r\n" + bytesOf(body);
    const std::string out = halvane::test::runPython(
        "import sys, email.parser, email.policy\n"
        "m = email.parser.BytesParser(policy=email.policy.HTTP).parse(open(sys.argv[1], \"rb\"))\n"
        "for p in m.iter_parts():\n"
        "    print(p.get_param(\"name\", header=\"content-disposition\"), p.get_filename(), p.get_content_type(),\n"
        "          p.get_payload(decode=True).hex())\n"
        "print(m.defects == [])\n",
        std::vector<uint8_t>(message.begin(), message.end()));
    const std::string binary = fileBytes();
    // "Grüße" is 7 bytes in UTF-8, as "ü" and "ß" take two each. The parser leaves %22 undecoded,
    // which shows the escape as written, and the final True means it found no defects in the
    // message.
    EXPECT_EQ(out, "title None text/plain " + halvane::test::hex("Grüße", 7) + "\n" +
                       "upload a %22b%22.bin application/octet-stream " + halvane::test::hex(binary.data(), 600) +
                       "\nTrue\n");
}

// Uses a longer boundary with digits, which the writer would never draw, and checks that the
// splitter does not depend on the writer's own form.
TEST(YMIMENode, SplitsABodyPythonWrote)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string out = halvane::test::runPython(
        "import email.policy\n"
        "from email.message import EmailMessage\n"
        "m = EmailMessage(policy=email.policy.HTTP)\n"
        "m.make_mixed()\n"
        "m.set_boundary(\"pyboundary42\")\n"
        "for name, fn, ctype, data in [(\"alpha\", None, \"text/plain\", b\"first value\"),\n"
        "                              (\"doc\", \"doc.txt\", \"text/csv\", b\"a,b\\r\\n1,2\")]:\n"
        "    p = EmailMessage(policy=email.policy.HTTP)\n"
        "    p.set_payload(data)\n"
        "    p[\"Content-Type\"] = ctype\n"
        "    p[\"Content-Disposition\"] = \"form-data; name=\\\"%s\\\"\" % name + (\"; filename=\\\"%s\\\"\" % fn if fn else \"\")\n"
        "    m.attach(p)\n"
        "raw = m.as_bytes(policy=email.policy.HTTP)\n"
        "print(raw.split(b\"\\r\\n\\r\\n\", 1)[1].hex())\n",
        {});
    // The script cuts off the message head at the first empty line and prints the rest as hex, so
    // line ends survive the text output.
    std::vector<uint8_t> body = halvane::test::fromHex(halvane::test::trimmed(out));
    ASSERT_FALSE(body.empty()) << out;
    YSmartPtr<YArray> parts = YMIMENode::partsFromData(YData::dataWithBytes(body.data(), body.size()),
                                                       text("pyboundary42"));
    ASSERT_TRUE(parts) << std::string(body.begin(), body.end());
    ASSERT_EQ(parts->count(), 2u);
    auto alpha = parts->objectAtIndexAs<YMIMENode>(0);
    auto doc = parts->objectAtIndexAs<YMIMENode>(1);
    EXPECT_EQ(str(alpha->name()), "alpha");
    EXPECT_EQ(bytesOf(alpha->data()), "first value");
    EXPECT_EQ(str(doc->name()), "doc");
    EXPECT_EQ(str(doc->filename()), "doc.txt");
    EXPECT_EQ(str(doc->contentType()), "text/csv");
    // The CR LF inside the data stays, since no delimiter follows it; only the one before a
    // delimiter belongs to the framing.
    EXPECT_EQ(bytesOf(doc->data()), "a,b\r\n1,2");
}

TEST(YMIMENode, MalformedBodiesGiveNothingAndTheRequestKeepsItsParts)
{
    // One line end after the closing hyphens is enough, although the writer adds two.
    const std::string good = "--bnd\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--bnd--\r\n";
    struct Case {
        const char* name;
        std::string body;
    };
    // Each case breaks the framing in one place, so a failure names the rule that was lost.
    const Case cases[] = {
        {"preamble", "junk\r\n" + good},
        {"closing hyphens without line end", "--bnd\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nx\r\n--bnd--"},
        {"part without its empty line", "--bnd\r\nContent-Disposition: form-data; name=\"a\"\r\nx\r\n--bnd--\r\n"},
        {"no separator", "--bnd\r\nContent-Disposition: form-data\r\n\r\nx"},
        {"only the delimiter", "--bnd"},
        {"empty", ""},
    };
    EXPECT_TRUE(YMIMENode::partsFromData(dataOf(good), text("bnd")));
    auto request = YMutableHTTPRequest::requestWithURL(YURL::URLWithString(text("http://h.test/form")));
    // The type has to be in place before setBody, which reads the boundary from it.
    request->header()->setValueForKey("Content-Type", text("multipart/form-data; boundary=bnd"));
    request->setBody(dataOf(good));
    ASSERT_TRUE(request->parts());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(YMIMENode::partsFromData(dataOf(c.body), text("bnd")));
        request->setBody(dataOf(c.body));
        ASSERT_TRUE(request->parts());
        // The body was replaced but did not split, so part "a" from the good body is still there.
        EXPECT_EQ(str(request->parts()->objectAtIndexAs<YMIMENode>(0)->name()), "a");
    }
}

} // namespace
