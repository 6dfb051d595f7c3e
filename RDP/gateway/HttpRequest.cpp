#include "RDP/gateway/HttpRequest.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <string>

const YClassName HttpRequest::kClassName = "HttpRequest";

namespace {

// A value that would end its line early (and so add a field or a body) is refused.
bool httpRequestLineSafe(const std::string& line)
{
    return line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

bool addHttpRequestLine(HttpRequest* request, const std::string& line)
{
    YSmartPtr<YString> text = YStr(line.c_str());
    if (!text || !httpRequestLineSafe(line)) return false;
    request->lines->addObject(text.get());
    return true;
}

bool addHttpRequestField(HttpRequest* request, const char* name, const YString* value)
{
    if (!value || !value->UTF8String()) return false;
    return addHttpRequestLine(request, std::string(name) + ": " + value->UTF8String());
}

} // namespace

void* HttpRequest::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

wStream* http_request_to_stream(HttpRequest* request, const HttpContext* context)
{
    if (!request || !context || !request->method || !context->uri) return nullptr;
    request->lines = YMutableArray::array();
    bool ok = addHttpRequestLine(request, std::string(YUTF8OrEmpty(request->method)) + " " +
                                              YUTF8OrEmpty(context->uri) + " HTTP/1.1");
    ok = ok && addHttpRequestField(request, "Cache-Control", context->cacheControl.get());
    ok = ok && addHttpRequestField(request, "Connection", context->connection.get());
    ok = ok && addHttpRequestField(request, "Pragma", context->pragma.get());
    ok = ok && addHttpRequestField(request, "Accept", context->accept.get());
    ok = ok && addHttpRequestField(request, "User-Agent", context->userAgent.get());
    ok = ok && addHttpRequestLine(request, "Content-Length: " + std::to_string(request->contentLength));
    ok = ok && addHttpRequestField(request, "Host", context->host.get());
    if (ok && context->rdgConnectionId)
        ok = addHttpRequestField(request, "RDG-Connection-Id", context->rdgConnectionId.get());
    if (ok && request->transferEncoding)
        ok = addHttpRequestField(request, "Transfer-Encoding", request->transferEncoding.get());
    if (ok && request->authScheme && request->authParam)
        ok = addHttpRequestLine(request, std::string("Authorization: ") + YUTF8OrEmpty(request->authScheme) + " " +
                                             YUTF8OrEmpty(request->authParam));
    if (!ok) return nullptr;
    std::string bytes;
    for (uint64_t i = 0; i < request->lines->count(); ++i)
        bytes += std::string(YUTF8OrEmpty(static_cast<YString*>(request->lines->objectAtIndex(i)))) + "\r\n";
    bytes += "\r\n";
    YSmartPtr<wStream> s = YMake<wStream>();
    if (!s->initWithCapacity(bytes.size() + 1)) return nullptr;
    ws_put_bytes(s.get(), bytes.data(), bytes.size());
    s->data[bytes.size()] = 0;
    ws_set_length(s.get(), bytes.size());
    return s.detach();
}
