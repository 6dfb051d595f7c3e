#pragma once
// The access rules of the cloud session: the access list and permissions the product hands in
// for the next register, and the validated access list and hub details the service answered.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YSmartPtr.h"

class HVGSConnectionAccess {
public:
    // Copies of both; a null list keeps the one before, null permissions drop theirs.
    void setACLAndPermissions(const YArray* acl, const YDictionary* permissions);
    // A register was answered: its access list is not sent again.
    void forgetACL() { acl_ = nullptr; }
    // The access list and permissions, those there are, into a register body.
    void addTo(YMutableDictionary* body) const;

    void setValidatedACL(YDictionary* acl) { validatedACL_ = acl; }
    YSmartPtr<YDictionary> validatedACL() const { return validatedACL_; }
    void setHubInfo(YDictionary* info) { hubInfo_ = info; }
    YSmartPtr<YDictionary> hubInfo() const { return hubInfo_; }

private:
    YSmartPtr<YArray> acl_;
    YSmartPtr<YDictionary> permissions_;
    YSmartPtr<YDictionary> validatedACL_;
    YSmartPtr<YDictionary> hubInfo_;
};
