#pragma once
// The data-less base of the settings classes and of the form models: helpers that append form
// items (dictionaries with a "type" and the fields of that type) and validation errors to
// arrays, so that every form is written the same way.
//
// Each helper makes one new dictionary and appends it. An optional argument that is null adds
// no field; a false flag adds no field and a true one stores the shared true number. A helper
// whose required argument (or list) is missing appends nothing, so a form never holds an item
// that no sheet could draw.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVSettingsModel;

class HVSettingsModelBuilder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // "sectionHeader": "value" (title), "sectionLevel" (always, 0 for a top section),
    // "sectionSubmodel" (the settings object the following keys belong to), "sectionIconID".
    static void addSectionHeader(YMutableArray* list, const YString* title, int64_t level,
                                 HVSettingsModel* submodel, const YString* iconID);
    // "sectionHint": "value" (required), "sectionIconID".
    static void addSectionHint(YMutableArray* list, const YString* text, const YString* iconID);
    // "label" and "hint": the text under both "value" and "id".
    static void addLabel(YMutableArray* list, const YString* text);
    static void addHint(YMutableArray* list, const YString* text);
    // "form": "value".
    static void addForm(YMutableArray* list, YObject* value);
    // "string": "id" (required), "promptValue", "localizedTitle", "isFirstResponder", "isDisabled".
    static void addString(YMutableArray* list, const YString* key, const YString* title,
                          const YString* prompt, bool firstResponder, bool disabled);
    // "password": "id" (required), "promptValue", "localizedTitle", "isFirstResponder".
    static void addPassword(YMutableArray* list, const YString* key, const YString* title,
                            const YString* prompt, bool firstResponder);
    // "bool": "id" (required), "localizedTitle", "isDisabled".
    static void addBool(YMutableArray* list, const YString* key, const YString* title, bool disabled);
    // "int": "id" (required), "promptValue", "localizedTitle", "isDisabled".
    static void addInt(YMutableArray* list, const YString* key, const YString* title, const YString* prompt,
                       bool disabled);
    // "select": "id" and "values" (required), "friendlyValues", "isDisabled".
    static void addSelect(YMutableArray* list, const YString* key, const YArray* values,
                          const YArray* friendlyValues, bool disabled);
    // "privatekey": "id" (required), "promptValue", "localizedTitle".
    static void addPrivateKey(YMutableArray* list, const YString* key, const YString* title,
                              const YString* prompt);
    // "submodel": "id", "localizedTitle", "value" (the sub-model, required), "modelOptions".
    static void addSubmodel(YMutableArray* list, const YString* key, const YString* title,
                            HVSettingsModel* submodel, YObject* modelOptions);
    // "button": "id", "localizedTitle", "isDestructive", "icon", "icon_dark".
    static void addButton(YMutableArray* list, const YString* key, const YString* title, const YString* icon,
                          const YString* darkIcon, bool destructive);
    // Appends a new validation error holding the three (no dictionary); all three are required.
    static void addValidateError(YMutableArray* list, HVSettingsModel* model, const YString* key,
                                 const YString* errorKey);

protected:
    HVSettingsModelBuilder() = default;
};
