/*
 * Converts object trees to XML property list text and back. Reading hands the bytes to a
 * YXMLParser, whose events a YPropertyListXMLReader turns into a tree. Writing opens a plist
 * element and recurses through writeObject, which picks the element by the object's class and
 * leaves the simple values to the helpers above it. All output of one write goes into one
 * YXMLEmitter, and a refusal at any depth travels up as kYResultFail, so that XMLDataWithObject
 * returns null instead of half a document.
 */
#include "ZoduDideruz/XML/YPropertyListXML.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Digest/YBase64.h"
#include "ZoduDideruz/XML/YPropertyListXMLReader.h"
#include "ZoduDideruz/XML/YXMLEmitter.h"
#include "ZoduDideruz/XML/YXMLNode.h"
#include "ZoduDideruz/XML/YXMLParser.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The plist element holds the outermost value, so the reader accepts one container level less
// than the parser's element limit.
constexpr int32_t kMaxDepth = kYXMLMaxDepth - 1;

// Goes out through writeRaw, so its quotes and angle brackets reach the document unescaped.
const char kDocumentType[] = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// Takes plain text and leaves the escaping to writeText: a<b becomes a&lt;b. The characters are
// not checked here, so a caller with arbitrary text runs representableInXML first.
void writeValue(YXMLEmitter* emitter, const char* element, const YString* text)
{
    YSmartPtr<YString> name = YStr(element);
    emitter->startElement(name, nullptr);
    emitter->writeText(text);
    emitter->endElement(name);
}

// Characters that XML 1.0 cannot carry at all, escaped or not: a document holding them would
// not load again.
bool representableInXML(const YString* text)
{
    // The loop sees UTF-16 units. A character above U+FFFF arrives as two surrogates, neither of
    // which is among the refused values.
    const YUniChar* u = text->UTF16String();
    const uint64_t n = text->length();
    for (uint64_t i = 0; i < n; ++i) {
        const YUniChar c = u[i];
        if ((c < 0x20 && c != 9 && c != 10 && c != 13) || c == 0xFFFE || c == 0xFFFF) return false;
    }
    return true;
}

// The shortest text that reads back as the same value, in the words plist readers know for the
// values without digits.
YSmartPtr<YString> realText(const YNumber* number)
{
    const double value = number->doubleValue();
    // NaN and the infinities have to leave before the digits are formatted: they hold neither '.'
    // nor 'e', so the check at the end would make "inf.0" of them.
    if (std::isnan(value)) return YStr("nan");
    if (std::isinf(value)) return YStr(value > 0 ? "inf" : "-inf");
    char text[64];
    // A float is formatted as a float: 0.1f gives 0.1, while the same value widened to double
    // would give 0.10000000149011612.
    std::to_chars_result written = number->kind() == kYNumberKindFloat
                                       ? std::to_chars(text, text + sizeof text, number->floatValue())
                                       : std::to_chars(text, text + sizeof text, value);
    size_t length = size_t(written.ptr - text);
    // Keeps a whole number recognisable as a real: 2 becomes 2.0, while 1.5 and 1e-07 stay as they
    // are. to_chars writes no terminating null, hence memchr with a length.
    if (!std::memchr(text, '.', length) && !std::memchr(text, 'e', length)) {
        text[length++] = '.';
        text[length++] = '0';
    }
    return YString::stringWithBytes(text, length, kYStringEncodingASCII);
}

YResult writeNumber(const YNumber* number, YXMLEmitter* emitter)
{
    if (number->kind() == kYNumberKindBool) {
        // The value is the element name itself, written as an empty element, so no endElement
        // follows.
        emitter->startElement(YStr(number->boolValue() ? "true" : "false"), nullptr, true);
        return kYResultOK;
    }
    if (number->isInteger())
        writeValue(emitter, "integer", number->stringValue());
    else
        writeValue(emitter, "real", realText(number));
    return kYResultOK;
}

YResult writeDate(const YDate* date, YXMLEmitter* emitter)
{
    int32_t day, month, year, hour, minute, second, weekday;
    // The first argument asks for UTC, which the Z at the end of the text promises. The weekday is
    // fetched because the call delivers it; it is not written.
    if (date->getComponents(true, &day, &month, &year, &hour, &minute, &second, &weekday) != 0) return kYResultFail;
    if (year < 0 || year > 9999) return kYResultFail; // four digits is all the format has
    writeValue(emitter, "date",
               YString::stringWithFormat("%04d-%02d-%02dT%02d:%02d:%02dZ", year, month, day, hour, minute, second));
    return kYResultOK;
}

YResult writeString(const YString* string, YXMLEmitter* emitter)
{
    if (!representableInXML(string)) return kYResultFail;
    writeValue(emitter, "string", string);
    return kYResultOK;
}

} // namespace

YSmartPtr<YObject> YPropertyListXML::objectWithXMLData(const YData* data)
{
    YSmartPtr<YXMLParser> parser = YMake<YXMLParser>(data);
    YSmartPtr<YPropertyListXMLReader> reader = YMake<YPropertyListXMLReader>();
    // The root is looked at after the parser reports success, because the reader may already hold
    // a finished value from the part before an error.
    if (parser->parseWithDelegate(reader) != kYResultOK) return nullptr;
    return reader->root();
}

YSmartPtr<YObject> YPropertyListXML::objectWithXMLContentsOfFile(const YString* path)
{
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    YSmartPtr<YMutableData> contents = files ? files->contentsAtPath(path) : nullptr;
    if (!contents) return nullptr;
    return objectWithXMLData(contents);
}

YSmartPtr<YData> YPropertyListXML::XMLDataWithObject(const YObject* object)
{
    YSmartPtr<YXMLEmitter> emitter = YMake<YXMLEmitter>(kYStringEncodingUTF8);
    emitter->writeDeclaration();
    emitter->writeRaw(YStr(kDocumentType));
    YSmartPtr<YString> plist = YStr("plist");
    // The value comes before the key: this gives the attribute version='1.0'.
    emitter->startElement(plist, YDictionary::dictionaryWithObjectForKey(YStr("1.0"), YStr("version")));
    // A refusal leaves the plist element open and perhaps part of the tree in the emitter, which
    // is dropped here without asking for its data.
    if (writeXMLObject(object, emitter) != kYResultOK) return nullptr;
    emitter->endElement(plist);
    return emitter->data();
}

YResult YPropertyListXML::writeXMLToFile(const YObject* object, const YString* path)
{
    // The document is complete in memory before the file is touched, so a tree that cannot be
    // written leaves an existing file as it was.
    YSmartPtr<YData> data = XMLDataWithObject(object);
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    if (!data || !files) return kYResultFail;
    return files->createFileAtPath(path, data) == kYResultOK ? kYResultOK : kYResultFail;
}

// Adds no declaration, DOCTYPE or plist element; those are up to the caller. After a failure the
// emitter still holds what was written up to that point.
YResult YPropertyListXML::writeXMLObject(const YObject* object, YXMLEmitter* emitter)
{
    if (!emitter) return kYResultFail;
    return writeObject(object, emitter, 0);
}

YResult YPropertyListXML::writeObject(const YObject* object, YXMLEmitter* emitter, int32_t depth)
{
    if (!object) return kYResultFail;
    if (const YNumber* number = YCastPtr<YNumber>(object)) return writeNumber(number, emitter);
    if (const YString* string = YCastPtr<YString>(object)) return writeString(string, emitter);
    if (const YDate* date = YCastPtr<YDate>(object)) return writeDate(date, emitter);
    if (const YData* data = YCastPtr<YData>(object)) {
        writeValue(emitter, "data", YBase64::encode(data));
        return kYResultOK;
    }
    const YArray* array = YCastPtr<YArray>(object);
    const YDictionary* dictionary = array ? nullptr : YCastPtr<YDictionary>(object);
    if (!array && !dictionary) return kYResultFail;
    // The outermost container has depth 0, so kMaxDepth nested containers pass and the next one
    // fails. This also ends the recursion for an array that contains itself.
    if (depth >= kMaxDepth) return kYResultFail;
    YSmartPtr<YString> name = YStr(array ? "array" : "dict");
    emitter->startElement(name, nullptr);
    if (array) {
        for (uint64_t i = 0; i < array->count(); ++i)
            if (writeObject(array->objectAtIndex(i), emitter, depth + 1) != kYResultOK) return kYResultFail;
    } else {
        YSmartPtr<YString> keyName = YStr("key");
        YDictionaryIterator keys(dictionary, true);
        while (YSmartPtr<YObject> keyObject = keys.next()) {
            const YString* key = YCastPtr<YString>(keyObject.get());
            // Keys bypass writeString and need their own check. One bad key fails the whole write
            // rather than being left out.
            if (!key || !representableInXML(key)) return kYResultFail;
            emitter->startElement(keyName, nullptr);
            emitter->writeText(key);
            emitter->endElement(keyName);
            // The value has to follow its key directly, since the reader pairs the two by their
            // order.
            if (writeObject(dictionary->objectForKey(key), emitter, depth + 1) != kYResultOK)
                return kYResultFail;
        }
    }
    emitter->endElement(name);
    return kYResultOK;
}
