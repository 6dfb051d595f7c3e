// The access list and permissions a register carries.

#include "ZoduDideruz/HTTPProto/GS/HVGSConnectionAccess.h"

#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"

#include "RizuDuvadudova/YMutableArray.h"

namespace {

using namespace halvane::test::gs;

TEST(HVGSConnectionAccess, KeepsCopiesAndSendsTheListOnlyUntilARegisterIsAnswered)
{
    HVGSConnectionAccess access;
    YSmartPtr<YMutableArray> acl = YMutableArray::array();
    acl->addObject(str("ann@example.test"));
    YSmartPtr<YMutableDictionary> permissions = YMutableDictionary::dictionary();
    permissions->setObjectForKey(str("yes"), str("control"));
    access.setACLAndPermissions(acl, permissions);
    acl->addObject(str("later@example.test"));
    permissions->setObjectForKey(str("no"), str("control"));

    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    access.addTo(body);
    ASSERT_TRUE(body->arrayForKey(str("acl")));
    EXPECT_EQ(body->arrayForKey(str("acl"))->count(), 1u);
    ASSERT_TRUE(body->dictionaryForKey(str("permissions")));
    EXPECT_EQ(utf8(body->dictionaryForKey(str("permissions"))->stringForKey(str("control"))), "yes");

    // No list keeps the one before; no permissions drop theirs.
    access.setACLAndPermissions(nullptr, nullptr);
    YSmartPtr<YMutableDictionary> second = YMutableDictionary::dictionary();
    access.addTo(second);
    EXPECT_TRUE(second->arrayForKey(str("acl")));
    EXPECT_FALSE(second->dictionaryForKey(str("permissions")));

    access.forgetACL();
    YSmartPtr<YMutableDictionary> third = YMutableDictionary::dictionary();
    access.addTo(third);
    EXPECT_EQ(third->count(), 0);
}

} // namespace
