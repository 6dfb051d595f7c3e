#include "Engine/ServerList/HVSettingsModel.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVSettingsModelValidateError.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"

#include <gtest/gtest.h>

namespace {

YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

// A plain entry: the dictionary is all there is.
class PlainSettings : public HVCommonSettings {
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
const YClassName PlainSettings::kClassName = "PlainSettings";

// Computes "computed" (7, until a write under it replaces the default) and counts the writes
// that reach setValueForKey.
class ComputingSettings : public PlainSettings {
public:
    YSmartPtr<YObject> valueForKey(const YString* key) const override
    {
        YSmartPtr<YObject> stored = PlainSettings::valueForKey(key);
        if (!stored && key && key->isEqualToString(str("computed"))) return YNumber::numberWithInt(7);
        return stored;
    }
    YResult setValueForKey(YObject* value, const YString* key) override
    {
        ++writes;
        lastValue = value;
        return PlainSettings::setValueForKey(value, key);
    }
    int writes = 0;
    YSmartPtr<YObject> lastValue;
};

struct BoolCase {
    const char* name;
    YSmartPtr<YObject> value;
    bool expected;
};

TEST(HVSettingsModel, BoolReadsNumbersOnlyAndNeverFloatingOnes)
{
    const BoolCase cases[] = {
        {"string 1", str("1"), false},
        {"string true", str("true"), false},
        {"number 2", YNumber::numberWithInt(2), true},
        {"number 0", YNumber::numberWithInt(0), false},
        {"64-bit", YNumber::numberWithLongLong(1LL << 40), true},
        {"shared true", YNumber::numberTrue(), true},
        {"shared false", YNumber::numberFalse(), false},
        {"double 1.0", YNumber::numberWithDouble(1.0), false},
        {"float 2.5", YNumber::numberWithFloat(2.5f), false},
        {"dictionary", YDictionary::dictionary(), false},
    };
    YSmartPtr<PlainSettings> settings = YMake<PlainSettings>();
    for (const BoolCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_EQ(settings->setValueForKey(entry.value, str("flag")), kYResultOK);
        EXPECT_EQ(settings->boolForKey(str("flag")), entry.expected);
    }
    EXPECT_FALSE(settings->boolForKey(str("missing")));
}

TEST(HVSettingsModel, NumericReadsTruncateAndDefaultToZero)
{
    YSmartPtr<PlainSettings> settings = YMake<PlainSettings>();
    settings->setValueForKey(YNumber::numberWithDouble(3.9), str("real"));
    settings->setValueForKey(YNumber::numberWithDouble(-3.9), str("negative"));
    settings->setValueForKey(str("5"), str("text"));
    settings->setValueForKey(YNumber::numberWithInt(3), str("int"));

    EXPECT_EQ(settings->intForKey(str("missing")), 0);
    EXPECT_EQ(settings->intForKey(str("real")), 3);
    EXPECT_EQ(settings->intForKey(str("negative")), -3);
    EXPECT_EQ(settings->intForKey(str("text")), 0);
    EXPECT_EQ(settings->doubleForKey(str("missing")), 0.0);
    EXPECT_EQ(settings->doubleForKey(str("real")), 3.9);
    EXPECT_EQ(settings->doubleForKey(str("int")), 3.0);
    EXPECT_EQ(settings->doubleForKey(str("text")), 0.0);
}

TEST(HVSettingsModel, ObjectReadsGiveNullForAnotherClass)
{
    YSmartPtr<PlainSettings> settings = YMake<PlainSettings>();
    const uint8_t bytes[] = {1, 2, 3};
    settings->setValueForKey(str("text"), str("s"));
    settings->setValueForKey(YNumber::numberWithInt(4), str("n"));
    settings->setValueForKey(YData::dataWithBytes(bytes, sizeof bytes), str("d"));
    settings->setValueForKey(YDictionary::dictionary(), str("dict"));

    EXPECT_TRUE(settings->stringForKey(str("s")));
    EXPECT_TRUE(settings->numberForKey(str("n")));
    EXPECT_TRUE(settings->dataForKey(str("d")));
    EXPECT_TRUE(settings->dictionaryForKey(str("dict")));

    EXPECT_FALSE(settings->stringForKey(str("n")));
    EXPECT_FALSE(settings->numberForKey(str("s")));
    EXPECT_FALSE(settings->dataForKey(str("s")));
    EXPECT_FALSE(settings->dictionaryForKey(str("d")));
    EXPECT_FALSE(settings->stringForKey(str("missing")));

    // Reads change nothing.
    EXPECT_EQ(settings->dictionary()->count(), 4);
    EXPECT_TRUE(settings->valueForKey(str("s"))->isEqual(str("text")));
}

TEST(HVSettingsModel, TypedWritesStoreNumbersAndNeverRemove)
{
    YSmartPtr<PlainSettings> settings = YMake<PlainSettings>();
    ASSERT_EQ(settings->setBool(true, str("flag")), kYResultOK);
    ASSERT_EQ(settings->setBool(false, str("flag")), kYResultOK);
    YSmartPtr<YNumber> stored = YCast<YNumber>(settings->valueForKey(str("flag")).get());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored.get(), YNumber::numberFalse().get());
    EXPECT_EQ(stored->kind(), kYNumberKindBool);

    ASSERT_EQ(settings->setInt(0, str("count")), kYResultOK);
    ASSERT_EQ(settings->setInt64(-(1LL << 40), str("big")), kYResultOK);
    EXPECT_EQ(settings->dictionary()->count(), 3);
    EXPECT_EQ(settings->numberForKey(str("count"))->intValue(), 0);
    EXPECT_EQ(settings->numberForKey(str("big"))->longLongValue(), -(1LL << 40));
}

TEST(HVSettingsModel, NullValueOnMissingKeyChangesNothing)
{
    YSmartPtr<PlainSettings> settings = YMake<PlainSettings>();
    settings->setValueForKey(str("kept"), str("name"));
    YSmartPtr<YDictionary> before = YDictionary::dictionaryWithDictionary(settings->dictionary());

    EXPECT_EQ(settings->setValueForKey(nullptr, str("missing")), kYResultOK);
    EXPECT_TRUE(settings->dictionary()->isEqual(before));

    EXPECT_EQ(settings->setValueForKey(nullptr, str("name")), kYResultOK);
    EXPECT_EQ(settings->dictionary()->count(), 0);
}

TEST(HVSettingsModel, NullKeyReadsNothingAndWritesFail)
{
    YSmartPtr<PlainSettings> settings = YMake<PlainSettings>();
    settings->setValueForKey(YNumber::numberWithInt(1), str("one"));
    YSmartPtr<YDictionary> before = YDictionary::dictionaryWithDictionary(settings->dictionary());

    EXPECT_FALSE(settings->valueForKey(nullptr));
    EXPECT_FALSE(settings->stringForKey(nullptr));
    EXPECT_FALSE(settings->numberForKey(nullptr));
    EXPECT_FALSE(settings->dataForKey(nullptr));
    EXPECT_FALSE(settings->dictionaryForKey(nullptr));
    EXPECT_FALSE(settings->boolForKey(nullptr));
    EXPECT_EQ(settings->intForKey(nullptr), 0);
    EXPECT_EQ(settings->doubleForKey(nullptr), 0.0);

    EXPECT_LT(settings->setValueForKey(str("x"), nullptr), 0);
    EXPECT_LT(settings->setValueForKey(nullptr, nullptr), 0);
    EXPECT_LT(settings->setInt(1, nullptr), 0);
    EXPECT_LT(settings->setInt64(1, nullptr), 0);
    EXPECT_LT(settings->setBool(true, nullptr), 0);
    EXPECT_TRUE(settings->dictionary()->isEqual(before));
}

TEST(HVSettingsModel, EveryTypedReadFollowsAComputedKey)
{
    YSmartPtr<ComputingSettings> settings = YMake<ComputingSettings>();
    EXPECT_EQ(settings->dictionary()->count(), 0);
    EXPECT_EQ(settings->numberForKey(str("computed"))->intValue(), 7);
    EXPECT_TRUE(settings->boolForKey(str("computed")));
    EXPECT_EQ(settings->intForKey(str("computed")), 7);
    EXPECT_EQ(settings->doubleForKey(str("computed")), 7.0);
    EXPECT_FALSE(settings->stringForKey(str("computed")));

    // Typed writes pass through setValueForKey with the number they made.
    ASSERT_EQ(settings->setInt(0, str("computed")), kYResultOK);
    EXPECT_EQ(settings->writes, 1);
    EXPECT_TRUE(settings->lastValue->isEqual(YNumber::numberWithInt(0)));
    EXPECT_FALSE(settings->boolForKey(str("computed")));
    EXPECT_EQ(settings->intForKey(str("computed")), 0);
    settings->setInt64(9, str("other"));
    settings->setBool(true, str("other"));
    EXPECT_EQ(settings->writes, 3);
    EXPECT_EQ(settings->lastValue.get(), YNumber::numberTrue().get());
}

TEST(HVSettingsModel, CastsAnswerTheWholeChain)
{
    YSmartPtr<PlainSettings> settings = YMake<PlainSettings>();
    for (YClassName name :
         {PlainSettings::kClassName, HVCommonSettings::kClassName, HVSettingsModel::kClassName,
          HVSettingsModelBuilder::kClassName, YObject::kClassName}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(settings->cast(name), static_cast<void*>(settings.get()));
    }
    EXPECT_EQ(settings->cast(YString::kClassName), nullptr);
    EXPECT_EQ(settings->cast(HVSettingsModelValidateError::kClassName), nullptr);
}

TEST(HVSettingsModelValidateError, KeepsItsFieldsAndAnswersOnlyItsOwnName)
{
    YSmartPtr<PlainSettings> settings = YMake<PlainSettings>();
    YSmartPtr<HVSettingsModelValidateError> error =
        YMake<HVSettingsModelValidateError>(settings.get(), str("name"), str("errorServerName"));
    EXPECT_EQ(error->model.get(), settings.get());
    EXPECT_TRUE(error->key->isEqualToString(str("name")));
    EXPECT_TRUE(error->errorKey->isEqualToString(str("errorServerName")));
    EXPECT_EQ(settings->retainCount(), 2);

    EXPECT_EQ(error->cast(HVSettingsModelValidateError::kClassName), static_cast<void*>(error.get()));
    EXPECT_EQ(error->cast(HVSettingsModel::kClassName), nullptr);
    EXPECT_EQ(error->cast(HVSettingsModelBuilder::kClassName), nullptr);
    EXPECT_EQ(error->cast(YObject::kClassName), nullptr);
    EXPECT_FALSE(YCast<HVSettingsModel>(error.get()));

    error = nullptr;
    EXPECT_EQ(settings->retainCount(), 1);
}

} // namespace
