#pragma once
// One response of the gateway reduced to what its channels need: the status, the content length
// and type, and the schemes of "WWW-Authenticate" with their parameters (the NTLM challenge). The
// head is read through the channel's message reader in large reads; the bytes behind it stay in
// that reader for whoever reads the channel next. A body of known length is read and dropped, an
// "application/rpc" body is left alone (it is the channel's byte stream), a 503's body is left
// too, and any other body without a length is drained as far as it has arrived.

#include "ZoduDideruz/HTTPProto/YHTTPMessageInputStream.h"
#include "ZoduDideruz/HTTPProto/YHTTPResponse.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HttpResponse : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HttpResponse();
    void* cast(YClassName name) const override;
    // The whole head as it came (credential fields hidden), for the logs.
    YSmartPtr<YString> description() const override;

    int32_t statusCode = 0;
    YSmartPtr<YString> reasonPhrase;
    int32_t contentLength = 0;
    bool hasContentLength = false;
    YSmartPtr<YString> contentType;
    // Scheme to its parameter text, or the YNull placeholder for a bare scheme.
    YSmartPtr<YMutableDictionary> authenticateParams;
    YSmartPtr<YHTTPResponse> message;
};

// Reads one response from the channel's reader, waiting within the reader's source time-out;
// null when the head or a body of known length cannot be read.
YSmartPtr<HttpResponse> http_response_read(YHTTPMessageInputStream* input);
// The header rules on one field (name compared without regard to case).
void http_response_apply_field(HttpResponse* response, const YString* name, const YString* value);
// Splits "HTTP/1.1 200 OK" into the code and the text after it; false without two spaces.
bool http_status_line_split(HttpResponse* response, const YString* statusLine);
// The parameter of the scheme when it carries one (not the placeholder); else null.
YSmartPtr<YString> http_response_auth_param(const HttpResponse* response, const char* scheme);
