#include "Engine/ServerList/HVSettingsModelBuilder.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>

namespace {

YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

class SubSettings : public HVCommonSettings {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return HVCommonSettings::cast(name);
    }
    YSmartPtr<YMutableArray> validate() override { return YMutableArray::array(); }
    YSmartPtr<YString> displayAddress() const override { return YString::string(); }
    YSmartPtr<YArray> shortTypeLabels() const override { return YArray::array(); }
    YSmartPtr<YString> effectiveHostOS() const override { return str("other"); }
};
const YClassName SubSettings::kClassName = "SubSettings";

// An expected item, written field by field.
YSmartPtr<YDictionary> item(std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> fields)
{
    YSmartPtr<YMutableDictionary> result = YMutableDictionary::dictionary();
    for (const auto& [field, value] : fields)
        result->setObjectForKey(value, str(field));
    return result;
}

struct BuilderCase {
    const char* name;
    std::function<void(YMutableArray*)> build;
    YSmartPtr<YDictionary> expected;
};

TEST(HVSettingsModelBuilder, EachHelperAppendsExactlyItsItem)
{
    YSmartPtr<SubSettings> submodel = YMake<SubSettings>();
    YSmartPtr<YDictionary> options = YDictionary::dictionary();
    YSmartPtr<YArray> values = YArray::arrayWithObjects({str("a").get(), str("b").get(), nullptr});
    YSmartPtr<YArray> friendly = YArray::arrayWithObjects({str("A").get(), str("B").get(), nullptr});
    YSmartPtr<YObject> yes = YNumber::numberTrue();
    using B = HVSettingsModelBuilder;

    // clang-format off
    const BuilderCase cases[] = {
        {"section header, all", [&](YMutableArray* l) { B::addSectionHeader(l, str("Title"), 1, submodel, str("ssh")); },
         item({{"type", str("sectionHeader")}, {"value", str("Title")}, {"sectionLevel", YNumber::numberWithInt(1)},
               {"sectionSubmodel", submodel}, {"sectionIconID", str("ssh")}})},
        {"section header, level 0 only", [&](YMutableArray* l) { B::addSectionHeader(l, nullptr, 0, nullptr, nullptr); },
         item({{"type", str("sectionHeader")}, {"sectionLevel", YNumber::numberWithInt(0)}})},
        {"section hint", [&](YMutableArray* l) { B::addSectionHint(l, str("Some text"), str("computer")); },
         item({{"type", str("sectionHint")}, {"value", str("Some text")}, {"sectionIconID", str("computer")}})},
        {"section hint, no icon", [&](YMutableArray* l) { B::addSectionHint(l, str("Some text"), nullptr); },
         item({{"type", str("sectionHint")}, {"value", str("Some text")}})},
        {"label", [&](YMutableArray* l) { B::addLabel(l, str("Label text")); },
         item({{"type", str("label")}, {"value", str("Label text")}, {"id", str("Label text")}})},
        {"hint", [&](YMutableArray* l) { B::addHint(l, str("Hint text")); },
         item({{"type", str("hint")}, {"value", str("Hint text")}, {"id", str("Hint text")}})},
        {"form", [&](YMutableArray* l) { B::addForm(l, options); },
         item({{"type", str("form")}, {"value", options}})},
        {"string, bare", [&](YMutableArray* l) { B::addString(l, str("name"), nullptr, nullptr, false, false); },
         item({{"type", str("string")}, {"id", str("name")}})},
        {"string, all", [&](YMutableArray* l) { B::addString(l, str("name"), str("Name"), str("promptName"), true, true); },
         item({{"type", str("string")}, {"id", str("name")}, {"localizedTitle", str("Name")},
               {"promptValue", str("promptName")}, {"isFirstResponder", yes}, {"isDisabled", yes}})},
        {"password", [&](YMutableArray* l) { B::addPassword(l, str("pw"), str("Password"), str("promptPassword"), true); },
         item({{"type", str("password")}, {"id", str("pw")}, {"localizedTitle", str("Password")},
               {"promptValue", str("promptPassword")}, {"isFirstResponder", yes}})},
        {"password, bare", [&](YMutableArray* l) { B::addPassword(l, str("pw"), nullptr, nullptr, false); },
         item({{"type", str("password")}, {"id", str("pw")}})},
        {"bool", [&](YMutableArray* l) { B::addBool(l, str("flag"), str("Flag"), true); },
         item({{"type", str("bool")}, {"id", str("flag")}, {"localizedTitle", str("Flag")}, {"isDisabled", yes}})},
        {"bool, bare", [&](YMutableArray* l) { B::addBool(l, str("flag"), nullptr, false); },
         item({{"type", str("bool")}, {"id", str("flag")}})},
        {"int", [&](YMutableArray* l) { B::addInt(l, str("port"), str("Port"), str("promptPort"), true); },
         item({{"type", str("int")}, {"id", str("port")}, {"localizedTitle", str("Port")},
               {"promptValue", str("promptPort")}, {"isDisabled", yes}})},
        {"int, bare", [&](YMutableArray* l) { B::addInt(l, str("port"), nullptr, nullptr, false); },
         item({{"type", str("int")}, {"id", str("port")}})},
        {"select", [&](YMutableArray* l) { B::addSelect(l, str("kind"), values, friendly, true); },
         item({{"type", str("select")}, {"id", str("kind")}, {"values", values}, {"friendlyValues", friendly},
               {"isDisabled", yes}})},
        {"select, bare", [&](YMutableArray* l) { B::addSelect(l, str("kind"), values, nullptr, false); },
         item({{"type", str("select")}, {"id", str("kind")}, {"values", values}})},
        {"private key", [&](YMutableArray* l) { B::addPrivateKey(l, str("key"), str("Key"), str("promptKey")); },
         item({{"type", str("privatekey")}, {"id", str("key")}, {"localizedTitle", str("Key")},
               {"promptValue", str("promptKey")}})},
        {"private key, bare", [&](YMutableArray* l) { B::addPrivateKey(l, str("key"), nullptr, nullptr); },
         item({{"type", str("privatekey")}, {"id", str("key")}})},
        {"submodel", [&](YMutableArray* l) { B::addSubmodel(l, str("sub"), str("Sub"), submodel, options); },
         item({{"type", str("submodel")}, {"id", str("sub")}, {"localizedTitle", str("Sub")}, {"value", submodel},
               {"modelOptions", options}})},
        {"submodel, bare", [&](YMutableArray* l) { B::addSubmodel(l, nullptr, nullptr, submodel, nullptr); },
         item({{"type", str("submodel")}, {"value", submodel}})},
        {"button, destructive", [&](YMutableArray* l) { B::addButton(l, str("del"), str("Delete"), str("trash"), str("trash_d"), true); },
         item({{"type", str("button")}, {"id", str("del")}, {"localizedTitle", str("Delete")},
               {"isDestructive", yes}, {"icon", str("trash")}, {"icon_dark", str("trash_d")}})},
        {"button, plain", [&](YMutableArray* l) { B::addButton(l, str("go"), nullptr, nullptr, nullptr, false); },
         item({{"type", str("button")}, {"id", str("go")}})},
    };
    // clang-format on

    for (const BuilderCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        YSmartPtr<YMutableArray> list = YMutableArray::arrayWithObject(str("before"));
        entry.build(list);
        ASSERT_EQ(list->count(), 2u);
        YSmartPtr<YDictionary> made = list->dictionaryAtIndex(1);
        ASSERT_TRUE(made);
        EXPECT_TRUE(made->isEqual(entry.expected)) << made->description()->UTF8String();
    }
}

TEST(HVSettingsModelBuilder, FlagsAreTheSharedTrueAndLevelsAreIntegers)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    HVSettingsModelBuilder::addString(list, str("name"), nullptr, nullptr, true, false);
    HVSettingsModelBuilder::addSectionHeader(list, nullptr, 0, nullptr, nullptr);
    YSmartPtr<YNumber> flag = list->dictionaryAtIndex(0)->numberForKey(str("isFirstResponder"));
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag.get(), YNumber::numberTrue().get());
    YSmartPtr<YNumber> level = list->dictionaryAtIndex(1)->numberForKey(str("sectionLevel"));
    ASSERT_TRUE(level);
    EXPECT_TRUE(level->isInteger());
}

TEST(HVSettingsModelBuilder, ValidateErrorAppendsAnErrorObject)
{
    YSmartPtr<SubSettings> settings = YMake<SubSettings>();
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    HVSettingsModelBuilder::addValidateError(list, settings, str("name"), str("errorServerName"));
    ASSERT_EQ(list->count(), 1u);
    EXPECT_FALSE(list->dictionaryAtIndex(0));
    YSmartPtr<HVSettingsModelValidateError> error = list->objectAtIndexAs<HVSettingsModelValidateError>(0);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->model.get(), settings.get());
    EXPECT_TRUE(error->key->isEqualToString(str("name")));
    EXPECT_TRUE(error->errorKey->isEqualToString(str("errorServerName")));
}

TEST(HVSettingsModelBuilder, MissingRequiredArgumentsAppendNothing)
{
    YSmartPtr<SubSettings> settings = YMake<SubSettings>();
    YSmartPtr<YArray> values = YArray::arrayWithObject(str("a"));
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    using B = HVSettingsModelBuilder;
    B::addSectionHint(list, nullptr, str("icon"));
    B::addLabel(list, nullptr);
    B::addHint(list, nullptr);
    B::addForm(list, nullptr);
    B::addString(list, nullptr, str("t"), str("p"), true, true);
    B::addPassword(list, nullptr, str("t"), str("p"), true);
    B::addBool(list, nullptr, str("t"), true);
    B::addInt(list, nullptr, str("t"), str("p"), true);
    B::addSelect(list, nullptr, values, nullptr, false);
    B::addSelect(list, str("k"), nullptr, values, false);
    B::addPrivateKey(list, nullptr, str("t"), str("p"));
    B::addSubmodel(list, str("k"), str("t"), nullptr, nullptr);
    B::addValidateError(list, nullptr, str("k"), str("e"));
    B::addValidateError(list, settings, nullptr, str("e"));
    B::addValidateError(list, settings, str("k"), nullptr);
    EXPECT_EQ(list->count(), 0u);

    // No list: nothing to append to, and no crash.
    B::addSectionHeader(nullptr, str("t"), 0, nullptr, nullptr);
    B::addButton(nullptr, str("k"), nullptr, nullptr, nullptr, true);
    B::addString(nullptr, str("k"), nullptr, nullptr, false, false);
}

} // namespace
