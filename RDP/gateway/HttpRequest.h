#pragma once
// One request of a gateway channel, turned into its bytes with the channel's header values: the
// request line, the fixed fields in their order, "Content-Length" (0 unless set), the connection
// id, "Transfer-Encoding" and "Authorization" only when they have values.

#include "RDP/gateway/HttpContext.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HttpRequest : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    void setMethod(YString* value) { method = value; }
    void setUri(YString* value) { uri = value; }
    void setAuthScheme(YString* value) { authScheme = value; }
    void setAuthParam(YString* value) { authParam = value; }
    void setTransferEncoding(YString* value) { transferEncoding = value; }

    YSmartPtr<YMutableArray> lines;
    YSmartPtr<YString> method;
    YSmartPtr<YString> uri;
    YSmartPtr<YString> authScheme;
    YSmartPtr<YString> authParam;
    int32_t contentLength = 0;
    YSmartPtr<YString> transferEncoding;
};

// A new stream holding the request (position and length at its end, a NUL behind it that is not
// counted); null when a value is missing or would break the request's framing (a line break in
// it), or when the stream cannot be made.
wStream* http_request_to_stream(HttpRequest* request, const HttpContext* context);
