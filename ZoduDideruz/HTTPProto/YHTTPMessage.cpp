#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"

#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstring>

const YClassName YHTTPMessage::kClassName = "YHTTPMessage";

namespace {

// Whether the text may stand in a head without changing its framing.
bool isSafeHeadText(const YString* value, bool isFieldName)
{
    if (!value) return false;
    for (uint64_t i = 0; i < value->length(); ++i) {
        YUniChar c = value->characterAtIndex(i);
        if (c == '\r' || c == '\n' || c == 0 || (isFieldName && c == ':')) return false;
    }
    return true;
}

} // namespace

YHTTPMessage::YHTTPMessage(int32_t kind) : kind_(kind), header_(YHTTPHeader::header())
{
    if (kind == kIncomingRequest || kind == kIncomingResponse) {
        line_ = YMutableData::data();
        body_ = YMutableData::data();
    }
}

YSmartPtr<YHTTPMessage> YHTTPMessage::requestMessage(const YString* method, const YString* target,
                                                     const YString* version)
{
    auto message = YMake<YHTTPMessage>(kRequest);
    message->method_ = const_cast<YString*>(method);
    message->target_ = const_cast<YString*>(target);
    message->version_ = const_cast<YString*>(version);
    return message;
}

YSmartPtr<YHTTPMessage> YHTTPMessage::responseMessage(int32_t statusCode, const YString* statusText,
                                                      const YString* version)
{
    auto message = YMake<YHTTPMessage>(kResponse);
    message->statusCode_ = statusCode;
    message->statusText_ = const_cast<YString*>(statusText);
    message->version_ = const_cast<YString*>(version);
    return message;
}

YSmartPtr<YHTTPMessage> YHTTPMessage::message()
{
    return YMake<YHTTPMessage>(kIncomingResponse);
}

YSmartPtr<YHTTPMessage> YHTTPMessage::incomingRequestMessage()
{
    return YMake<YHTTPMessage>(kIncomingRequest);
}

void* YHTTPMessage::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YHTTPMessage::description() const
{
    YSmartPtr<YString> head = headTextWithHeader(header_->maskedHeader());
    return head ? head : YStr("YHTTPMessage");
}

void YHTTPMessage::setBody(const YData* data)
{
    if ((kind_ != kRequest && kind_ != kResponse) || !data) return;
    body_ = YMutableData::dataWithBytes(data->bytes(), data->length());
}

void YHTTPMessage::complete()
{
    state_ = kComplete;
    if (kind_ == kIncomingRequest) kind_ = kRequest;
    if (kind_ == kIncomingResponse) kind_ = kResponse;
}

YResult YHTTPMessage::parseBytes(const void* bytes, uint64_t length, uint64_t* outConsumed, bool headOnly)
{
    if (kind_ == kRequest || kind_ == kResponse) return kYResultFail;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    uint64_t offset = 0;
    YResult result = kYResultOK;
    while (result >= 0) {
        if (state_ == kComplete || (state_ == kBody && headOnly)) break;
        if (state_ == kBody) {
            uint64_t take = std::min<uint64_t>(static_cast<uint64_t>(remaining_), length - offset);
            body_->appendBytes(data + offset, take);
            offset += take;
            remaining_ -= static_cast<int64_t>(take);
            if (remaining_ == 0) complete();
            break;
        }
        const void* found = offset < length ? std::memchr(data + offset, '\n', length - offset) : nullptr;
        if (!found) {
            line_->appendBytes(data + offset, length - offset);
            offset = length;
            if (line_->length() > kMaximumLineLength) result = kYResultHTTPLineTooLong;
            else if (headLength_ + line_->length() > kMaximumHeadLength) result = kYResultHTTPHeadTooLarge;
            break;
        }
        uint64_t end = static_cast<uint64_t>(static_cast<const uint8_t*>(found) - data);
        line_->appendBytes(data + offset, end - offset);
        offset = end + 1;
        result = takeLine(line_->length() + 1);
        line_->setLength(0);
    }
    if (outConsumed) *outConsumed = offset;
    return result < 0 ? result : kYResultOK;
}

YResult YHTTPMessage::takeLine(uint64_t lineBytes)
{
    if (lineBytes - 1 > kMaximumLineLength) return kYResultHTTPLineTooLong;
    headLength_ += lineBytes;
    if (headLength_ > kMaximumHeadLength) return kYResultHTTPHeadTooLarge;
    return parseLine();
}

YResult YHTTPMessage::parseLine()
{
    const uint8_t* bytes = static_cast<const uint8_t*>(line_->bytes());
    uint64_t length = line_->length();
    for (uint64_t i = 0; i < length; ++i) {
        if (bytes[i] >= 0x80 || bytes[i] == 0) return kYResultFail;
    }
    while (length > 0 && (bytes[length - 1] == '\r' || bytes[length - 1] == '\n'))
        --length;
    YSmartPtr<YString> line = YString::stringWithBytes(bytes, length, kYStringEncodingASCII);
    if (!line) return kYResultFail;
    if (state_ == kStartLine) return parseStartLine(line);
    if (length == 0) return endOfHead();
    if (++fieldCount_ > kMaximumFieldCount) return kYResultHTTPHeadTooLarge;
    YRange colon = line->rangeOfString(YStr(":"));
    if (colon.location == static_cast<uint64_t>(YNotFound)) return kYResultFail;
    YSmartPtr<YString> name = line->substringToIndex(colon.location);
    YSmartPtr<YString> value = line->substringFromIndex(colon.location + 1)->stringByTrimmingWhitespace();
    header_->addValueForKey(name, value);
    return kYResultOK;
}

YResult YHTTPMessage::parseStartLine(const YString* line)
{
    YRange first = line->rangeOfString(YStr(" "));
    if (first.location == static_cast<uint64_t>(YNotFound)) return kYResultFail;
    YSmartPtr<YString> rest = line->substringFromIndex(first.location + 1);
    YRange second = rest->rangeOfString(YStr(" "));
    if (second.location == static_cast<uint64_t>(YNotFound)) return kYResultFail;
    YSmartPtr<YString> head = line->substringToIndex(first.location);
    YSmartPtr<YString> middle = rest->substringToIndex(second.location);
    YSmartPtr<YString> tail = rest->substringFromIndex(second.location + 1);
    if (kind_ == kIncomingResponse) {
        version_ = head;
        statusCode_ = middle->intValue();
        statusText_ = tail;
    } else {
        method_ = head;
        target_ = middle;
        version_ = tail;
    }
    state_ = kFields;
    return kYResultOK;
}

YResult YHTTPMessage::endOfHead()
{
    YSmartPtr<YString> lengthText = header_->valueForKey(YStr("Content-Length"));
    if (!lengthText) {
        complete();
        return kYResultOK;
    }
    int64_t value = 0;
    YResult result = lengthText->getLongLongValue(&value, 10);
    if (result < 0) return result;
    if (value < 0 || value >= 4294967296LL) return kYResultHTTPBodyTooLong;
    remaining_ = value;
    state_ = kBody;
    return kYResultOK;
}

YSmartPtr<YString> YHTTPMessage::headText() const
{
    return headTextWithHeader(header_);
}

YSmartPtr<YString> YHTTPMessage::headTextWithHeader(const YHTTPHeader* header) const
{
    if ((kind_ == kIncomingRequest || kind_ == kIncomingResponse) && !isHeadComplete()) return nullptr;
    YSmartPtr<YMutableString> head;
    if (kind_ == kIncomingResponse || kind_ == kResponse) {
        if (!isSafeHeadText(version_, false) || !isSafeHeadText(statusText_, false)) return nullptr;
        head = YMutableString::stringWithFormat("%s %d %s\r\n", version_->UTF8String(), statusCode_,
                                                statusText_->UTF8String());
    } else {
        if (!isSafeHeadText(method_, false) || !isSafeHeadText(target_, false) ||
            !isSafeHeadText(version_, false))
            return nullptr;
        head = YMutableString::stringWithFormat("%s %s %s\r\n", method_->UTF8String(), target_->UTF8String(),
                                                version_->UTF8String());
    }
    YDictionaryIterator keys(header->fields());
    while (YSmartPtr<YString> name = keys.nextAs<YString>()) {
        YSmartPtr<YString> value = header->valueForKey(name);
        if (!isSafeHeadText(name, true) || !isSafeHeadText(value, false)) return nullptr;
        head->appendFormat("%s: %s\r\n", name->UTF8String(), value->UTF8String());
    }
    head->appendCString("\r\n", kYStringEncodingASCII);
    return head;
}

YSmartPtr<YData> YHTTPMessage::data() const
{
    YSmartPtr<YString> head = headText();
    if (!head) return nullptr;
    YSmartPtr<YData> headBytes = head->dataUsingEncoding(kYStringEncodingUTF8);
    if (!headBytes) return nullptr;
    YSmartPtr<YMutableData> bytes = YMutableData::dataWithBytes(headBytes->bytes(), headBytes->length());
    if (body_ && body_->length() > 0) bytes->appendData(body_);
    return bytes;
}

YResult YHTTPMessage::readUntil(YInputStream* stream, int32_t state)
{
    if (!stream) return kYResultInvalidArguments;
    while (state_ < state) {
        uint8_t byte = 0;
        uint64_t count = 0;
        YResult result = stream->readFully(&byte, 1, &count);
        if (result == kYResultOK && count != 1) result = kYResultEOF;
        if (result < 0) return result;
        result = parseBytes(&byte, 1, nullptr, false);
        if (result < 0) return result;
    }
    return kYResultOK;
}

YResult YHTTPMessage::readFromStream(YInputStream* stream)
{
    return readUntil(stream, kBody);
}

YResult YHTTPMessage::readCompleteFromStream(YInputStream* stream)
{
    return readUntil(stream, kComplete);
}
