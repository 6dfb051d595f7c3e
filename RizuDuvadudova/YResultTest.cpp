/*
 * Pins down the words of the result codes: the exact message of each row in a table, "Unknown" for
 * codes without a message, and the reasons shown for system errors. The reasons are tested through
 * resultFromErrno, so that test also depends on the errno mapping.
 */
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YResultPosix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

TEST(YResult, EveryCodeHasItsText)
{
    // Codes are written as numbers and not by name, so the table guards the numbering as well as
    // the texts. If kYResultEOF moved from -103 to an unused number, the row for -103 would get
    // "Unknown" and fail. The table is kept by hand, so a new text needs its own row.
    const struct {
        YResult code;
        const char* text;
    } cases[] = {
        {0, "OK"},
        {-1, "Fail"},
        {-2, "Timeout"},
        {-3, "Cancelled"},
        {-4, "Overflow"},
        {-5, "Invalid arguments"},
        {-6, "Incomlete"},
        {-7, "Not implemented"},
        {-8, "No permission"},
        {-9, "Not found"},
        {-10, "Insufficient data"},
        {-100, "Socket: Address in use"},
        {-101, "Socket: In progress"},
        {-102, "Socket: Empty"},
        {-103, "EOF"},
        {-104, "Socket: connection refused"},
        {-105, "Socket: host unreachable"},
        {-106, "Socket: reset by peer"},
        {-107, "Socket: Host is down"},
        {-110, "Buffer full"},
        {-120, "Not ready"},
        {-130, "ZLib error"},
        {-131, "Zlib buf error"},
        {-500, "File: I/O error"},
        {-501, "File: access denied"},
        {-502, "File: busy"},
        {-503, "File: exists"},
        {-504, "File: readonlyfs"},
        {-505, "File: insufficient permissions"},
        {-506, "File: no such file or directory"},
        {-550, "Service: exists"},
        {-551, "Service: marked for delete"},
        {-552, "Service: does not exist"},
        {-553, "Service: already running"},
        {-605, "HTTP: no internet connection"},
        {-1000, "FB: unsupported color depth"},
        {-1001, "FB: invalid message format"},
        {-1002, "FB: decoder internal error"},
        {-1500, "RFBClient: address resolve error"},
        {-1501, "RFBClient: connection timeout error"},
        {-1502, "RFBClient: connection error"},
        {-2000, "RFBClient: protocol version string invalid"},
        {-2001, "RFBClient: protocol version unsupported"},
        {-2002, "RFBClient: management application is open"},
        {-2003, "RFBClient: extended security error"},
        {-2050, "RFBClient: auth failed"},
        {-2105, "SSH: failed"},
        {-2106, "SSH: negotiation failed"},
        {-2108, "SSH: authentication failed"},
        {-2111, "SSH: file not found"},
        {-2116, "SSH: host key changed"},
        {-2117, "SSH: host key not accepted"},
        {-10001, "GS: wrong machineuid"},
        {-10002, "GS: target is offline"},
        {-10003, "GS: no tunnels from server"},
        {-10008, "GS: wrong access code"},
        {-10055, "GS: no tunnels can be connected"},
    };
    // EXPECT_STREQ compares characters, including case, and not pointers. A failing row prints its
    // code and the loop goes on to the next.
    for (const auto& c : cases) EXPECT_STREQ(YResultMessage(c.code), c.text) << c.code;
}

TEST(YResult, CodesWithoutTextAndUnlistedCodesAreUnknown)
{
    // The first eight are defined in YResult.h but have no message. The rest are not defined at
    // all: -150 and -11 lie in gaps of the numbering, 1 is positive where failures are negative,
    // and the two limits check the far ends of the 32-bit range.
    const YResult codes[] = {kYResultBadDescriptor, kYResultSocketNotConnected, kYResultBrokenPipe,
                             kYResultNetworkDown,   kYResultNetworkUnreachable, kYResultFileQuotaExceeded,
                             kYResultFileTooLarge,  kYResultFileNoSpace,        -150,
                             1,                     -11,                        INT32_MIN,
                             INT32_MAX};
    for (YResult code : codes) EXPECT_STREQ(YResultMessage(code), "Unknown") << code;
}

TEST(YResult, ReasonsSayInWordsWhatAnErrnoMeant)
{
    // EACCES and EPERM become different codes, -501 and -8, and must still meet in the same
    // phrase.
    const struct {
        int error;
        const char* reason;
    } cases[] = {
        {ENOSPC, "the disk is full"},      {EACCES, "permission was denied"}, {EPERM, "permission was denied"},
        {EROFS, "the disk is read-only"},  {EDQUOT, "the disk quota is exceeded"},
        {EFBIG, "the file is too large"},  {EIO, "the disk could not be read or written"},
    };
    // Two steps are tested at once: ENOSPC becomes -509, and -509 becomes "the disk is full". A
    // null reason fails the comparison without crashing, since EXPECT_STREQ accepts null pointers.
    for (const auto& c : cases) EXPECT_STREQ(YResultReason(YResultPosix::resultFromErrno(c.error)), c.reason) << c.error;
    // A code without words is left to its caller.
    for (YResult code : {kYResultOK, kYResultFail, kYResultSocketConnectionRefused, -150})
        EXPECT_EQ(YResultReason(code), nullptr) << code;
}
