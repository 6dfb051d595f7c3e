#pragma once
// What one connection knows of the server's own log-on (not NLA's): whether the Client Info
// carried the user's password and when it went, whether the server has since told of a log-on (a
// Save Session Info that is no refusal), and whether it refused the log-on (said so, or ended the
// session soon after the password went without a word). A refused log-on ends the session as an
// authentication failure.

#include <cstdint>

struct rdpLogonRecord {
    bool passwordSent = false;
    uint64_t passwordSentAt = 0;
    bool notified = false;
    bool refused = false;
};

// For the next connection: nothing sent, told or refused (the time of the last send stays).
void rdp_logon_record_reset(rdpLogonRecord* logon);
// A session that ends at `now` (monotonic microseconds) after the password went and before any
// log-on notice, within kRdpLogonRefusalMicroseconds of the send: taken for a refused log-on.
bool rdp_logon_record_ended_unconfirmed(const rdpLogonRecord* logon, uint64_t now);
