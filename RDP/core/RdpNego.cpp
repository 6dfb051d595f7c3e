/*
 * Agrees with an RDP server on a security protocol and then secures the transport with it.
 * rdp_nego_connect runs a loop over the state field, from extended NLA through NLA and TLS down to
 * plain RDP, skipping what is disabled. Each try opens the connection, sends an X.224 connection
 * request and passes the answer to rdp_nego_read_response, which reports back through that same
 * state. A refused try closes the connection and the next one opens a new one. The target and the
 * protocol switches have to be set before connecting; the outcome is copied to the client settings
 * for the layers above.
 */
#include "RDP/core/RdpNego.h"
#include "RDP/portability/WinLog.h"

#include "RDP/update/RdpSettings.h"
#include "RDP/core/Tpkt.h"
#include "RDP/portability/WinConversion.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const YClassName rdpNego::kClassName = "rdpNego";

namespace {

constexpr const char* kRdpNegoTag = "rdpNego";
constexpr uint8_t kNegRequest = 1;
constexpr uint8_t kNegResponse = 2;
constexpr uint8_t kNegFailure = 3;
// Size of the negotiation block: type, flags, a 16-bit length and 32 bits of protocols.
constexpr uint16_t kNegLength = 8;
constexpr uint32_t kRequestRoom = 256;
// Bytes kept free at the front of a request until its total length is known.
constexpr uint32_t kNegoHeadersLength = kTpktHeaderLength + kX224ConnectionHeaderLength;
constexpr uint32_t kBlockingReadSize = 1024;
// An array and not a pointer, so that sizeof gives the text length plus the terminating zero.
constexpr const char kCookiePrefix[] = "Cookie: mstshash=";

// Declared apart from its definition because GCC takes the format attribute on a declaration only;
// with it the compiler checks arguments against the format.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log(const char* format, ...)
{
    // Longer text is cut at 511 characters.
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // The finished line goes through "%s", so a percent sign in a host name isn't read as a format
    // again.
    YLog(kRdpNegoTag, nullptr, kYLogLevelDebug, "%s", line);
}

// The names are indexed by state value, so their order has to follow the kNegoState constants.
const char* stateName(uint32_t state)
{
    static const char* const names[] = {"NEGO_STATE_INITIAL", "NEGO_STATE_EXT", "NEGO_STATE_NLA",
                                        "NEGO_STATE_TLS",     "NEGO_STATE_RDP", "NEGO_STATE_FAIL",
                                        "NEGO_STATE_FINAL"};
    return state <= kNegoStateFinal ? names[state] : "NEGO_STATE_UNKNOWN";
}

const char* protocolName(uint32_t protocol)
{
    switch (protocol) {
    case kRdpProtocolRdp:
        return "RDP";
    case kRdpProtocolTls:
        return "TLS";
    case kRdpProtocolNla:
        return "NLA";
    case kRdpProtocolNlaExtended:
        return "EXT";
    default:
        return "UNKNOWN";
    }
}

const char* truth(bool value)
{
    return value ? "TRUE" : "FALSE";
}

// A protocol number is both a bit in the request and an index into enabledProtocols. Numbers
// beyond the table count as disabled.
bool enabled(const rdpNego* n, uint32_t protocol)
{
    return protocol < kNegoProtocolSlots && n->enabledProtocols[protocol];
}

// The transport gets a plain pointer to the rdpNego, which therefore has to stay alive as long as
// this callback can be called.
void installReader(rdpNego* n)
{
    if (!n->transport) return;
    n->transport->receiveCallback = rdp_nego_read_response;
    n->transport->receiveExtra = n;
}

bool endsWithCrLf(const uint8_t* bytes, uint32_t length)
{
    return length >= 2 && bytes[length - 2] == '\r' && bytes[length - 1] == '\n';
}

// Opens the connection once; later calls return 0 until the flag is cleared, which lets the
// preconnection PDU and the first request share one connection. With tsgEnabled and tsgBypassLocal
// a direct open with a short limit comes first, and its failure only leads on to the gateway open.
YResult openTransport(rdpNego* n)
{
    if (n->transportConnected) return 0;
    YResult result = -1;
    bool open = false;
    if (!n->tsgEnabled) {
        result = rdp_transport_open(n->transport, n->endpoint.get(), n->connector.get(), false, n->timeout);
        open = result >= 0;
    } else {
        if (n->tsgBypassLocal) {
            // Holds the description so that the text passed to the log stays valid during the
            // call.
            YSmartPtr<YString> where = n->endpoint ? n->endpoint->description() : nullptr;
            log("Detecting if host %s can be reached locally. - This might take some time.",
                where ? where->UTF8String() : "");
            result =
                rdp_transport_open(n->transport, n->endpoint.get(), nullptr, false, kNegoBypassProbeSeconds);
            open = result >= 0;
        }
        if (!open) {
            result = rdp_transport_open(n->transport, n->endpoint.get(), nullptr, true, n->timeout);
            open = result >= 0;
        }
    }
    if (open) n->transportConnected = true;
    return result;
}

// Without negotiation the security layer comes up before the connection request, so chosenProtocol
// must already be set; rdp_nego_connect does that.
YResult openForStep(rdpNego* n)
{
    const YResult result = openTransport(n);
    if (result < 0) return result;
    if (!n->negotiateSecurity) return rdp_nego_connect_security(n);
    return result;
}

// Goes out ahead of the first connection request, hence it opens the transport itself. Having
// nothing to send counts as success.
bool sendPreconnection(rdpNego* n)
{
    if (!n->sendPreconnection) return true;
    log("Sending preconnection PDU");
    if (openTransport(n) < 0) return false;
    wStream* s = transport_get_send_stream(n->transport, kRequestRoom);
    if (!s || !rdp_nego_write_preconnection(n, s)) return false;
    return rdp_transport_send(n->transport, s) >= 0;
}

// Clearing the flags makes the next try open a new connection and secure it from the start. The
// failure code is cleared too, so a refused try doesn't leave its code behind.
void closeForFallback(rdpNego* n)
{
    if (n->transportConnected) rdp_transport_drop_streams(n->transport);
    n->transportConnected = false;
    n->securityConnected = false;
    n->failureCode = 0;
}

// Picks the next enabled protocol below the one just tried. With NLA off and TLS on, extended NLA
// is followed by TLS. Each result is a later state than the one passed in, so the loop in
// rdp_nego_connect ends. The comparisons rely on the numeric order of the states.
uint32_t nextAfter(const rdpNego* n, uint32_t state)
{
    if (state == kNegoStateExt && enabled(n, kRdpProtocolNla)) return kNegoStateNla;
    if (state <= kNegoStateNla && enabled(n, kRdpProtocolTls)) return kNegoStateTls;
    if (state <= kNegoStateTls && enabled(n, kRdpProtocolRdp)) return kNegoStateRdp;
    return kNegoStateFail;
}

// Makes one try with the given protocol bits and leaves the next state in the rdpNego. Trouble
// while opening, sending or receiving ends the negotiation, whereas a server's refusal moves on to
// the next protocol.
void runStep(rdpNego* n, uint32_t requested)
{
    // Remembered because reading the answer overwrites the state.
    const uint32_t step = n->state;
    const YResult opened = openForStep(n);
    if (opened < 0) {
        // Kept for the caller: rdp_nego_connect returns this code in place of a plain -1.
        n->failureCode = opened;
        n->state = kNegoStateFail;
        return;
    }
    // Recorded before the answer is read, since readResponse compares the server's selection with
    // it.
    n->offeredProtocols = requested;
    wStream* s = transport_get_send_stream(n->transport, kRequestRoom);
    if (!s || !rdp_nego_write_connection_request(n, s, requested) ||
        rdp_transport_send(n->transport, s) < 0) {
        n->state = kNegoStateFail;
        return;
    }
    log("receiving nego response");
    wStream* in = transport_get_blocking_read_stream(n->transport, kBlockingReadSize);
    const int64_t got = in ? rdp_transport_receive_pdu(n->transport, in) : -1;
    uint32_t headerSize = 0;
    const uint32_t length = got > 0 ? rdp_transport_pdu_length(in->data, uint64_t(got), &headerSize) : 0;
    // Exactly one whole PDU is accepted; missing bytes and bytes beyond its end both fail the try.
    if (got <= 0 || length == 0 || uint64_t(got) != length) {
        log("receiving nego response failed");
        n->state = kNegoStateFail;
        return;
    }
    ws_set_length(in, length);
    ws_to_start(in);
    // The return value isn't needed: a malformed header leaves the state as it was, which is not
    // final and so leads to the fallback below.
    rdp_nego_read_response(n->transport, in, n);
    if (step == kNegoStateExt || step == kNegoStateNla) log("state: %s", stateName(n->state));
    if (n->state == kNegoStateFinal) return;
    closeForFallback(n);
    // Replaces the failed state with the next try. If NLA is refused and TLS is enabled, the loop
    // goes on with TLS.
    n->state = nextAfter(n, step);
}

// The failed state is set before the length check, so a shortened block counts as a refusal too.
void readFailure(rdpNego* n, wStream* s)
{
    log("RDP_NEG_FAILURE");
    n->state = kNegoStateFail;
    if (!ws_has(s, 7)) return;
    // Skips the flags and the length; the type byte has already been read.
    ws_advance(s, 3);
    const uint32_t code = ws_get_u32(s);
    static const char* const texts[] = {nullptr,
                                        "Error: SSL_REQUIRED_BY_SERVER",
                                        "Error: SSL_NOT_ALLOWED_BY_SERVER",
                                        "Error: SSL_CERT_NOT_ON_SERVER",
                                        "Error: INCONSISTENT_FLAGS",
                                        "Error: HYBRID_REQUIRED_BY_SERVER"};
    // Also keeps the code inside the table, whose entry 0 is empty.
    if (code >= 1 && code <= 5) {
        log("%s", texts[code]);
    } else {
        log("Error: Unknown protocol security error %d", int(code));
    }
}

// Takes over the server's selection. The state becomes final first and is turned back to failed if
// the selection doesn't hold up against the request and the switches.
void readResponse(rdpNego* n, wStream* s)
{
    log("RDP_NEG_RSP");
    if (!ws_has(s, 7)) {
        log("RDP_INVALID_NEG_RSP");
        n->state = kNegoStateFail;
        return;
    }
    const uint8_t flags = ws_get_u8(s);
    ws_advance(s, 2);
    const uint32_t selected = ws_get_u32(s);
    n->responseFlags = flags;
    if (flags & 1) log("server supports extended client data blocks");
    if (flags & 2) log("server supports dynvc gfx protocol");
    if (flags & 8) log("server supports restricted admin mode");
    log("selected protocol %u", selected);
    n->chosenProtocol = selected;
    n->state = kNegoStateFinal;
    log("selected_protocol: %u", selected);
    // Only a protocol this try asked for may come back; anything else ends the negotiation.
    const bool offered = selected == kRdpProtocolRdp || (n->offeredProtocols & selected) == selected;
    // With 3 offered, a selected 2 passes if NLA is enabled, while 8 fails because 3 & 8 is 0. The
    // second test matters since NLA requests carry the TLS bit even when TLS is switched off, and
    // because 0 passes the first test with whatever was offered.
    if (!offered || (selected <= kRdpProtocolNla && !enabled(n, selected))) n->state = kNegoStateFail;
}

// Publishes the outcome. The offered bits are those of the last try, and the server's core data is
// later checked against them.
void writeSettings(rdpNego* n)
{
    rdpClientSettings* settings = n->transport ? n->transport->settings : nullptr;
    if (!settings) return;
    settings->offeredProtocols = n->offeredProtocols;
    settings->chosenProtocol = n->chosenProtocol;
    settings->negotiationResponseFlags = n->responseFlags;
    // Plain RDP security encrypts in the protocol itself, so the method and level get starting
    // values here; the server's connect response replaces the method.
    if (n->chosenProtocol == kRdpProtocolRdp) {
        settings->useStandardSecurity = true;
        settings->encryptionMethod = 19;
        settings->serverEncryptionLevel = 2;
    }
}

} // namespace

rdpNego::~rdpNego()
{
    // The copy comes from strdup, so it is released with free.
    std::free(cookie);
}

void* rdpNego::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// The transport is held as a plain pointer and gets this object as its reader.
YSmartPtr<rdpNego> rdp_nego_create(rdpTransport* transport)
{
    YSmartPtr<rdpNego> n = YMake<rdpNego>();
    n->transport = transport;
    installReader(n.get());
    return n;
}

// Needed before connecting again with the same object: a finished negotiation stays in the final
// state, from which rdp_nego_connect sends no request. The target, cookie, token and protocol
// switches are kept.
void rdp_nego_reset(rdpNego* n)
{
    n->state = kNegoStateInitial;
    n->offeredProtocols = 0;
    n->responseFlags = 0;
    n->failureCode = 0;
    n->cookieMaxLength = kNegoDefaultCookieMaxLength;
    installReader(n);
}

// The connector is used for direct connections; the opens made with tsgEnabled pass null in its
// place.
void rdp_nego_set_target(rdpNego* n, YHostEndpoint* endpoint, HVRemoteConnector* connector)
{
    n->endpoint = endpoint;
    n->connector = connector;
}

// Keeps its own copy, and null removes the cookie. The old copy is freed first, so the argument
// must not be the stored pointer itself.
void rdp_nego_set_cookie(rdpNego* n, const char* cookie)
{
    std::free(n->cookie);
    n->cookie = cookie ? strdup(cookie) : nullptr;
}

// Keeps the pointer and not the bytes, which have to stay valid through each try, as every request
// is written anew.
void rdp_nego_set_routing_token(rdpNego* n, const uint8_t* token, uint32_t length)
{
    n->routingToken = token;
    n->routingTokenLength = length;
}

void rdp_nego_set_cookie_max_length(rdpNego* n, uint32_t length)
{
    n->cookieMaxLength = length;
}

void rdp_nego_set_send_preconnection(rdpNego* n, bool send)
{
    n->sendPreconnection = send;
}

void rdp_nego_set_preconnection_id(rdpNego* n, uint32_t id)
{
    n->preconnectionPduId = id;
}

// Kept by pointer as well; it has to be zero-terminated UTF-8 that lives until the PDU has been
// written.
void rdp_nego_set_preconnection_blob(rdpNego* n, const char* blob)
{
    n->preconnectionPduBlob = blob;
}

// When off, rdp_nego_connect narrows the switches to its starting protocol and secures the
// connection before sending the request.
void rdp_nego_set_negotiation_enabled(rdpNego* n, bool value)
{
    log("Enabling security layer negotiation: %s", truth(value));
    n->negotiateSecurity = value;
}

void rdp_nego_enable_rdp(rdpNego* n, bool value)
{
    log("Enabling RDP security: %s", truth(value));
    n->enabledProtocols[kRdpProtocolRdp] = value;
}

void rdp_nego_enable_tls(rdpNego* n, bool value)
{
    log("Enabling TLS security: %s", truth(value));
    n->enabledProtocols[kRdpProtocolTls] = value;
}

void rdp_nego_enable_nla(rdpNego* n, bool value)
{
    log("Enabling NLA security: %s", truth(value));
    n->enabledProtocols[kRdpProtocolNla] = value;
}

void rdp_nego_enable_ext(rdpNego* n, bool value)
{
    log("Enabling NLA extended security: %s", truth(value));
    n->enabledProtocols[kRdpProtocolNlaExtended] = value;
}

// Writes the preconnection PDU, with the blob as UTF-16 if there is one. Every way out frees the
// converted text.
bool rdp_nego_write_preconnection(rdpNego* n, wStream* s)
{
    WCHAR* wide = nullptr;
    int units = 0;
    if (n->preconnectionPduBlob) {
        // The length -1 makes the conversion count the terminating zero, so "abc" gives 4 units.
        units = ConvertToUnicode(CP_UTF8, 0, n->preconnectionPduBlob, -1, &wide, 0);
        // The count has to fit its 16-bit field.
        if (units <= 0 || units > 0xFFFF) {
            std::free(wide);
            return false;
        }
    }
    // Four 32-bit fields and the 16-bit count make 18 bytes. No blob gives 18, "abc" gives 18 + 2
    // * 4 = 26.
    const uint32_t size = 18 + 2 * uint32_t(units);
    if (!s->ensureRemainingCapacity(size)) {
        std::free(wide);
        return false;
    }
    ws_put_u32(s, size);
    ws_put_u32(s, 0);
    ws_put_u32(s, 2);
    ws_put_u32(s, n->preconnectionPduId);
    ws_put_u16(s, uint16_t(units));
    for (int i = 0; i < units; ++i)
        ws_put_u16(s, uint16_t(wide[i]));
    std::free(wide);
    return true;
}

// Writes the variable part first, behind room left for the headers, then returns to fill them in,
// as both headers carry lengths.
bool rdp_nego_write_connection_request(rdpNego* n, wStream* s, uint32_t requested)
{
    const uint32_t cookieLength = n->cookie ? uint32_t(std::strlen(n->cookie)) : 0;
    // A cookie longer than cookieMaxLength is cut, not refused.
    const uint32_t cut = cookieLength < n->cookieMaxLength ? cookieLength : n->cookieMaxLength;
    const uint64_t room =
        uint64_t(kNegoHeadersLength) + n->routingTokenLength + sizeof kCookiePrefix + cut + 2 + kNegLength;
    ws_to_start(s);
    if (!s->ensureRemainingCapacity(room < kRequestRoom ? kRequestRoom : room)) return false;
    ws_advance(s, kNegoHeadersLength);
    // A routing token takes the place of the cookie; the two are not sent together.
    if (n->routingToken && n->routingTokenLength > 0) {
        ws_put_bytes(s, n->routingToken, n->routingTokenLength);
        if (n->routingTokenLength > 2 && endsWithCrLf(n->routingToken, n->routingTokenLength)) {
            log("Routing token looks correctly terminated - use verbatim");
        } else {
            log("Adding terminating CRLF to routing token");
            ws_put_u8(s, '\r');
            ws_put_u8(s, '\n');
        }
    } else if (n->cookie) {
        // One byte less than sizeof, to leave out the terminating zero.
        ws_put_bytes(s, kCookiePrefix, sizeof kCookiePrefix - 1);
        ws_put_bytes(s, n->cookie, cut);
        ws_put_u8(s, '\r');
        ws_put_u8(s, '\n');
    }
    log("requested_protocols: %u", requested);
    // A request for plain RDP carries no negotiation block, so a server without negotiation can
    // answer it.
    if (requested != 0) {
        ws_put_u8(s, kNegRequest);
        ws_put_u8(s, n->restrictedAdminFlag);
        ws_put_u16(s, kNegLength);
        ws_put_u32(s, requested);
    }
    const uint64_t total = ws_position(s);
    // The length indicator is one byte: a longer cookie or token cannot be sent.
    if (total - 5 > 0xFE) {
        log("connection request of %llu bytes does not fit the X.224 length indicator",
            static_cast<unsigned long long>(total));
        return false;
    }
    // A TLS request without cookie is 11 + 8 = 19 bytes. The indicator is then 14, since it leaves
    // out the 4 TPKT bytes and itself. With the cookie "bob" 22 bytes are added, giving 41 and 36.
    ws_to_start(s);
    tpkt_put_header(s, uint16_t(total));
    tpdu_put_connection_request(s, uint8_t(total - 5));
    // Back to the end, so the stream position covers the whole request again.
    ws_move_to(s, total);
    return true;
}

// Has the form of a transport callback, with the rdpNego as extra, and is also called directly by
// runStep. It returns -1 for a bad TPKT or X.224 header; any other refusal returns 0 and shows in
// the state.
int32_t rdp_nego_read_response(rdpTransport*, wStream* s, void* extra)
{
    auto* n = static_cast<rdpNego*>(extra);
    uint8_t li = 0;
    if (!ws_has(s, kTpktHeaderLength) || tpkt_header_length(s) == 0) return -1;
    if (!tpdu_get_connection_confirm(s, &li)) return -1;
    if (li < 7) {
        // A bare confirm has 6 bytes after its length indicator; with a negotiation block it would
        // be 14. A server that sends the bare form knows standard security only, so it is accepted
        // just when that is enabled.
        if (li == 6) {
            log("no rdpNegData");
            n->state = enabled(n, kRdpProtocolRdp) ? kNegoStateFinal : kNegoStateFail;
            if (n->state == kNegoStateFinal) n->chosenProtocol = kRdpProtocolRdp;
        } else {
            wpl_log("hrdp.core", kYLogLevelDebug, "invalid negotiation response\n");
            n->state = kNegoStateFail;
        }
        return 0;
    }
    if (!ws_has(s, 1)) {
        n->state = kNegoStateFail;
        return 0;
    }
    const uint8_t type = ws_get_u8(s);
    // Another type leaves the state untouched, which runStep treats like a refusal.
    if (type == kNegFailure) readFailure(n, s);
    if (type == kNegResponse) readResponse(n, s);
    return 0;
}

// Needs an open transport and a chosen protocol. Once it has succeeded it returns 0 without doing
// the work again, so the closing call in rdp_nego_connect is harmless when the layer came up
// before the request.
YResult rdp_nego_connect_security(rdpNego* n)
{
    if (!n->transportConnected) {
        n->securityConnected = false;
        return -1;
    }
    if (n->securityConnected) return 0;
    YResult result = -1;
    switch (n->chosenProtocol) {
    case kRdpProtocolRdp:
        log("nego_security_connect with PROTOCOL_RDP");
        result = rdp_transport_secure_none(n->transport);
        break;
    case kRdpProtocolTls:
        log("nego_security_connect with PROTOCOL_TLS");
        result = rdp_transport_secure_tls(n->transport, 1);
        break;
    case kRdpProtocolNla:
        log("nego_security_connect with PROTOCOL_NLA");
        result = rdp_transport_secure_nla(n->transport);
        break;
    default:
        log("cannot connect security layer because no protocol has been selected yet.");
        return -1;
    }
    if (result >= 0) n->securityConnected = true;
    return result;
}

// Can be called repeatedly. The negotiation state is left alone, so connecting again with this
// object takes rdp_nego_reset first.
bool rdp_nego_disconnect(rdpNego* n)
{
    if (n->transportConnected) rdp_transport_drop_streams(n->transport);
    n->transportConnected = false;
    n->securityConnected = false;
    n->failureCode = 0;
    return true;
}

// Returns a negative result on failure: the open error if a connection couldn't be made, otherwise
// -1 or the error of the security layer.
YResult rdp_nego_connect(rdpNego* n, double timeout)
{
    // Stored first because the preconnection PDU may already open the transport.
    n->timeout = timeout;
    if (n->state == kNegoStateInitial) {
        if (enabled(n, kRdpProtocolNlaExtended)) {
            n->state = kNegoStateExt;
        } else if (enabled(n, kRdpProtocolNla)) {
            n->state = kNegoStateNla;
        } else if (enabled(n, kRdpProtocolTls)) {
            n->state = kNegoStateTls;
        } else if (enabled(n, kRdpProtocolRdp)) {
            n->state = kNegoStateRdp;
        } else {
            log("No security protocol is enabled");
            n->state = kNegoStateFail;
        }
    }
    if (!n->negotiateSecurity) {
        log("Security Layer Negotiation is disabled");
        const uint32_t start = n->state;
        // Clearing the other switches takes away the fallback: starting from TLS, nextAfter finds
        // nothing enabled and the negotiation fails.
        std::memset(n->enabledProtocols, 0, sizeof n->enabledProtocols);
        if (start == kNegoStateExt) {
            n->enabledProtocols[kRdpProtocolNlaExtended] = n->enabledProtocols[kRdpProtocolNla] = true;
            n->chosenProtocol = kRdpProtocolNlaExtended;
        } else if (start == kNegoStateNla) {
            n->enabledProtocols[kRdpProtocolNla] = true;
            n->chosenProtocol = kRdpProtocolNla;
        } else if (start == kNegoStateTls) {
            n->enabledProtocols[kRdpProtocolTls] = true;
            n->chosenProtocol = kRdpProtocolTls;
        } else if (start == kNegoStateRdp) {
            n->enabledProtocols[kRdpProtocolRdp] = true;
            n->chosenProtocol = kRdpProtocolRdp;
        }
    }
    if (!sendPreconnection(n)) {
        log("Failed to send preconnection pdu");
        n->state = kNegoStateFinal;
        return -1;
    }
    for (;;) {
        log("state: %s", stateName(n->state));
        // Inside the switch, continue starts the next round, while the break of the final state
        // leaves the switch and reaches the break that ends the loop.
        switch (n->state) {
        case kNegoStateExt:
            log("Attempting NLA extended security");
            runStep(n, kRdpProtocolTls | kRdpProtocolNla | kRdpProtocolNlaExtended);
            continue;
        case kNegoStateNla:
            log("attempting NLA");
            log("Attempting NLA security");
            // The TLS bit goes along because NLA runs on top of TLS.
            runStep(n, kRdpProtocolTls | kRdpProtocolNla);
            continue;
        case kNegoStateTls:
            log("attempting TLS");
            runStep(n, kRdpProtocolTls);
            continue;
        case kNegoStateRdp:
            log("Attempting RDP security");
            runStep(n, kRdpProtocolRdp);
            continue;
        case kNegoStateFinal:
            break;
        case kNegoStateFail: {
            log("Protocol Security Negotiation Failure");
            // Leaves the loop's end state behind, as success does, so a failed object needs a
            // reset as well.
            n->state = kNegoStateFinal;
            return n->failureCode ? n->failureCode : -1;
        }
        default:
            log("invalid negotiation state for sending");
            n->state = kNegoStateFail;
            continue;
        }
        break;
    }
    log("Negotiated %s security", protocolName(n->chosenProtocol));
    // Written before the security layer comes up, so the settings hold the agreed protocol even if
    // that step fails.
    writeSettings(n);
    const YResult result = rdp_nego_connect_security(n);
    if (result < 0) log("Failed to connect with %s security", protocolName(n->chosenProtocol));
    return result;
}
