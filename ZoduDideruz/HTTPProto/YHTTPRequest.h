#pragma once
// An HTTP request by URL, method, version, header, body and form-data parts, and its wire bytes.
// A request made without a header gets the "Host" field of its URL. Parts, when present, are
// sent as a multipart/form-data body in place of the body.

#include "ZoduDideruz/HTTPProto/YHTTPHeader.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YURL.h"

class YHTTPMessage;

class YHTTPRequest : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPRequest(const YURL* url, const YString* method, const YString* version, const YHTTPHeader* header,
                 const YData* body, const YArray* parts = nullptr);

    // Method "GET" when null, version "HTTP/1.1".
    static YSmartPtr<YHTTPRequest> requestWithURL(const YURL* url, const YString* method);
    // The request of a parsed or composed request message: an absolute target is the URL, else
    // "http://", the "Host" field and the target. Null for any other message, a relative target
    // without "Host", or a target that makes no URL.
    static YSmartPtr<YHTTPRequest> requestWithMessage(const YHTTPMessage* message);
    // "+" as a blank, then percent escapes as UTF-8; null for a malformed escape.
    static YSmartPtr<YString> decodeFormValue(const YString* value);

    void* cast(YClassName name) const override;
    // The wire bytes with the relative target as text, the values of credential and cookie
    // fields hidden; "YHTTPRequest" when they are not text.
    YSmartPtr<YString> description() const override;

    YSmartPtr<YURL> URL() const { return url_; }
    YSmartPtr<YString> method() const { return method_; }
    YSmartPtr<YString> version() const { return version_; }
    YSmartPtr<YHTTPHeader> header() const { return header_; }
    YSmartPtr<YData> body() const { return body_; }
    YSmartPtr<YArray> parts() const { return parts_; }
    YSmartPtr<YObject> copy() const override;
    YSmartPtr<YObject> mutableCopy() const override;

    // The wire bytes: for CONNECT the target is host ":" port (an IPv6 host in brackets), else the
    // URL's absolute or relative text. Null when the request cannot be written safely (a part
    // holding a line break, or no URL).
    YSmartPtr<YData> httpMessage(bool absoluteTarget) const;
    // The form parameters of the query (and of a POST body without parts; "&"-separated,
    // name "=" value, a piece without "=" gives the null value, a piece with a malformed escape is
    // skipped), then each part: one with a file name as the part itself, else its data as text.
    YSmartPtr<YMutableDictionary> parameters() const;

protected:
    YSmartPtr<YHTTPMessage> wireMessage(bool absoluteTarget) const;
    YSmartPtr<YString> requestTarget(bool absoluteTarget) const;

    YSmartPtr<YURL> url_;
    YSmartPtr<YString> method_;
    YSmartPtr<YString> version_;
    YSmartPtr<YHTTPHeader> header_;
    YSmartPtr<YData> body_;
    YSmartPtr<YMutableArray> parts_;
};
