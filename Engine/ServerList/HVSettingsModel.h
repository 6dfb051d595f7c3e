#pragma once
// The abstract base of every object whose state is a set of named settings that one generic
// settings sheet can show, edit and check (server entries, SSH hosts and RD gateways, scanner
// settings). It holds no data: a value is read and written by a string key through
// valueForKey and setValueForKey, which every subclass supplies; the typed reads and writes
// below are built once on those two and never overridden, so a subclass that computes a key or
// supplies a default in valueForKey changes every typed read of that key at once.
//
// A missing key, a null key or a value of another class than a typed read asks for is no error:
// the read gives null, false, 0 or 0.0. A typed write never removes a key; a write with a null
// key stores nothing and answers kYResultInvalidArguments. Wrong values are found only by
// validate, as HVSettingsModelValidateError objects.

#include "Engine/ServerList/HVSettingsModelBuilder.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class YData;
class YDictionary;
class YNumber;

class HVSettingsModel : public HVSettingsModelBuilder {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The stored or computed value, or null when there is none.
    virtual YSmartPtr<YObject> valueForKey(const YString* key) const = 0;
    // Stores the value under the key; a null value removes the key.
    virtual YResult setValueForKey(YObject* value, const YString* key) = 0;
    // The ordered form of the object for a form kind: form-item dictionaries and key strings,
    // each key standing for what formItemForKey of the current sub-model answers for it.
    virtual YSmartPtr<YMutableArray> formItems(const YString* kind, const YObject* options) = 0;
    // The form item describing the editor of one key, or null when the class has none.
    virtual YSmartPtr<YDictionary> formItemForKey(const YString* key) const;
    // The errors of the whole object in a fixed order; empty when valid. Changes nothing.
    virtual YSmartPtr<YMutableArray> validate() = 0;

    // Typed reads: valueForKey cast to the class, null when absent or of another class.
    YSmartPtr<YString> stringForKey(const YString* key) const;
    YSmartPtr<YNumber> numberForKey(const YString* key) const;
    YSmartPtr<YData> dataForKey(const YString* key) const;
    YSmartPtr<YDictionary> dictionaryForKey(const YString* key) const;
    // The number's boolean reading (non-zero for booleans and integers, false for floating
    // numbers); false without a number, also for a string such as "1".
    bool boolForKey(const YString* key) const;
    // The number's value (floating values truncated); 0 without a number.
    int32_t intForKey(const YString* key) const;
    double doubleForKey(const YString* key) const;

    // Typed writes: a number under the key through setValueForKey, whose result they answer.
    YResult setInt(int32_t value, const YString* key);
    YResult setInt64(int64_t value, const YString* key);
    // The shared true or false number.
    YResult setBool(bool value, const YString* key);

protected:
    HVSettingsModel() = default;
};
