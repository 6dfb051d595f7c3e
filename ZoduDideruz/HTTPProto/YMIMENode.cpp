/*
 * Writes nodes as a multipart/form-data body and splits such a body back into nodes. Writing picks
 * a boundary that occurs in no part's data, then emits a delimiter, a small head and the data for
 * each part. Reading walks from delimiter to delimiter, stores each part's header fields under
 * lower-case names and then hands over the data. The name and file name are derived from the
 * stored Content-Disposition field when the data is set, so the fields must be in place before
 * that.
 */
#include "ZoduDideruz/HTTPProto/YMIMENode.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YRandom.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>

const YClassName YMIMENode::kClassName = "YMIMENode";

namespace {

// Null or empty data holds no pattern and is not searched.
bool contains(const YData* data, const std::string& pattern)
{
    return data && data->length() > 0 &&
           data->rangeOfBytes(pattern.data(), pattern.size(), 0).location != static_cast<uint64_t>(YNotFound);
}

// A name or file name as it may stand between quotes.
std::string quotable(const YString* value)
{
    std::string out;
    for (const char* c = value ? value->UTF8String() : ""; *c; ++c) {
        if (*c == '"') out += "%22";
        else if (*c == '\r') out += "%0D";
        else if (*c == '\n') out += "%0A";
        else out += *c;
    }
    return out;
}

// Drops line breaks instead of escaping them, so that a content type cannot start a header line of
// its own. Null gives an empty text.
std::string withoutLineBreaks(const YString* value)
{
    std::string out;
    for (const char* c = value ? value->UTF8String() : ""; *c; ++c) {
        if (*c != '\r' && *c != '\n') out += *c;
    }
    return out;
}

uint64_t find(const YData* data, const std::string& pattern, uint64_t from)
{
    // The lengths are unsigned, so a start beyond the end would wrap the subtraction below to a
    // huge range.
    if (from > data->length()) return static_cast<uint64_t>(YNotFound);
    return data->rangeOfBytes(pattern.data(), pattern.size(), 0, YRange{from, data->length() - from}).location;
}

} // namespace

YMIMENode::YMIMENode() : headers_(YMutableDictionary::dictionary()) {}

YSmartPtr<YMIMENode> YMIMENode::node()
{
    return YMake<YMIMENode>();
}

YSmartPtr<YMIMENode> YMIMENode::nodeWithNameAndString(const YString* name, const YString* value)
{
    // setData() overwrites the name with the one from the header fields, and a new node has none,
    // so setName() has to come after it.
    auto node = YMIMENode::node();
    node->setData(value ? value->dataUsingEncoding(kYStringEncodingUTF8) : nullptr);
    node->setContentType(YStr("text/plain; charset=utf-8"));
    node->setName(name);
    return node;
}

void* YMIMENode::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Also refreshes the name and file name from the Content-Disposition field; without that field
// both become null, whatever they were before.
void YMIMENode::setData(const YData* data)
{
    data_ = const_cast<YData*>(data);
    name_ = dispositionParameter("name");
    filename_ = dispositionParameter("filename");
}

void YMIMENode::setContentType(const YString* type)
{
    setHeaderValue(type, YStr("content-type"));
}

// The name is stored as given, while the lookups in this class use lower-case names, so callers
// pass it in lower case. A null value or name changes nothing.
void YMIMENode::setHeaderValue(const YString* value, const YString* name)
{
    if (value && name) headers_->setObjectForKey(const_cast<YString*>(value), const_cast<YString*>(name));
}

YSmartPtr<YString> YMIMENode::contentType() const
{
    return headers_->stringForKey(YStr("content-type"));
}

YSmartPtr<YString> YMIMENode::dispositionParameter(const char* parameter) const
{
    YSmartPtr<YString> disposition = headers_->stringForKey(YStr("content-disposition"));
    if (!disposition) return nullptr;
    const uint64_t nameLength = std::string(parameter).size();
    YSmartPtr<YArray> pieces = disposition->componentsSeparatedByString(YStr(";"));
    for (uint64_t i = 0; i < pieces->count(); ++i) {
        // For name="k" the piece has 8 characters and nameLength is 4: the value starts at 6,
        // after the equals sign and the quote, and is 8 - 4 - 3 = 1 long. The minimum of
        // nameLength + 3 admits the empty value "" and keeps that subtraction from wrapping. The
        // prefix test keeps "filename=" from matching "name=".
        YSmartPtr<YString> piece = pieces->objectAtIndexAs<YString>(i)->stringByTrimmingWhitespace();
        if (!piece->hasPrefix(YString::stringWithFormat("%s=", parameter)) || piece->length() < nameLength + 3)
            continue;
        return piece->substringWithRange(YRange{nameLength + 2, piece->length() - nameLength - 3});
    }
    return nullptr;
}

YSmartPtr<YData> YMIMENode::multipartData(const YArray* parts, YSmartPtr<YString>* outBoundary)
{
    std::string boundary;
    // Draws a new boundary until no part's data contains it; otherwise a reader would end a part
    // in the middle of its data.
    for (bool clash = true; clash;) {
        boundary.clear();
        for (uint64_t i = 0; i < kBoundaryLength; ++i)
            boundary += char('a' + YRandom::pseudoRandom() % 25);
        clash = false;
        for (uint64_t i = 0; parts && i < parts->count() && !clash; ++i) {
            YSmartPtr<YMIMENode> part = parts->objectAtIndexAs<YMIMENode>(i);
            clash = part && contains(part->data(), boundary);
        }
    }
    auto body = YMutableData::data();
    for (uint64_t i = 0; parts && i < parts->count(); ++i) {
        YSmartPtr<YMIMENode> part = parts->objectAtIndexAs<YMIMENode>(i);
        if (!part) continue;
        // The line break before a delimiter belongs to the delimiter and not to the data before
        // it, which is why the first one goes without.
        std::string head = (i > 0 ? "\r\n--" : "--") + boundary + "\r\n";
        head += "Content-Disposition: form-data; name=\"" + quotable(part->name());
        if (part->filename()) head += "\"; filename=\"" + quotable(part->filename());
        head += "\"\r\nContent-Type: " + withoutLineBreaks(part->contentType()) + "\r\n\r\n";
        body->appendBytes(head.data(), head.size());
        if (part->data()) body->appendData(part->data());
    }
    const std::string close = "\r\n--" + boundary + "--\r\n\r\n";
    body->appendBytes(close.data(), close.size());
    // The caller needs the boundary for the Content-Type field, as a reader cannot split the body
    // without it.
    if (outBoundary) *outBoundary = YStr(boundary.c_str());
    return body;
}

// Takes one line at a time and stops at the empty line, at a line without a colon or when no line
// break is left. Fields read up to then are kept.
void YMIMENode::parseHeaders(const YString* head)
{
    YSmartPtr<YString> rest = const_cast<YString*>(head);
    for (;;) {
        YRange end = rest->rangeOfString(YStr("\r\n"));
        if (end.location == static_cast<uint64_t>(YNotFound) || end.location == 0) return;
        YSmartPtr<YString> line = rest->substringToIndex(end.location);
        rest = rest->substringFromIndex(end.location + 2);
        YRange colon = line->rangeOfString(YStr(":"));
        if (colon.location == static_cast<uint64_t>(YNotFound)) return;
        setHeaderValue(line->substringFromIndex(colon.location + 1)->stringByTrimmingWhitespace(),
                       line->substringToIndex(colon.location)->lowercaseString());
    }
}

// Returns null on any break in the structure, even after some parts were read. The data must begin
// with the delimiter, with no text before it, and end in a delimiter followed by "--" and a line
// break.
YSmartPtr<YArray> YMIMENode::partsFromData(const YData* data, const YString* boundary)
{
    if (!data || !boundary) return nullptr;
    const std::string delimiter = std::string("--") + boundary->UTF8String();
    const std::string separator = "\r\n" + delimiter;
    if (data->length() < delimiter.size() || find(data, delimiter, 0) != 0) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    auto parts = YMutableArray::array();
    uint64_t position = delimiter.size();
    for (;;) {
        // Example with boundary bnd12345 and one part name="k" holding "v": position is 10, the
        // head runs from 12 to 52, the data starts at 56 and next is 57, so it is 1 byte long. The
        // closing "--" is then looked for at 57 + 12 = 69.
        const uint64_t next = find(data, separator, position);
        if (next == static_cast<uint64_t>(YNotFound)) return nullptr;
        const uint64_t headEnd = find(data, "\r\n\r\n", position);
        // The empty line must lie wholly before the next delimiter; otherwise it belongs to a
        // later part and the data length below would wrap.
        if (headEnd == static_cast<uint64_t>(YNotFound) || headEnd > next || headEnd + 4 > next) return nullptr;
        auto part = YMIMENode::node();
        const uint64_t headStart = position + 2;
        if (headStart <= headEnd + 4) {
            // The range includes the empty line, so the last field still ends in a line break and
            // parseHeaders() finds its stop. A part without fields gives just a line break here.
            YSmartPtr<YString> head =
                YString::stringWithBytes(bytes + headStart, headEnd + 4 - headStart, kYStringEncodingASCII);
            if (head) part->parseHeaders(head);
        }
        // Has to follow parseHeaders(), because setData() reads the part's name and file name from
        // the parsed fields.
        part->setData(YData::dataWithBytes(bytes + headEnd + 4, next - headEnd - 4));
        parts->addObject(part);
        const uint64_t after = next + separator.size();
        // The length check comes first so that the 4 bytes compared lie inside the data.
        if (after + 4 <= data->length() && std::string(reinterpret_cast<const char*>(bytes + after), 4) == "--\r\n")
            return parts;
        position = after;
    }
}
