#pragma once
// What the server said when it refused a log-on, in the user's words: the status codes of a
// refused log-on (CredSSP's error code, a Logon Errors field's notification type), the log-on
// failure kinds of that field, and what is known when a server ends the session after the
// credentials went out without ever telling of a log-on.

#include <cstdint>

// The text for the status code of a log-on that names the reason; null for any other code.
const char* rdp_logon_refusal_text(uint32_t status);
// The text for a Logon Errors field (its notification type and data); null when it reports no
// refusal (a session notice such as "continue" or "reconnect", or a warning).
const char* rdp_logon_error_text(uint32_t notificationType, uint32_t notificationData);
// A server that ends the session soon after the Client Info carried the password, before any
// log-on notice: most likely the log-on was refused, but the server did not say so. xrdp refuses
// within seconds (its authentication's delay); a session it ends later (the user's own session
// ending) was logged on, so only an end within this time is taken for a refusal.
inline constexpr uint64_t kRdpLogonRefusalMicroseconds = 20000000;
inline constexpr const char kRdpLogonUnconfirmedText[] =
    "the server ended the session before it reported a log-on: the user name or password may have been refused";
