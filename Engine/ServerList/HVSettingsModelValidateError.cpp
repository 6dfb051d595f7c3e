#include "Engine/ServerList/HVSettingsModelValidateError.h"

const YClassName HVSettingsModelValidateError::kClassName = "HVSettingsModelValidateError";

HVSettingsModelValidateError::HVSettingsModelValidateError(HVSettingsModel* model, const YString* key,
                                                           const YString* errorKey)
    : model(model), key(const_cast<YString*>(key)), errorKey(const_cast<YString*>(errorKey))
{
}

HVSettingsModelValidateError::~HVSettingsModelValidateError() = default;

void* HVSettingsModelValidateError::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return nullptr;
}
