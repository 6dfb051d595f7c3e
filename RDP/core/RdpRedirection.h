#pragma once
// The server redirection packet read into the connection's redirection record. Log tag
// "redirection".

#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <vector>

struct rdpCore;

inline constexpr uint32_t kLbTargetNetAddress = 0x1;
inline constexpr uint32_t kLbLoadBalanceInfo = 0x2;
inline constexpr uint32_t kLbUsername = 0x4;
inline constexpr uint32_t kLbDomain = 0x8;
inline constexpr uint32_t kLbPassword = 0x10;
inline constexpr uint32_t kLbDontStoreUsername = 0x20;
inline constexpr uint32_t kLbSmartcardLogon = 0x40;
inline constexpr uint32_t kLbNoRedirect = 0x80;
inline constexpr uint32_t kLbTargetFqdn = 0x100;
inline constexpr uint32_t kLbTargetNetbiosName = 0x200;
inline constexpr uint32_t kLbTargetNetAddresses = 0x800;
inline constexpr uint32_t kLbClientTsvUrl = 0x1000;
inline constexpr uint32_t kLbServerTsvCapable = 0x2000;

struct rdpRedirection {
    uint32_t redirectionFlags = 0;
    uint32_t sessionId = 0;
    YSmartPtr<YString> tsvUrl;
    YSmartPtr<YString> username;
    YSmartPtr<YString> domain;
    std::vector<uint8_t> passwordCookie;
    YSmartPtr<YString> targetFqdn;
    std::vector<uint8_t> loadBalanceInfo;
    YSmartPtr<YString> targetNetBiosName;
    YSmartPtr<YString> targetNetAddress;
    std::vector<YSmartPtr<YString>> targetNetAddresses;
};

// False for a short field or a missing 8-byte padding; the fields read so far stay.
bool rdp_redirection_read(rdpRedirection* redirection, wStream* s);
// Reads the packet into the core's record and, unless it has LB_NOREDIRECT, marks the redirection
// pending for the connection loop to follow.
bool rdp_redirection_follow(rdpCore* core, wStream* s);
// Puts the record into the new connection's settings and negotiation: the session id; the
// load-balance info as routing token (the host stays), else the target address, FQDN or NetBIOS
// name as the host; the user, domain and password cookie their flags carry. False without a
// target.
bool rdp_redirection_apply(rdpCore* core);
// The form inside a SEC_REDIRECTION_PKT: 2 bytes before the packet and a pad byte after it.
bool rdp_redirection_enhanced(rdpCore* core, wStream* s);
