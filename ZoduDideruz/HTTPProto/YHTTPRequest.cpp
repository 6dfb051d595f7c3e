/*
 * Converts between a request held as URL, method, version, header and body or form parts, and its
 * form on the wire. wireMessage builds a new YHTTPMessage from those fields; httpMessage turns it
 * into bytes, and description does the same after masking the header. requestWithMessage goes the
 * other way and rebuilds the URL from the target and the Host field. parameters reads the form
 * values back out of the query, the body or the parts.
 */
#include "ZoduDideruz/HTTPProto/YHTTPRequest.h"

#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"

#include "ZoduDideruz/HTTPProto/YMIMENode.h"
#include "ZoduDideruz/HTTPProto/YMutableHTTPRequest.h"

#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNumber.h"

const YClassName YHTTPRequest::kClassName = "YHTTPRequest";

namespace {

// A host as it stands in an authority: an IPv6 literal goes in brackets.
YSmartPtr<YString> authorityHost(const YString* host)
{
    // An empty string instead of null, because callers use the result's UTF8String at once.
    if (!host) return YString::string();
    bool colon = false;
    for (uint64_t i = 0; i < host->length(); ++i)
        colon = colon || host->characterAtIndex(i) == ':';
    // A host name holds no colon, so "::1" becomes "[::1]", while "[::1]" is left as it is.
    // Without the brackets a port added after the address could not be told from it.
    if (colon && host->length() > 0 && host->characterAtIndex(0) != '[')
        return YString::stringWithFormat("[%s]", host->UTF8String());
    return const_cast<YString*>(host);
}

} // namespace

YHTTPRequest::YHTTPRequest(const YURL* url, const YString* method, const YString* version,
                           const YHTTPHeader* header, const YData* body, const YArray* parts)
    : url_(const_cast<YURL*>(url)), method_(const_cast<YString*>(method)),
      version_(const_cast<YString*>(version)), header_(YHTTPHeader::copyHeader(header)),
      body_(const_cast<YData*>(body)), parts_(parts ? YMutableArray::arrayWithArray(parts) : nullptr)
{
    // Host is derived only when no header was passed. copy, mutableCopy and requestWithMessage
    // pass one, so a Host that was changed or removed there is not put back.
    if (header || !url) return;
    YSmartPtr<YString> host = authorityHost(url->host());
    YSmartPtr<YNumber> port = url->port();
    // The port is written only if the URL names one: "example.test:8443", else "example.test".
    header_->setValueForKey(
        "Host", port ? YString::stringWithFormat("%s:%d", host->UTF8String(), port->intValue()) : host);
}

YSmartPtr<YHTTPRequest> YHTTPRequest::requestWithURL(const YURL* url, const YString* method)
{
    return YMake<YHTTPRequest>(url, method ? method : YString::stringWithUTF8String("GET").get(),
                               YString::stringWithUTF8String("HTTP/1.1"), nullptr, nullptr);
}

void* YHTTPRequest::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YObject> YHTTPRequest::copy() const
{
    return YMake<YHTTPRequest>(url_, method_, version_, header_, body_, parts_);
}

YSmartPtr<YObject> YHTTPRequest::mutableCopy() const
{
    return YMake<YMutableHTTPRequest>(url_, method_, version_, header_, body_, parts_);
}

// Null, a response or a message without a target gives null, as does a URL that cannot be built.
YSmartPtr<YHTTPRequest> YHTTPRequest::requestWithMessage(const YHTTPMessage* message)
{
    if (!message || (message->kind() != YHTTPMessage::kRequest && message->kind() != YHTTPMessage::kIncomingRequest) ||
        !message->target())
        return nullptr;
    YSmartPtr<YString> target = message->target();
    YSmartPtr<YURL> url;
    if (target->hasPrefix(YString::stringWithUTF8String("http://")) ||
        target->hasPrefix(YString::stringWithUTF8String("https://"))) {
        url = YURL::URLWithString(target);
    } else {
        YSmartPtr<YString> host = message->header()->valueForKey(YString::stringWithUTF8String("Host"));
        if (!host) return nullptr;
        url = YURL::URLWithString(YString::stringWithFormat("http://%s%s", host->UTF8String(), target->UTF8String()));
    }
    if (!url) return nullptr;
    // An empty body is passed on as none, so wireMessage adds no Content-Length for it.
    YSmartPtr<YMutableData> body = message->body();
    return YMake<YHTTPRequest>(url, message->method(), message->version(), message->header(),
                               body && body->length() > 0 ? YData::dataWithBytes(body->bytes(), body->length())
                                                          : nullptr);
}

YSmartPtr<YString> YHTTPRequest::description() const
{
    YSmartPtr<YHTTPMessage> message = wireMessage(false);
    // Masked before the bytes are made, so that credentials and cookies in the header do not reach
    // a log through this text.
    if (message) message->setHeader(message->header()->maskedHeader());
    YSmartPtr<YData> bytes = message ? message->data() : nullptr;
    YSmartPtr<YString> text = bytes ? YString::stringWithData(bytes, kYStringEncodingUTF8) : nullptr;
    // Reached without a text when the message cannot be built or written, or when its bytes do not
    // decode as UTF-8.
    return text ? text : YString::stringWithUTF8String("YHTTPRequest");
}

// url_ must be set; wireMessage checks it before calling.
YSmartPtr<YString> YHTTPRequest::requestTarget(bool absoluteTarget) const
{
    if (method_ &&
        method_->compareWithOptions(YString::stringWithUTF8String("CONNECT"), kYStringCaseInsensitive) == 0) {
        YSmartPtr<YNumber> port = url_->port();
        return YString::stringWithFormat("%s:%d", authorityHost(url_->host())->UTF8String(),
                                         port ? port->intValue() : 0);
    }
    return absoluteTarget ? url_->absoluteString() : url_->relativeString();
}

YSmartPtr<YHTTPMessage> YHTTPRequest::wireMessage(bool absoluteTarget) const
{
    if (!url_ || !method_ || !version_) return nullptr;
    YSmartPtr<YHTTPMessage> message =
        YHTTPMessage::requestMessage(method_, requestTarget(absoluteTarget), version_);
    message->setHeader(header_);
    YSmartPtr<YData> body = body_;
    // Parts take precedence: their multipart form replaces body_. The boundary is known only once
    // the parts are encoded, so Content-Type has to be set after that.
    if (parts_) {
        YSmartPtr<YString> boundary;
        body = YMIMENode::multipartData(parts_, &boundary);
        message->header()->setValueForKey(
            "Content-Type", YString::stringWithFormat("multipart/form-data; boundary=%s", boundary->UTF8String()));
    }
    if (body) {
        message->setBody(body);
        // Set from the body actually sent, after the header was put in place, so the length fits
        // the encoded parts too.
        message->header()->setValueForKey("Content-Length",
                                          YString::stringWithFormat("%d", static_cast<int>(body->length())));
    }
    return message;
}

// Null when a needed field is missing, or when the message refuses to be written, as it does for a
// line break in a field or the target.
YSmartPtr<YData> YHTTPRequest::httpMessage(bool absoluteTarget) const
{
    YSmartPtr<YHTTPMessage> message = wireMessage(absoluteTarget);
    return message ? message->data() : nullptr;
}

YSmartPtr<YString> YHTTPRequest::decodeFormValue(const YString* value)
{
    if (!value) return nullptr;
    // Plus signs go first: "a+b%2Bc" becomes "a b+c". Unescaping first would turn the encoded plus
    // into a blank as well.
    YSmartPtr<YString> spaced =
        value->stringByReplacingOccurrencesOfString(YString::stringWithUTF8String("+"), YString::stringWithUTF8String(" "));
    return spaced->stringByReplacingPercentEscapes();
}

// Query pieces come first, then those of a POST body, then the parts. Each is stored under its
// name, so for a repeated name the later value replaces the earlier one.
YSmartPtr<YMutableDictionary> YHTTPRequest::parameters() const
{
    auto parameters = YMutableDictionary::dictionary();
    YSmartPtr<YString> query = url_ ? url_->query() : nullptr;
    YSmartPtr<YString> text = query;
    if (method_ && method_->isEqualToString(YString::stringWithUTF8String("POST")) && !parts_ && body_) {
        YSmartPtr<YString> bodyText = YString::stringWithData(body_, kYStringEncodingUTF8);
        if (bodyText)
            text = query ? YString::stringWithFormat("%s&%s", query->UTF8String(), bodyText->UTF8String()) : bodyText;
    }
    // Split before decoding, so an escaped "&" or "=" inside a value does not act as a separator.
    YSmartPtr<YArray> pieces = text ? text->componentsSeparatedByString(YString::stringWithUTF8String("&"))
                                    : YArray::array();
    for (uint64_t i = 0; i < pieces->count(); ++i) {
        YSmartPtr<YString> piece = pieces->objectAtIndexAs<YString>(i);
        // "a=1&&b=2" has an empty piece in the middle, which names nothing.
        if (piece->length() == 0) continue;
        YRange equals = piece->rangeOfString(YString::stringWithUTF8String("="));
        if (equals.location == static_cast<uint64_t>(YNotFound)) {
            // "flag" without an equals sign is stored as YNull, which keeps it apart from "flag=",
            // stored as an empty string.
            if (YSmartPtr<YString> name = decodeFormValue(piece)) parameters->setObjectForKey(YNull::null(), name);
            continue;
        }
        // Only the first equals sign divides: "a=b=c" gives the name "a" and the value "b=c".
        YSmartPtr<YString> name = decodeFormValue(piece->substringToIndex(equals.location));
        YSmartPtr<YString> value = decodeFormValue(piece->substringFromIndex(equals.location + 1));
        // A piece with a malformed escape is skipped; the others stay.
        if (name && value) parameters->setObjectForKey(value, name);
    }
    for (uint64_t i = 0; parts_ && i < parts_->count(); ++i) {
        YSmartPtr<YMIMENode> part = parts_->objectAtIndexAs<YMIMENode>(i);
        if (!part || !part->name()) continue;
        if (part->filename()) {
            // A part with a file name is stored as the YMIMENode itself, so callers must expect a
            // node, a string or YNull as a value. Other parts become text: one without data gives
            // an empty string, and one that is not valid UTF-8 is left out.
            parameters->setObjectForKey(part, part->name());
        } else if (YSmartPtr<YString> value =
                       part->data() ? YString::stringWithData(part->data(), kYStringEncodingUTF8) : YString::string()) {
            parameters->setObjectForKey(value, part->name());
        }
    }
    return parameters;
}
