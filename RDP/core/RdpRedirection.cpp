// The server redirection packet: its fields by their flags, logged without the password cookie.

#include "RDP/core/RdpRedirection.h"

#include "RDP/core/RdpCore.h"
#include "RDP/update/RdpLog.h"
#include "RDP/core/RdpNego.h"
#include "RDP/encoding/HrdpString.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kRdpRedirectionTag = "redirection";

struct FlagName {
    uint32_t flag;
    const char* name;
};

constexpr FlagName kRedirectionFlagNames[] = {
    {kLbTargetNetAddress, "\tLB_TARGET_NET_ADDRESS\n"}, {kLbLoadBalanceInfo, "\tLB_LOAD_BALANCE_INFO\n"},
    {kLbUsername, "\tLB_USERNAME\n"},                   {kLbDomain, "\tLB_DOMAIN\n"},
    {kLbPassword, "\tLB_PASSWORD\n"},                   {kLbDontStoreUsername, "\tLB_DONTSTOREUSERNAME\n"},
    {kLbSmartcardLogon, "\tLB_SMARTCARD_LOGON\n"},      {kLbNoRedirect, "\tLB_NOREDIRECT\n"},
    {kLbTargetFqdn, "\tLB_TARGET_FQDN\n"},              {kLbTargetNetbiosName, "\tLB_TARGET_NETBIOS_NAME\n"},
    {kLbTargetNetAddresses, "\tLB_TARGET_NET_ADDRESSES\n"}, {kLbClientTsvUrl, "\tLB_CLIENT_TSV_URL\n"},
    {kLbServerTsvCapable, "\tLB_SERVER_TSV_CAPABLE\n"},
};

// A settings text replaced by a copy of the record's (or cleared when the record has none).
void replaceRedirectionText(char** place, const YSmartPtr<YString>& text)
{
    std::free(*place);
    *place = text ? strdup(text->UTF8String()) : nullptr;
}

const char* utf8(const YSmartPtr<YString>& text)
{
    return text ? text->UTF8String() : "";
}

bool readString(wStream* s, YSmartPtr<YString>* out, const char* format)
{
    if (!hrdp_string_read_length32(s, out)) return false;
    rdp_log(kRdpRedirectionTag, format, utf8(*out));
    return true;
}

bool readBytes(wStream* s, std::vector<uint8_t>* out)
{
    if (!ws_has(s, 4)) return false;
    const uint32_t length = ws_get_u32(s);
    if (!ws_has(s, length)) return false;
    out->assign(s->cursor, s->cursor + length);
    ws_advance(s, length);
    return true;
}

std::string hexOf(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

bool readAddresses(wStream* s, rdpRedirection* redirection)
{
    if (!ws_has(s, 8)) return false;
    ws_advance(s, 4);
    const uint32_t count = ws_get_u32(s);
    redirection->targetNetAddresses.clear();
    for (uint32_t i = 0; i < count; ++i) {
        YSmartPtr<YString> address;
        if (!readString(s, &address, "targetNetAddresses: %s")) return false;
        redirection->targetNetAddresses.push_back(address);
    }
    return true;
}

bool readFields(wStream* s, rdpRedirection* r)
{
    const uint32_t flags = r->redirectionFlags;
    if ((flags & kLbTargetNetAddress) && !readString(s, &r->targetNetAddress, "targetNetAddress: %s")) return false;
    if (flags & kLbLoadBalanceInfo) {
        if (!readBytes(s, &r->loadBalanceInfo)) return false;
        rdp_log(kRdpRedirectionTag, "loadBalanceInfo:%s", hexOf(r->loadBalanceInfo).c_str());
    }
    if ((flags & kLbUsername) && !readString(s, &r->username, "username: %s")) return false;
    if ((flags & kLbDomain) && !readString(s, &r->domain, "domain: %s")) return false;
    if (flags & kLbPassword) {
        if (!readBytes(s, &r->passwordCookie)) return false;
        rdp_log(kRdpRedirectionTag, "password_cookie:");
    }
    if ((flags & kLbTargetFqdn) && !readString(s, &r->targetFqdn, "targetFQDN: %s")) return false;
    if ((flags & kLbTargetNetbiosName) && !readString(s, &r->targetNetBiosName, "targetNetBiosName: %s"))
        return false;
    if ((flags & kLbClientTsvUrl) && !readString(s, &r->tsvUrl, "tsvUrl: %s")) return false;
    if ((flags & kLbTargetNetAddresses) && !readAddresses(s, r)) return false;
    return true;
}

} // namespace

bool rdp_redirection_read(rdpRedirection* redirection, wStream* s)
{
    if (!ws_has(s, 12)) return false;
    const uint16_t flags = ws_get_u16(s);
    const uint16_t length = ws_get_u16(s);
    redirection->sessionId = ws_get_u32(s);
    redirection->redirectionFlags = ws_get_u32(s);
    rdp_log(kRdpRedirectionTag, "flags: 0x%04X, length:%d, sessionID:0x%08X", unsigned(flags), int(length),
            redirection->sessionId);
    std::string names = "redirectionFlags = {\n";
    for (const FlagName& name : kRedirectionFlagNames)
        if (redirection->redirectionFlags & name.flag) names += name.name;
    rdp_log(kRdpRedirectionTag, "%s}\n", names.c_str());
    if (!readFields(s, redirection)) {
        rdp_log(kRdpRedirectionTag, "redirection packet cut short");
        return false;
    }
    if (!ws_has(s, 8)) {
        rdp_log(kRdpRedirectionTag, "redirection packet without its padding");
        return false;
    }
    ws_advance(s, 8);
    return true;
}

bool rdp_redirection_follow(rdpCore* core, wStream* s)
{
    if (!rdp_redirection_read(&core->redirection.record, s)) return false;
    if (core->redirection.record.redirectionFlags & kLbNoRedirect) return true;
    // The new connection cannot start inside the receive callback that holds this PDU of the old
    // one: the connection loop follows it once the callback has returned.
    core->redirection.pending = true;
    return true;
}

bool rdp_redirection_apply(rdpCore* core)
{
    const rdpRedirection& r = core->redirection.record;
    rdpClientSettings* settings = core->settings;
    settings->redirectionSessionId = r.sessionId;
    if (r.redirectionFlags & kLbLoadBalanceInfo) {
        rdp_nego_set_routing_token(core->nego.get(), r.loadBalanceInfo.data(), uint32_t(r.loadBalanceInfo.size()));
    } else {
        const YSmartPtr<YString>* host = (r.redirectionFlags & kLbTargetNetAddress) ? &r.targetNetAddress
                                         : (r.redirectionFlags & kLbTargetFqdn)     ? &r.targetFqdn
                                         : (r.redirectionFlags & kLbTargetNetbiosName) ? &r.targetNetBiosName
                                                                                       : nullptr;
        if (!host || !*host || (*host)->length() == 0) {
            YLog("rdpConnection", nullptr, kYLogLevelInfo, "redirection packet flags %d", int(r.redirectionFlags));
            return false;
        }
        replaceRedirectionText(&settings->serverHost, *host);
    }
    if (r.redirectionFlags & kLbUsername) replaceRedirectionText(&settings->username, r.username);
    if (r.redirectionFlags & kLbDomain) replaceRedirectionText(&settings->domain, r.domain);
    if (r.redirectionFlags & kLbPassword) {
        std::free(settings->redirectPasswordCookie);
        settings->redirectPasswordCookie = nullptr;
        settings->redirectPasswordCookieSize = 0;
        if (!r.passwordCookie.empty()) {
            settings->redirectPasswordCookie = static_cast<uint8_t*>(std::malloc(r.passwordCookie.size()));
            if (!settings->redirectPasswordCookie) return false;
            std::memcpy(settings->redirectPasswordCookie, r.passwordCookie.data(), r.passwordCookie.size());
            settings->redirectPasswordCookieSize = uint32_t(r.passwordCookie.size());
        }
    }
    return true;
}

bool rdp_redirection_enhanced(rdpCore* core, wStream* s)
{
    if (!ws_has(s, 2)) return false;
    ws_advance(s, 2);
    if (!rdp_redirection_follow(core, s)) return false;
    if (ws_has(s, 1)) ws_advance(s, 1);
    return true;
}
