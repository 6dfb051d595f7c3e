#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YResult.h"

const YClassName YKeychainLinux::kClassName = "YKeychainLinux";

namespace {
YObject* create()
{
    return new YKeychainLinux();
}
} // namespace

YKeychainLinux::YKeychainLinux() = default;
YKeychainLinux::~YKeychainLinux() = default;

void* YKeychainLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YKeychain::cast(name);
}

void YKeychainLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YKeychain::kClassName, create, 1);
}

YResult YKeychainLinux::copyAttributes(const YDictionary*, YSmartPtr<YDictionary>*) { return kYResultFail; }
YResult YKeychainLinux::copyAllAttributes(const YDictionary*, YSmartPtr<YArray>*) { return kYResultFail; }
YResult YKeychainLinux::copyData(const YDictionary*, YSmartPtr<YData>*) { return kYResultFail; }
YResult YKeychainLinux::deleteItems(const YDictionary*) { return kYResultFail; }
YResult YKeychainLinux::addOrUpdate(const YDictionary*, const YDictionary*) { return kYResultFail; }
SecretService* YKeychainLinux::service() { return nullptr; }
void YKeychainLinux::dropService() {}
