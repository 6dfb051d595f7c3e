#include "ZoduDideruz/HTTPProto/Connection/YHTTPCredentialStorage.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNull.h"

#include <mutex>

const YClassName YHTTPCredentialStorage::kClassName = "YHTTPCredentialStorage";

YHTTPCredentialStorage::YHTTPCredentialStorage() : spaces_(YMutableDictionary::dictionary()) {}

void* YHTTPCredentialStorage::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YHTTPCredentialStorage::setCredential(YHTTPCredential* credential, YHTTPProtectionSpace* space)
{
    if (!credential || !space) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<YMutableDictionary> users = spaces_->objectForKeyAs<YMutableDictionary>(space);
    if (!users) {
        users = YMutableDictionary::dictionary();
        spaces_->setObjectForKey(users, space);
    }
    // A credential without a user name is kept under the null object.
    YSmartPtr<YObject> user = credential->user();
    if (!user) user = YNull::null();
    users->setObjectForKey(credential, user);
}

YSmartPtr<YMutableDictionary> YHTTPCredentialStorage::credentialsForProtectionSpace(
    const YHTTPProtectionSpace* space) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<YMutableDictionary> users = space ? spaces_->objectForKeyAs<YMutableDictionary>(space) : nullptr;
    return users ? YMutableDictionary::dictionaryWithDictionary(users) : nullptr;
}

YSmartPtr<YHTTPCredential> YHTTPCredentialStorage::firstCredentialForProtectionSpace(
    const YHTTPProtectionSpace* space) const
{
    YSmartPtr<YMutableDictionary> users = credentialsForProtectionSpace(space);
    if (!users) return nullptr;
    YSmartPtr<YMutableArray> values = users->allValues();
    return values->count() > 0 ? values->objectAtIndexAs<YHTTPCredential>(0) : nullptr;
}

void YHTTPCredentialStorage::removeCredentials(const YHTTPProtectionSpace* space)
{
    if (!space) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    spaces_->removeObjectForKey(space);
}
