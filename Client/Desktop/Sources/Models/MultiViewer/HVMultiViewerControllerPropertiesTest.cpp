// The multi-viewer settings on their own, against an in-memory store: each of the seven read under
// its own type, values the options sheet changes written back under that type, and what is kept but
// never written.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerControllerProperties.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

namespace {

YSmartPtr<YString> text(const char* value)
{
    return YString::stringWithUTF8String(value);
}

class MemorySettings : public YAppSettings {
public:
    YSmartPtr<YObject> objectForKey(const YString* key) override { return values->objectForKey(key); }
    void setObjectForKey(YObject* value, const YString* key) override
    {
        ++writes;
        values->setObjectForKey(value, const_cast<YString*>(key));
    }
    void removeObjectForKey(const YString* key) override { values->removeObjectForKey(key); }
    YResult synchronize() override { return 0; }

    YNumber* number(const char* key) { return YCastPtr<YNumber>(values->objectForKey(text(key))); }

    YSmartPtr<YMutableDictionary> values = YMutableDictionary::dictionary();
    int writes = 0;
};

class HVMultiViewerControllerPropertiesTest : public testing::Test {
protected:
    YNumber* read(const char* key) const
    {
        return YCastPtr<YNumber>(properties_.dictionary()->objectForKey(text(key)));
    }

    YSmartPtr<MemorySettings> app_ = YMake<MemorySettings>();
    HVMultiViewerControllerProperties properties_;
};

TEST_F(HVMultiViewerControllerPropertiesTest, ReadsEachSettingUnderItsTypeIntoANewDictionary)
{
    app_->values->setObjectForKey(YNumber::numberWithDouble(212.5), text("multiViewerGridItemWidth"));
    app_->values->setObjectForKey(YNumber::numberWithInt(7), text("multiViewerShowUserIcon"));
    app_->values->setObjectForKey(YNumber::numberWithDouble(2.9), text("multiViewerServerTitleType"));
    app_->values->setObjectForKey(YNumber::numberWithInt(0), text("multiViewerImageQuality"));
    YMutableDictionary* before = properties_.dictionary();
    properties_.read(app_);

    EXPECT_NE(properties_.dictionary(), before); // a window given the old values keeps them
    EXPECT_EQ(properties_.dictionary()->count(), 7);
    ASSERT_TRUE(read("multiViewerGridItemWidth") && read("multiViewerShowUserIcon") &&
                read("multiViewerServerTitleType") && read("multiViewerSlideshowPeriod"));
    EXPECT_DOUBLE_EQ(read("multiViewerGridItemWidth")->doubleValue(), 212.5);
    EXPECT_EQ(read("multiViewerGridItemWidth")->kind(), kYNumberKindDouble);
    EXPECT_TRUE(read("multiViewerShowUserIcon")->boolValue());
    EXPECT_EQ(read("multiViewerServerTitleType")->intValue(), 2);
    EXPECT_EQ(read("multiViewerServerTitleType")->kind(), kYNumberKindInt32);
    EXPECT_EQ(read("multiViewerShowUserIcon")->kind(), kYNumberKindBool);
    EXPECT_EQ(properties_.qualityLevel(), 0);
    EXPECT_TRUE(properties_.titlesByAddress());
    EXPECT_TRUE(properties_.boolProperty("multiViewerShowUserIcon"));
    // Settings never stored read as zero.
    EXPECT_DOUBLE_EQ(read("multiViewerSlideshowPeriod")->doubleValue(), 0.0);
    EXPECT_FALSE(properties_.boolProperty("multiViewerMoveMouseOnConnect"));
    EXPECT_EQ(app_->writes, 0);
}

TEST_F(HVMultiViewerControllerPropertiesTest, UnreadValuesAnswerTheirFallbacks)
{
    EXPECT_EQ(properties_.qualityLevel(), 1);
    EXPECT_FALSE(properties_.titlesByAddress());
    EXPECT_FALSE(properties_.boolProperty("multiViewerShowServerInfo"));
    properties_.read(nullptr);
    EXPECT_EQ(properties_.qualityLevel(), 0);
    EXPECT_EQ(properties_.dictionary()->count(), 7);
}

TEST_F(HVMultiViewerControllerPropertiesTest, StoresAChangedValueUnderItsSettingsType)
{
    struct Case {
        const char* key;
        YSmartPtr<YNumber> value;
        YNumberKind kind;
        double stored;
    };
    const Case cases[] = {
        {"multiViewerGridItemWidth", YNumber::numberWithInt(300), kYNumberKindDouble, 300.0},
        {"multiViewerSlideshowPeriod", YNumber::numberWithDouble(4.5), kYNumberKindDouble, 4.5},
        {"multiViewerShowServerInfo", YNumber::numberWithInt(5), kYNumberKindBool, 1.0},
        {"multiViewerShowUserIcon", YNumber::numberWithBool(false), kYNumberKindBool, 0.0},
        {"multiViewerMoveMouseOnConnect", YNumber::numberWithBool(true), kYNumberKindBool, 1.0},
        {"multiViewerServerTitleType", YNumber::numberWithDouble(1.8), kYNumberKindInt32, 1.0},
        {"multiViewerImageQuality", YNumber::numberWithDouble(2.2), kYNumberKindInt32, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        properties_.store(text(c.key), c.value, app_);
        EXPECT_EQ(read(c.key), c.value.get()); // the window's own value, as given
        YNumber* stored = app_->number(c.key);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->kind(), c.kind);
        EXPECT_DOUBLE_EQ(stored->doubleValue(), c.stored);
    }
    EXPECT_EQ(app_->writes, 7);
}

TEST_F(HVMultiViewerControllerPropertiesTest, KeepsButDoesNotStoreOtherKeysOrValuesThatAreNoNumbers)
{
    properties_.store(text("multiViewerWindowFrame"), YNumber::numberWithInt(3), app_);
    properties_.store(text("multiViewerImageQuality"), text("high"), app_);
    properties_.store(text("multiViewerShowUserIcon"), nullptr, app_);

    EXPECT_EQ(app_->writes, 0);
    ASSERT_TRUE(read("multiViewerWindowFrame"));
    EXPECT_EQ(read("multiViewerWindowFrame")->intValue(), 3);
    EXPECT_TRUE(properties_.dictionary()->objectForKey(text("multiViewerImageQuality")));
    EXPECT_EQ(properties_.qualityLevel(), 1); // no number: the fallback
    EXPECT_FALSE(properties_.dictionary()->objectForKey(text("multiViewerShowUserIcon")));
}

} // namespace
