#pragma once
// A request whose fields can be replaced. A form-data body set after its "Content-Type" is split
// into parts.

#include "ZoduDideruz/HTTPProto/YHTTPRequest.h"

class YMIMENode;

class YMutableHTTPRequest : public YHTTPRequest {
    Y_DECLARE_CLASS_NAME()
public:
    using YHTTPRequest::YHTTPRequest;
    // Method "GET", version "HTTP/1.1", the URL's "Host" field.
    static YSmartPtr<YMutableHTTPRequest> requestWithURL(const YURL* url);

    void* cast(YClassName name) const override;

    // The "Host" field keeps its old value: callers moving a request to another host set it.
    void setURL(const YURL* url) { url_ = const_cast<YURL*>(url); }
    void setMethod(const YString* method) { method_ = const_cast<YString*>(method); }
    void setVersion(const YString* version) { version_ = const_cast<YString*>(version); }
    // Replaces the body; a multipart/form-data body with a boundary in its Content-Type becomes
    // the parts when it splits (else the parts stay).
    void setBody(const YData* body);
    void setParts(const YArray* parts);
    void addPart(YMIMENode* part);
};
