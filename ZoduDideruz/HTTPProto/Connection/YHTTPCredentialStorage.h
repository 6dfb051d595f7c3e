#pragma once
// Credentials by protection space, each space's by user name. Kept in memory only.

#include "ZoduDideruz/HTTPProto/Connection/YHTTPCredential.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPProtectionSpace.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutexInline.h"

class YHTTPCredentialStorage : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YHTTPCredentialStorage();

    void* cast(YClassName name) const override;

    // Replaces a credential of the same user in that space.
    void setCredential(YHTTPCredential* credential, YHTTPProtectionSpace* space);
    // A copy of the space's user-to-credential dictionary, or null when it has none.
    YSmartPtr<YMutableDictionary> credentialsForProtectionSpace(const YHTTPProtectionSpace* space) const;
    // The first credential of the space in the dictionary's order, or null.
    YSmartPtr<YHTTPCredential> firstCredentialForProtectionSpace(const YHTTPProtectionSpace* space) const;
    void removeCredentials(const YHTTPProtectionSpace* space);

private:
    mutable YMutexInline mutex_;
    YSmartPtr<YMutableDictionary> spaces_;
};
