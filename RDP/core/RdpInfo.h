#pragma once
// The Client Info PDU (credentials and session preferences, the time zone and the auto-reconnect
// cookie) and the server's Save Session Info PDU, which hands the client the server's cookie.
// Log tag "infocpp".

#include "RDP/portability/wStream.h"

#include <cstdint>

struct rdpCore;
struct rdpClientSettings;

inline constexpr uint32_t kInfoMouse = 0x00000001;
inline constexpr uint32_t kInfoDisableCtrlAltDel = 0x00000002;
inline constexpr uint32_t kInfoAutoLogon = 0x00000008;
inline constexpr uint32_t kInfoUnicode = 0x00000010;
inline constexpr uint32_t kInfoMaximizeShell = 0x00000020;
inline constexpr uint32_t kInfoLogonNotify = 0x00000040;
inline constexpr uint32_t kInfoCompression = 0x00000080;
inline constexpr uint32_t kInfoEnableWindowsKey = 0x00000100;
inline constexpr uint32_t kInfoCompressionType64K = 0x00000200;
inline constexpr uint32_t kInfoRemoteConsoleAudio = 0x00002000;
inline constexpr uint32_t kInfoRail = 0x00008000;
inline constexpr uint32_t kInfoLogonErrors = 0x00010000;
inline constexpr uint32_t kInfoNoAudioPlayback = 0x00080000;
inline constexpr uint32_t kInfoAudioCapture = 0x00200000;
inline constexpr uint32_t kInfoHidefRailSupported = 0x02000000;

// Sends the Client Info PDU on the global channel. Without TLS and without RDP encryption the
// PDU carries no password and no redirection cookie (the server's own logon asks for them).
bool info_send_packet(rdpCore* core);
// The PDU body; credentials false leaves the password out (cbPassword 0, no auto-logon).
void info_put_packet(wStream* s, rdpClientSettings* settings, bool credentials = true);
void info_put_extended(wStream* s, rdpClientSettings* settings);
bool info_make_client_cookie(rdpClientSettings* settings);
void info_put_client_cookie(wStream* s, const rdpClientSettings* settings);
bool info_take_server_cookie(wStream* s, rdpClientSettings* settings);
bool info_take_save_session(rdpCore* core, wStream* s);
