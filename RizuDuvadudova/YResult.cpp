// The texts of the result codes. Kept exactly as other parts of the system print them.

#include "RizuDuvadudova/YResult.h"

// Each answer is a string literal, so the pointer stays valid for the whole run and the caller has
// nothing to free. The labels are compile-time integers: if two codes listed here were given the
// same number, the switch would no longer compile.
const char* YResultMessage(YResult code)
{
    switch (code) {
    case kYResultOK: return "OK";
    case kYResultFail: return "Fail";
    case kYResultTimeout: return "Timeout";
    case kYResultCancelled: return "Cancelled";
    case kYResultOverflow: return "Overflow";
    case kYResultInvalidArguments: return "Invalid arguments";
    case kYResultIncomplete: return "Incomlete";
    case kYResultNotImplemented: return "Not implemented";
    case kYResultNoPermission: return "No permission";
    case kYResultNotFound: return "Not found";
    case kYResultInsufficientData: return "Insufficient data";
    case kYResultSocketAddressInUse: return "Socket: Address in use";
    case kYResultSocketInProgress: return "Socket: In progress";
    case kYResultSocketEmpty: return "Socket: Empty";
    // The prefix is part of each literal and is not worked out from the number: -103 lies among
    // the socket codes, yet its text has no "Socket: " in front.
    case kYResultEOF: return "EOF";
    case kYResultSocketConnectionRefused: return "Socket: connection refused";
    case kYResultSocketHostUnreachable: return "Socket: host unreachable";
    case kYResultSocketResetByPeer: return "Socket: reset by peer";
    case kYResultSocketHostDown: return "Socket: Host is down";
    case kYResultBufferFull: return "Buffer full";
    case kYResultNotReady: return "Not ready";
    // The two compression texts differ in their capitals ("ZLib", "Zlib"). YResultTest compares
    // them exactly, so making them alike fails that test.
    case kYResultZLibError: return "ZLib error";
    case kYResultZLibBufError: return "Zlib buf error";
    case kYResultFileIOError: return "File: I/O error";
    case kYResultFileAccessDenied: return "File: access denied";
    case kYResultFileBusy: return "File: busy";
    case kYResultFileExists: return "File: exists";
    case kYResultFileReadOnlyFS: return "File: readonlyfs";
    case kYResultFileInsufficientPermissions: return "File: insufficient permissions";
    // ENOENT arrives here as -506. The general -9 is a separate code with its own text, and a run
    // loop answers it for an unknown timer id.
    case kYResultFileNotFound: return "File: no such file or directory";
    case kYResultServiceExists: return "Service: exists";
    case kYResultServiceMarkedForDelete: return "Service: marked for delete";
    case kYResultServiceDoesNotExist: return "Service: does not exist";
    case kYResultServiceAlreadyRunning: return "Service: already running";
    case kYResultHTTPNoInternetConnection: return "HTTP: no internet connection";
    case kYResultFBUnsupportedColorDepth: return "FB: unsupported color depth";
    case kYResultFBInvalidMessageFormat: return "FB: invalid message format";
    case kYResultFBDecoderInternalError: return "FB: decoder internal error";
    case kYResultRFBClientAddressResolveError: return "RFBClient: address resolve error";
    // Distinct from the general -2, which ETIMEDOUT maps to and which prints only "Timeout".
    case kYResultRFBClientConnectionTimeout: return "RFBClient: connection timeout error";
    case kYResultRFBClientConnectionError: return "RFBClient: connection error";
    case kYResultRFBClientProtocolVersionStringInvalid: return "RFBClient: protocol version string invalid";
    case kYResultRFBClientProtocolVersionUnsupported: return "RFBClient: protocol version unsupported";
    case kYResultRFBClientManagementApplicationOpen: return "RFBClient: management application is open";
    case kYResultRFBClientExtendedSecurityError: return "RFBClient: extended security error";
    case kYResultRFBClientAuthFailed: return "RFBClient: auth failed";
    case kYResultSSHFailed: return "SSH: failed";
    case kYResultSSHNegotiationFailed: return "SSH: negotiation failed";
    case kYResultSSHAuthenticationFailed: return "SSH: authentication failed";
    case kYResultSSHFileNotFound: return "SSH: file not found";
    case kYResultSSHHostKeyChanged: return "SSH: host key changed";
    case kYResultSSHHostKeyNotAccepted: return "SSH: host key not accepted";
    case kYResultGSWrongMachineUID: return "GS: wrong machineuid";
    case kYResultGSTargetOffline: return "GS: target is offline";
    case kYResultGSNoTunnelsFromServer: return "GS: no tunnels from server";
    case kYResultGSBadStreamKey: return "GS: bad stream key from server";
    case kYResultGSWrongAccessCode: return "GS: wrong access code";
    case kYResultGSNoTunnelsCanBeConnected: return "GS: no tunnels can be connected";
    // Reached by unlisted numbers and also by codes that have a name but no case above: -14, -108,
    // -109, -111, -112, -507, -508, -509 and -1504. YResultTest expects "Unknown" for the first
    // eight, so giving one of them a text means changing that test too.
    default: return "Unknown";
    }
}

// Covers far fewer codes than YResultMessage, and the two do not fall back on each other: for -509
// this gives "the disk is full" while YResultMessage gives "Unknown". The phrases have no capital
// and no full stop, so they fit inside a longer sentence. Check the result for null before
// printing it.
const char* YResultReason(YResult code)
{
    switch (code) {
    // Three codes share one phrase. EACCES arrives as -501 and EPERM as -8; resultFromErrno does
    // not produce -505.
    case kYResultFileAccessDenied:
    case kYResultFileInsufficientPermissions:
    case kYResultNoPermission: return "permission was denied";
    case kYResultFileIOError: return "the disk could not be read or written";
    case kYResultFileBusy: return "the item is in use";
    case kYResultFileExists: return "an item of that name already exists";
    case kYResultFileReadOnlyFS: return "the disk is read-only";
    case kYResultFileNotFound: return "there is no such file or folder";
    // This code and the next two have words only here, not in YResultMessage.
    case kYResultFileQuotaExceeded: return "the disk quota is exceeded";
    case kYResultFileTooLarge: return "the file is too large";
    case kYResultFileNoSpace: return "the disk is full";
    // Null, unlike "Unknown", lets the caller tell that there is nothing to show. Success, the -1
    // of an unmapped errno and socket codes such as -104 all end here.
    default: return nullptr;
    }
}
