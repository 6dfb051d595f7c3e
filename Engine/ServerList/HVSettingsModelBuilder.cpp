#include "Engine/ServerList/HVSettingsModelBuilder.h"

#include "Engine/ServerList/HVSettingsModel.h"
#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"

const YClassName HVSettingsModelBuilder::kClassName = "HVSettingsModelBuilder";

void* HVSettingsModelBuilder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

namespace {

// One form item under construction: the fields go in as they are given and the item is
// appended once complete.
class FormItem {
public:
    explicit FormItem(const char* type) : item_(YMutableDictionary::dictionary())
    {
        set("type", YString::stringWithUTF8String(type));
    }

    // A null value adds no field.
    FormItem& set(const char* field, const YObject* value)
    {
        if (value) item_->setObjectForKey(const_cast<YObject*>(value), YString::stringWithUTF8String(field));
        return *this;
    }
    // A false flag adds no field; a true one stores the shared true number.
    FormItem& flag(const char* field, bool on)
    {
        if (on) item_->setObjectForKey(YNumber::numberTrue(), YString::stringWithUTF8String(field));
        return *this;
    }

    void appendTo(YMutableArray* list) { list->addObject(item_); }

private:
    YSmartPtr<YMutableDictionary> item_;
};

// The helpers append nothing without a list or without an argument the item cannot do without.
bool canAppend(const YMutableArray* list, const YObject* required)
{
    return list && required;
}

const YObject* asObject(const HVSettingsModel* model)
{
    return model;
}

} // namespace

void HVSettingsModelBuilder::addSectionHeader(YMutableArray* list, const YString* title, int64_t level,
                                              HVSettingsModel* submodel, const YString* iconID)
{
    if (!list) return;
    FormItem("sectionHeader")
        .set("value", title)
        .set("sectionLevel", YNumber::numberWithLongLong(level))
        .set("sectionSubmodel", asObject(submodel))
        .set("sectionIconID", iconID)
        .appendTo(list);
}

void HVSettingsModelBuilder::addSectionHint(YMutableArray* list, const YString* text, const YString* iconID)
{
    if (!canAppend(list, text)) return;
    FormItem("sectionHint").set("value", text).set("sectionIconID", iconID).appendTo(list);
}

void HVSettingsModelBuilder::addLabel(YMutableArray* list, const YString* text)
{
    if (!canAppend(list, text)) return;
    FormItem("label").set("value", text).set("id", text).appendTo(list);
}

void HVSettingsModelBuilder::addHint(YMutableArray* list, const YString* text)
{
    if (!canAppend(list, text)) return;
    FormItem("hint").set("value", text).set("id", text).appendTo(list);
}

void HVSettingsModelBuilder::addForm(YMutableArray* list, YObject* value)
{
    if (!canAppend(list, value)) return;
    FormItem("form").set("value", value).appendTo(list);
}

void HVSettingsModelBuilder::addString(YMutableArray* list, const YString* key, const YString* title,
                                       const YString* prompt, bool firstResponder, bool disabled)
{
    if (!canAppend(list, key)) return;
    FormItem("string")
        .set("id", key)
        .set("promptValue", prompt)
        .set("localizedTitle", title)
        .flag("isFirstResponder", firstResponder)
        .flag("isDisabled", disabled)
        .appendTo(list);
}

void HVSettingsModelBuilder::addPassword(YMutableArray* list, const YString* key, const YString* title,
                                         const YString* prompt, bool firstResponder)
{
    if (!canAppend(list, key)) return;
    FormItem("password")
        .set("id", key)
        .set("promptValue", prompt)
        .set("localizedTitle", title)
        .flag("isFirstResponder", firstResponder)
        .appendTo(list);
}

void HVSettingsModelBuilder::addBool(YMutableArray* list, const YString* key, const YString* title,
                                     bool disabled)
{
    if (!canAppend(list, key)) return;
    FormItem("bool").set("id", key).set("localizedTitle", title).flag("isDisabled", disabled).appendTo(list);
}

void HVSettingsModelBuilder::addInt(YMutableArray* list, const YString* key, const YString* title,
                                    const YString* prompt, bool disabled)
{
    if (!canAppend(list, key)) return;
    FormItem("int")
        .set("id", key)
        .set("promptValue", prompt)
        .set("localizedTitle", title)
        .flag("isDisabled", disabled)
        .appendTo(list);
}

void HVSettingsModelBuilder::addSelect(YMutableArray* list, const YString* key, const YArray* values,
                                       const YArray* friendlyValues, bool disabled)
{
    if (!canAppend(list, key) || !values) return;
    FormItem("select")
        .set("id", key)
        .set("values", values)
        .set("friendlyValues", friendlyValues)
        .flag("isDisabled", disabled)
        .appendTo(list);
}

void HVSettingsModelBuilder::addPrivateKey(YMutableArray* list, const YString* key, const YString* title,
                                           const YString* prompt)
{
    if (!canAppend(list, key)) return;
    FormItem("privatekey")
        .set("id", key)
        .set("promptValue", prompt)
        .set("localizedTitle", title)
        .appendTo(list);
}

void HVSettingsModelBuilder::addSubmodel(YMutableArray* list, const YString* key, const YString* title,
                                         HVSettingsModel* submodel, YObject* modelOptions)
{
    if (!canAppend(list, asObject(submodel))) return;
    FormItem("submodel")
        .set("id", key)
        .set("localizedTitle", title)
        .set("value", asObject(submodel))
        .set("modelOptions", modelOptions)
        .appendTo(list);
}

void HVSettingsModelBuilder::addButton(YMutableArray* list, const YString* key, const YString* title,
                                       const YString* icon, const YString* darkIcon, bool destructive)
{
    if (!list) return;
    FormItem("button")
        .set("id", key)
        .set("localizedTitle", title)
        .flag("isDestructive", destructive)
        .set("icon", icon)
        .set("icon_dark", darkIcon)
        .appendTo(list);
}

void HVSettingsModelBuilder::addValidateError(YMutableArray* list, HVSettingsModel* model, const YString* key,
                                              const YString* errorKey)
{
    if (!list || !model || !key || !errorKey) return;
    list->addObject(YMake<HVSettingsModelValidateError>(model, key, errorKey));
}
