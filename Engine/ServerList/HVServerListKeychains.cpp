#include "Engine/ServerList/HVServerListKeychains.h"

#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

HVServerListKeychains::HVServerListKeychains() = default;

HVServerListKeychains::~HVServerListKeychains() = default;

void HVServerListKeychains::open(YKeychain* keychain)
{
    keychain_ = keychain ? YSmartPtr<YKeychain>(keychain) : YKeychain::sharedKeychain();
    cloudKeychain_ = YMake<YKeychainCloud>(keychain_);
}

YSmartPtr<YString> HVServerListKeychains::storedCloudKeychainPassword() const
{
    passwordUnanswered_ = keychain_ && !keychain_->isLoaded();
    YSmartPtr<YData> data = keychain_ ? keychain_->passwordForService(YStr(kHVServerListCloudKeychainService)) : nullptr;
    if (!data) return nullptr;
    return YString::stringWithBytes(data->bytes(), data->length(), kYStringEncodingUTF8);
}

YResult HVServerListKeychains::applyCloudKeychainPassword(const YString* password, bool isChange)
{
    return isChange ? cloudKeychain_->changePassword(password) : cloudKeychain_->setPassword(password, true);
}

YResult HVServerListKeychains::keepCloudKeychainPassword(const YString* password)
{
    YSmartPtr<YData> bytes = password->dataUsingEncoding(kYStringEncodingUTF8);
    return keychain_ && bytes ? keychain_->setPassword(bytes, YStr(kHVServerListCloudKeychainService)) : kYResultFail;
}

YResult HVServerListKeychains::removeCloudKeychainPassword()
{
    YResult removed =
        keychain_ ? keychain_->removePasswordForService(YStr(kHVServerListCloudKeychainService)) : kYResultFail;
    cloudKeychain_->setPassword(static_cast<const YString*>(nullptr), false);
    return removed;
}
