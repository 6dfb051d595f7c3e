/*
 * Holds an entry and its server list, and derives from them the settings store and the tunnel of
 * each session.
 */
#include "Client/Desktop/Sources/Shell/HVServerConnectionEntry.h"

#include "Engine/ServerList/HVServerList.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

HVServerConnectionEntry::HVServerConnectionEntry(HVCommonSettings* settings, HVServerList* serverList)
    : serverList_(serverList), settings_(settings)
{
}

HVServerConnectionEntry::~HVServerConnectionEntry() = default;

YSmartPtr<YAppSettings> HVServerConnectionEntry::appSettings() const
{
    return serverList_ ? serverList_->appSettings() : YAppSettings::sharedSettings();
}

// Call before each session: sshServer() and rdGateway() keep answering from the last call.
void HVServerConnectionEntry::resolveTunnel()
{
    tunnel_.resolve(settings_.get(), serverList_.get());
}
