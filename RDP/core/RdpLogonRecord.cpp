#include "RDP/core/RdpLogonRecord.h"

#include "RDP/core/RdpLogonRefusal.h"

void rdp_logon_record_reset(rdpLogonRecord* logon)
{
    logon->passwordSent = false;
    logon->notified = false;
    logon->refused = false;
}

bool rdp_logon_record_ended_unconfirmed(const rdpLogonRecord* logon, uint64_t now)
{
    return logon->passwordSent && !logon->notified &&
           now - logon->passwordSentAt < kRdpLogonRefusalMicroseconds;
}
