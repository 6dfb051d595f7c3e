#pragma once
// The result codes every operation reports (0 success, each failure negative) and their texts.
// The texts appear in log lines and error messages as they stand, spelling included.

#include "RizuDuvadudova/YTypes.h"

// General
inline constexpr YResult kYResultOK = 0;
inline constexpr YResult kYResultFail = -1;
inline constexpr YResult kYResultTimeout = -2;
inline constexpr YResult kYResultCancelled = -3;
inline constexpr YResult kYResultOverflow = -4;
inline constexpr YResult kYResultInvalidArguments = -5;
inline constexpr YResult kYResultIncomplete = -6;
inline constexpr YResult kYResultNotImplemented = -7;
inline constexpr YResult kYResultNoPermission = -8;
inline constexpr YResult kYResultNotFound = -9;
inline constexpr YResult kYResultInsufficientData = -10;
inline constexpr YResult kYResultBadDescriptor = -14;

// Sockets and networks
inline constexpr YResult kYResultSocketAddressInUse = -100;
inline constexpr YResult kYResultSocketInProgress = -101;
inline constexpr YResult kYResultSocketEmpty = -102;
inline constexpr YResult kYResultEOF = -103;
inline constexpr YResult kYResultSocketConnectionRefused = -104;
inline constexpr YResult kYResultSocketHostUnreachable = -105;
inline constexpr YResult kYResultSocketResetByPeer = -106;
inline constexpr YResult kYResultSocketHostDown = -107;
inline constexpr YResult kYResultSocketNotConnected = -108;
inline constexpr YResult kYResultBrokenPipe = -109;
inline constexpr YResult kYResultBufferFull = -110;
inline constexpr YResult kYResultNetworkDown = -111;
inline constexpr YResult kYResultNetworkUnreachable = -112;
inline constexpr YResult kYResultNotReady = -120;

// Compression
inline constexpr YResult kYResultZLibError = -130;
inline constexpr YResult kYResultZLibBufError = -131;

// Files
inline constexpr YResult kYResultFileIOError = -500;
inline constexpr YResult kYResultFileAccessDenied = -501;
inline constexpr YResult kYResultFileBusy = -502;
inline constexpr YResult kYResultFileExists = -503;
inline constexpr YResult kYResultFileReadOnlyFS = -504;
inline constexpr YResult kYResultFileInsufficientPermissions = -505;
inline constexpr YResult kYResultFileNotFound = -506;
inline constexpr YResult kYResultFileQuotaExceeded = -507;
inline constexpr YResult kYResultFileTooLarge = -508;
inline constexpr YResult kYResultFileNoSpace = -509;

// Services
inline constexpr YResult kYResultServiceExists = -550;
inline constexpr YResult kYResultServiceMarkedForDelete = -551;
inline constexpr YResult kYResultServiceDoesNotExist = -552;
inline constexpr YResult kYResultServiceAlreadyRunning = -553;

// HTTP
inline constexpr YResult kYResultHTTPNoInternetConnection = -605;

// Framebuffer decoding
inline constexpr YResult kYResultFBUnsupportedColorDepth = -1000;
inline constexpr YResult kYResultFBInvalidMessageFormat = -1001;
inline constexpr YResult kYResultFBDecoderInternalError = -1002;

// VNC client
inline constexpr YResult kYResultRFBClientAddressResolveError = -1500;
inline constexpr YResult kYResultRFBClientConnectionTimeout = -1501;
inline constexpr YResult kYResultRFBClientConnectionError = -1502;
// What a session answers to input, clipboard and other calls while it reconnects.
inline constexpr YResult kYResultRFBClientReconnecting = -1504;
inline constexpr YResult kYResultRFBClientProtocolVersionStringInvalid = -2000;
inline constexpr YResult kYResultRFBClientProtocolVersionUnsupported = -2001;
inline constexpr YResult kYResultRFBClientManagementApplicationOpen = -2002;
inline constexpr YResult kYResultRFBClientExtendedSecurityError = -2003;
inline constexpr YResult kYResultRFBClientAuthFailed = -2050;

// SSH
inline constexpr YResult kYResultSSHFailed = -2105;
inline constexpr YResult kYResultSSHNegotiationFailed = -2106;
inline constexpr YResult kYResultSSHAuthenticationFailed = -2108;
inline constexpr YResult kYResultSSHFileNotFound = -2111;
// The SSH host's key differs from the one accepted before for that host and port.
inline constexpr YResult kYResultSSHHostKeyChanged = -2116;
// The SSH host's key is not known and nobody accepted it.
inline constexpr YResult kYResultSSHHostKeyNotAccepted = -2117;

// Cloud gateway
inline constexpr YResult kYResultGSWrongMachineUID = -10001;
inline constexpr YResult kYResultGSTargetOffline = -10002;
inline constexpr YResult kYResultGSNoTunnelsFromServer = -10003;
// The cloud service named the stream cipher but gave a key that cipher cannot take.
inline constexpr YResult kYResultGSBadStreamKey = -10004;
inline constexpr YResult kYResultGSWrongAccessCode = -10008;
inline constexpr YResult kYResultGSNoTunnelsCanBeConnected = -10055;

// The constant English text of a code; "Unknown" for a code without one. Never null.
// (YResult is a plain integer, so this is the free-function form of "the result's message".)
const char* YResultMessage(YResult code);

// The words a user reads for why a file or system operation failed ("the disk is full",
// "permission was denied"), for the codes an errno maps to; null for any other code, whose
// caller says it in its own words.
const char* YResultReason(YResult code);
