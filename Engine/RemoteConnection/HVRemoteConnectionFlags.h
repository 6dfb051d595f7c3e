#pragma once
// The engine flag bits a new session receives in its init arguments. They hold for the whole life
// of the session; what may change while it runs travels in the settings instead. Bits not named
// here are never set.

#include <cstdint>

// Clipboard exchange (every full session).
inline constexpr uint32_t kHVInitFlagClipboard = 0x1;
// Drag and drop (every full session).
inline constexpr uint32_t kHVInitFlagDragAndDrop = 0x2;
// The Apple file transfer (every full session).
inline constexpr uint32_t kHVInitFlagAppleFileTransfer = 0x4;
// The session reconnects by itself after its transport drops.
inline constexpr uint32_t kHVInitFlagAutoreconnect = 0x8;
// The stream handed to the session is already past the protocol handshake.
inline constexpr uint32_t kHVInitFlagPastHandshake = 0x10;
// Control rather than assist mode.
inline constexpr uint32_t kHVInitFlagControlMode = 0x40;
// Clipboard automatic synchronisation stays off (policy).
inline constexpr uint32_t kHVInitFlagNoClipboardAutosync = 0x80;
// An Apple virtual session is chosen without asking the user (policy).
inline constexpr uint32_t kHVInitFlagAppleVirtualSession = 0x100;
// No sleep notification (policy).
inline constexpr uint32_t kHVInitFlagNoSleepNotification = 0x200;
// RDP: frame-marker support is announced to the server.
inline constexpr uint32_t kHVInitFlagRDPFrameMarker = 0x400;
// RDP: the MCS disconnect is sent before the transport closes.
inline constexpr uint32_t kHVInitFlagRDPSendMCSDisconnect = 0x800;
// Video is decoded in software only.
inline constexpr uint32_t kHVInitFlagNoHardwareDecoding = 0x1000;
// A low-quality thumbnail session of the multi-viewer.
inline constexpr uint32_t kHVInitFlagThumbnail = 0x4000;
// RDP: proxy mode.
inline constexpr uint32_t kHVInitFlagRDPProxyMode = 0x8000;
// RDP: no H.264 in the graphics pipeline.
inline constexpr uint32_t kHVInitFlagRDPNoH264 = 0x10000;
// A session that only transfers files (then no other bit is set).
inline constexpr uint32_t kHVInitFlagFileTransferOnly = 0x20000;
// The session is not reported to the cloud service.
inline constexpr uint32_t kHVInitFlagNoConnectionInfoUpload = 0x80000;
