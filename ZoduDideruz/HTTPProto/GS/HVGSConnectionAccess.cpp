#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionAccess.h"

#include "RizuDuvadudova/YStringShortcuts.h"

void HVGSConnectionAccess::setACLAndPermissions(const YArray* acl, const YDictionary* permissions)
{
    if (acl) acl_ = YArray::arrayWithArray(acl);
    permissions_ = permissions ? YDictionary::dictionaryWithDictionary(permissions) : nullptr;
}

void HVGSConnectionAccess::addTo(YMutableDictionary* body) const
{
    if (acl_) body->setObjectForKey(acl_, YStr("acl").get());
    if (permissions_) body->setObjectForKey(permissions_, YStr("permissions").get());
}
