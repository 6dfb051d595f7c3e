/*
 * Builds XML in one mutable string that the write calls extend at its end, so they must come in
 * document order: declaration, start tag, content, end tag. No list of open elements is kept;
 * callers pair startElement with endElement themselves. Text and attribute values pass through
 * appendEscaped, while writeRaw adds its argument unchanged. The encoding affects the declared
 * name at once, but the text is converted only in data.
 */
#include "ZoduDideruz/XML/YXMLEmitter.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YDictionaryIterator.h"

#include <vector>

const YClassName YXMLEmitter::kClassName = "YXMLEmitter";

namespace {

// Appends the text with the markup characters replaced by entities; quotes only when asked.
void appendEscaped(YMutableString* out, const YString* text, bool quotes)
{
    // Null text adds nothing, so escapeString and escapeAttributeValue give an empty string for
    // it.
    if (!text) return;
    const YUniChar* u = text->UTF16String();
    const uint64_t n = text->length();
    // The result is collected here and appended in one call. The 16 spare units leave room for a
    // few entities; a text with more makes the vector grow.
    std::vector<YUniChar> buffer;
    buffer.reserve(n + 16);
    auto put = [&buffer](const char* entity) {
        while (*entity) buffer.push_back(YUniChar(*entity++));
    };
    // Works on UTF-16 units. The characters replaced are single units, so the two halves of a
    // surrogate pair reach the default case and are copied unchanged.
    for (uint64_t i = 0; i < n; ++i) {
        switch (const YUniChar c = u[i]) {
        case '&': put("&amp;"); break;
        case '<': put("&lt;"); break;
        case '>': put("&gt;"); break;
        case '\'':
            if (quotes)
                put("&apos;");
            else
                buffer.push_back(c);
            break;
        case '"':
            if (quotes)
                put("&quot;");
            else
                buffer.push_back(c);
            break;
        case 13: put("&#13;"); break; // a raw one would be read back as a line feed
        case 9:
        case 10:
            // Attribute values turn raw tabs and line feeds into blanks when they are read.
            if (quotes)
                put(c == 9 ? "&#9;" : "&#10;");
            else
                buffer.push_back(c);
            break;
        default: buffer.push_back(c); break;
        }
    }
    if (!buffer.empty()) out->appendCharacters(buffer.data(), buffer.size());
}

const char* encodingName(YStringEncoding encoding)
{
    switch (encoding) {
    case 1: return "iso-8859-1";
    case 0x8C000100:
    case kYStringEncodingUTF32BE:
    case kYStringEncodingUTF32LE: return "utf-32";
    // Both byte orders share one name, as the declaration does not tell them apart.
    case kYStringEncodingUTF16BE:
    case kYStringEncodingUTF16LE: return "utf-16";
    default: return "utf-8";
    }
}

} // namespace

YXMLEmitter::YXMLEmitter(YStringEncoding encoding) : encoding_(encoding), text_(YMutableString::string()) {}

void* YXMLEmitter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YXMLEmitter::writeDeclaration()
{
    text_->appendFormat("<?xml version=\"1.0\" encoding=\"%s\"?>\n", encodingName(encoding_));
}

void YXMLEmitter::startElement(const YString* name, const YDictionary* attributes, bool empty)
{
    text_->appendCharacter('<');
    text_->appendString(name);
    if (attributes) {
        YDictionaryIterator keys(attributes, true);
        while (YSmartPtr<YObject> key = keys.next()) {
            YSmartPtr<YString> keyText = YCast<YString>(key);
            YSmartPtr<YString> value = attributes->stringForKey(key);
            // An entry whose key is not a string, or that has no string value, is left out and the
            // others are still written.
            if (!keyText || !value) continue;
            text_->appendCharacter(' ');
            text_->appendString(keyText);
            text_->appendCharacter('=');
            text_->appendCharacter('\'');
            // Quotes must be escaped here because the value stands between single quotes: it's
            // becomes 'it&apos;s'.
            appendEscaped(text_, value, true);
            text_->appendCharacter('\'');
        }
    }
    if (empty) text_->appendCharacter('/');
    text_->appendCharacter('>');
}

void YXMLEmitter::endElement(const YString* name)
{
    text_->appendCharacter('<');
    text_->appendCharacter('/');
    text_->appendString(name);
    text_->appendCharacter('>');
}

void YXMLEmitter::writeElement(const YString* name, const YDictionary* attributes)
{
    // Passing false for empty gives <b></b> rather than <b/>.
    startElement(name, attributes, false);
    endElement(name);
}

void YXMLEmitter::writeText(const YString* text)
{
    appendEscaped(text_, text, false);
}

void YXMLEmitter::writeRaw(const YString* text)
{
    text_->appendString(text);
}

YSmartPtr<YString> YXMLEmitter::escapeString(const YString* text)
{
    YSmartPtr<YMutableString> out = YMutableString::string();
    appendEscaped(out, text, false);
    return out;
}

YSmartPtr<YString> YXMLEmitter::escapeAttributeValue(const YString* text)
{
    YSmartPtr<YMutableString> out = YMutableString::string();
    appendEscaped(out, text, true);
    return out;
}

YSmartPtr<YData> YXMLEmitter::data() const
{
    // Converts the whole text on each call, so the emitter can be written to further and asked
    // again.
    return text_->dataUsingEncoding(encoding_);
}
