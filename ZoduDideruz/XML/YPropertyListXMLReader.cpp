/*
 * Builds the object tree from parser events on a stack. A start event pushes a container, a string
 * to collect text in, or a finished boolean; the end event converts collected text where needed,
 * and attach moves the value to what lies beneath it. That is an array, a pending key with its
 * dictionary below, or nothing, in which case the value becomes the root. The end handlers cast
 * what is on top before using it, because odd nesting can leave something else there. The state is
 * not reset, so one reader serves one parse.
 */
#include "ZoduDideruz/XML/YPropertyListXMLReader.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Digest/YBase64.h"

#include <cstring>
#include <vector>

const YClassName YPropertyListXMLReader::kClassName = "YPropertyListXMLReader";

namespace {

// The header cannot see this type, so finishValue takes its kind as an int. The reader gives
// kPlist no treatment of its own: like kOther it pushes nothing, and the value inside a plist
// element finds an empty stack.
enum Kind { kOther, kPlist, kDict, kKey, kArray, kString, kDate, kData, kInteger, kReal, kTrue, kFalse };

Kind kindOf(const YString* name)
{
    static const std::pair<const char*, Kind> kNames[] = {
        {"plist", kPlist}, {"dict", kDict}, {"key", kKey},         {"array", kArray}, {"string", kString},
        {"date", kDate},   {"data", kData}, {"integer", kInteger}, {"real", kReal},   {"true", kTrue},
        {"false", kFalse}};
    const char* text = name ? name->UTF8String() : nullptr;
    if (!text) return kOther;
    for (const auto& [candidate, kind] : kNames)
        if (std::strcmp(text, candidate) == 0) return kind;
    return kOther;
}

// A 64-bit integer: signed when it fits, else unsigned; 0 for text that is no integer.
YSmartPtr<YNumber> integerFromText(const YString* text)
{
    int64_t value = 0;
    // Covers the signed range. What fails here is either no integer or too large, such as
    // 9223372036854775808, and is parsed again by hand as unsigned.
    if (text->getLongLongValue(&value, 10) == 0) return YNumber::numberWithLongLong(value);
    const char* digits = text->UTF8String();
    if (!digits) return YNumber::numberWithInt(0);
    while (*digits == ' ' || *digits == '\t' || *digits == '\n' || *digits == '\r') ++digits;
    // A minus sign is not skipped, so a number below the signed range has no digits at this point
    // and ends as 0.
    if (*digits == '+') ++digits;
    uint64_t magnitude = 0;
    bool any = false;
    // Both steps are checked for overflow: for 18446744073709551616 the last product,
    // 18446744073709551610, still fits, but adding 6 does not, and the result is 0.
    for (; *digits >= '0' && *digits <= '9'; ++digits, any = true)
        if (__builtin_mul_overflow(magnitude, 10u, &magnitude) ||
            __builtin_add_overflow(magnitude, uint64_t(*digits - '0'), &magnitude))
            return YNumber::numberWithInt(0);
    while (*digits == ' ' || *digits == '\t' || *digits == '\n' || *digits == '\r') ++digits;
    // Text without digits or with something left over is no integer: 1.5 stops at the point.
    if (!any || *digits) return YNumber::numberWithInt(0);
    return YNumber::numberWithUnsignedLongLong(magnitude);
}

// The bytes of Base64 text that writers break into lines: white space is skipped. Text that is
// still no Base64 gives empty data.
YSmartPtr<YData> dataFromText(const YString* text)
{
    const YUniChar* u = text->UTF16String();
    const uint64_t n = text->length();
    std::vector<YUniChar> packed;
    packed.reserve(n);
    for (uint64_t i = 0; i < n; ++i)
        if (u[i] != ' ' && u[i] != '\t' && u[i] != '\n' && u[i] != '\r') packed.push_back(u[i]);
    YSmartPtr<YString> compact = YString::stringWithCharacters(packed.data(), packed.size());
    YSmartPtr<YMutableData> bytes = compact ? YBase64::decode(compact) : nullptr;
    // Empty data instead of null, so that finishValue attaches it and the key keeps a value,
    // unlike a date that cannot be read.
    if (!bytes) return YMake<YData>();
    return bytes;
}

// "2020-01-02T03:04:05Z" in UTC; null without all six separators.
YSmartPtr<YDate> dateFromText(const YString* text)
{
    static const YUniChar kSeparators[6] = {'-', '-', 'T', ':', ':', 'Z'};
    const YUniChar* u = text->UTF16String();
    const uint64_t n = text->length();
    int32_t parts[6] = {};
    uint64_t start = 0;
    // Part p is everything up to its separator, so the example above gives 2020, 1, 2, 3, 4, 5.
    // What follows the Z is not looked at.
    for (int p = 0; p < 6; ++p) {
        uint64_t end = start;
        while (end < n && u[end] != kSeparators[p]) ++end;
        // "2020-01-02" gets past both dashes and ends here for want of a T.
        if (end == n) return nullptr;
        parts[p] = YString::stringWithCharacters(u + start, end - start)->intValue();
        start = end + 1;
    }
    // The call wants day, month, year, the reverse of the order in the text.
    return YDate::dateWithComponents(parts[2], parts[1], parts[0], parts[3], parts[4], parts[5], true);
}

} // namespace

YPropertyListXMLReader::YPropertyListXMLReader() : stack_(YMutableArray::array()) {}

void* YPropertyListXMLReader::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    // The delegate interface is a second base with an address of its own inside the object. The
    // static_cast adjusts the pointer before it turns into void*; plain this would point at the
    // wrong base.
    if (name == MXMLParserDelegate::kClassName)
        return const_cast<MXMLParserDelegate*>(static_cast<const MXMLParserDelegate*>(this));
    return nullptr;
}

void YPropertyListXMLReader::push(YObject* object)
{
    stack_->addObject(object);
}

void YPropertyListXMLReader::pushText()
{
    push(YMutableString::string());
    collecting_ = true;
}

// The pointer is borrowed from the stack. Whoever needs the object after pop has to take it into a
// YSmartPtr first.
YObject* YPropertyListXMLReader::top() const
{
    const uint64_t count = stack_->count();
    return count ? stack_->objectAtIndex(count - 1) : nullptr;
}

void YPropertyListXMLReader::pop()
{
    stack_->removeLastObject();
}

// Pending keys are the only strings left on the stack between values.
void YPropertyListXMLReader::dropPendingKey()
{
    if (YCastPtr<YMutableString>(top())) pop();
}

void YPropertyListXMLReader::didStartElement(const YString* name, const YDictionary*)
{
    switch (kindOf(name)) {
    // A container stays on the stack, unknown to its parent, until its end event attaches it
    // complete.
    case kDict: push(YMutableDictionary::dictionary()); break;
    case kArray: push(YMutableArray::array()); break;
    // While text is being collected, the string on top belongs to an element still open and is no
    // pending key, so it is left alone.
    case kKey:
        // A key right after a key replaces it, so keys and values stay paired.
        if (!collecting_) dropPendingKey();
        pushText();
        break;
    case kString:
    case kDate:
    case kData:
    case kInteger:
    case kReal: pushText(); break;
    case kTrue:
        // The value is ready at the start event. Text inside the element is lost, because
        // foundCharacters finds a number on top and no string.
        push(YNumber::numberWithBool(true));
        collecting_ = true;
        break;
    case kFalse:
        push(YNumber::numberWithBool(false));
        collecting_ = true;
        break;
    default: break;
    }
}

void YPropertyListXMLReader::foundCharacters(const YString* text)
{
    // Without this check the line breaks and tabs between </key> and the next element would be
    // appended to the key, which is still on top. Text arriving in several pieces adds up.
    if (!collecting_) return;
    if (YMutableString* string = YCastPtr<YMutableString>(top())) string->appendString(text);
}

void YPropertyListXMLReader::didEndElement(const YString* name)
{
    const Kind kind = kindOf(name);
    collecting_ = false;
    switch (kind) {
    case kDict:
    case kArray:
        // A key without a value at the end of a dictionary is dropped.
        dropPendingKey();
        // Attaches only if the container on top is of the kind that ends here; otherwise the stack
        // is left as it is.
        if (kind == kDict ? YCastPtr<YMutableDictionary>(top()) != nullptr
                          : YCastPtr<YMutableArray>(top()) != nullptr)
            attach();
        break;
    case kKey:
        // The trimmed key stays on the stack and waits for attach to pair it with the next value.
        if (YMutableString* key = YCastPtr<YMutableString>(top())) key->trimWhitespace();
        break;
    case kString:
        if (YMutableString* string = YCastPtr<YMutableString>(top())) {
            string->trimWhitespace();
            attach();
        }
        break;
    case kDate:
    case kData:
    case kInteger:
    case kReal:
        finishValue(kind);
        break;
    case kTrue:
    case kFalse:
        if (YCastPtr<YNumber>(top())) attach();
        break;
    default: break;
    }
}

// Swaps the raw, untrimmed text on top for the object it stands for. The smart pointer keeps the
// text alive once it has left the stack.
void YPropertyListXMLReader::finishValue(int kind)
{
    YSmartPtr<YString> text = YCast<YString>(top());
    if (!text) return;
    pop();
    YSmartPtr<YObject> value;
    switch (kind) {
    case kInteger: value = integerFromText(text); break;
    case kReal: value = YNumber::numberWithDouble(text->doubleValue()); break;
    case kData: value = dataFromText(text); break;
    default: value = dateFromText(text); break;
    }
    // Bad integers have become 0 and bad Base64 empty data by now, so this is the way out for a
    // date without its separators. From dictionary, key, text the stack goes back to the
    // dictionary alone; in an array there is no key to drop.
    if (!value) {
        YLog("YPropertyList", this, kYLogLevelDebug, "failed to decode data");
        dropPendingKey();
        return;
    }
    // Pushed just to be taken off again, because attach expects the value on top.
    push(value);
    attach();
}

void YPropertyListXMLReader::attach()
{
    // Holds the value while it is off the stack, where the last other reference to it may have
    // been.
    YSmartPtr<YObject> object = top();
    pop();
    YObject* holder = top();
    if (!holder) {
        root_ = object;
        return;
    }
    if (YMutableArray* array = YCastPtr<YMutableArray>(holder)) {
        array->addObject(object);
        return;
    }
    // With dictionary, key, value on the stack, the value is gone already and the key goes now,
    // which brings the dictionary to the top. A value that stands in a dictionary without a key
    // meets the dictionary here instead and is dropped.
    if (YSmartPtr<YString> key = YCast<YString>(holder)) {
        pop();
        if (YMutableDictionary* dictionary = YCastPtr<YMutableDictionary>(top()))
            dictionary->setObjectForKey(object, key);
    }
}

// Just logs. The failure reaches the caller through the parser's result.
void YPropertyListXMLReader::parseErrorOccurred(const YString* message)
{
    YLog("YPropertyList", this, kYLogLevelDebug, "xml error: %Y", message);
}
