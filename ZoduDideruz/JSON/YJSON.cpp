/*
 * Reads JSON text into objects by recursive descent and writes objects back as text. A parser
 * object walks the UTF-16 units of one string: parseValue looks at the next unit and passes on to
 * the string, object, array or literal reader, and these share position_, each leaving it just
 * after what it consumed. Containers call parseValue again for their contents, with a depth that
 * bounds the recursion. Writing needs no parser object: appendObject chooses by class, calls
 * itself for container contents and adds to one output string, which keeps its partial text when a
 * step fails.
 */
#include "ZoduDideruz/JSON/YJSON.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

const YClassName YJSON::kClassName = "YJSON";

namespace {

// Tab, line feed, carriage return and space. Any other blank, such as U+00A0, is left in place and
// makes the parse fail when a value is expected there.
bool isWhitespace(YUniChar c)
{
    return c == 9 || c == 10 || c == 13 || c == 32;
}

// The units a bare word or number may consist of. A run ends at the first other unit, so in
// "-12.5]" the bracket is left for the array reader.
bool isLiteralUnit(YUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
           c == '.';
}

int hexValue(YUniChar c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The unit of four hex digits; U+FFFD when any of them is no hex digit.
YUniChar unitFromHex(const YUniChar* digits)
{
    // For the digits 00e9 the value goes 0, 0, 14, then 14 * 16 + 9 = 233, which is U+00E9. Four
    // digits reach 0xFFFF at most, so the result fits one unit.
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(digits[i]);
        if (digit < 0) return 0xFFFD;
        value = value * 16 + uint32_t(digit);
    }
    return YUniChar(value);
}

// The word must be given in lower case, like the text it is compared with. Comparing the lengths
// first keeps the loop inside both.
bool equalsWord(const YString* lowered, const char* word)
{
    const uint64_t n = std::strlen(word);
    if (lowered->length() != n) return false;
    const YUniChar* u = lowered->UTF16String();
    for (uint64_t i = 0; i < n; ++i)
        if (u[i] != YUniChar(word[i])) return false;
    return true;
}

// Widens the bytes to units in blocks of up to 64, so 130 bytes go out as 64, 64 and 2. The text
// needs no terminating zero, as the length alone decides.
void appendASCII(YMutableString* out, const char* text, size_t length)
{
    YUniChar units[64];
    while (length > 0) {
        const size_t n = length < 64 ? length : 64;
        for (size_t i = 0; i < n; ++i) units[i] = YUniChar(static_cast<unsigned char>(text[i]));
        out->appendCharacters(units, n);
        text += n;
        length -= n;
    }
}

} // namespace

// units_ points at the characters of the string that source_ holds, so the two belong together for
// the parser's whole life. A null source leaves the length at 0, and parsing then fails as it does
// for an empty text.
YJSON::YJSON(const YString* source) : source_(const_cast<YString*>(source))
{
    if (source_) {
        units_ = source_->UTF16String();
        length_ = int64_t(source_->length());
    }
}

void* YJSON::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// ---- parsing --------------------------------------------------------------------------------

YResult YJSON::parse(const YString* text, YSmartPtr<YObject>* result)
{
    // Positions are 32-bit in the format's original reader: longer texts are out of range.
    if (!text || text->length() > uint64_t(INT32_MAX)) return kYResultFail;
    // Each call has its own parser, so no position is carried from one text to the next.
    YSmartPtr<YJSON> parser = YMake<YJSON>(text);
    return parser->parseText(result);
}

YResult YJSON::parseText(YSmartPtr<YObject>* result)
{
    if (!units_ && length_ > 0) return kYResultFail;
    position_ = 0;
    // The value is built in a local and handed over only on success, which is what leaves the
    // caller's object unchanged on failure. A null result pointer is accepted and merely tests the
    // text.
    YSmartPtr<YObject> value;
    const YResult r = parseValue(&value, 0);
    if (r != kYResultOK) return r;
    if (result) *result = value;
    return kYResultOK;
}

void YJSON::skipWhitespace()
{
    while (!atEnd() && isWhitespace(units_[position_])) ++position_;
}

// depth is the number of containers around this value. The outermost container therefore gets 1,
// and with a limit of 512 the 513th nested one is refused. Object keys come through here as well
// and count in the same way.
YResult YJSON::parseValue(YSmartPtr<YObject>* result, int32_t depth)
{
    skipWhitespace();
    if (atEnd()) return kYResultFail;
    switch (units_[position_]) {
    case '"':
        return parseString(result);
    case '{':
        return parseObject(result, depth + 1);
    case '[':
        return parseArray(result, depth + 1);
    default:
        // Stray punctuation also ends up here. A comma, colon or closing bracket is no literal
        // unit, so parseLiteral finds an empty word and fails.
        return parseLiteral(result);
    }
}

// Expects position_ on the opening quote and leaves it after the closing one. Units are gathered
// in a vector first, so the string object is made only once the text has proved complete.
YResult YJSON::parseString(YSmartPtr<YObject>* result)
{
    ++position_; // the opening quote
    std::vector<YUniChar> units;
    while (!atEnd()) {
        const YUniChar c = units_[position_++];
        if (c == '"') {
            YSmartPtr<YMutableString> string = YMutableString::string();
            if (!units.empty()) string->appendCharacters(units.data(), units.size());
            *result = string;
            return kYResultOK;
        }
        // Everything but a quote or backslash is taken as it stands, raw control characters such
        // as a line feed included.
        if (c != '\\') {
            units.push_back(c);
            continue;
        }
        if (atEnd()) return kYResultFail;
        const YUniChar escaped = units_[position_++];
        switch (escaped) {
        case 'n': units.push_back(10); break;
        case 'r': units.push_back(13); break;
        case 't': units.push_back(9); break;
        case 'b': units.push_back(8); break;
        case 'f': units.push_back(12); break;
        case 'u':
            if (length_ - position_ < 4) return kYResultFail;
            units.push_back(unitFromHex(units_ + position_));
            position_ += 4;
            break;
        // The quote, backslash and slash stand for themselves, and so does any unit without a
        // meaning of its own: \q gives q.
        default: units.push_back(escaped); break;
        }
    }
    return kYResultFail; // no closing quote
}

YResult YJSON::parseObject(YSmartPtr<YObject>* result, int32_t depth)
{
    // The check comes before any further descent, so the text cannot drive the recursion deeper
    // than the limit.
    if (depth > kYJSONMaxDepth) return kYResultFail;
    ++position_;
    YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
    skipWhitespace();
    // The closing brace is accepted in place of a key only here, before the first member. After a
    // comma a key must follow, so {"a":1,} fails.
    if (!atEnd() && units_[position_] == '}') {
        ++position_;
        *result = dictionary;
        return kYResultOK;
    }
    for (;;) {
        YSmartPtr<YObject> key, value;
        if (YResult r = parseValue(&key, depth); r != kYResultOK) return r;
        skipWhitespace();
        if (atEnd() || units_[position_] != ':') return kYResultFail;
        ++position_;
        if (YResult r = parseValue(&value, depth); r != kYResultOK) return r;
        // The value comes first in this call and the key second. A key that occurs again replaces
        // the earlier value.
        dictionary->setObjectForKey(value, key);
        skipWhitespace();
        if (atEnd()) return kYResultFail;
        const YUniChar c = units_[position_++];
        if (c == '}') break;
        if (c != ',') return kYResultFail;
    }
    *result = dictionary;
    return kYResultOK;
}

// Works like parseObject, with single values in place of pairs. The caller's result is set only
// after the closing bracket, so a failure halfway drops the elements read so far.
YResult YJSON::parseArray(YSmartPtr<YObject>* result, int32_t depth)
{
    if (depth > kYJSONMaxDepth) return kYResultFail;
    ++position_;
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    skipWhitespace();
    if (!atEnd() && units_[position_] == ']') {
        ++position_;
        *result = array;
        return kYResultOK;
    }
    // Each round reads one element and then its separator. In "[1 2]" the unit after the first
    // element is neither a bracket nor a comma, and the parse fails.
    for (;;) {
        YSmartPtr<YObject> value;
        if (YResult r = parseValue(&value, depth); r != kYResultOK) return r;
        array->addObject(value);
        skipWhitespace();
        if (atEnd()) return kYResultFail;
        const YUniChar c = units_[position_++];
        if (c == ']') break;
        if (c != ',') return kYResultFail;
    }
    *result = array;
    return kYResultOK;
}

YResult YJSON::parseLiteral(YSmartPtr<YObject>* result)
{
    const int64_t start = position_;
    while (!atEnd() && isLiteralUnit(units_[position_])) ++position_;
    if (position_ == start) return kYResultFail;
    YSmartPtr<YString> word = YString::stringWithCharacters(units_ + start, uint64_t(position_ - start));
    YSmartPtr<YMutableString> lowered = word->lowercaseString();
    // The order decides the number's kind, the narrowest integer first: -5 becomes a 32-bit
    // integer, 2147483648 no longer fits and becomes a 64-bit one, and 1.5 or 1e5 fail both
    // integer reads and become doubles. The lowered copy serves the word comparisons alone.
    if (equalsWord(lowered, "false")) {
        *result = YNumber::numberWithBool(false);
    } else if (equalsWord(lowered, "true")) {
        *result = YNumber::numberWithBool(true);
    } else if (equalsWord(lowered, "null")) {
        *result = YNull::null();
    } else if (int32_t i = 0; word->getIntValue(&i, 10) == 0) {
        *result = YNumber::numberWithInt(i);
    } else if (int64_t l = 0; word->getLongLongValue(&l, 10) == 0) {
        *result = YNumber::numberWithLong(l);
    } else {
        // The outcome of this read is not examined, so a word that is no number, such as abc,
        // becomes 0.0 and does not fail the parse.
        double d = 0;
        word->getDoubleValue(&d);
        *result = YNumber::numberWithDouble(d);
    }
    return kYResultOK;
}

// ---- writing --------------------------------------------------------------------------------

YSmartPtr<YString> YJSON::stringWithObject(const YObject* object)
{
    YSmartPtr<YMutableString> text;
    // Partial text is dropped here; writeObject is the call that hands it out.
    if (writeObject(object, &text) != kYResultOK) return nullptr;
    return text;
}

YResult YJSON::writeObject(const YObject* object, YSmartPtr<YMutableString>* result)
{
    YSmartPtr<YMutableString> out = YMutableString::string();
    const YResult r = appendObject(out, object, 0);
    if (result) *result = out;
    return r;
}

// depth counts the containers around the object, starting from 0, and is compared with >=. This
// allows the same 512 levels as the parser, which counts from 1 and compares with >. Strings and
// numbers are handled before the check, so they may sit inside the deepest container.
YResult YJSON::appendObject(YMutableString* out, const YObject* object, int32_t depth)
{
    if (!object) {
        appendASCII(out, "null", 4);
        return kYResultOK;
    }
    if (const YString* string = YCastPtr<YString>(object)) {
        writeString(out, string);
        return kYResultOK;
    }
    if (YCastPtr<YNumber>(object)) return appendNumber(out, object);
    const YArray* array = YCastPtr<YArray>(object);
    const YDictionary* dictionary = array ? nullptr : YCastPtr<YDictionary>(object);
    if (array || dictionary) {
        if (depth >= kYJSONMaxDepth) {
            YLog("YJSON", nullptr, kYLogLevelDebug, "nesting deeper than %d levels", kYJSONMaxDepth);
            return kYResultFail;
        }
    }
    if (array) {
        out->appendCharacter('[');
        for (uint64_t i = 0; i < array->count(); ++i) {
            if (i > 0) out->appendCharacter(',');
            if (YResult r = appendObject(out, array->objectAtIndex(i), depth + 1); r != kYResultOK) return r;
        }
        out->appendCharacter(']');
        return kYResultOK;
    }
    if (dictionary) {
        out->appendCharacter('{');
        YDictionaryIterator keys(dictionary, true);
        bool first = true;
        while (YSmartPtr<YObject> key = keys.next()) {
            // JSON keys are strings: text like {1:2} would be no JSON for any other reader.
            if (!YCastPtr<YString>(key)) {
                YLog("YJSON", nullptr, kYLogLevelDebug, "don't know how to jsonize %Y as a key", key.get());
                return kYResultFail;
            }
            // The comma goes before every member but the first, and only after the key has been
            // accepted, so a refused key adds nothing to the text.
            if (!first) out->appendCharacter(',');
            first = false;
            writeString(out, YCastPtr<YString>(key));
            out->appendCharacter(':');
            YSmartPtr<YObject> value = dictionary->objectForKey(key);
            if (YResult r = appendObject(out, value, depth + 1); r != kYResultOK) return r;
        }
        out->appendCharacter('}');
        return kYResultOK;
    }
    YLog("YJSON", nullptr, kYLogLevelDebug, "don't know how to jsonize %Y", object);
    return kYResultFail;
}

// Booleans as words, integers in decimal, floating kinds in the shortest text that reads back as
// the same value (of their own width) and as a floating number; infinities and NaN have no JSON
// form.
YResult YJSON::appendNumber(YMutableString* out, const YObject* object)
{
    const YNumber* number = YCastPtr<YNumber>(object);
    const YNumberKind kind = number->kind();
    // Booleans are settled before the integer test, so they come out as words whatever isInteger
    // says of them.
    if (kind == kYNumberKindBool) {
        if (number->boolValue())
            appendASCII(out, "true", 4);
        else
            appendASCII(out, "false", 5);
        return kYResultOK;
    }
    if (number->isInteger()) {
        out->appendString(number->stringValue());
        return kYResultOK;
    }
    const double value = number->doubleValue();
    // std::to_chars would write such values as words like inf or nan, so they must be stopped
    // before it.
    if (!std::isfinite(value)) {
        YLog("YJSON", nullptr, kYLogLevelDebug, "don't know how to jsonize %Y", object);
        return kYResultFail;
    }
    char text[64];
    // A float is converted at its own width: 0.1f gives 0.1, whereas the same value widened to a
    // double would need many more digits. The shortest form of a double takes at most 24
    // characters, so the buffer also has room for the two added below.
    std::to_chars_result written = kind == kYNumberKindFloat
                                       ? std::to_chars(text, text + sizeof text, number->floatValue())
                                       : std::to_chars(text, text + sizeof text, value);
    size_t length = size_t(written.ptr - text);
    // An integral value gets ".0", so the number reads back as a floating kind, not an integer.
    if (!std::memchr(text, '.', length) && !std::memchr(text, 'e', length)) {
        text[length++] = '.';
        text[length++] = '0';
    }
    appendASCII(out, text, length);
    return kYResultOK;
}

void YJSON::writeString(YMutableString* out, const YString* text)
{
    static const char hex[] = "0123456789ABCDEF";
    const YUniChar* u = text->UTF16String();
    const uint64_t n = text->length();
    std::vector<YUniChar> buffer;
    // Room for the text and its two quotes; the buffer grows further only when something is
    // escaped.
    buffer.reserve(n + 2);
    buffer.push_back('"');
    for (uint64_t i = 0; i < n; ++i) {
        const YUniChar c = u[i];
        YUniChar shortForm = 0;
        switch (c) {
        case '"': shortForm = '"'; break;
        case '\\': shortForm = '\\'; break;
        case 9: shortForm = 't'; break;
        case 10: shortForm = 'n'; break;
        case 13: shortForm = 'r'; break;
        default: break;
        }
        if (shortForm) {
            buffer.push_back('\\');
            buffer.push_back(shortForm);
        } else if (c < 0x20 || c > 0x7F) {
            // Each digit is four bits of the unit, highest first: 0x20AC gives 2, 0, A, C. A
            // character outside the 16-bit range is stored as two units and so becomes two
            // escapes.
            const YUniChar escape[6] = {'\\', 'u', YUniChar(hex[c >> 12]), YUniChar(hex[(c >> 8) & 15]),
                                        YUniChar(hex[(c >> 4) & 15]), YUniChar(hex[c & 15])};
            buffer.insert(buffer.end(), escape, escape + 6);
        } else {
            buffer.push_back(c);
        }
    }
    buffer.push_back('"');
    out->appendCharacters(buffer.data(), buffer.size());
}
