#pragma once
// Writes XML text in memory: declaration, tags, escaped text and raw pieces, with no added white
// space. Attribute values go between single quotes and are escaped, so an outside value cannot
// change the markup. `data` converts the text to the emitter's encoding.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YData;
class YDictionary;

class YXMLEmitter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YXMLEmitter(YStringEncoding encoding);
    void* cast(YClassName name) const override;

    // <?xml version="1.0" encoding="..."?> and a newline; the name follows the encoding id
    // ("iso-8859-1" for 1, "utf-16" and "utf-32" for their ids, else "utf-8").
    void writeDeclaration();
    // "<name a='v'>", or "<name a='v'/>" with `empty`; attributes in the dictionary's key order.
    void startElement(const YString* name, const YDictionary* attributes, bool empty);
    void startElement(const YString* name, const YDictionary* attributes) { startElement(name, attributes, false); }
    void endElement(const YString* name);
    // A start tag directly followed by its end tag.
    void writeElement(const YString* name, const YDictionary* attributes);
    void writeText(const YString* text);
    void writeRaw(const YString* text);

    // "&" as "&amp;", "<" as "&lt;", ">" as "&gt;" and a carriage return as "&#13;" (which a
    // reader would otherwise turn into a line feed); quotes stay (text content).
    static YSmartPtr<YString> escapeString(const YString* text);
    // The same plus "'" as "&apos;", '"' as "&quot;", tab and line feed as character references
    // (attribute values, where readers turn them into blanks).
    static YSmartPtr<YString> escapeAttributeValue(const YString* text);

    YSmartPtr<YString> string() const { return text_; }
    // The text in the emitter's encoding; null when a character cannot be represented.
    YSmartPtr<YData> data() const;
    YStringEncoding encoding() const { return encoding_; }

private:
    YStringEncoding encoding_;
    YSmartPtr<YMutableString> text_;
};
