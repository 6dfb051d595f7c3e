#pragma once
// An HTTP request by URL, method, version, header and body, and its wire bytes. A request made
// without a header gets the "Host" field of its URL.

#include "ZoduDideruz/HTTPProto/YHTTPHeader.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YURL.h"

class YHTTPRequest : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPRequest(const YURL* url, const YString* method, const YString* version, const YHTTPHeader* header,
                 const YData* body);

    // Method "GET" when null, version "HTTP/1.1".
    static YSmartPtr<YHTTPRequest> requestWithURL(const YURL* url, const YString* method);

    void* cast(YClassName name) const override;
    // The wire bytes with the relative target as text, or "YHTTPRequest".
    YSmartPtr<YString> description() const override;

    YSmartPtr<YURL> URL() const { return url_; }
    YSmartPtr<YString> method() const { return method_; }
    YSmartPtr<YString> version() const { return version_; }
    YSmartPtr<YHTTPHeader> header() const { return header_; }
    YSmartPtr<YData> body() const { return body_; }

    // The wire bytes: for CONNECT the target is host ":" port (an IPv6 host in brackets), else the
    // URL's absolute or relative text. Null when the request cannot be written safely (a part
    // holding a line break, or no URL).
    YSmartPtr<YData> httpMessage(bool absoluteTarget) const;

private:
    YSmartPtr<YString> requestTarget(bool absoluteTarget) const;

    YSmartPtr<YURL> url_;
    YSmartPtr<YString> method_;
    YSmartPtr<YString> version_;
    YSmartPtr<YHTTPHeader> header_;
    YSmartPtr<YData> body_;
};
