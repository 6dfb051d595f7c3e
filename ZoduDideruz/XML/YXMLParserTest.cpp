/*
 * Runs the XML parser on short in-memory documents and on files, and checks its result codes, the
 * trees it builds and the events it streams. Small helpers wrap a string as a parser and reach
 * into a tree, and a recording delegate turns the event stream into a list of lines that a test
 * compares as a whole. That delegate also has a hook that runs inside the start event, through
 * which the abort tests act while a parse is under way. Log capture is added where a failure must,
 * or must not, leave a log line.
 */
#include "ZoduDideruz/XML/YXMLParser.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/XML/MXMLParserDelegate.h"
#include "ZoduDideruz/XML/XMLTestSupport.h"
#include "ZoduDideruz/XML/YXMLDocument.h"
#include "ZoduDideruz/XML/YXMLElement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace halvane::test::xml;

YSmartPtr<YXMLParser> parserOf(const std::string& xml)
{
    return YMake<YXMLParser>(bytes(xml));
}

YSmartPtr<YXMLElement> child(const YXMLNode* node, uint64_t index)
{
    return node->children()->objectAtIndexAs<YXMLElement>(index);
}

// Records every event as one line.
class Recorder : public YObject, public MXMLParserDelegate {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (void* base = YObject::cast(name)) return base;
        // The interface is a second base with its own address inside the object, so the pointer is
        // converted before it turns into a void pointer.
        if (name == MXMLParserDelegate::kClassName)
            return const_cast<MXMLParserDelegate*>(static_cast<const MXMLParserDelegate*>(this));
        return nullptr;
    }
    void didStartElement(const YString* name, const YDictionary* attributes) override
    {
        std::string line = "start " + utf8(name);
        // Only the attribute `k` is recorded, so a test that wants to see an attribute in its
        // events has to use that name.
        if (attributes->count() > 0) line += " k=" + utf8(attributes->stringForKey(str("k")));
        events.push_back(line);
        // Runs after the event is recorded, so a parse aborted from the hook still shows the start
        // that triggered it.
        if (onStart) onStart();
    }
    void didEndElement(const YString* name) override { events.push_back("end " + utf8(name)); }
    void foundCharacters(const YString* text) override
    {
        // Text that follows text is joined to the same line, so the expected lists do not depend
        // on how the parser splits it. The search from position 0 is a prefix test.
        if (!events.empty() && events.back().rfind("text ", 0) == 0)
            events.back() += utf8(text);
        else
            events.push_back("text " + utf8(text));
    }
    void parseErrorOccurred(const YString* message) override { events.push_back("error " + utf8(message)); }

    std::vector<std::string> events;
    std::function<void()> onStart;
};
const YClassName Recorder::kClassName = "XMLTestRecorder";

TEST(YXMLParser, BuildsADocumentWithJoinedText)
{
    YSmartPtr<YXMLParser> parser = parserOf("<r><a k='v' l=\"w\">x<b/>y</a>z</r>");
    ASSERT_EQ(parser->parse(), kYResultOK);
    EXPECT_EQ(parser->result(), kYResultOK);
    YSmartPtr<YXMLDocument> document = parser->document();
    ASSERT_TRUE(document);
    EXPECT_EQ(utf8(document->name()), "r");
    EXPECT_EQ(utf8(document->text()), "z");
    ASSERT_EQ(document->children()->count(), 1u);
    YSmartPtr<YXMLElement> a = child(document, 0);
    EXPECT_EQ(utf8(a->text()), "xy");
    EXPECT_EQ(utf8(a->attributes()->stringForKey(str("k"))), "v");
    EXPECT_EQ(utf8(a->attributes()->stringForKey(str("l"))), "w");
    ASSERT_EQ(a->children()->count(), 1u);
    EXPECT_EQ(utf8(child(a, 0)->name()), "b");
    // An element without character data has a null text, not an empty string.
    EXPECT_FALSE(child(a, 0)->text());
    // The tree does not keep where text stood between children: `x<b/>y` comes back with the child
    // first and then the joined `xy`.
    EXPECT_EQ(utf8(a->xmlString()), "<a k='v' l='w'><b></b>xy</a>");
}

TEST(YXMLParser, RootTextBelongsToTheDocument)
{
    YSmartPtr<YXMLParser> parser = parserOf("<a>x<b>in</b>y&amp;&#233;<![CDATA[<c>]]></a>");
    ASSERT_EQ(parser->parse(), kYResultOK);
    // Character 233 arrives as the two UTF-8 bytes C3 A9, and the CDATA content as ordinary text,
    // joined to what stood on both sides of `<b>`.
    EXPECT_EQ(utf8(parser->document()->text()), "xy&\xC3\xA9<c>");
    EXPECT_EQ(utf8(parser->document()->xmlString()),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a><b>in</b>xy&amp;\xC3\xA9&lt;c&gt;</a>");
}

TEST(YXMLParser, TheDeclarationChoosesTheEncoding)
{
    // A lone E9 byte is a letter in Latin-1 but broken UTF-8, so this parses only if the
    // declaration is obeyed.
    YSmartPtr<YXMLParser> latin1 = parserOf("<?xml version='1.0' encoding='iso-8859-1'?><a>caf\xE9</a>");
    ASSERT_EQ(latin1->parse(), kYResultOK);
    EXPECT_EQ(utf8(latin1->document()->text()), "caf\xC3\xA9");

    // The length is given because the string holds zero bytes: two for the byte order mark and
    // eight characters of two bytes each make 18. There is no declaration here, so the mark alone
    // tells the encoding.
    const std::string utf16("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18);
    YSmartPtr<YXMLParser> wide = parserOf(utf16);
    ASSERT_EQ(wide->parse(), kYResultOK);
    EXPECT_EQ(utf8(wide->document()->text()), "\xC3\xA9");
}

TEST(YXMLParser, FailuresGiveMinusOne)
{
    halvane::test::LogCapture log;
    EXPECT_EQ(parserOf("")->parse(), kYResultFail);
    EXPECT_EQ(YMake<YXMLParser>(static_cast<const YData*>(nullptr))->parse(), kYResultFail);
    // Missing input fails quietly; only a real syntax error is logged.
    EXPECT_TRUE(log.records().empty());

    // In order: two roots, crossed tags, an unclosed root, an end inside text, no element at all,
    // a repeated attribute, an undefined entity and an unknown encoding.
    for (const char* bad : {"<a></a><b></b>", "<a><b></a>", "<a>", "<a><b>text", "just text", "<a x='1' x='2'/>",
                            "<a>&undefined;</a>", "<?xml version='1.0' encoding='nonsense'?><a/>"}) {
        // Cleared for each input, so that a line left by the previous one cannot satisfy the
        // check.
        log.clear();
        YSmartPtr<YXMLParser> parser = parserOf(bad);
        EXPECT_EQ(parser->parse(), kYResultFail) << bad;
        EXPECT_EQ(parser->result(), kYResultFail) << bad;
        EXPECT_TRUE(log.contains("YXMLParser", 3, "Parse error")) << bad;
    }
    // What was built before the error stays.
    YSmartPtr<YXMLParser> partial = parserOf("<a><b/><c>");
    EXPECT_EQ(partial->parse(), kYResultFail);
    ASSERT_TRUE(partial->document());
    // The second child is `<c>`, whose end tag never came: an element is in the tree before it is
    // closed.
    EXPECT_EQ(partial->document()->children()->count(), 2u);
}

TEST(YXMLParser, ASuccessfulParseReportsZero)
{
    YSmartPtr<YXMLParser> parser = parserOf("<a/>");
    EXPECT_EQ(parser->parse(), kYResultOK);
    EXPECT_EQ(parser->parse(), kYResultOK); // the same object parses again
    EXPECT_EQ(parser->result(), kYResultOK);
}

TEST(YXMLParser, DelegateModeStreamsEvents)
{
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    YSmartPtr<YXMLParser> parser = parserOf("<a k='v'>x<b/>y</a>");
    ASSERT_EQ(parser->parseWithDelegate(recorder), kYResultOK);
    // An empty element gives both a start and an end, and the tag between `x` and `y` keeps them
    // two events, where the tree would join them.
    const std::vector<std::string> expected = {"start a k=v", "text x", "start b", "end b", "text y", "end a"};
    EXPECT_EQ(recorder->events, expected);
    EXPECT_FALSE(parser->document());

    YSmartPtr<Recorder> failing = YMake<Recorder>();
    EXPECT_EQ(parserOf("<a><b></a>")->parseWithDelegate(failing), kYResultFail);
    ASSERT_FALSE(failing->events.empty());
    // The error is the last event and carries Expat's own wording.
    EXPECT_EQ(failing->events.back(), "error mismatched tag");
}

TEST(YXMLParser, AbortFromTheDelegateStopsAtOnceAndForGood)
{
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    YSmartPtr<YXMLParser> parser = parserOf("<a><b/><c/></a>");
    recorder->onStart = [&] { parser->abort(); };
    EXPECT_EQ(parser->parseWithDelegate(recorder), kYResultCancelled);
    // Neither the end of `a` nor an error event follows; the abort shows only in the result code.
    EXPECT_EQ(recorder->events, std::vector<std::string>{"start a"});
    EXPECT_EQ(parser->result(), kYResultCancelled);
    EXPECT_EQ(parser->parse(), kYResultCancelled);
    EXPECT_FALSE(parser->document());
}

TEST(YXMLParser, AbortFromAnotherThreadStopsTheRunningParse)
{
    std::string xml = "<r>";
    for (int i = 0; i < 1000; ++i) xml += "<e/>";
    xml += "</r>";
    YSmartPtr<YXMLParser> parser = parserOf(xml);
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    std::promise<void> started, aborted;
    std::shared_future<void> abortedFuture = aborted.get_future().share();
    recorder->onStart = [&, once = false]() mutable {
        // The hook runs for every start event, but a promise can be set only once.
        if (once) return;
        once = true;
        started.set_value();
        // Holds the parser inside its first event until the abort is made, so the outcome does not
        // depend on thread timing. The limit keeps a broken run from hanging.
        abortedFuture.wait_for(std::chrono::seconds(10));
    };
    std::future<YResult> result = std::async(std::launch::async, [&] { return parser->parseWithDelegate(recorder); });
    ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    parser->abort();
    // Released only after `abort` has returned; the other way round, more events could slip
    // through before the flag is set.
    aborted.set_value();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), kYResultCancelled);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"start r"});
}

TEST(YXMLParser, RefusesHostileDocuments)
{
    halvane::test::LogCapture log;
    // Entity expansion bomb: Expat's amplification limit stops it.
    std::string bomb = "<?xml version='1.0'?><!DOCTYPE l [<!ENTITY l0 'lollollollollollollollollollol'>";
    // Each level names the one below ten times, so `l9` would expand to 10^9 copies of `l0`.
    for (int i = 1; i < 10; ++i)
        bomb += "<!ENTITY l" + std::to_string(i) + " '" + std::string() +
                [&] {
                    std::string refs;
                    for (int j = 0; j < 10; ++j) refs += "&l" + std::to_string(i - 1) + ";";
                    return refs;
                }() +
                "'>";
    bomb += "]><l>&l9;</l>";
    EXPECT_EQ(parserOf(bomb)->parse(), kYResultFail);

    // External entities are never fetched.
    TempFile secret("SECRET-CONTENTS");
    // Three ways to name an outside file: a general entity, a parameter entity and an external
    // DTD.
    for (const std::string& external :
         {"<!DOCTYPE a [<!ENTITY e SYSTEM 'file://" + secret.path() + "'>]><a>&e;</a>",
          "<!DOCTYPE a [<!ENTITY % p SYSTEM 'file://" + secret.path() + "'> %p;]><a>x</a>",
          "<!DOCTYPE a SYSTEM 'file://" + secret.path() + "'><a>y</a>"}) {
        YSmartPtr<YXMLParser> parser = parserOf(external);
        // The result is left open, as the reference may be refused or skipped; what counts is that
        // the file's contents do not show up.
        parser->parse();
        if (YSmartPtr<YXMLDocument> document = parser->document()) {
            EXPECT_EQ(utf8(document->text()).find("SECRET"), std::string::npos);
        }
    }

    // Deep nesting is refused without building it.
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    YSmartPtr<YXMLParser> parser = parserOf(deep);
    EXPECT_EQ(parser->parse(), kYResultFail);
    // The tags are never closed, so the code would be -1 in any case; the message proves that the
    // depth limit stopped the parse.
    EXPECT_TRUE(log.contains("YXMLParser", 3, "nested too deeply"));
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    EXPECT_EQ(parserOf(deep)->parseWithDelegate(recorder), kYResultFail);
    EXPECT_EQ(recorder->events.back(), "error elements nested too deeply");

    std::string fits;
    // Exactly the limit is still accepted, and writing the tree out must cope with that depth too.
    for (int i = 0; i < kYXMLMaxDepth; ++i) fits += "<a>";
    for (int i = 0; i < kYXMLMaxDepth; ++i) fits += "</a>";
    YSmartPtr<YXMLParser> deepest = parserOf(fits);
    EXPECT_EQ(deepest->parse(), kYResultOK);
    EXPECT_TRUE(deepest->document()->xmlString());
}

TEST(YXMLParser, ReadsAFile)
{
    TempFile file("<f>from file</f>");
    YSmartPtr<YXMLParser> parser = YMake<YXMLParser>(str(file.path().c_str()));
    ASSERT_EQ(parser->parse(), kYResultOK);
    EXPECT_EQ(utf8(parser->document()->text()), "from file");
    EXPECT_EQ(YMake<YXMLParser>(str("/nonexistent/halvane.xml"))->parse(), kYResultFail);
}

} // namespace
