#include "ZoduDideruz/ProxyClients/YProxySettings.h"

#include "ZoduDideruz/ProxyClients/YProxySettingsCustom.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <mutex>

const YClassName YProxySettings::kClassName = "YProxySettings";

namespace {

struct CurrentSettings {
    std::recursive_mutex mutex;
    YSmartPtr<YProxySettings> settings;
};

CurrentSettings& current()
{
    static CurrentSettings* holder = new CurrentSettings; // lives to the process's end
    return *holder;
}

} // namespace

void* YProxySettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YProxySettings> YProxySettings::currentSettings()
{
    std::lock_guard<std::recursive_mutex> lock(current().mutex);
    return current().settings;
}

void YProxySettings::setCurrentSettings(YProxySettings* settings)
{
    YSmartPtr<YProxySettings> old;
    std::lock_guard<std::recursive_mutex> lock(current().mutex);
    old = std::move(current().settings);
    current().settings = settings;
}

YSmartPtr<YProxySettings> YProxySettings::systemSettings()
{
    return YCast<YProxySettings>(YClassFactory::sharedFactory()->createInstance(true, kClassName, 0));
}

YSmartPtr<YProxySettings> YProxySettings::settingsForProxyType(int64_t proxyType, const YString* host,
                                                               int64_t port, const YString* user,
                                                               const YString* password)
{
    if (proxyType == 1) return systemSettings();
    if (proxyType != 2) return nullptr;
    auto custom = YMake<YProxySettingsCustom>();
    custom->addProxy(
        YProxyInfo::proxyInfo(YString::stringWithUTF8String("socks"), host, port, user, password));
    return custom;
}

void YProxySettings::installForProxyType(int64_t proxyType, const YString* host, int64_t port,
                                         const YString* user, const YString* password)
{
    setCurrentSettings(settingsForProxyType(proxyType, host, port, user, password));
}
