#pragma once
// One validation error: the settings object whose value is wrong, the key of that value (which
// is also the "id" of its form row) and the key of the localised message to show. The three are
// set by the constructor and never change; readers use the fields directly.

#include "Engine/ServerList/HVSettingsModel.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class HVSettingsModelValidateError : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVSettingsModelValidateError(HVSettingsModel* model, const YString* key, const YString* errorKey);
    ~HVSettingsModelValidateError() override;
    // Answers its own name only.
    void* cast(YClassName name) const override;

    // Declared in this order so that they are released in the reverse one.
    const YSmartPtr<HVSettingsModel> model;
    const YSmartPtr<YString> key;
    const YSmartPtr<YString> errorKey;
};
