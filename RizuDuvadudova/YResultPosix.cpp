/*
 * Translates errno values into result codes with a single switch. lastError passes the calling
 * thread's errno through the same switch, while resultFromFailureFlag looks only at its argument.
 * The switch keeps no state; its one side effect is the log line for a value without a case.
 */
#include "RizuDuvadudova/YResultPosix.h"

#include "RizuDuvadudova/YLog.h"

#include <cerrno>
#include <cstring>

namespace {

// The GNU strerror_r answers a pointer that may or may not be the buffer; the XSI one an int.
[[maybe_unused]] const char* errorText(int, const char* buffer) { return buffer; }
// Overload resolution on the return type of strerror_r picks the right form at compile time. The
// other overload then goes unused, hence the attribute.
[[maybe_unused]] const char* errorText(const char* result, const char*) { return result; }

} // namespace

// Meant for after a failure: 0 has no case, so it is logged and comes back as -1, not as
// kYResultOK.
YResult YResultPosix::resultFromErrno(int error)
{
    switch (error) {
    case EPERM: return kYResultNoPermission;
    case ENOENT: return kYResultFileNotFound;
    case EIO: return kYResultFileIOError;
    case EBADF: return kYResultBadDescriptor;
    case EACCES: return kYResultFileAccessDenied;
    case EBUSY: return kYResultFileBusy;
    case EEXIST: return kYResultFileExists;
    case EFBIG: return kYResultFileTooLarge;
    case ENOSPC: return kYResultFileNoSpace;
    case EROFS: return kYResultFileReadOnlyFS;
    case EPIPE: return kYResultBrokenPipe;
    case EINPROGRESS: return kYResultSocketInProgress;
    case EADDRINUSE: return kYResultSocketAddressInUse;
    case ENETDOWN: return kYResultNetworkDown;
    case ENETUNREACH: return kYResultNetworkUnreachable;
    case ECONNRESET: return kYResultSocketResetByPeer;
    case ENOBUFS: return kYResultBufferFull;
    case ENOTCONN: return kYResultSocketNotConnected;
    case ETIMEDOUT: return kYResultTimeout;
    case ECONNREFUSED: return kYResultSocketConnectionRefused;
    case EHOSTDOWN: return kYResultSocketHostDown;
    case EHOSTUNREACH: return kYResultSocketHostUnreachable;
    case EDQUOT: return kYResultFileQuotaExceeded;
    default: break;
    }
    // Zero-filled, so the text is a terminated string even if strerror_r writes nothing.
    char buffer[256] = {0};
    const char* text = errorText(strerror_r(error, buffer, sizeof buffer), buffer);
    YLog("YResultPosix", nullptr, kYLogLevelDebug, "errno %d %s", error, text);
    return kYResultFail;
}

// Call it directly after the failing call, because a library call in between may overwrite errno.
YResult YResultPosix::lastError() { return resultFromErrno(errno); }

YResult YResultPosix::resultFromFailureFlag(int flag) { return flag == 0 ? kYResultOK : kYResultFail; }
