#include "RDP/gateway/RpcChannelConnect.h"

#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpTcp.h"
#include "RDP/encoding/Base64.h"
#include "RDP/gateway/HttpRequest.h"
#include "RDP/gateway/HttpResponse.h"
#include "RDP/gateway/RpcContext.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRandom.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kRpcChannelConnectTag = "rpc";
constexpr const char* kRpcChannelResourceType = "ResourceTypeUuid=44e265dd-7daf-42cd-8560-3cdb6e7a2729";
constexpr const char* kRpcChannelSessionId = ", SessionId=fbd9c34f-397d-471d-a109-1b08cc554624";

const char* gatewayHost(const rdpRpcContext* rpc)
{
    return rpc->settings && rpc->settings->tsgHost ? rpc->settings->tsgHost : "";
}

YResult openChannelConnection(RpcChannel* channel, rdpRpcContext* rpc, double timeout)
{
    YSmartPtr<YHostEndpoint> endpoint =
        YHostEndpoint::endpointWithHost(YStr(gatewayHost(rpc)).get(), int32_t(rpc->settings->tsgPort));
    YSmartPtr<rdpTcp> tcp = rdp_tcp_new();
    const YResult connected = endpoint ? rdp_tcp_open_direct(tcp.get(), endpoint.get(), timeout) : -1;
    if (connected < 0) {
        YLog(kRpcChannelConnectTag, nullptr, kYLogLevelDebug, "connect failed, res %d", int(connected));
        return connected;
    }
    if (!channel->tls) channel->tls = rdp_tls_create(rpc->settings, 1, 0);
    rdp_tls_set_streams(channel->tls.get(), tcp->input.get(), tcp->output.get(), endpoint.get());
    const YResult result = tls_connect(channel->tls.get());
    if (result < 0) return result;
    channel->tls->tlsInput->setTimeout(timeout);
    channel->tls->tlsOutput->setTimeout(timeout);
    channel->reader = YMake<YHTTPMessageInputStream>(channel->tls->tlsInput.get(), false);
    channel->reader->setTimeout(timeout);
    channel->writer = channel->tls->tlsOutput;
    return result;
}

bool prepareChannelNtlm(RpcChannel* channel, rdpRpcContext* rpc)
{
    rpc_channel_release_ntlm(channel);
    channel->ntlm = static_cast<rdpGatewayNtlm*>(std::calloc(1, sizeof(rdpGatewayNtlm)));
    if (!channel->ntlm) return false;
    const rdpTlsBindings& bindings = channel->tls->bindings;
    channel->ntlmBindings.BindingsLength = bindings.size;
    channel->ntlmBindings.Bindings = reinterpret_cast<SEC_CHANNEL_BINDINGS*>(bindings.buffer);
    const rdpClientSettings* s = rpc->settings;
    if (!gateway_ntlm_setup(channel->ntlm, true, s->tsgUsername, s->tsgDomain, s->tsgPassword,
                            bindings.buffer ? &channel->ntlmBindings : nullptr))
        return false;
    return gateway_ntlm_set_target(channel->ntlm, "HTTP", gatewayHost(rpc));
}

// One leg of the channel's NTLM, then the request carrying its token.
void sendChannelRequest(RpcChannel* channel, const char* method, int32_t contentLength)
{
    if (channel->ntlm) gateway_ntlm_step(channel->ntlm);
    YSmartPtr<HttpRequest> request = YMake<HttpRequest>();
    request->method = YStr(method);
    request->uri = channel->http->uri;
    request->contentLength = contentLength;
    if (channel->ntlm && channel->ntlm->outputBuffer.cbBuffer > 0) {
        char* token = crypto_base64_encode(static_cast<const unsigned char*>(channel->ntlm->outputBuffer.pvBuffer),
                                           int(channel->ntlm->outputBuffer.cbBuffer));
        request->authScheme = YStr("NTLM");
        request->authParam = YStr(token ? token : "");
        std::free(token);
    }
    wStream* s = http_request_to_stream(request.get(), channel->http.get());
    if (!s) return;
    // A broken connection shows at the next read.
    rpc_channel_write(channel, s->data, ws_length(s));
    s->release();
}

bool readChallenge(RpcChannel* channel)
{
    YSmartPtr<HttpResponse> response = channel->reader ? http_response_read(channel->reader.get()) : nullptr;
    if (!response || !channel->ntlm) return false;
    YSmartPtr<YString> challenge = http_response_auth_param(response.get(), "NTLM");
    return gateway_ntlm_set_input_base64(channel->ntlm, challenge ? challenge->UTF8String() : nullptr);
}

} // namespace

bool rpc_channel_prepare(RpcChannel* channel, rdpRpcContext* rpc, bool out)
{
    HttpContext* http = channel->http.get();
    http->setUri(YStr("/rpc/rpcproxy.dll?localhost:3388").get());
    http->setAccept(YStr("application/rpc").get());
    http->setCacheControl(YStr("no-cache").get());
    http->setConnection(YStr("Keep-Alive").get());
    http->setUserAgent(YStr("MSRPC").get());
    http->setHost(YStr(gatewayHost(rpc)).get());
    const std::string pragma = std::string(kRpcChannelResourceType) + (out ? kRpcChannelSessionId : "");
    http->setPragma(YStr(pragma.c_str()).get());
    return YRandom::fillRandomBytes(channel->cookie.bytes, sizeof channel->cookie.bytes) == 0;
}

YResult rpc_channel_connect_http(RpcChannel* channel, rdpRpcContext* rpc, const char* method, int32_t contentLength,
                                 double timeout)
{
    const YResult opened = openChannelConnection(channel, rpc, timeout);
    if (opened < 0) return opened;
    // A failed set-up leaves the requests without a token; the gateway's refusal shows later.
    if (!prepareChannelNtlm(channel, rpc))
        YLog(kRpcChannelConnectTag, nullptr, kYLogLevelDebug, "%s: NTLM set-up failed", method);
    sendChannelRequest(channel, method, 0);
    if (!readChallenge(channel)) {
        rpc_channel_release_ntlm(channel);
        return -1;
    }
    sendChannelRequest(channel, method, contentLength);
    rpc_channel_release_ntlm(channel);
    return 0;
}
