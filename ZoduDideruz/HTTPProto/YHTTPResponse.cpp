/*
 * Builds HTTP responses and turns them into wire bytes or a readable text. The factories all end
 * in one constructor, which fills in the defaults. The body then sits in at most one of two slots,
 * since each body setter clears the other. httpMessage() gathers status line, body and fields in a
 * fresh YHTTPMessage that does the writing, while description() lists the fields of a masked
 * header and leaves the body out.
 */
#include "ZoduDideruz/HTTPProto/YHTTPResponse.h"

#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"

#include "RizuDuvadudova/YDictionaryIterator.h"

const YClassName YHTTPResponse::kClassName = "YHTTPResponse";

// The temporary smart pointer behind each get() lives until its member is initialised, so the
// member can take its own reference in time. A null header still leaves the response with a header
// on which fields can be set.
YHTTPResponse::YHTTPResponse(int32_t code, const YString* statusText, const YString* version,
                             const YHTTPHeader* header)
    : statusCode_(code),
      version_(version ? const_cast<YString*>(version) : YString::stringWithUTF8String("HTTP/1.1").get()),
      statusText_(statusText ? const_cast<YString*>(statusText) : statusTextForCode(code).get()),
      header_(YHTTPHeader::copyHeader(header))
{
}

YSmartPtr<YHTTPResponse> YHTTPResponse::responseWithCode(int32_t code, const YString* statusText,
                                                         const YString* version, const YHTTPHeader* header)
{
    return YMake<YHTTPResponse>(code, statusText, version, header);
}

YSmartPtr<YHTTPResponse> YHTTPResponse::response()
{
    return responseWithCode(200, nullptr, nullptr, nullptr);
}

YSmartPtr<YHTTPResponse> YHTTPResponse::responseWithString(const YString* text, int32_t code)
{
    YSmartPtr<YHTTPResponse> response = responseWithCode(code, nullptr, nullptr, nullptr);
    response->appendString(text);
    return response;
}

// Only the type is stored as a field here; the length is worked out in httpMessage(), so it
// follows a later change of the body.
YSmartPtr<YHTTPResponse> YHTTPResponse::responseWithData(const YData* data, const YString* contentType)
{
    YSmartPtr<YHTTPResponse> response = YHTTPResponse::response();
    response->header_->setValueForKey("Content-Type", contentType);
    response->setBodyData(data);
    return response;
}

// A null text still drops the data body and leaves an empty text body, which httpMessage() treats
// as no body.
void YHTTPResponse::appendString(const YString* text)
{
    dataBody_ = nullptr;
    if (!textBody_) textBody_ = YMutableString::string();
    if (text) textBody_->appendString(text);
}

// Null data clears both slots and leaves the response without a body.
void YHTTPResponse::setBodyData(const YData* data)
{
    textBody_ = nullptr;
    dataBody_ = const_cast<YData*>(data);
}

YSmartPtr<YData> YHTTPResponse::httpMessage() const
{
    YSmartPtr<YHTTPMessage> message = YHTTPMessage::responseMessage(statusCode_, statusText_, version_);
    YSmartPtr<YData> body = dataBody_;
    // Empty text sends no Content-Length at all, whereas empty data is still a body and sends "0".
    // The length is taken after encoding, so it counts UTF-8 bytes, not characters.
    if (!body && textBody_ && textBody_->length() > 0) body = textBody_->dataUsingEncoding(kYStringEncodingUTF8);
    if (body) {
        message->setBody(body);
        message->header()->setValueForKey("Content-Length",
                                          YString::stringWithFormat("%d", static_cast<int>(body->length())));
    }
    // The header's own fields go in last so that a "Content-Length" among them replaces the
    // computed one: with 10 bytes of data and a field of "4", 4 is sent.
    YDictionaryIterator keys(header_->fields());
    while (YSmartPtr<YString> name = keys.nextAs<YString>())
        message->header()->setValueForKey(name, header_->valueForKey(name));
    return message->data();
}

// Goes through the constructor, so a null status text or version in the message is replaced by the
// default.
YSmartPtr<YHTTPResponse> YHTTPResponse::responseWithMessage(const YHTTPMessage* message)
{
    if (!message) return nullptr;
    return responseWithCode(message->statusCode(), message->statusText(), message->version(),
                            message->header());
}

// Searches the table from the top; a code it does not list, such as 299, gives "Unknown", so the
// status line still has a text.
YSmartPtr<YString> YHTTPResponse::statusTextForCode(int32_t code)
{
    struct Entry {
        int32_t code;
        const char* text;
    };
    static const Entry kTexts[] = {{101, "Switching Protocols"},
                                   {200, "OK"},
                                   {206, "Partial Content"},
                                   {301, "Moved Permanently"},
                                   {302, "Found"},
                                   {307, "Temporary Redirect"},
                                   {400, "Bad Request"},
                                   {401, "Unauthorized"},
                                   {403, "Forbidden"},
                                   {404, "Not Found"},
                                   {408, "Request Timeout"},
                                   {411, "Length Required"},
                                   {500, "Internal Server Error"},
                                   {501, "Not Implemented"},
                                   {502, "Bad Gateway"},
                                   {503, "Service Unavailable"},
                                   {504, "Gateway Timeout"},
                                   {505, "HTTP Version Not Supported"}};
    for (const Entry& entry : kTexts) {
        if (entry.code == code) return YString::stringWithUTF8String(entry.text);
    }
    return YString::stringWithUTF8String("Unknown");
}

void* YHTTPResponse::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YHTTPResponse::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::stringWithFormat("%s %d %s\r\n", version_->UTF8String(),
                                                                      statusCode_, statusText_->UTF8String());
    // Names and values are both read from the masked header; taking a value from header_ here
    // would reveal what the mask hides.
    YSmartPtr<YHTTPHeader> masked = header_->maskedHeader();
    YDictionaryIterator keys(masked->fields());
    while (YSmartPtr<YString> name = keys.nextAs<YString>())
        text->appendFormat("%s: %s\r\n", name->UTF8String(),
                           masked->fields()->stringForKey(name)->UTF8String());
    return text;
}
