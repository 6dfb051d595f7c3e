// The gateway's requests as bytes: the lines in their order, the fields that only appear with a
// value, and values that would break the request's framing.

#include "RDP/gateway/HttpRequest.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

YSmartPtr<HttpContext> gatewayContext(const char* connectionId)
{
    YSmartPtr<HttpContext> context = YMake<HttpContext>();
    context->setUri(YStr("/remoteDesktopGateway/").get());
    context->setAccept(YStr("*/*").get());
    context->setCacheControl(YStr("no-cache").get());
    context->setPragma(YStr("no-cache").get());
    context->setConnection(YStr("Keep-Alive").get());
    context->setUserAgent(YStr("MS-RDGateway/1.0").get());
    context->setHost(YStr("gateway.test").get());
    if (connectionId) context->setRdgConnectionId(YStr(connectionId).get());
    return context;
}

std::string requestBytes(HttpRequest* request, const HttpContext* context)
{
    wStream* s = http_request_to_stream(request, context);
    if (!s) return "(null)";
    EXPECT_EQ(ws_position(s), ws_length(s));
    EXPECT_EQ(s->data[ws_length(s)], 0) << "a NUL behind the request";
    std::string bytes(reinterpret_cast<const char*>(s->data), ws_length(s));
    s->release();
    return bytes;
}

TEST(HttpRequest, LinesInTheirOrderWithOptionalFieldsOnlyWhenSet)
{
    const std::string fixed = "Cache-Control: no-cache\r\nConnection: Keep-Alive\r\nPragma: no-cache\r\n"
                              "Accept: */*\r\nUser-Agent: MS-RDGateway/1.0\r\n";
    struct Case {
        const char* name;
        const char* connectionId;
        const char* scheme;
        const char* param;
        const char* encoding;
        int32_t contentLength;
        std::string expected;
    } cases[] = {
        {"all set", "{id}", "NTLM", "TlRMTVNT", "chunked", 0,
         "RDG_IN_DATA /remoteDesktopGateway/ HTTP/1.1\r\n" + fixed +
             "Content-Length: 0\r\nHost: gateway.test\r\nRDG-Connection-Id: {id}\r\nTransfer-Encoding: chunked\r\n"
             "Authorization: NTLM TlRMTVNT\r\n\r\n"},
        {"no connection id, scheme without parameter", nullptr, "NTLM", nullptr, nullptr, 0,
         "RDG_IN_DATA /remoteDesktopGateway/ HTTP/1.1\r\n" + fixed + "Content-Length: 0\r\nHost: gateway.test\r\n\r\n"},
        {"a length set", "{id}", nullptr, nullptr, nullptr, 1073741824,
         "RDG_IN_DATA /remoteDesktopGateway/ HTTP/1.1\r\n" + fixed +
             "Content-Length: 1073741824\r\nHost: gateway.test\r\nRDG-Connection-Id: {id}\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YSmartPtr<HttpRequest> request = YMake<HttpRequest>();
        request->setMethod(YStr("RDG_IN_DATA").get());
        if (c.scheme) request->setAuthScheme(YStr(c.scheme).get());
        if (c.param) request->setAuthParam(YStr(c.param).get());
        if (c.encoding) request->setTransferEncoding(YStr(c.encoding).get());
        request->contentLength = c.contentLength;
        YSmartPtr<HttpContext> context = gatewayContext(c.connectionId);
        EXPECT_EQ(requestBytes(request.get(), context.get()), c.expected);
    }
}

TEST(HttpRequest, AValueWithALineBreakOrAMissingFieldMakesNoRequest)
{
    YSmartPtr<HttpRequest> request = YMake<HttpRequest>();
    request->setMethod(YStr("RDG_OUT_DATA").get());
    request->setAuthScheme(YStr("NTLM").get());
    request->setAuthParam(YStr("token\r\nX-Injected: 1").get());
    EXPECT_EQ(requestBytes(request.get(), gatewayContext("{id}").get()), "(null)");
    request->setAuthParam(YStr("token").get());
    YSmartPtr<HttpContext> context = gatewayContext("{id}");
    context->setHost(nullptr);
    EXPECT_EQ(requestBytes(request.get(), context.get()), "(null)");
    context->setHost(YStr("gateway.test").get());
    EXPECT_NE(requestBytes(request.get(), context.get()), "(null)");
}

} // namespace
