// XML parser speed: YXMLParser in delegate mode with a delegate that does nothing, against bare
// Expat with empty handlers, over the same 4 MiB document of small elements with attributes and
// text. Compare the two bytes-per-second figures as a ratio.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "ZoduDideruz/XML/MXMLParserDelegate.h"
#include "ZoduDideruz/XML/YXMLParser.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

namespace {

// Builds one XML text of a little over 4 MiB on first use and parses it whole in each iteration,
// once through YXMLParser with a delegate that ignores its events and once through Expat with
// empty handlers. The text is a function-local static, so both benchmarks read identical bytes and
// its construction stays outside the timed loops. Each iteration creates its own parser, so set-up
// and teardown count on both sides.
const std::string& document()
{
    static const std::string text = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<plist version='1.0'><array>";
        for (int i = 0; xml.size() < (size_t(4) << 20); ++i) {
            xml += "<dict><key>URL</key><string>vnc://host" + std::to_string(i) +
                   ".example:5900</string><key>index</key><integer>" + std::to_string(i) +
                   "</integer><item name='n" + std::to_string(i % 97) + "' kind=\"server\">some text &amp; more" +
                   "</item><true/></dict>\n";
        }
        xml += "</array></plist>";
        return xml;
    }();
    return text;
}

class NoDelegate : public YObject, public MXMLParserDelegate {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // The lookup goes from the class itself to the YObject base and then to the delegate
    // interface. The interface is a second base at its own address, so the pointer has to be
    // converted to MXMLParserDelegate before it becomes void*; returning the object's plain
    // address under that name would give callers a wrong pointer.
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (void* base = YObject::cast(name)) return base;
        if (name == MXMLParserDelegate::kClassName)
            return const_cast<MXMLParserDelegate*>(static_cast<const MXMLParserDelegate*>(this));
        return nullptr;
    }
    // Marking the argument as used keeps the compiler from dropping the work that produced it.
    void didStartElement(const YString*, const YDictionary* attributes) override
    {
        benchmark::DoNotOptimize(attributes);
    }
    void didEndElement(const YString* name) override { benchmark::DoNotOptimize(name); }
    void foundCharacters(const YString* text) override { benchmark::DoNotOptimize(text); }
    void parseErrorOccurred(const YString*) override {}
};
const YClassName NoDelegate::kClassName = "XMLBenchNoDelegate";

void BM_YXMLParserDelegate(benchmark::State& state)
{
    const std::string& xml = document();
    YSmartPtr<YData> data = YData::dataWithBytes(xml.data(), xml.size());
    YSmartPtr<NoDelegate> delegate = YMake<NoDelegate>();
    for (auto _ : state) {
        YSmartPtr<YXMLParser> parser = YMake<YXMLParser>(data);
        if (parser->parseWithDelegate(delegate) != 0) state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * xml.size()));
}
BENCHMARK(BM_YXMLParserDelegate)->Unit(benchmark::kMillisecond);

// The handlers do nothing but must be installed, as Expat makes no callback for an event without
// one.
void XMLCALL emptyStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL emptyEnd(void*, const XML_Char*) {}
void XMLCALL emptyCharacters(void*, const XML_Char*, int) {}

void BM_ExpatEmptyHandlers(benchmark::State& state)
{
    const std::string& xml = document();
    for (auto _ : state) {
        // With no encoding given, Expat takes it from the document's own declaration, here utf-8.
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(parser, emptyStart, emptyEnd);
        XML_SetCharacterDataHandler(parser, emptyCharacters);
        // XML_TRUE marks this as the last piece, so the whole text goes in one call. Expat takes
        // the length as an int, which 4 MiB fits easily. A parser that has finished a document
        // cannot take another without a reset, hence a new one per iteration.
        if (XML_Parse(parser, xml.data(), int(xml.size()), XML_TRUE) != XML_STATUS_OK)
            state.SkipWithError("parse failed");
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * xml.size()));
}
BENCHMARK(BM_ExpatEmptyHandlers)->Unit(benchmark::kMillisecond);

} // namespace
