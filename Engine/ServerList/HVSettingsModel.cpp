#include "Engine/ServerList/HVSettingsModel.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVSettingsModel::kClassName = "HVSettingsModel";

void* HVSettingsModel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSettingsModelBuilder::cast(name);
}

YSmartPtr<YDictionary> HVSettingsModel::formItemForKey(const YString*) const
{
    return nullptr;
}

namespace {

template <class T> YSmartPtr<T> typedValue(const HVSettingsModel* model, const YString* key)
{
    if (!key) return nullptr;
    YSmartPtr<YObject> value = model->valueForKey(key);
    return YCast<T>(value.get());
}

} // namespace

YSmartPtr<YString> HVSettingsModel::stringForKey(const YString* key) const
{
    return typedValue<YString>(this, key);
}

YSmartPtr<YNumber> HVSettingsModel::numberForKey(const YString* key) const
{
    return typedValue<YNumber>(this, key);
}

YSmartPtr<YData> HVSettingsModel::dataForKey(const YString* key) const
{
    return typedValue<YData>(this, key);
}

YSmartPtr<YDictionary> HVSettingsModel::dictionaryForKey(const YString* key) const
{
    return typedValue<YDictionary>(this, key);
}

bool HVSettingsModel::boolForKey(const YString* key) const
{
    // Floating numbers never read as set, whatever their value: the stored flags are booleans or
    // integers, and a fraction stored under a flag's key is not taken as an answer.
    YSmartPtr<YNumber> number = numberForKey(key);
    return number && !number->isFloatingPoint() && number->boolValue();
}

int32_t HVSettingsModel::intForKey(const YString* key) const
{
    YSmartPtr<YNumber> number = numberForKey(key);
    return number ? number->intValue() : 0;
}

double HVSettingsModel::doubleForKey(const YString* key) const
{
    YSmartPtr<YNumber> number = numberForKey(key);
    return number ? number->doubleValue() : 0.0;
}

namespace {

YResult writeNumber(HVSettingsModel* model, YSmartPtr<YNumber> number, const YString* key)
{
    if (!key) return kYResultInvalidArguments;
    if (!number) return kYResultFail;
    return model->setValueForKey(number, key);
}

} // namespace

YResult HVSettingsModel::setInt(int32_t value, const YString* key)
{
    return writeNumber(this, YNumber::numberWithInt(value), key);
}

YResult HVSettingsModel::setInt64(int64_t value, const YString* key)
{
    return writeNumber(this, YNumber::numberWithLongLong(value), key);
}

YResult HVSettingsModel::setBool(bool value, const YString* key)
{
    return writeNumber(this, YNumber::numberWithBool(value), key);
}
