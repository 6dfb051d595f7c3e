#pragma once
// The base of the reusable intermediate hosts of the server list (SSH hosts, RD gateways): one
// mutable dictionary of keys without defaults. A read gives the dictionary's object, a write
// stores the value or removes the key for null; no key has a form item of its own, since the
// whole form of such an entry comes from its formItems.

#include "Engine/ServerList/HVSettingsModel.h"
#include "RizuDuvadudova/YMutableDictionary.h"

class HVGatewaySettings : public HVSettingsModel {
    Y_DECLARE_CLASS_NAME()
public:
    ~HVGatewaySettings() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YObject> valueForKey(const YString* key) const override;
    // 0, or kYResultInvalidArguments (nothing changed) for a null key.
    YResult setValueForKey(YObject* value, const YString* key) override;
    YSmartPtr<YDictionary> formItemForKey(const YString* key) const override;

    // The entry's keys (borrowed).
    YMutableDictionary* dictionary() const { return dictionary_; }

protected:
    HVGatewaySettings();
    // A mutable copy of the dictionary becomes the entry's keys; null gives none.
    void setDictionaryCopy(const YDictionary* dictionary);

private:
    YSmartPtr<YMutableDictionary> dictionary_;
};
