/*
 * Checks the HTML text reader against two kinds of expectation: fixture pages against the words
 * Python's html.parser finds, and short literals against an exact string. The first comparison
 * folds white space on both sides, so it covers which words come out and in what order, while line
 * ends and tabs are left to the literals. The last test feeds broken, unclosed and very deep
 * markup, where mostly the return itself matters.
 */
#include "Engine/Clipboard/HVHTMLTextReader.h"

#include "Engine/Clipboard/HVClipboardTestSupport.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using clipboard_test::folded;
using clipboard_test::pasteboardFixture;

// Passes the string's own size, so zero bytes inside the input reach the reader.
YSmartPtr<YString> read(const std::string& html)
{
    return HVHTMLTextReader::plainText(YData::dataWithBytes(html.data(), html.size()).get());
}

// Python's html.parser as the second opinion: the text outside head, script and style, block
// elements apart, white space folded the same way.
const char* const kPythonText = R"PY(
import html.parser, re, sys
raw = open(sys.argv[1], "rb").read()
try:
    text = raw.decode("utf-8")
except UnicodeDecodeError:
    text = raw.decode("latin-1")
SKIP = {"head", "script", "style", "title", "template", "noscript"}
BLOCK = {"address", "article", "aside", "blockquote", "dd", "div", "dl", "dt", "fieldset", "figcaption",
         "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "li", "main", "nav",
         "ol", "p", "pre", "section", "table", "tr", "ul", "caption", "br", "td", "th"}
class Text(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []
        self.skipping = 0
    def handle_starttag(self, tag, attrs):
        if tag in SKIP:
            self.skipping += 1
        elif tag in BLOCK:
            self.parts.append("\n")
    def handle_endtag(self, tag):
        if tag in SKIP:
            self.skipping = max(0, self.skipping - 1)
        elif tag in BLOCK:
            self.parts.append("\n")
    def handle_data(self, data):
        if not self.skipping:
            self.parts.append(data)
parser = Text()
parser.feed(text)
parser.close()
words = [w for w in re.split("[ \t\n\r\f\v]+", "".join(parser.parts)) if w]
sys.stdout.buffer.write(" ".join(words).encode("utf-8"))
)PY";

TEST(HVHTMLTextReader, DocumentsReadAsPythonsParserReadsThem)
{
    HALVANE_REQUIRE_TOOL("python3");
    for (const char* name : {"article.html", "table.html", "malformed.html", "latin1.html"}) {
        std::vector<uint8_t> html = pasteboardFixture(name);
        // The fixture helper reports no error and returns an empty vector for a file it cannot
        // open, so this catches a missing fixture.
        ASSERT_FALSE(html.empty()) << name;
        YSmartPtr<YString> text =
            HVHTMLTextReader::plainText(YData::dataWithBytes(html.data(), html.size()).get());
        ASSERT_TRUE(text) << name;
        std::string expected = halvane::test::runPython(kPythonText, html);
        // An empty answer from the script would make the comparison below meaningless.
        ASSERT_FALSE(expected.empty()) << name;
        // The script joins its words with single spaces, and folded brings the reader's newlines
        // and tabs to the same form.
        EXPECT_EQ(folded(text->UTF8String()), expected) << name;
    }
}

TEST(HVHTMLTextReader, BlocksEndLinesAndInlineTextRunsOn)
{
    struct Case {
        const char* html;
        const char* expected;
    };
    // Spaces on both sides of a tag still fold to one. In the table the tab after b gives way to
    // the end of the row, and c starts a new line. Inside pre the indent survives, and its end
    // puts "after" on its own line. The byte order mark EF BB BF does not show up in the text.
    const Case cases[] = {
        {"<p>One</p><p>Two</p>", "One\nTwo"},
        {"<div>a<span> b </span>  c</div>", "a b c"},
        {"x<br>y<br><br>z", "x\ny\n\nz"},
        {"<ul><li>first</li><li>second</li></ul>", "first\nsecond"},
        {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a\tb\nc"},
        {"<pre>  two\n  lines</pre>after", "  two\n  lines\nafter"},
        {"\xEF\xBB\xBF<p>marked &amp; &#x1F600;</p>", "marked & \U0001F600"},
        {"<html><head><title>t</title><style>s</style></head><body><script>x</script>shown</body></html>",
         "shown"},
    };
    for (const Case& c : cases) {
        YSmartPtr<YString> text = read(c.html);
        ASSERT_TRUE(text) << c.html;
        // Compared without folding, since the white space is what these cases are about.
        EXPECT_EQ(std::string(text->UTF8String()), c.expected) << c.html;
    }
}

TEST(HVHTMLTextReader, BadInputGivesATextOrNone)
{
    std::string nested;
    // A walk that recursed would need 10000 nested calls here. The spans below add inline elements
    // that are never closed, two to a round.
    for (int i = 0; i < 10000; ++i)
        nested += "<div>";
    nested += "bottom";
    for (int i = 0; i < 10000; ++i)
        nested += "</div>";
    std::string spans;
    for (int i = 0; i < 10000; ++i)
        spans += "<b><i>";
    spans += "inline";

    EXPECT_FALSE(HVHTMLTextReader::plainText(nullptr));
    EXPECT_FALSE(read(""));
    // The three zero bytes need the explicit length; built from the literal alone, the string
    // would end at the first zero and be empty.
    for (const std::string& html : {nested, spans, std::string("<p>\xff\xfe broken \xc3( utf-8</p>"),
                                    std::string("<<<>>></p></p><p <a href='x"), std::string("\0\0\0", 3),
                                    std::string("<p>unterminated <!-- comment"), std::string("<![CDATA[x")}) {
        YSmartPtr<YString> text = read(html);
        // Recovered text or none; what matters is that it ends and stays in bounds.
        if (text) {
            EXPECT_TRUE(text->UTF8String()) << html.substr(0, 30);
        }
    }
    // E9 opens a three-byte sequence in UTF-8 and "<" cannot continue it, so the input fails as
    // UTF-8. Read as Latin-1, the same byte is U+00E9.
    YSmartPtr<YString> latin = read("<p>caf\xe9</p>");
    ASSERT_TRUE(latin);
    EXPECT_EQ(std::string(latin->UTF8String()), "caf\u00e9") << "bytes that are not UTF-8 read as Latin-1";
}

} // namespace
