// Fuzzes the XML parser in both modes with arbitrary bytes: no crash, no overread, no runaway
// nesting; a parsed document can always be written out again.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/XML/MXMLParserDelegate.h"
#include "ZoduDideruz/XML/YXMLDocument.h"
#include "ZoduDideruz/XML/YXMLParser.h"

#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

// Checks that starts and ends balance and never go deeper than the limit.
class Balance : public YObject, public MXMLParserDelegate {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (void* base = YObject::cast(name)) return base;
        if (name == MXMLParserDelegate::kClassName)
            return const_cast<MXMLParserDelegate*>(static_cast<const MXMLParserDelegate*>(this));
        return nullptr;
    }
    void didStartElement(const YString* name, const YDictionary* attributes) override
    {
        check(name && attributes);
        check(++depth <= kYXMLMaxDepth);
    }
    void didEndElement(const YString* name) override
    {
        check(name);
        check(--depth >= 0);
    }
    void foundCharacters(const YString* text) override { check(text != nullptr); }
    void parseErrorOccurred(const YString* message) override { check(message != nullptr); }
    int depth = 0;
};
const YClassName Balance::kClassName = "XMLFuzzBalance";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YData> bytes = YData::dataWithBytes(data, size);
    YSmartPtr<YXMLParser> parser = YMake<YXMLParser>(bytes);
    if (parser->parse() == 0) {
        YSmartPtr<YXMLDocument> document = parser->document();
        check(document && document->xmlString());
    }
    YSmartPtr<Balance> balance = YMake<Balance>();
    const YResult result = YMake<YXMLParser>(bytes)->parseWithDelegate(balance);
    if (result == 0) check(balance->depth == 0);
    return 0;
}
