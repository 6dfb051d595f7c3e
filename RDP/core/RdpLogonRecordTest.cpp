// When a session's end is taken for a refused log-on.

#include "RDP/core/RdpLogonRecord.h"

#include "RDP/core/RdpLogonRefusal.h"

#include <gtest/gtest.h>

namespace {

TEST(RdpLogonRecord, AnEndSoonAfterThePasswordAndBeforeANoticeIsARefusal)
{
    constexpr uint64_t sentAt = 5000000;
    struct Case {
        const char* name;
        bool sent;
        bool notified;
        uint64_t endedAfter;
        bool refusal;
    } cases[] = {
        {"an end right after the password", true, false, 1, true},
        {"an end just inside the window", true, false, kRdpLogonRefusalMicroseconds - 1, true},
        {"an end at the window's close", true, false, kRdpLogonRefusalMicroseconds, false},
        {"a late end: the user's session ending", true, false, 10 * kRdpLogonRefusalMicroseconds, false},
        {"the server told of the log-on", true, true, 1, false},
        {"no password went", false, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rdpLogonRecord logon;
        logon.passwordSent = c.sent;
        logon.passwordSentAt = sentAt;
        logon.notified = c.notified;
        EXPECT_EQ(rdp_logon_record_ended_unconfirmed(&logon, sentAt + c.endedAfter), c.refusal);
    }
}

} // namespace
