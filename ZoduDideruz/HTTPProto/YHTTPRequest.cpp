#include "ZoduDideruz/HTTPProto/YHTTPRequest.h"

#include "ZoduDideruz/HTTPProto/YHTTPMessage.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YHTTPRequest::kClassName = "YHTTPRequest";

namespace {

// A host as it stands in an authority: an IPv6 literal goes in brackets.
YSmartPtr<YString> authorityHost(const YString* host)
{
    if (!host) return YString::string();
    bool colon = false;
    for (uint64_t i = 0; i < host->length(); ++i)
        colon = colon || host->characterAtIndex(i) == ':';
    if (colon && host->length() > 0 && host->characterAtIndex(0) != '[')
        return YString::stringWithFormat("[%s]", host->UTF8String());
    return const_cast<YString*>(host);
}

} // namespace

YHTTPRequest::YHTTPRequest(const YURL* url, const YString* method, const YString* version,
                           const YHTTPHeader* header, const YData* body)
    : url_(const_cast<YURL*>(url)), method_(const_cast<YString*>(method)),
      version_(const_cast<YString*>(version)), header_(YHTTPHeader::copyHeader(header)),
      body_(const_cast<YData*>(body))
{
    if (header || !url) return;
    YSmartPtr<YString> host = authorityHost(url->host());
    YSmartPtr<YNumber> port = url->port();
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

YSmartPtr<YString> YHTTPRequest::description() const
{
    YSmartPtr<YData> bytes = httpMessage(false);
    YSmartPtr<YString> text = bytes ? YString::stringWithData(bytes, kYStringEncodingUTF8) : nullptr;
    return text ? text : YString::stringWithUTF8String("YHTTPRequest");
}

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

YSmartPtr<YData> YHTTPRequest::httpMessage(bool absoluteTarget) const
{
    if (!url_ || !method_ || !version_) return nullptr;
    YSmartPtr<YHTTPMessage> message =
        YHTTPMessage::requestMessage(method_, requestTarget(absoluteTarget), version_);
    message->setHeader(header_);
    if (body_) {
        message->setBody(body_);
        message->header()->setValueForKey("Content-Length",
                                          YString::stringWithFormat("%d", static_cast<int>(body_->length())));
    }
    return message->data();
}
