#pragma once
// An HTTP response by status code, status text, version, header and a body (text or data; setting
// one drops the other), and its wire bytes. A parsed response carries no body: whoever reads the
// message reads it.

#include "ZoduDideruz/HTTPProto/YHTTPHeader.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableString.h"

class YHTTPMessage;

class YHTTPResponse : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Null text: the code's standard text; null version: "HTTP/1.1".
    YHTTPResponse(int32_t code, const YString* statusText, const YString* version, const YHTTPHeader* header);

    static YSmartPtr<YHTTPResponse> responseWithCode(int32_t code, const YString* statusText,
                                                     const YString* version, const YHTTPHeader* header);
    // The head of a parsed response message; null for null.
    static YSmartPtr<YHTTPResponse> responseWithMessage(const YHTTPMessage* message);
    static YSmartPtr<YString> statusTextForCode(int32_t code);
    // Code 200 with the defaults; with a text body (and code); with a data body and its type.
    static YSmartPtr<YHTTPResponse> response();
    static YSmartPtr<YHTTPResponse> responseWithString(const YString* text, int32_t code = 200);
    static YSmartPtr<YHTTPResponse> responseWithData(const YData* data, const YString* contentType);

    void* cast(YClassName name) const override;
    // The status line and the fields, with the values of credential and cookie fields hidden.
    YSmartPtr<YString> description() const override;

    int32_t statusCode() const { return statusCode_; }
    YSmartPtr<YString> statusText() const { return statusText_; }
    YSmartPtr<YString> version() const { return version_; }
    YSmartPtr<YHTTPHeader> headers() const { return header_; }
    void setStatusCode(int32_t code) { statusCode_ = code; }
    void setVersion(const YString* version) { version_ = const_cast<YString*>(version); }
    YSmartPtr<YMutableString> textBody() const { return textBody_; }
    YSmartPtr<YData> dataBody() const { return dataBody_; }
    void appendString(const YString* text);
    void setBodyData(const YData* data);

    // The status line, the fields, the empty line and the body, with "Content-Length" the body's
    // length unless the header has a field spelled exactly so; null when the head cannot be
    // written safely.
    YSmartPtr<YData> httpMessage() const;

private:
    int32_t statusCode_;
    YSmartPtr<YString> version_;
    YSmartPtr<YString> statusText_;
    YSmartPtr<YHTTPHeader> header_;
    YSmartPtr<YMutableString> textBody_;
    YSmartPtr<YData> dataBody_;
};
