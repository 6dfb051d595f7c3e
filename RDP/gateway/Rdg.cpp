/*
 * Brings up the two authorised channels of a gateway connection and then hands over to
 * rdg_run_setup. The transport enters through openHttpGateway, which makes an rdpRdg and calls
 * rdg_open; that takes the out channel and then the in channel through openChannel. Both channels
 * share one state number, one HttpContext and one NTLM slot, so they are authorised one after the
 * other. For each, openChannel connects TCP and TLS, sends a request with the first NTLM token and
 * repeats stepChannel until the state leaves that channel's range.
 */
#include "RDP/gateway/Rdg.h"

#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpTcp.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/encoding/Base64.h"
#include "RDP/gateway/HttpRequest.h"
#include "RDP/gateway/HttpResponse.h"
#include "RDP/gateway/RdgInputStream.h"
#include "RDP/gateway/RdgOutputStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstdlib>
#include <string>

const YClassName rdpRdg::kClassName = "rdpRdg";

namespace {

constexpr const char* kRdgTag = "rdg";
constexpr double kRdgDefaultTimeout = 30.0;

// The text is passed as an argument to "%s", so a percent sign in it is not read as a format.
void rdgLog(const char* text)
{
    YLog(kRdgTag, nullptr, kYLogLevelDebug, "%s", text);
}

// Leaves the slot null, so a repeated call does nothing; several paths release without knowing
// whether a context is still there. The record itself came from calloc and is therefore freed
// separately, after gateway_ntlm_release has used it.
void releaseNtlm(rdpRdg* rdg)
{
    if (!rdg->ntlm) return;
    gateway_ntlm_release(rdg->ntlm);
    std::free(rdg->ntlm);
    rdg->ntlm = nullptr;
}

// TCP to the gateway, then TLS over it; the TLS object keeps the streams.
YResult connectChannelTls(rdpRdg* rdg, rdpTls* tls, double timeout)
{
    YSmartPtr<YString> host = YStr(rdg->settings->tsgHost ? rdg->settings->tsgHost : "");
    YSmartPtr<YHostEndpoint> endpoint = YHostEndpoint::endpointWithHost(host.get(), int32_t(rdg->settings->tsgPort));
    YSmartPtr<rdpTcp> tcp = rdp_tcp_new();
    // Without an endpoint no connect is tried, and -1 stands in for its result.
    const YResult connected = endpoint ? rdp_tcp_open_direct(tcp.get(), endpoint.get(), timeout) : -1;
    if (connected < 0) {
        YLog(kRdgTag, nullptr, kYLogLevelDebug, "connect failed %d", int(connected));
        return connected;
    }
    rdp_tls_set_streams(tls, tcp->input.get(), tcp->output.get(), endpoint.get());
    const YResult result = tls_connect(tls);
    if (result < 0) return result;
    tls->tlsInput->setTimeout(timeout);
    tls->tlsOutput->setTimeout(timeout);
    return result;
}

// What the request carries depends on shared state: while an NTLM context exists its current
// output token is sent, and a chunked body is announced only in kRdgInAuthorized. Callers must
// have both right before the call.
bool sendChannelRequest(rdpRdg* rdg, const char* method, YOutputStream* output)
{
    YSmartPtr<HttpRequest> request = YMake<HttpRequest>();
    request->method = YStr(method);
    request->uri = rdg->http->uri;
    if (rdg->ntlm) {
        char* token = crypto_base64_encode(static_cast<const unsigned char*>(rdg->ntlm->outputBuffer.pvBuffer),
                                           int(rdg->ntlm->outputBuffer.cbBuffer));
        if (!token) return false;
        request->authScheme = YStr("NTLM");
        request->authParam = YStr(token);
        std::free(token);
    }
    if (rdg->state == kRdgInAuthorized) request->transferEncoding = YStr("chunked");
    wStream* s = http_request_to_stream(request.get(), rdg->http.get());
    if (!s) return false;
    const bool written = output && output->write(s->data, ws_length(s)) == 0;
    s->release();
    return written;
}

// Gives the channel a context of its own in place of the previous one. It must follow the TLS
// connect, and ntlmBindings points at the TLS object's own buffer, so that buffer has to stay in
// place while the context uses it. The first step runs before there is a challenge and makes the
// opening token; an empty token counts as failure.
bool prepareNtlm(rdpRdg* rdg, rdpTls* tls)
{
    releaseNtlm(rdg);
    rdg->ntlm = static_cast<rdpGatewayNtlm*>(std::calloc(1, sizeof(rdpGatewayNtlm)));
    if (!rdg->ntlm) return false;
    rdg->ntlmBindings.BindingsLength = tls->bindings.size;
    rdg->ntlmBindings.Bindings = reinterpret_cast<SEC_CHANNEL_BINDINGS*>(tls->bindings.buffer);
    const rdpClientSettings* s = rdg->settings;
    if (!gateway_ntlm_setup(rdg->ntlm, true, s->tsgUsername, s->tsgDomain, s->tsgPassword,
                            tls->bindings.buffer ? &rdg->ntlmBindings : nullptr))
        return false;
    if (!gateway_ntlm_set_target(rdg->ntlm, "HTTP", s->tsgHost)) return false;
    gateway_ntlm_step(rdg->ntlm);
    return rdg->ntlm->outputBuffer.cbBuffer > 0;
}

// The challenge of a 401 becomes the context's input and the next step makes the authenticate
// token; false without a usable challenge.
bool answerChallenge(rdpRdg* rdg, const HttpResponse* response)
{
    YSmartPtr<YString> challenge = http_response_auth_param(response, "NTLM");
    if (!gateway_ntlm_set_input_base64(rdg->ntlm, challenge ? challenge->UTF8String() : nullptr)) return false;
    gateway_ntlm_step(rdg->ntlm);
    return rdg->ntlm->outputBuffer.cbBuffer > 0;
}

// One channel as the shared steps see it. rdg_open leaves reader and writer null, and openChannel
// fills them in its copy; all the pointers are borrowed. negotiateSent is the base of the
// channel's states: one more means the authenticate token was sent, two more means authorised, so
// the out channel goes 1, 2, 3 and the in channel 4, 5, 6.
struct RdgChannel {
    const char* method;
    const char* name;
    rdpTls* tls;
    YHTTPMessageInputStream* reader;
    YOutputStream* writer;
    int32_t negotiateSent;
};

// The 401 of a channel's first request answered with the authenticate token.
bool stepAuthorizationRequired(rdpRdg* rdg, const RdgChannel& c, const HttpResponse* response)
{
    YLog(kRdgTag, nullptr, kYLogLevelDebug, "%s Channel authorization required", c.name);
    if (!answerChallenge(rdg, response)) return false;
    if (!sendChannelRequest(rdg, c.method, c.writer)) return false;
    // The context goes only after its token was written. With the slot empty, the in channel's
    // final request carries no NTLM authorisation.
    releaseNtlm(rdg);
    rdg->state = c.negotiateSent + 1;
    return true;
}

// Reads one response and moves the state on by one. False ends the opening, and openChannel then
// closes the transport.
bool stepChannel(rdpRdg* rdg, const RdgChannel& c)
{
    YSmartPtr<HttpResponse> response = http_response_read(c.reader);
    if (!response) return false;
    YLog(kRdgTag, nullptr, kYLogLevelDebug, "%s", YDescriptionText(response.get()).c_str());
    const bool out = c.negotiateSent == kRdgOutNegotiateSent;
    if (rdg->state == c.negotiateSent) {
        // Only the out channel tells whether the gateway speaks this transport at all.
        if (out && response->statusCode != 401) {
            rdgLog("RDG HTTP transport not supported");
            rdg->state = kRdgHttpNotSupported;
            return false;
        }
        return stepAuthorizationRequired(rdg, c, response.get());
    }
    // This response answers the authenticate token, so another 401 here is a refusal and is not
    // answered again.
    if (response->statusCode != 200) {
        rdg->state = kRdgChannelRefused;
        return false;
    }
    YLog(kRdgTag, nullptr, kYLogLevelDebug, "%s Channel authorization complete", c.name);
    // The state must change before the request below, because sendChannelRequest announces the
    // chunked body only in kRdgInAuthorized.
    rdg->state = c.negotiateSent + 2;
    // The in channel's final request opens the chunked body that carries the client's packets.
    return out || sendChannelRequest(rdg, c.method, c.writer);
}

YResult openChannel(rdpRdg* rdg, const RdgChannel& c, double timeout)
{
    const YResult connected = connectChannelTls(rdg, c.tls, timeout);
    if (connected < 0) return connected;
    auto reader = YMake<YHTTPMessageInputStream>(c.tls->tlsInput.get(), false);
    reader->setTimeout(timeout);
    // The caller's record is const and has no streams, so a copy is filled in. The references kept
    // in `channels` hold the reader and writer that the copy only points to.
    RdgChannel channel = c;
    channel.reader = reader.get();
    channel.writer = c.tls->tlsOutput.get();
    if (c.negotiateSent == kRdgOutNegotiateSent) {
        rdg->channels.outReader = reader;
        rdg->channels.outWriter = channel.writer;
    } else {
        rdg->channels.inReader = reader;
        rdg->channels.inWriter = channel.writer;
    }
    if (!prepareNtlm(rdg, c.tls) || !sendChannelRequest(rdg, c.method, channel.writer)) return -1;
    rdg->state = c.negotiateSent;
    // A successful opening takes two rounds: for the out channel the state is 1, then 2, and the
    // loop ends at 3.
    while (rdg->state <= c.negotiateSent + 1)
        if (!stepChannel(rdg, channel)) {
            rdg_close_transport(rdg);
            return -1;
        }
    return 0;
}

// The tunnel record is filled in only once the gateway is open, so a failed open leaves it
// untouched.
YResult openHttpGateway(rdpTransport* transport, double timeout, rdpGatewayTunnel* tunnel)
{
    YSmartPtr<rdpRdg> rdg = rdg_create(transport);
    if (!rdg) return -1;
    const YResult result = rdg_open(rdg.get(), timeout);
    if (result < 0) return result;
    tunnel->gateway = rdg;
    tunnel->input = rdg_input_stream(rdg.get());
    tunnel->output = rdg_output_stream(rdg.get());
    return result;
}

} // namespace

rdpRdg::~rdpRdg()
{
    releaseNtlm(this);
    rdgLog("~rdpRdg");
}

void* rdpRdg::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Answers null when the transport has no settings or no connection id can be made. A missing host
// name becomes an empty Host value here.
YSmartPtr<rdpRdg> rdg_create(rdpTransport* transport)
{
    if (!transport || !transport->settings) return nullptr;
    YSmartPtr<rdpRdg> rdg = YMake<rdpRdg>();
    rdg->transport = transport;
    rdg->settings = transport->settings;
    RPC_CSTR text = nullptr;
    if (UuidCreate(&rdg->connectionId) != RPC_S_OK || UuidToStringA(&rdg->connectionId, &text) != RPC_S_OK)
        return nullptr;
    // The id text belongs to the RPC library, so it is copied between its braces before
    // RpcStringFreeA takes it back.
    const std::string braced = std::string("{") + reinterpret_cast<const char*>(text) + "}";
    RpcStringFreeA(&text);
    rdg->channels.tlsOut = rdp_tls_create(rdg->settings, 1, 0);
    rdg->channels.tlsIn = rdp_tls_create(rdg->settings, 1, 0);
    rdg->http = YMake<HttpContext>();
    rdg->http->setUri(YStr("/remoteDesktopGateway/").get());
    rdg->http->setAccept(YStr("*/*").get());
    rdg->http->setCacheControl(YStr("no-cache").get());
    rdg->http->setPragma(YStr("no-cache").get());
    rdg->http->setConnection(YStr("Keep-Alive").get());
    rdg->http->setUserAgent(YStr("MS-RDGateway/1.0").get());
    rdg->http->setHost(YStr(rdg->settings->tsgHost ? rdg->settings->tsgHost : "").get());
    rdg->http->setRdgConnectionId(YStr(braced.c_str()).get());
    return rdg;
}

// A time-out of zero or less becomes 30 seconds. The value is passed whole to each channel and
// again to the set-up, so it is not one budget for the entire call. The in channel is tried only
// after the out channel is authorised.
YResult rdg_open(rdpRdg* rdg, double timeout)
{
    if (timeout <= 0) timeout = kRdgDefaultTimeout;
    const RdgChannel out{"RDG_OUT_DATA", "Out",   rdg->channels.tlsOut.get(),
                         nullptr,        nullptr, kRdgOutNegotiateSent};
    YResult result = openChannel(rdg, out, timeout);
    if (result == 0) {
        const RdgChannel in{"RDG_IN_DATA", "In",    rdg->channels.tlsIn.get(),
                            nullptr,       nullptr, kRdgInNegotiateSent};
        result = openChannel(rdg, in, timeout);
    }
    // Reached on failure too, where a context may remain from a step that stopped halfway.
    releaseNtlm(rdg);
    if (result < 0) return result;
    return rdg_run_setup(rdg, timeout);
}

void rdg_record_error(rdpRdg* rdg, uint32_t status)
{
    if (rdg->settings && rdg->settings->owner) rdp_instance_set_last_error(rdg->settings->owner, status);
}

void rdg_close_transport(rdpRdg* rdg)
{
    if (rdg->transport) rdg->transport->layer = kRdpLayerClosed;
}

// Replaces only the two ends that packets pass through and leaves the TLS objects and the state
// alone.
void rdg_use_channels(rdpRdg* rdg, YInputStream* outInput, YOutputStream* inOutput)
{
    rdg->channels.outReader = YMake<YHTTPMessageInputStream>(outInput, false);
    rdg->channels.inWriter = inOutput;
}

YSmartPtr<YInputStream> rdg_input_stream(rdpRdg* rdg)
{
    return YMake<RdgInputStream>(rdg);
}

YSmartPtr<YOutputStream> rdg_output_stream(rdpRdg* rdg)
{
    return YMake<RdgOutputStream>(rdg);
}

void rdg_register_with_transport()
{
    rdp_transport_set_http_gateway(openHttpGateway);
}
