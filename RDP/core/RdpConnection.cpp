// The client's connection state machine: negotiation, MCS connect, the channel joins, the security
// exchange, the Client Info PDU, licensing, the capability exchange and finalization, and the
// reactivations after a Deactivate All.

#include "RDP/core/RdpCore.h"
#include "RDP/core/RdpCapabilities.h"
#include "RDP/core/RdpFinalize.h"
#include "RDP/core/RdpInfo.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/core/RdpLicense.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpShare.h"

#include "Engine/Connectors/HVRemoteConnector.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include <cctype>
#include <string>

namespace {

constexpr const char* kRdpConnectionTag = "rdp";
constexpr const char* kConnectionTag = "rdpConnection";

// Without tsgEnabled the cookie is the bare user name. With it the domain, or failing that the
// NetBIOS computer name, goes in front in capitals: domain "corp" and user "ann" give "CORP\ann".
// When neither name is set the result still starts with the backslash.
std::string routingCookie(const rdpClientSettings* settings)
{
    const std::string user = settings->username ? settings->username : "";
    if (!settings->tsgEnabled) return user;
    std::string domain = settings->domain ? settings->domain
                                          : (settings->netbiosComputerName ? settings->netbiosComputerName : "");
    // The cast to uint8_t matters: toupper is undefined for negative values, which a plain char
    // above 0x7F may be.
    for (char& c : domain)
        c = char(std::toupper(uint8_t(c)));
    return domain + "\\" + user;
}

// Resets the negotiation and fills it again from the settings. connectOnce calls it for every
// attempt, so a host or credential changed by a redirection is picked up here.
void prepareNegotiation(rdpCore* core, YObject* parameters)
{
    rdpClientSettings* settings = core->settings;
    rdpNego* nego = core->nego.get();
    rdp_nego_reset(nego);
    YSmartPtr<YHostEndpoint> endpoint = YHostEndpoint::endpointWithHost(
        YString::stringWithUTF8String(settings->serverHost ? settings->serverHost : "").get(),
        int32_t(settings->port));
    // connectFollowing passes null parameters once a redirection has been followed, so the first
    // server's connector is not used for the new target.
    rdp_nego_set_target(nego, endpoint.get(), YCastPtr<HVRemoteConnector>(parameters));
    rdp_nego_set_cookie(nego, routingCookie(settings).c_str());
    rdp_nego_set_send_preconnection(nego, settings->sendPreconnection);
    rdp_nego_set_preconnection_id(nego, settings->preconnectionPduId);
    rdp_nego_set_preconnection_blob(nego, settings->preconnectionPduBlob);
    rdp_nego_set_negotiation_enabled(nego, settings->negotiateSecurity);
    nego->restrictedAdminFlag = settings->restrictedAdminRequest ? 1 : 0;
    nego->tsgEnabled = settings->tsgEnabled;
    nego->tsgBypassLocal = settings->tsgBypassLocal;
    rdp_nego_enable_rdp(nego, settings->allowRdpSecurity);
    rdp_nego_enable_tls(nego, settings->allowTlsSecurity);
    rdp_nego_enable_nla(nego, settings->allowNlaSecurity);
    rdp_nego_enable_ext(nego, settings->allowNlaExtended);
    // The short form overwrites the limit in the settings themselves, and it has to do so before
    // the next line hands the limit on.
    if (settings->cookieShortForm) settings->routingCookieLimit = 9;
    rdp_nego_set_cookie_max_length(nego, settings->routingCookieLimit);
}

bool requestJoin(rdpCore* core, uint16_t channelId)
{
    return mcs_put_channel_join(core->mcs, channelId);
}

// The first static channel not yet joined, or null.
rdpChannelEntry* nextStaticChannel(rdpClientSettings* settings)
{
    // A channel the server gave no id (it answered fewer than were asked for) is not joined.
    for (uint32_t i = 0; i < settings->staticChannelCount; ++i)
        if (!settings->staticChannels[i].joined && settings->staticChannels[i].channelId != 0)
            return &settings->staticChannels[i];
    return nullptr;
}

// Sends at most one request; the next waits for this one's confirm. Having nothing left to join is
// a success, and it is allJoined that notices the end of the sequence.
bool requestNextStatic(rdpCore* core)
{
    rdpChannelEntry* next = nextStaticChannel(core->settings);
    if (!next) return true;
    rdp_log("mcs", "sending %s join request %d", next->name, int(next->channelId));
    return requestJoin(core, uint16_t(next->channelId));
}

// The server's certificate of a connection without TLS: the X.509 leaf, else the blob.
YSmartPtr<YData> serverCertificateData(const rdpClientSettings* settings)
{
    const rdpServerCertificate* key = settings->serverCertificateInfo;
    if (key && key->chain && key->chain->count > 0) {
        // The leaf is taken from the end of the chain: with three certificates it is entries[2].
        const rdpCertificateEntry& leaf = key->chain->entries[key->chain->count - 1];
        if (leaf.bytes) return YData::dataWithBytes(leaf.bytes, leaf.length);
    }
    if (!settings->serverCertificateBytes) return nullptr;
    return YData::dataWithBytes(settings->serverCertificateBytes, settings->serverCertificateSize);
}

// Nothing authenticates a server under standard security: its key goes to the session to accept
// (and pin) before any credential leaves, as an untrusted TLS certificate does. At encryption
// level none there is no key and nothing is enciphered: the session is asked with empty data
// whether to go on in the clear, which no setting of the certificates' skips.
bool serverCertificateAccepted(rdpCore* core)
{
    rdpClientSettings* settings = core->settings;
    if (settings->chosenProtocol != kRdpProtocolRdp) return true;
    const bool unencrypted = settings->serverEncryptionLevel == 0;
    if (settings->ignoreCert && !unencrypted) return true;
    YSmartPtr<YData> certificate = unencrypted ? YData::dataWithBytes("", 0) : serverCertificateData(settings);
    if (!certificate) return true;
    rdpInstance* instance = core->instance;
    // Without an instance or its ops there is nobody to ask, and that counts as a refusal.
    if (instance && instance->ops &&
        instance->ops->acceptServerCertificate(core->nego->endpoint.get(), certificate.get(), 0))
        return true;
    rdp_log(kConnectionTag, "%s", unencrypted ? "unencrypted session refused" : "server certificate refused");
    core->result.lastResultText =
        YString::stringWithUTF8String(unencrypted ? "the session would not be encrypted; not accepted"
                                                  : "the server's certificate was not accepted");
    return false;
}

// The order matters. The server's key is accepted first, the security exchange then sets up the
// keys, and only after that does the Client Info PDU go out. The state changes last, so a failure
// on the way leaves the connection in the join state.
bool finishJoins(rdpCore* core)
{
    if (!serverCertificateAccepted(core)) return false;
    if (core->settings->useStandardSecurity && !rdp_security_exchange(core)) {
        rdp_log(kConnectionTag, "security exchange failed");
        return false;
    }
    if (!info_send_packet(core)) return false;
    rdp_enter_state(core, kRdpStateLicensing);
    return true;
}

bool allJoined(rdpCore* core)
{
    const rdpMcs* mcs = core->mcs;
    // The message channel counts only if the server gave one. Static channels without an id do not
    // hold this up, because nextStaticChannel passes over them; waiting for them would never end,
    // as no request is sent for them.
    return mcs->userChannelJoined && mcs->globalChannelJoined &&
           (mcs->messageChannelId == 0 || mcs->messageChannelJoined) && !nextStaticChannel(core->settings);
}

// Takes the confirms strictly in the order of the requests: user, global, message if there is one,
// then the static channels. With user channel 1007, no message channel and static channels 1004
// and 1005, the confirms must come as 1007, global, 1004, 1005. Any other id is refused, and each
// accepted one sends the next request.
bool joinConfirmed(rdpCore* core, uint16_t id)
{
    rdpMcs* mcs = core->mcs;
    if (!mcs->userChannelJoined) {
        if (id != mcs->userId) return false;
        rdp_log("mcs", "user channel joined");
        mcs->userChannelJoined = true;
        rdp_log("mcs", "sending global join request %d", int(kMcsGlobalChannelId));
        return requestJoin(core, kMcsGlobalChannelId);
    }
    if (!mcs->globalChannelJoined) {
        if (id != kMcsGlobalChannelId) return false;
        rdp_log("mcs", "global channel joined");
        mcs->globalChannelJoined = true;
        if (mcs->messageChannelId != 0) {
            rdp_log("mcs", "sending message join request %d", int(mcs->messageChannelId));
            return requestJoin(core, mcs->messageChannelId);
        }
        return requestNextStatic(core);
    }
    if (mcs->messageChannelId != 0 && !mcs->messageChannelJoined) {
        if (id != mcs->messageChannelId) return false;
        rdp_log("mcs", "message channel joined");
        mcs->messageChannelJoined = true;
        return requestNextStatic(core);
    }
    // Finds the channel whose request is outstanding: requests go out in this same search order
    // and a channel is marked joined only below, so the first unjoined one is the one last asked
    // for.
    rdpChannelEntry* channel = nextStaticChannel(core->settings);
    if (!channel || channel->channelId != id) return false;
    rdp_log("mcs", "channel %s joined", channel->name);
    channel->joined = true;
    return requestNextStatic(core);
}

bool stepMcsConnectResponse(rdpCore* core, wStream* s)
{
    if (!mcs_recv_connect_response(core->mcs, s)) {
        rdp_log(kConnectionTag, "rdp_client_connect_mcs_connect_response: mcs_recv_connect_response failed\n");
        return false;
    }
    // Both go out together, since the erect domain request has no reply. The next PDU expected is
    // the answer to the attach request, which the new state waits for.
    if (!mcs_put_erect_domain(core->mcs) || !mcs_put_attach_user(core->mcs)) return false;
    rdp_enter_state(core, kRdpStateAttachUser);
    return true;
}

bool stepAttachUserConfirm(rdpCore* core, wStream* s)
{
    if (!mcs_get_attach_user_confirm(core->mcs, s)) return false;
    // The user channel's id comes from the confirm just read, so this request cannot be sent any
    // earlier.
    if (!requestJoin(core, core->mcs->userId)) return false;
    rdp_enter_state(core, kRdpStateChannelJoin);
    return true;
}

bool stepChannelJoinConfirm(rdpCore* core, wStream* s)
{
    uint16_t id = 0;
    if (!mcs_get_channel_join_confirm(core->mcs, s, &id)) return false;
    if (!joinConfirmed(core, id)) {
        rdp_log("mcs", "unexpected channel join confirm for %u", unsigned(id));
        return false;
    }
    // Tested after every confirm. Until the last one the step only reports success, and the state
    // stays where it is for the next confirm.
    return allJoined(core) ? finishJoins(core) : true;
}

bool stepLicensing(rdpCore* core, wStream* s)
{
    if (!licensing_take_pdu(core->license, s)) return false;
    switch (core->license->state) {
    case kLicensingCompleted: rdp_enter_state(core, kRdpStateCapabilityExchange); return true;
    case kLicensingAborted: rdp_log(kConnectionTag, "license connection sequence aborted.\n"); return false;
    // Still under way: the state is kept and the next PDU comes back to this step.
    default: return true;
    }
}

// A PDU on the message channel (auto-detection, heartbeat) is read wherever the sequence is.
bool onMessageChannel(rdpCore* core, wStream* s)
{
    const uint16_t messageChannel = core->mcs ? core->mcs->messageChannelId : 0;
    // A first byte of 3 is the TPKT version, which marks a slow-path PDU. Fast-path data has no
    // MCS header to look at.
    if (messageChannel == 0 || ws_length(s) == 0 || s->data[0] != 3) return false;
    // Only a look ahead: the header is read from the start and the position put back, so that
    // whichever step gets the PDU finds the stream untouched.
    const uint64_t position = ws_position(s);
    ws_to_start(s);
    uint16_t length = 0;
    uint16_t channel = 0;
    const bool read = rdp_mcs_header_get(core, s, &length, &channel);
    ws_move_to(s, position);
    // Reading the header can also turn up a request to disconnect, in which case the channel
    // number is not relied on.
    return read && !core->result.disconnectRequested && channel == messageChannel;
}

// Under standard security a redirection may come in place of the Demand Active as a security
// header with SEC_REDIRECTION_PKT rather than a share control PDU.
bool isSecurityRedirection(rdpCore* core, wStream* s)
{
    // The flags are looked for only under standard security, because otherwise no security header
    // has to follow the MCS header, and the bytes there would be misread as one.
    if (!core->settings->useStandardSecurity || ws_length(s) == 0 || s->data[0] != 3) return false;
    const uint64_t position = ws_position(s);
    ws_to_start(s);
    uint16_t length = 0;
    uint16_t channel = 0;
    uint16_t flags = 0;
    // Each part needs the one before: the security flags are read only if the MCS header was good
    // and was not a disconnect. The position is put back afterwards as in onMessageChannel.
    const bool read = rdp_mcs_header_get(core, s, &length, &channel) && !core->result.disconnectRequested &&
                      rdp_security_flags_get(s, &flags);
    ws_move_to(s, position);
    return read && (flags & kSecRedirectionPkt);
}

bool stepDemandActive(rdpCore* core, wStream* s)
{
    if (isSecurityRedirection(core, s)) return rdp_incoming_slow_path_pdu(core, s) == 0;
    bool otherType = false;
    // The size and depth are kept from before the server's sets are read, as reading them can
    // change the settings. rdp_client_finish_activation compares the two: 1920x1080 before and
    // 1280x720 after means a resize.
    const uint32_t width = core->settings->desktopWidth;
    const uint32_t height = core->settings->desktopHeight;
    const uint32_t depth = core->settings->colorDepth;
    if (caps_take_demand_active(core, s, &otherType))
        return rdp_client_finish_activation(core, width, height, depth);
    // otherType tells a PDU of another kind from a broken Demand Active. If the stray handler
    // takes it, the state stays and the Demand Active is still awaited; otherwise the connection
    // fails.
    if (otherType && rdp_incoming_stray_pdu(core, s)) return true;
    rdp_log(kRdpConnectionTag, "rdp_client_connect_demand_active failed");
    return false;
}

bool stepFinalization(rdpCore* core, wStream* s)
{
    if (rdp_incoming_pdu(core, s) < 0) return false;
    // The state is looked at again because handling the PDU may have moved it. Only a connection
    // still in finalization, with every expected flag gathered, becomes active.
    if (core->state == kRdpStateFinalization && core->finalizeFlags == kFinalizeComplete)
        rdp_enter_state(core, kRdpStateActive);
    return true;
}

bool deliver(rdpCore* core, wStream* s)
{
    const uint32_t state = core->state;
    // Relies on the states from licensing to finalization being numbered in sequence. It comes
    // before the switch because the steps for those states would take a message channel PDU for
    // one of their own.
    if (state >= kRdpStateLicensing && state <= kRdpStateFinalization && onMessageChannel(core, s))
        return rdp_incoming_pdu(core, s) == 0;
    switch (state) {
    case kRdpStateMcsConnect: return stepMcsConnectResponse(core, s);
    case kRdpStateAttachUser: return stepAttachUserConfirm(core, s);
    case kRdpStateChannelJoin: return stepChannelJoinConfirm(core, s);
    case kRdpStateLicensing: return stepLicensing(core, s);
    case kRdpStateCapabilityExchange: return stepDemandActive(core, s);
    case kRdpStateFinalization: return stepFinalization(core, s);
    case kRdpStateActive: return rdp_incoming_pdu(core, s) == 0;
    default: rdp_log(kRdpConnectionTag, "Invalid state %d", int(state)); return false;
    }
}

// Runs the sequence until the session is active; a server silent for `timeout` seconds of the
// clock (a stalled connection) ends it with a time-out.
YResult pump(rdpCore* core, double timeout)
{
    // The clock measures silence, not the whole sequence: every arrival starts it again, so
    // connecting may take longer than the timeout as long as the server keeps sending.
    uint64_t heardAt = YMonotonicMicroseconds();
    while (core->state != kRdpStateActive) {
        bool arrived = false;
        if (transport_check_fds(&core->transport, &arrived) < 0) return kYResultFail;
        if (core->result.disconnectRequested) {
            rdp_log(kConnectionTag, "the server ended the connection");
            return kYResultFail;
        }
        const uint64_t now = YMonotonicMicroseconds();
        if (arrived) {
            heardAt = now;
            // Goes straight back to reading without a wait. More PDUs may already have been taken
            // off the socket, and waiting for the socket would not report those.
            continue;
        }
        // The comparison keeps the unsigned subtraction from wrapping if now is not later than
        // heardAt. With a timeout of 30 and 12.5 s of silence, 17.5 s are left.
        const double left = timeout - double(now > heardAt ? now - heardAt : 0) / 1e6;
        if (left <= 0) {
            rdp_log(kConnectionTag, "nothing came from the server for %.0f s while connecting", timeout);
            core->result.serverSilent = true;
            return kYResultTimeout;
        }
        const YResult ready = rdp_transport_wait(core->transport, rdp_transport_wait_slice(left));
        // The end of the stream, an empty socket and an expired slice are not failures at this
        // point. The loop goes round, and the next read or the silence check decides.
        if (ready < 0 && ready != kYResultEOF && ready != kYResultSocketEmpty && ready != kYResultTimeout)
            return ready;
    }
    return 0;
}

} // namespace

// A delivered redirection is reported as -1 just like a failure, which makes the pump give up.
// connectFollowing tells the two apart by the pending flag, not by the result.
int32_t rdp_transport_delivery(rdpTransport*, wStream* s, void* extra)
{
    auto* core = static_cast<rdpCore*>(extra);
    const bool delivered = deliver(core, s);
    // A redirection stops this connection's pump: nothing more of the old server is read.
    return delivered && !core->redirection.pending ? 0 : -1;
}

// The transport keeps a bare pointer to the core, so the core must outlive its use of the
// callback. The pump needs the non-blocking form, since a read that blocked would keep it from
// measuring the silence.
void rdp_install_delivery(rdpCore* core, bool blocking)
{
    core->transport->receiveCallback = rdp_transport_delivery;
    core->transport->receiveExtra = core;
    rdp_transport_set_blocking(core->transport, blocking);
}

namespace {

YResult connectOnce(rdpCore* core, YObject* parameters, double timeout)
{
    rdpClientSettings* settings = core->settings;
    prepareNegotiation(core, parameters);
    core->transport->waitTimeout = timeout;
    const YResult negotiated = rdp_nego_connect(core->nego.get(), timeout);
    if (negotiated < 0) {
        rdp_log(kConnectionTag, "Error: protocol security negotiation or connection failure %d", int(negotiated));
        return negotiated;
    }
    // A password cookie from a redirection counts as a password, provided it is not empty.
    const bool passwordKnown =
        settings->password || (settings->redirectPasswordCookie && settings->redirectPasswordCookieSize > 0);
    // The RDP protocol is compared as a whole value and TLS is tested as a bit. autoLogon is only
    // ever switched on here; in the other cases it keeps what the settings had.
    if ((settings->chosenProtocol == kRdpProtocolRdp || (settings->chosenProtocol & kRdpProtocolTls)) &&
        settings->username && passwordKnown)
        settings->autoLogon = true;

    rdp_log(kConnectionTag, "Nego OK");
    // The delivery and the state are set before the first MCS PDU goes out, because the reply is
    // dispatched through the one and by the other. The finalize flags are cleared so that none
    // from an earlier connection can complete this one.
    rdp_install_delivery(core, false);
    rdp_enter_state(core, kRdpStateMcsConnect);
    core->finalizeFlags = 0;
    if (!mcs_put_connect_initial(core->mcs)) {
        rdp_core_record_connect_failure(core, kRdpConnectMcsConnectInitialFailed);
        rdp_log(kConnectionTag, "Error: unable to send MCS Connect Initial\n");
        return kYResultFail;
    }
    const YResult pumped = pump(core, core->transport->waitTimeout);
    if (pumped < 0) return pumped;
    return 0;
}

// Returns false in every case, so a caller can record the reason and fail in one statement.
bool failRedirection(rdpCore* core, const char* reason)
{
    core->result.lastResultText = YString::stringWithUTF8String(reason);
    return false;
}

// The new objects and the record's target for the next connection; false (with the reason) when
// the limit is reached, the record names no target, or it leads back to where it came from again.
bool prepareRedirection(rdpCore* core)
{
    // Cleared first: left set, it would make connectFollowing take the end of the next connection
    // for another redirection.
    core->redirection.pending = false;
    // Counted before the test, so exactly kRdpMaxRedirections are followed and the one after that
    // is refused.
    const uint32_t followed = ++core->redirection.followed;
    if (followed > kRdpMaxRedirections) {
        rdp_log(kConnectionTag, "more than %u redirections in one connection", unsigned(kRdpMaxRedirections));
        return failRedirection(core, "the servers redirected the connection too many times");
    }
    // A copy, not the pointer, because applying the record may replace the host's string, and the
    // old name is still needed for the comparison below.
    const std::string left = core->settings->serverHost ? core->settings->serverHost : "";
    if (!rdp_core_renew_connection(core)) return false;
    if (!rdp_redirection_apply(core))
        return failRedirection(core, "the server redirected the connection without a target");
    const char* target = core->settings->serverHost ? core->settings->serverHost : "";
    // One redirection back to the same host is allowed and the second is refused. The mark is not
    // cleared when another host comes between, so A to A, then B, then B to B also ends here.
    if (left == target) {
        if (core->redirection.toItself) {
            rdp_log(kConnectionTag, "redirection %u leads back to %s again", unsigned(followed), target);
            return failRedirection(core, "the server redirected the connection to itself again");
        }
        core->redirection.toItself = true;
    }
    rdp_log(kConnectionTag, "following redirection %u to %s", unsigned(followed), target);
    rdp_enter_state(core, kRdpStateInitial);
    return true;
}

// Runs the sequence, then each redirection the servers ask for, up to the limit.
YResult connectFollowing(rdpCore* core, YObject* parameters, double timeout)
{
    for (;;) {
        const YResult result = connectOnce(core, parameters, timeout);
        // The flag is tested before the result, because a connection cut short by a redirection
        // comes back as a failure. Without a pending redirection the result is final, good or bad.
        if (!core->redirection.pending) return result;
        if (!prepareRedirection(core)) return kYResultFail;
        // The target is reached directly; the first server's connector does not lead there.
        parameters = nullptr;
    }
}

} // namespace

YResult rdp_run_connection(rdpCore* core, YObject* parameters, double timeout)
{
    // A new connection starts with a full allowance of redirections. The objects and the pending
    // flag are not touched here.
    core->redirection.followed = 0;
    core->redirection.toItself = false;
    return connectFollowing(core, parameters, timeout);
}

// Follows a redirection already recorded in the core, without starting the counters again.
// Redirections followed while connecting therefore still count towards the limit, and so does an
// earlier return to the same host.
YResult rdp_follow_redirection(rdpCore* core, double timeout)
{
    if (!prepareRedirection(core)) return kYResultFail;
    return connectFollowing(core, nullptr, timeout);
}

// The entry for a Demand Active whose headers have already been read, so only its body is passed.
// As in stepDemandActive, the old size and depth must be read before the body is taken.
bool rdp_client_activate(rdpCore* core, wStream* body, uint16_t pduSource)
{
    rdpClientSettings* settings = core->settings;
    const uint32_t width = settings->desktopWidth;
    const uint32_t height = settings->desktopHeight;
    const uint32_t depth = settings->colorDepth;
    if (!caps_take_demand_active_body(core, body, pduSource)) return false;
    return rdp_client_finish_activation(core, width, height, depth);
}

bool rdp_client_finish_activation(rdpCore* core, uint32_t width, uint32_t height, uint32_t depth)
{
    rdpClientSettings* settings = core->settings;
    // Nothing more is sent once the server has asked to disconnect. This still returns true
    // because the flag itself ends the connection: pump looks at it after every read.
    if (core->result.disconnectRequested) return true;
    if (!caps_send_confirm_active(core)) return false;
    // Both sides have announced it now; the PDUs from here on carry the salted MAC.
    if (core->security.encryptionOn && settings->saltedMac && settings->serverSaltedMac)
        core->security.saltedMacOn = true;
    // A new colour depth needs a new screen surface as a new size does.
    if (settings->desktopWidth != width || settings->desktopHeight != height || settings->colorDepth != depth)
        rdp_core_desktop_resized(core);
    // The state is set before the finalize step begins, so the server's answers reach
    // stepFinalization, which leads back to active. In a reactivation this takes an active session
    // back to finalization.
    rdp_enter_state(core, kRdpStateFinalization);
    // Drawing orders are coded as differences from earlier ones, so a new activation must not
    // start from the values left by the last.
    rdp_core_clear_order_state(core);
    return rdp_step_finalize(core);
}
