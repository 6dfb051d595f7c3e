#include "Engine/ServerList/HVServerListScannerSet.h"

#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"

HVServerListScannerSet::HVServerListScannerSet()
    : groups_(YMutableArray::array()), hostAddresses_(YMutableDictionary::dictionary())
{
}

HVServerListScannerSet::~HVServerListScannerSet() = default;

void HVServerListScannerSet::open(const YDictionary* hostAddresses)
{
    hostAddresses_ = hostAddresses ? YMutableDictionary::dictionaryWithDictionary(hostAddresses)
                                   : YMutableDictionary::dictionary();
}

void HVServerListScannerSet::setNearby(HVNetScanner* scanner)
{
    if (nearby_ && nearby_ != scanner) nearby_->detach();
    nearby_ = scanner;
}

void HVServerListScannerSet::setCloud(HVNetScannerInet* scanner)
{
    cloud_ = scanner;
}

bool HVServerListScannerSet::learnHostAddresses(const YString* host, const YArray* addresses)
{
    if (addresses->isEqual(hostAddresses_->objectForKey(host).get())) return false;
    hostAddresses_->setObjectForKey(const_cast<YArray*>(addresses), const_cast<YString*>(host));
    return true;
}

void HVServerListScannerSet::detachAll()
{
    for (uint64_t i = 0; i < groups_->count(); ++i) static_cast<HVNetScanner*>(groups_->objectAtIndex(i))->detach();
    if (nearby_) nearby_->detach();
}
