/*
 * Finds the two hops of an entry by one rule: a UID that is present decides alone, and inline keys
 * are read only without one.
 */
#include "Client/Desktop/Sources/Shell/HVServerConnectionTunnel.h"

#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"

HVServerConnectionTunnel::HVServerConnectionTunnel() = default;
HVServerConnectionTunnel::~HVServerConnectionTunnel() = default;

void HVServerConnectionTunnel::resolve(HVCommonSettings* settings, HVServerList* serverList)
{
    // Cleared before the early return, so a null or unsuitable entry leaves nothing from the last
    // call.
    sshServer_ = nullptr;
    rdGateway_ = nullptr;
    RFBServerSettings* entry = YCastPtr<RFBServerSettings>(settings);
    if (!entry) return;
    if (YSmartPtr<YString> uid = entry->sshTunnelUID())
        sshServer_ = serverList ? serverList->sshServerWithUID(uid.get()) : nullptr;
    else
        sshServer_ = entry->sshTunnelSettings();
    // Without a UID, inline gateway keys are read for RDP entries only.
    if (YSmartPtr<YString> uid = entry->stringForKey(YString::stringWithUTF8String("rdpTsg.UID").get()))
        rdGateway_ = serverList ? serverList->rdGatewayWithUID(uid.get()) : nullptr;
    else if (YCastPtr<RDPSettings>(entry))
        rdGateway_ = RDGServerSettings::gatewayFromInlineKeys(entry);
}
