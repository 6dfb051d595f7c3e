#include "Engine/ServerList/HVServerListSharedHosts.h"

#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RDGServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YArrayIterator.h"
#include "ZoduDideruz/AppServices/YFileStorage.h"

HVServerListSharedHosts::HVServerListSharedHosts()
    : sshServers_(YMutableArray::array()), rdGateways_(YMutableArray::array())
{
}

HVServerListSharedHosts::~HVServerListSharedHosts() = default;

void HVServerListSharedHosts::open(const YString* sshKeysFolder)
{
    sshKeyStorage_ = nullptr;
    if (!sshKeysFolder) return;
    sshKeyStorage_ = YMake<YFileStorage>();
    sshKeyStorage_->setFolder(sshKeysFolder);
}

void HVServerListSharedHosts::removeAll()
{
    sshServers_->removeAllObjects();
    rdGateways_->removeAllObjects();
}

void HVServerListSharedHosts::replaceOrAppend(YMutableArray* hosts, HVGatewaySettings* host)
{
    int64_t index = HVServerList::indexOfGatewayWithUID(hosts, host->uid());
    if (index == HVServerList::kNotFound)
        hosts->addObject(host);
    else
        hosts->replaceObjectAtIndex(static_cast<uint64_t>(index), host);
}

bool HVServerListSharedHosts::takeUnanswered()
{
    bool was = unanswered_;
    unanswered_ = false;
    return was;
}

void HVServerListSharedHosts::loadCredentials()
{
    for (YSmartPtr<SSHServerSettings> host : YForEach<SSHServerSettings>(sshServers_))
        if (host) host->loadCredentials();
    for (YSmartPtr<RDGServerSettings> gateway : YForEach<RDGServerSettings>(rdGateways_))
        if (gateway) gateway->loadCredentials();
}
