#include "RDP/core/RdpLogonRefusal.h"

namespace {

// The log-on failure kinds a Logon Errors field carries as its data.
constexpr uint32_t kLogonFailedBadPassword = 0;
constexpr uint32_t kLogonFailedUpdatePassword = 1;
constexpr uint32_t kLogonFailedOther = 2;
// Notification types from here up are session notices (disconnect refused, no permission, bump,
// reconnect, terminate, continue), not status codes.
constexpr uint32_t kLogonMessageFirst = 0xFFFFFFF9;

} // namespace

const char* rdp_logon_refusal_text(uint32_t status)
{
    switch (status) {
    case 0xC000006D: // STATUS_LOGON_FAILURE
    case 0xC0000064: // STATUS_NO_SUCH_USER
    case 0xC000006A: // STATUS_WRONG_PASSWORD
        return "the server refused the user name or password";
    case 0xC0000071: // STATUS_PASSWORD_EXPIRED
    case 0xC0000224: // STATUS_PASSWORD_MUST_CHANGE
        return "the account's password has expired and must be changed";
    case 0xC0000234: return "the account is locked"; // STATUS_ACCOUNT_LOCKED_OUT
    case 0xC0000072: return "the account is disabled"; // STATUS_ACCOUNT_DISABLED
    case 0xC0000193: return "the account has expired"; // STATUS_ACCOUNT_EXPIRED
    case 0xC000006E: // STATUS_ACCOUNT_RESTRICTION
    case 0xC000006F: // STATUS_INVALID_LOGON_HOURS
    case 0xC0000070: // STATUS_INVALID_WORKSTATION
        return "the account may not log on at this time or from this computer";
    default: return nullptr;
    }
}

const char* rdp_logon_error_text(uint32_t notificationType, uint32_t notificationData)
{
    if (notificationType >= kLogonMessageFirst) return nullptr;
    if (const char* text = rdp_logon_refusal_text(notificationType)) return text;
    switch (notificationData) {
    case kLogonFailedBadPassword: return "the server refused the user name or password";
    case kLogonFailedUpdatePassword: return "the account's password has expired and must be changed";
    case kLogonFailedOther: return "the server refused the log-on";
    default: return nullptr;
    }
}
