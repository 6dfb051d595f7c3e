#include "Engine/ServerList/HVGatewaySettings.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVGatewaySettings::kClassName = "HVGatewaySettings";

HVGatewaySettings::HVGatewaySettings() : dictionary_(YMutableDictionary::dictionary()) {}

HVGatewaySettings::~HVGatewaySettings() = default;

void* HVGatewaySettings::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSettingsModel::cast(name);
}

YSmartPtr<YObject> HVGatewaySettings::valueForKey(const YString* key) const
{
    return key ? dictionary_->objectForKey(key) : nullptr;
}

YResult HVGatewaySettings::setValueForKey(YObject* value, const YString* key)
{
    if (!key) return kYResultInvalidArguments;
    dictionary_->setOptionalObjectForKey(value, const_cast<YString*>(key));
    return kYResultOK;
}

YSmartPtr<YDictionary> HVGatewaySettings::formItemForKey(const YString*) const
{
    return nullptr;
}

void HVGatewaySettings::setDictionaryCopy(const YDictionary* dictionary)
{
    dictionary_ = dictionary ? YMutableDictionary::dictionaryWithDictionary(dictionary)
                             : YMutableDictionary::dictionary();
}
