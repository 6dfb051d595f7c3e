#pragma once
// The header values one gateway channel puts on every request it sends: the request target and
// the fixed fields, and the HTTP transport's connection id (left out of the request while null).

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HttpContext : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    void setUri(YString* value) { uri = value; }
    void setUserAgent(YString* value) { userAgent = value; }
    void setHost(YString* value) { host = value; }
    void setAccept(YString* value) { accept = value; }
    void setCacheControl(YString* value) { cacheControl = value; }
    void setConnection(YString* value) { connection = value; }
    void setPragma(YString* value) { pragma = value; }
    void setRdgConnectionId(YString* value) { rdgConnectionId = value; }

    YSmartPtr<YString> uri;
    YSmartPtr<YString> userAgent;
    YSmartPtr<YString> host;
    YSmartPtr<YString> accept;
    YSmartPtr<YString> cacheControl;
    YSmartPtr<YString> connection;
    YSmartPtr<YString> pragma;
    YSmartPtr<YString> rdgConnectionId;
};
