#pragma once
// An HTTP response by status code, status text, version and header (the body is read by whoever
// reads the message).

#include "ZoduDideruz/HTTPProto/YHTTPHeader.h"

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

    void* cast(YClassName name) const override;
    // The status line and the fields, with the values of credential and cookie fields hidden.
    YSmartPtr<YString> description() const override;

    int32_t statusCode() const { return statusCode_; }
    YSmartPtr<YString> statusText() const { return statusText_; }
    YSmartPtr<YString> version() const { return version_; }
    YSmartPtr<YHTTPHeader> headers() const { return header_; }

private:
    int32_t statusCode_;
    YSmartPtr<YString> version_;
    YSmartPtr<YString> statusText_;
    YSmartPtr<YHTTPHeader> header_;
};
