#include "Engine/ServerList/HVServerSettingsFactory.h"

#include "Engine/ServerList/HVServerList.h"

namespace {

YSmartPtr<RFBServerSettings> withStore(YSmartPtr<RFBServerSettings> settings, HVServerList* serverList)
{
    if (settings && serverList) settings->setCredentialStore(serverList->credentialStore());
    return settings;
}

} // namespace

YSmartPtr<RFBServerSettings> HVServerSettingsFactory::createServerSettings(HVServerList* serverList,
                                                                           const YString* type,
                                                                           const YString* name,
                                                                           const YString* address)
{
    return withStore(RFBServerSettings::settingsWithType(type, name, address), serverList);
}

YSmartPtr<RFBServerSettings> HVServerSettingsFactory::createCloudServerSettings(HVServerList* serverList,
                                                                                const YString* type,
                                                                                const YString* name,
                                                                                const YString* machineUID)
{
    return withStore(RFBServerSettings::cloudSettingsWithType(type, name, machineUID), serverList);
}

YSmartPtr<YString> HVServerSettingsFactory::addressFromURLHost(const YString* host)
{
    if (!host) return nullptr;
    uint64_t length = host->length();
    if (length > 2 && host->characterAtIndex(0) == u'[' && host->characterAtIndex(length - 1) == u']')
        return host->substringWithRange(YMakeRange(1, length - 2));
    return const_cast<YString*>(host);
}
