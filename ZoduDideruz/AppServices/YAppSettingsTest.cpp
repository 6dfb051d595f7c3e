#include "ZoduDideruz/AppServices/YAppSettings.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableSet.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettingsApple.h"
#include "ZoduDideruz/AppServices/YAppSettingsLocalApple.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace appservices::test;
namespace fs = std::filesystem;

namespace {

YObject* makeCloudCapable()
{
    return new YAppSettingsApple();
}

YObject* makePlain()
{
    return new YAppSettingsLocalApple();
}

TEST(YAppSettingsLookup, CloudCapableFirstThenPlainThenNone)
{
    YSmartPtr<YClassFactory> both = YMake<YClassFactory>();
    both->registerImplementation(YAppSettingsApple::kClassName, YCloudAppSettings::kClassName,
                                 makeCloudCapable, 1);
    both->registerImplementation(YAppSettingsLocalApple::kClassName, YAppSettings::kClassName, makePlain, 1);
    EXPECT_TRUE(YCastPtr<YAppSettingsApple>(YAppSettings::settingsWithFactory(both)));
    EXPECT_TRUE(YCastPtr<YAppSettingsApple>(YAppSettings::cloudSettings(both)));
    EXPECT_TRUE(YCastPtr<YAppSettingsLocalApple>(YAppSettings::localSettings(both)));
    EXPECT_EQ(YAppSettings::settingsWithFactory(both), YAppSettings::settingsWithFactory(both)); // shared

    YSmartPtr<YClassFactory> plainOnly = YMake<YClassFactory>();
    plainOnly->registerImplementation(YAppSettingsLocalApple::kClassName, YAppSettings::kClassName, makePlain,
                                      1);
    EXPECT_TRUE(YCastPtr<YAppSettingsLocalApple>(YAppSettings::settingsWithFactory(plainOnly)));
    EXPECT_EQ(YAppSettings::cloudSettings(plainOnly), nullptr);

    YSmartPtr<YClassFactory> neither = YMake<YClassFactory>();
    EXPECT_EQ(YAppSettings::settingsWithFactory(neither), nullptr);
    EXPECT_EQ(YAppSettings::localSettings(neither), nullptr);
    both->terminate();
    plainOnly->terminate();

    // The program's own lookups.
    EXPECT_TRUE(YCastPtr<YAppSettingsApple>(YAppSettings::sharedSettings()));
    EXPECT_TRUE(YCastPtr<YAppSettingsLocalApple>(YAppSettings::sharedLocalSettings()));
}

class YAppSettingsTest : public testing::Test {
protected:
    void SetUp() override { open(); }

    // What a new process sees: the defaults read from the file again, and new stores on them.
    void open()
    {
        defaults = YMake<YUserDefaultsFile>(YUserDefaultsFile::defaultPath());
        cloudCapable = YMake<YAppSettingsApple>(defaults.get(), nullptr);
        plain = YMake<YAppSettingsLocalApple>(defaults.get());
    }
    std::string file() const { return utf8(defaults->path()); }
    std::string home() const { return halvane::test::testHome(); }

    YSmartPtr<YUserDefaultsFile> defaults;
    YSmartPtr<YAppSettingsApple> cloudCapable;
    YSmartPtr<YAppSettingsLocalApple> plain;
};

TEST_F(YAppSettingsTest, BothStoresShareOneFileThatPlistlibReads)
{
    HALVANE_REQUIRE_TOOL("python3");
    EXPECT_EQ(file(), home() + "/.config/Halvane/settings.plist");
    YSmartPtr<YDictionary> sample = sampleSettings();
    YSmartPtr<YMutableArray> keys = sample->allKeys();
    for (uint64_t i = 0; i < keys->count(); ++i) {
        YAppSettings* store = i % 2 ? static_cast<YAppSettings*>(plain) : cloudCapable.get();
        store->setObjectForKey(sample->objectForKey(keys->objectAtIndex(i)),
                               YCastPtr<YString>(keys->objectAtIndex(i)));
    }
    EXPECT_FALSE(fs::exists(file())); // nothing written before synchronize
    ASSERT_EQ(plain->synchronize(), kYResultOK);

    EXPECT_EQ(plistlibCompare(home(), file(), sampleSettingsPython()), "equal\n");
    struct stat info {};
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(std::distance(fs::directory_iterator(home() + "/.config/Halvane"), fs::directory_iterator()),
              1);

    open();
    EXPECT_TRUE(defaults->dictionaryRepresentation()->isEqual(sample));
    for (uint64_t i = 0; i < keys->count(); ++i) {
        const YString* key = YCastPtr<YString>(keys->objectAtIndex(i));
        SCOPED_TRACE(utf8(key));
        EXPECT_TRUE(YObject::equalObjects(cloudCapable->objectForKey(key), sample->objectForKey(key)));
        EXPECT_TRUE(YObject::equalObjects(plain->objectForKey(key), sample->objectForKey(key)));
    }
}

TEST_F(YAppSettingsTest, ReadsWhatPlistlibWroteAndKeepsIt)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string fixture =
        "{'flag': True, 'count': 7, 'huge': 2**63 - 1, 'low': -2**63, 'big': 2**40,"
        " 'ratio': 2.9, 'Grüße': 'ja', 'text': 'x', 'emptyd': {}, 'emptya': [],"
        " 'ключ': {'a': [1, 2.5, b'\\x00\\xff', datetime.datetime(2020, 5, 6, 7, 8, 9)]}}";
    fs::create_directories(home() + "/.config/Halvane");
    ASSERT_EQ(runPython(home(),
                        "import datetime, plistlib, sys\nopen(sys.argv[1], 'wb').write(plistlib.dumps(" +
                            fixture + ", fmt=plistlib.FMT_BINARY))\nprint('ok')\n",
                        "'" + file() + "'"),
              "ok\n");
    open();
    for (YAppSettings* store :
         {static_cast<YAppSettings*>(cloudCapable), static_cast<YAppSettings*>(plain)}) {
        EXPECT_TRUE(YAppSettings::boolForKey(store, str("flag")));
        EXPECT_EQ(YAppSettings::intForKey(store, str("count")), 7);
        EXPECT_EQ(YAppSettings::int64ForKey(store, str("huge")), INT64_MAX);
        EXPECT_EQ(YAppSettings::int64ForKey(store, str("low")), INT64_MIN);
        EXPECT_EQ(YAppSettings::numberForKey(store, str("big"))->kind(), kYNumberKindInt64);
        EXPECT_EQ(YAppSettings::intForKey(store, str("ratio")), 2); // truncated
        EXPECT_EQ(utf8(YAppSettings::stringForKey(store, str("Grüße"))), "ja");
        YSmartPtr<YArray> inner =
            YArray::arrayWithObjects({YNumber::numberWithInt(1).get(), YNumber::numberWithDouble(2.5).get(),
                                      dataOf(std::string("\x00\xff", 2)).get(),
                                      YDate::dateWithTimeIntervalSince1970(1588748889).get()});
        EXPECT_TRUE(YObject::equalObjects(store->objectForKey(str("ключ")),
                                          YDictionary::dictionaryWithObjectForKey(inner, str("a"))));
    }
    cloudCapable->setObjectForKey(str("new"), str("added"));
    plain->removeObjectForKey(str("text"));
    ASSERT_EQ(cloudCapable->synchronize(), kYResultOK);
    std::string expected = fixture;
    expected.replace(expected.find(" 'text': 'x',"), 13, " 'added': 'new',");
    EXPECT_EQ(plistlibCompare(home(), file(), expected), "equal\n");
}

TEST_F(YAppSettingsTest, TypedAccessorsFollowTheKindOfTheStoredValue)
{
    for (YAppSettings* store :
         {static_cast<YAppSettings*>(cloudCapable), static_cast<YAppSettings*>(plain)}) {
        YAppSettings::setInt64ForKey(store, 5, str("small"));
        YAppSettings::setInt64ForKey(store, 1LL << 40, str("large"));
        YAppSettings::setDoubleForKey(store, 2.9, str("real"));
        YAppSettings::setBoolForKey(store, true, str("yes"));
        YAppSettings::setIntForKey(store, -3, str("negative"));
        store->setObjectForKey(str("text"), str("word"));
        EXPECT_EQ(YAppSettings::numberForKey(store, str("small"))->kind(), kYNumberKindInt32);
        EXPECT_EQ(YAppSettings::numberForKey(store, str("large"))->kind(), kYNumberKindInt64);
        EXPECT_EQ(YAppSettings::int64ForKey(store, str("large")), 1LL << 40);
        EXPECT_EQ(YAppSettings::intForKey(store, str("real")), 2);
        EXPECT_DOUBLE_EQ(YAppSettings::doubleForKey(store, str("real")), 2.9);
        EXPECT_EQ(YAppSettings::numberForKey(store, str("yes"))->kind(), kYNumberKindBool);
        EXPECT_TRUE(YAppSettings::boolForKey(store, str("yes")));
        EXPECT_EQ(YAppSettings::intForKey(store, str("negative")), -3);
        EXPECT_TRUE(store->hasKey(str("word")));
        // Absent, or of another kind: the accessor's default.
        for (const char* key : {"word", "missing"}) {
            EXPECT_FALSE(YAppSettings::boolForKey(store, str(key)));
            EXPECT_EQ(YAppSettings::intForKey(store, str(key)), 0);
            EXPECT_EQ(YAppSettings::int64ForKey(store, str(key)), 0);
            EXPECT_EQ(YAppSettings::doubleForKey(store, str(key)), 0.0);
            EXPECT_EQ(YAppSettings::numberForKey(store, str(key)), nullptr);
        }
        EXPECT_EQ(YAppSettings::stringForKey(store, str("small")), nullptr);
        EXPECT_FALSE(store->hasKey(str("missing")));
        // A null value removes the key.
        store->setObjectForKey(nullptr, str("word"));
        store->setOrRemoveObjectForKey(nullptr, str("small"));
        EXPECT_FALSE(store->hasKey(str("word")));
        EXPECT_FALSE(store->hasKey(str("small")));
        EXPECT_EQ(store->reserved(), kYResultFail);
    }
    EXPECT_EQ(defaults->objectForKey(str("word")), nullptr);
    EXPECT_EQ(cloudCapable->reservedCloudResult(), 0);
    EXPECT_FALSE(YAppSettings::boolForKey(nullptr, str("yes")));
}

TEST_F(YAppSettingsTest, TheCloudCapableStoreReadsItsSnapshot)
{
    cloudCapable->setObjectForKey(str("first"), str("shared"));
    plain->setObjectForKey(str("second"), str("shared"));
    plain->setObjectForKey(str("fresh"), str("later"));
    EXPECT_EQ(utf8(YAppSettings::stringForKey(cloudCapable, str("shared"))), "first");
    EXPECT_EQ(cloudCapable->objectForKey(str("later")), nullptr);
    EXPECT_EQ(utf8(YAppSettings::stringForKey(plain, str("shared"))), "second");
    EXPECT_EQ(utf8(YAppSettings::stringForKey(plain, str("later"))), "fresh");

    ASSERT_EQ(plain->synchronize(), kYResultOK);
    open(); // after a restart both read the file
    EXPECT_EQ(utf8(YAppSettings::stringForKey(cloudCapable, str("shared"))), "second");
    EXPECT_EQ(utf8(YAppSettings::stringForKey(cloudCapable, str("later"))), "fresh");
}

TEST_F(YAppSettingsTest, ValuesWithoutAPropertyListFormAreRefused)
{
    YSmartPtr<YMutableDictionary> numberKey = YMutableDictionary::dictionary();
    numberKey->setObjectForKey(str("v"), YNumber::numberWithInt(3));
    YSmartPtr<YObject> refused[] = {YNull::null(), YMutableSet::setWithObject(str("a")), numberKey,
                                    YArray::arrayWithObjects({str("ok").get(), YNull::null().get()})};
    for (YAppSettings* store :
         {static_cast<YAppSettings*>(cloudCapable), static_cast<YAppSettings*>(plain)}) {
        store->setObjectForKey(str("kept"), str("key"));
        for (const YSmartPtr<YObject>& value : refused) {
            halvane::test::LogCapture log;
            store->setObjectForKey(value, str("key"));
            EXPECT_TRUE(log.contains("AppSettings", 1, "refused the value for \"key\""));
            EXPECT_EQ(utf8(YAppSettings::stringForKey(store, str("key"))), "kept");
        }
    }
    EXPECT_EQ(utf8(YCastPtr<YString>(cloudCapable->cachedObjectForKey(str("key")))), "kept");
    EXPECT_EQ(utf8(YCastPtr<YString>(defaults->objectForKey(str("key")))), "kept");
}

TEST_F(YAppSettingsTest, StoredValuesAreCopiesOfWhatTheCallerKeepsChanging)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    list->addObject(str("a"));
    plain->setObjectForKey(list, str("list"));
    list->addObject(str("b"));
    YSmartPtr<YArray> stored = YCast<YArray>(plain->objectForKey(str("list")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count(), 1u);
    EXPECT_EQ(YCastPtr<YMutableArray>(stored), nullptr);
}

} // namespace
