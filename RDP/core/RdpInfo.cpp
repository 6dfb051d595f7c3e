/*
 * Writes the client's logon settings into a stream for the server and reads back the server's
 * session notices. Sending starts in info_send_packet, which decides whether the password may
 * travel, then lets info_put_packet write the body and, for newer revisions, info_put_extended the
 * tail. Reading starts in info_take_save_session, which dispatches on the notice type and records
 * the outcome in core->logon. The two directions meet in the settings: a reconnect cookie taken
 * from the server keys the verifier of the client cookie in a later packet. Readers check the
 * remaining length before they touch the stream.
 */
#include "RDP/core/RdpInfo.h"

#include "RDP/core/RdpCore.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpLogonRefusal.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpShare.h"
#include "RDP/core/RdpSkip.h"
#include "RDP/core/RdpTimeZone.h"
#include "RDP/core/RdpUnicode.h"
#include "RDP/encoding/Crypto.h"
#include "RizuDuvadudova/YTime.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* kRdpInfoTag = "infocpp";
// Three 32-bit fields, cbLen itself among them, and the 16-byte verifier: 4 + 4 + 4 + 16.
constexpr uint32_t kCookieLength = 28;

// credentials can only withhold the auto-logon flag here. With playback off and nothing else set
// the result is 0x00090173; auto-logon with credentials makes it 0x0009017B.
uint32_t infoFlags(const rdpClientSettings* settings, bool credentials)
{
    uint32_t flags = kInfoMouse | kInfoDisableCtrlAltDel | kInfoUnicode | kInfoMaximizeShell | kInfoLogonNotify |
                     kInfoEnableWindowsKey | kInfoLogonErrors;
    if (!settings->soundPlayback) flags |= kInfoNoAudioPlayback;
    if (settings->soundRecording) flags |= kInfoAudioCapture;
    if (settings->autoLogon && credentials) flags |= kInfoAutoLogon;
    if (settings->remoteAppMode) {
        flags |= kInfoRail;
        if (settings->railHighDefinition) flags |= kInfoHidefRailSupported;
    }
    if (settings->soundOnServer) flags |= kInfoRemoteConsoleAudio;
    if (settings->compression) flags |= kInfoCompression | kInfoCompressionType64K;
    return flags;
}

// The closing zero unit is written even for an empty text, and callers that announce a length
// decide for themselves whether it counts.
void putUnits(wStream* s, const std::vector<uint16_t>& units)
{
    for (uint16_t unit : units)
        ws_put_u16(s, unit);
    ws_put_u16(s, 0);
}

// Byte length with the terminating NUL, then the text and the NUL.
void putCountedText(wStream* s, const char* text)
{
    const std::vector<uint16_t> units = rdp_utf16_of(text);
    ws_put_u16(s, uint16_t(units.size() * 2 + 2));
    putUnits(s, units);
}

} // namespace

void info_put_packet(wStream* s, rdpClientSettings* settings, bool credentials)
{
    const std::vector<uint16_t> domain = rdp_utf16_of(settings->domain);
    const std::vector<uint16_t> user = rdp_utf16_of(settings->username);
    const std::vector<uint16_t> shell = rdp_utf16_of(settings->alternateShell);
    const std::vector<uint16_t> directory = rdp_utf16_of(settings->shellWorkingDirectory);
    std::vector<uint16_t> password;
    // A size below 2 would wrap the unsigned subtraction below, so such a cookie is passed over
    // and the plain password is used.
    const bool cookie = settings->redirectPasswordCookie && settings->redirectPasswordCookieSize >= 2;
    if (credentials && cookie) {
        // The last two bytes are left off because putUnits adds a zero unit of its own: 34 bytes
        // give 16 units, announced as 32 bytes.
        const uint32_t units = (settings->redirectPasswordCookieSize - 2) / 2;
        password.resize(units);
        std::memcpy(password.data(), settings->redirectPasswordCookie, units * 2);
    } else if (credentials) {
        password = rdp_utf16_of(settings->password);
    }

    // One array drives both loops, so the lengths and the texts stay in the same order, which is
    // how the reader pairs them.
    const std::vector<uint16_t>* texts[] = {&domain, &user, &password, &shell, &directory};
    ws_put_u32(s, 0); // CodePage
    ws_put_u32(s, infoFlags(settings, credentials));
    // These lengths leave out the terminating NUL, unlike those of putCountedText: "u" is
    // announced as 2 bytes and takes 4, an empty text as 0 and takes 2.
    for (const std::vector<uint16_t>* text : texts)
        ws_put_u16(s, uint16_t(text->size() * 2));
    for (const std::vector<uint16_t>* text : texts)
        putUnits(s, *text);
    if (settings->rdpRevision > 4) info_put_extended(s, settings);
}

void info_put_extended(wStream* s, rdpClientSettings* settings)
{
    // 23 is the Windows number for AF_INET6. Linux numbers that family differently, so the
    // system's own constant would not do here.
    ws_put_u16(s, settings->clientAddressIsV6 ? 23 : 2);
    putCountedText(s, settings->clientAddressText);
    putCountedText(s, settings->clientDirectory);
    rdp_put_client_time_zone(s, settings);
    ws_put_u32(s, 0); // clientSessionId
    ws_put_u32(s, settings->experienceFlags);
    // The length announced is the server cookie's, while info_put_client_cookie writes 28 bytes;
    // the two agree as long as cbLen is 28. With 0 the packet ends right after this length,
    // without the two closing words.
    const uint32_t cookieLength = settings->serverReconnectCookie->cbLen;
    ws_put_u16(s, uint16_t(cookieLength));
    if (cookieLength == 0) return;
    // Has to come before the write, which copies whatever clientReconnectCookie holds.
    info_make_client_cookie(settings);
    info_put_client_cookie(s, settings);
    ws_put_u16(s, 0);
    ws_put_u16(s, 0);
}

// The verifier is an HMAC-MD5 keyed with the server's 16 bytes, which proves knowledge of them
// without sending them. False means the HMAC could not be set up, and the verifier then stays all
// zeros.
bool info_make_client_cookie(rdpClientSettings* settings)
{
    rdpReconnectCookie* client = settings->clientReconnectCookie;
    const rdpReconnectCookie* server = settings->serverReconnectCookie;
    client->cbLen = kCookieLength;
    client->version = server->version;
    client->logonId = server->logonId;
    std::memset(client->securityVerifier, 0, sizeof client->securityVerifier);
    // The HMAC runs over exactly 32 bytes: the client random under standard RDP security, cut or
    // zero-padded to fit, and plain zeros under the other protocols.
    uint8_t data[32] = {};
    if (settings->chosenProtocol == kRdpProtocolRdp && settings->clientRandomBytes)
        std::memcpy(data, settings->clientRandomBytes, settings->clientRandomSize < 32 ? settings->clientRandomSize : 32);
    crypto_hmac_holder hmac;
    if (!crypto_hmac_ctx_new(&hmac) || !crypto_hmac_ctx_init_md5(&hmac, server->securityVerifier, 16)) {
        crypto_hmac_ctx_free(&hmac);
        return false;
    }
    crypto_hmac_ctx_update(&hmac, data, sizeof data);
    crypto_hmac_ctx_final(&hmac, client->securityVerifier);
    crypto_hmac_ctx_free(&hmac);
    return true;
}

void info_put_client_cookie(wStream* s, const rdpClientSettings* settings)
{
    const rdpReconnectCookie* client = settings->clientReconnectCookie;
    ws_put_u32(s, client->cbLen);
    ws_put_u32(s, client->version);
    ws_put_u32(s, client->logonId);
    ws_put_bytes(s, client->securityVerifier, 16);
}

bool info_take_server_cookie(wStream* s, rdpClientSettings* settings)
{
    rdp_log(kRdpInfoTag, "reading server auto reconnect cookie");
    // One check covers all the reads below, since they add up to kCookieLength.
    if (!ws_has(s, kCookieLength)) return false;
    rdpReconnectCookie* server = settings->serverReconnectCookie;
    server->cbLen = ws_get_u32(s);
    server->version = ws_get_u32(s);
    server->logonId = ws_get_u32(s);
    ws_get_bytes(s, server->securityVerifier, 16);
    if (server->cbLen != kCookieLength) {
        rdp_log(kRdpInfoTag, "ServerAutoReconnectCookie.cbLen != 28");
        return false;
    }
    return true;
}

namespace {

bool takeLogonV2(wStream* s)
{
    if (!ws_has(s, 576)) return false;
    // Both name lengths are read in place, at offsets 10 and 14, before the fixed 576 bytes are
    // passed over. The names follow that block.
    const uint32_t domain = ws_detail::load32(s->cursor + 10, std::endian::little);
    const uint32_t user = ws_detail::load32(s->cursor + 14, std::endian::little);
    ws_advance(s, 576);
    // Widened to 64 bits so that two large lengths cannot wrap to a small skip. Lengths of 4 and 6
    // need 10 more bytes, and 9 fail.
    return rdp_skip(s, uint64_t(domain) + user);
}

// The Logon Errors field: its length, the notification type and data. A refusal becomes the
// connection's last error text; a session notice is only logged.
bool takeLogonErrors(rdpCore* core, wStream* s)
{
    if (!ws_has(s, 12)) return false;
    ws_advance(s, 4); // cbFieldData
    const uint32_t type = ws_get_u32(s);
    const uint32_t data = ws_get_u32(s);
    rdp_log(kRdpInfoTag, "logon errors: type 0x%08X data 0x%08X", unsigned(type), unsigned(data));
    const char* text = rdp_logon_error_text(type, data);
    if (!text) return true;
    core->result.lastResultText = YString::stringWithUTF8String(text);
    core->logon.refused = true;
    return true;
}

// The bits in fields tell which parts are present, and they come in bit order, the cookie before
// the errors. The 570 bytes of padding are required: with a cookie alone the body is 6 + 4 + 28 +
// 570 = 608 bytes.
bool takeExtendedLogon(rdpCore* core, wStream* s)
{
    if (!ws_has(s, 6)) return false;
    ws_advance(s, 2); // Length
    const uint32_t fields = ws_get_u32(s);
    if (fields & 0x1) {
        if (!rdp_skip(s, 4) || !info_take_server_cookie(s, core->settings)) return false;
    }
    if ((fields & 0x2) && !takeLogonErrors(core, s)) return false;
    return rdp_skip(s, 570);
}

} // namespace

// An unknown type is accepted without reading its body and still counts as a notification. A body
// that is too short returns false and leaves notified as it was.
bool info_take_save_session(rdpCore* core, wStream* s)
{
    if (!ws_has(s, 4)) return false;
    const uint32_t type = ws_get_u32(s);
    bool read = true;
    switch (type) {
    case 0:
    case 2: read = rdp_skip(s, 576); break;
    case 1: read = takeLogonV2(s); break;
    case 3: read = takeExtendedLogon(core, s); break;
    default: break;
    }
    // A refusal arrives inside a well-formed type 3 notice, so a successful read alone does not
    // mean the logon went through.
    if (read && !core->logon.refused) core->logon.notified = true;
    return read;
}

bool info_send_packet(rdpCore* core)
{
    rdpClientSettings* settings = core->settings;
    // The password goes out only where something protects it on the way.
    const bool protectedRoad = settings->chosenProtocol != kRdpProtocolRdp || core->security.encryptionOn;
    if (!protectedRoad)
        rdp_log(kRdpInfoTag, "neither TLS nor RDP encryption protects the Client Info: no password is sent, the "
                      "server's logon asks for it");
    // Marks the PDU as Client Info in the security flags, which go out ahead of the body even when
    // nothing is encrypted.
    core->security.pendingSecurityFlags |= kSecInfoPkt;
    wStream* s = rdp_pdu_stream_begin(core);
    if (!s) return false;
    info_put_packet(s, settings, protectedRoad);
    // Under both NLA protocols this stays false even though the packet carries the password. It
    // and the time below are set before the send, so they do not tell whether the send succeeded.
    core->logon.passwordSent = protectedRoad && settings->autoLogon && settings->password &&
                               settings->password[0] && settings->chosenProtocol != kRdpProtocolNla &&
                               settings->chosenProtocol != kRdpProtocolNlaExtended;
    core->logon.passwordSentAt = YMonotonicMicroseconds();
    return rdp_channel_pdu_send(core, s, kMcsGlobalChannelId);
}
