/*
 * Checks the emitter's exact output, then the writing of element trees and documents built on it.
 * The expected strings are compared whole, so an added blank or a changed order of attributes,
 * children or text fails a test. One test sends a difficult value through the document, the
 * emitter and the parser and back, and also has xmllint judge the output.
 */
#include "ZoduDideruz/XML/YXMLEmitter.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/XML/XMLTestSupport.h"
#include "ZoduDideruz/XML/YXMLDocument.h"
#include "ZoduDideruz/XML/YXMLElement.h"
#include "ZoduDideruz/XML/YXMLParser.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test::xml;

TEST(YXMLEmitter, DeclaresTheEncodingByItsId)
{
    // Covers the ids with a name of their own and two that fall to the default, utf-8.
    const std::pair<YStringEncoding, const char*> table[] = {
        {1, "iso-8859-1"},
        {kYStringEncodingUTF16BE, "utf-16"},
        {kYStringEncodingUTF16LE, "utf-16"},
        {kYStringEncodingUTF32BE, "utf-32"},
        {kYStringEncodingUTF32LE, "utf-32"},
        {0x8C000100, "utf-32"},
        {kYStringEncodingUTF8, "utf-8"},
        {kYStringEncodingMacRoman, "utf-8"},
    };
    for (const auto& [encoding, name] : table) {
        YSmartPtr<YXMLEmitter> emitter = YMake<YXMLEmitter>(encoding);
        emitter->writeDeclaration();
        EXPECT_EQ(utf8(emitter->string()), std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?>\n");
        EXPECT_EQ(emitter->encoding(), encoding);
    }
}

TEST(YXMLEmitter, EscapesTextAndReescapesEntities)
{
    EXPECT_EQ(utf8(YXMLEmitter::escapeString(str("a<b&c>d 'q' \"qq\""))), "a&lt;b&amp;c&gt;d 'q' \"qq\"");
    // Escaping does not look for existing entities: the & of &lt; becomes &amp; and the rest
    // follows unchanged, giving &amp;lt;.
    EXPECT_EQ(utf8(YXMLEmitter::escapeString(str("&lt;"))), "&amp;lt;");
    EXPECT_EQ(utf8(YXMLEmitter::escapeAttributeValue(str("it's \"<&>\""))), "it&apos;s &quot;&lt;&amp;&gt;&quot;");
    // In text content, tab and line feed stay raw and the carriage return alone becomes a
    // reference; the attribute form below replaces all three.
    EXPECT_EQ(utf8(YXMLEmitter::escapeString(str("a\tb\nc\rd"))), "a\tb\nc&#13;d");
    EXPECT_EQ(utf8(YXMLEmitter::escapeAttributeValue(str("a\tb\nc\rd"))), "a&#9;b&#10;c&#13;d");
}

TEST(YXMLEmitter, WritesTagsWithoutAddedWhiteSpace)
{
    YSmartPtr<YXMLEmitter> emitter = YMake<YXMLEmitter>(kYStringEncodingUTF8);
    YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionaryWithObjectForKey(str("1.0"), str("v"));
    emitter->startElement(str("a"), attributes);
    // The third argument asks for the short form <e/>, which needs no endElement call.
    emitter->startElement(str("e"), nullptr, true);
    emitter->writeElement(str("b"), nullptr);
    emitter->writeText(str("x<y"));
    emitter->writeRaw(str("<!--raw-->"));
    emitter->endElement(str("a"));
    EXPECT_EQ(utf8(emitter->string()), "<a v='1.0'><e/><b></b>x&lt;y<!--raw--></a>");
    EXPECT_EQ(text(emitter->data()), "<a v='1.0'><e/><b></b>x&lt;y<!--raw--></a>");
}

TEST(YXMLEmitter, DataIsNullWhenTheEncodingCannotHoldTheText)
{
    YSmartPtr<YXMLEmitter> ascii = YMake<YXMLEmitter>(kYStringEncodingASCII);
    // The two bytes are the UTF-8 form of U+00E9, which ASCII cannot represent; writing succeeds
    // and only the conversion in data fails.
    ascii->writeText(str("caf\xC3\xA9"));
    EXPECT_FALSE(ascii->data());
    YSmartPtr<YXMLEmitter> utf16 = YMake<YXMLEmitter>(kYStringEncodingUTF16BE);
    utf16->writeText(str("\xC3\xA9"));
    // U+00E9 in big-endian UTF-16 is 00 E9, with no byte order mark in front. The length 2 is
    // given because the string would otherwise end at the zero byte.
    EXPECT_EQ(text(utf16->data()), std::string("\x00\xE9", 2));
}

// An outside attribute value full of quotes and markup stays one value: xmllint accepts the
// output and our parser reads the value back unchanged.
TEST(YXMLEmitter, AttributeValuesCannotInjectMarkup)
{
    // Holds both kinds of quote, a complete tag, an existing entity and the three control
    // characters that a reader would change if they were written raw.
    const char* hostile = "x' onload='y\" /><evil a=\"&amp;<\t\n\r";
    YSmartPtr<YXMLElement> root = YXMLElement::elementWithName(str("root"));
    root->attributes()->setObjectForKey(str(hostile), str("name"));
    // The carriage return is written as &#13; and the line feed raw, so both come back; a raw pair
    // would be read as a single line feed.
    root->setText(str("text & <tags>\r\n"));
    YSmartPtr<YXMLDocument> document = YMake<YXMLDocument>(root);
    YSmartPtr<YData> data = document->xmlData();
    ASSERT_TRUE(data);

    YSmartPtr<YXMLParser> parser = YMake<YXMLParser>(data);
    ASSERT_EQ(parser->parse(), 0) << text(data);
    YSmartPtr<YXMLDocument> back = parser->document();
    // One attribute and, below, no children show that nothing in the value was read as markup.
    EXPECT_EQ(back->attributes()->count(), 1);
    EXPECT_EQ(utf8(back->attributes()->stringForKey(str("name"))), hostile);
    EXPECT_EQ(utf8(back->text()), "text & <tags>\r\n");
    EXPECT_EQ(back->children()->count(), 0u);

    // Stands after the parser checks, so those run first whether or not the tool is present.
    HALVANE_REQUIRE_TOOL("xmllint");
    TempFile file(text(data));
    // With --noout xmllint prints no document, and a zero status means that it found the file
    // well-formed.
    CommandResult lint = run("xmllint --noout " + file.path());
    EXPECT_EQ(lint.status, 0) << lint.output << text(data);
}

TEST(YXMLNode, WritesChildrenThenTextAndNeverEmptyTags)
{
    YSmartPtr<YXMLElement> a = YXMLElement::elementWithName(str("a"));
    a->children()->addObject(YXMLElement::elementWithName(str("b")));
    a->setText(str("xy"));
    EXPECT_EQ(utf8(a->xmlString()), "<a><b></b>xy</a>");
    EXPECT_EQ(utf8(YXMLElement::elementWithName(str("e"))->xmlString()), "<e></e>");

    YSmartPtr<YXMLDocument> document = YMake<YXMLDocument>(a);
    EXPECT_EQ(utf8(document->xmlString()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a><b></b>xy</a>");
    // The document shares the root's children but not later text objects.
    a->children()->addObject(YXMLElement::elementWithName(str("c")));
    // setText puts a new object in a's field, so the document keeps xy, while the added c shows up
    // through the common child array.
    a->setText(str("other"));
    EXPECT_EQ(utf8(document->xmlString()),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a><b></b><c></c>xy</a>");
    EXPECT_TRUE(YCastPtr<YXMLNode>(document.get()));
    EXPECT_TRUE(YCastPtr<YXMLElement>(document.get()));
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // form of the dictionary and array descriptions open.
    EXPECT_EQ(utf8(YXMLElement::elementWithName(str("n"))->description()).rfind("n", 0), 0u);
}

TEST(YXMLNode, RefusesTreesItCannotWrite)
{
    EXPECT_FALSE(YMake<YXMLElement>()->xmlString()); // no name
    YSmartPtr<YXMLElement> loop = YXMLElement::elementWithName(str("loop"));
    // The element is its own child, so writeTo descends until the depth limit stops it.
    loop->children()->addObject(loop);
    EXPECT_FALSE(loop->xmlString());
    // Breaks the cycle in which the element's child array holds the element itself, so that it can
    // be freed.
    loop->children()->removeAllObjects();
    YSmartPtr<YXMLElement> odd = YXMLElement::elementWithName(str("odd"));
    // A string does not cast to YXMLNode, and one such child makes the whole tree fail.
    odd->children()->addObject(str("not a node"));
    EXPECT_FALSE(odd->xmlString());
}

} // namespace
