#include "ZoduDideruz/AppServices/YAppSettingsApple.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YCloudKeyValueStore.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettingsAppleNotificationHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

using namespace appservices::test;
namespace fs = std::filesystem;

namespace {

// The cloud key-value store of another device, held in memory.
class TestCloudStore : public YCloudKeyValueStore {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        return YCloudKeyValueStore::cast(name);
    }
    static YObject* create() { return new TestCloudStore(); }

    YSmartPtr<YObject> objectForKey(const YString* key) override { return values->objectForKey(key); }
    void setObjectForKey(YObject* value, YString* key) override
    {
        if (onWrite) onWrite(key);
        values->setObjectForKey(value, key);
    }
    void removeObjectForKey(const YString* key) override { values->removeObjectForKey(key); }
    bool synchronize() override
    {
        ++synchronizations;
        return true;
    }
    void addChangeObserver(ChangeObserver* observer) override { observers.push_back(observer); }
    void removeChangeObserver(const YObject* target) override
    {
        std::erase_if(observers, [&](const YSmartPtr<ChangeObserver>& o) { return o->isTarget(target); });
    }
    // What another device's change looks like when it arrives.
    void change(int64_t reason, YArray* keys)
    {
        for (const YSmartPtr<ChangeObserver>& observer : std::vector<YSmartPtr<ChangeObserver>>(observers))
            observer->perform(reason, keys);
    }

    YSmartPtr<YMutableDictionary> values = YMutableDictionary::dictionary();
    std::vector<YSmartPtr<ChangeObserver>> observers;
    std::function<void(const YString*)> onWrite;
    int synchronizations = 0;
};
const YClassName TestCloudStore::kClassName = "TestCloudStore";

class Observer : public YObject {
public:
    ~Observer() override { YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr); }
    void observe(YNotification* notification)
    {
        sender = notification->sender();
        info = YMutableDictionary::dictionaryWithDictionary(notification->userInfo());
        if (action) action();
        ++count;
    }
    const YObject* sender = nullptr;
    YSmartPtr<YDictionary> info;
    std::function<void()> action;
    int count = 0;
};

class YAppSettingsAppleTest : public testing::Test {
protected:
    void SetUp() override
    {
        factory->registerImplementation(TestCloudStore::kClassName, YCloudKeyValueStore::kClassName,
                                        &TestCloudStore::create, 1);
        defaults->setObjectForKey(str("local"), str("onlyLocal"));
        defaults->setObjectForKey(str("local"), str("both"));
        settings = YMake<YAppSettingsApple>(defaults.get(), factory.get());
        cloud = YCast<TestCloudStore>(factory->sharedInstance(true, YCloudKeyValueStore::kClassName));
        cloud->values->setObjectForKey(str("cloud"), str("both"));
        cloud->values->setObjectForKey(str("cloud"), str("onlyCloud"));
        YNotificationCenter::defaultCenter()->addObserver(
            YMakeSelectorMethod(observer.get(), &Observer::observe),
            str("kYAppSettingsDidChangeExternallyNotification"), nullptr);
    }
    void TearDown() override
    {
        settings = nullptr;
        factory->terminate();
    }
    std::string read(const char* key) { return utf8(YCastPtr<YString>(settings->objectForKey(str(key)))); }
    std::string cached(const char* key)
    {
        return utf8(YCastPtr<YString>(settings->cachedObjectForKey(str(key))));
    }
    std::string stored(const char* key) { return utf8(YCastPtr<YString>(defaults->objectForKey(str(key)))); }
    std::string cloudValue(const char* key)
    {
        return utf8(YCastPtr<YString>(cloud->values->objectForKey(str(key))));
    }

    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    YSmartPtr<YUserDefaultsFile> defaults = YMake<YUserDefaultsFile>(YUserDefaultsFile::defaultPath());
    YSmartPtr<YAppSettingsApple> settings;
    YSmartPtr<TestCloudStore> cloud;
    YSmartPtr<Observer> observer = YMake<Observer>();
};

TEST_F(YAppSettingsAppleTest, WithoutACloudStoreOnlyTheFlagChanges)
{
    YSmartPtr<YClassFactory> bare = YMake<YClassFactory>();
    YSmartPtr<YAppSettingsApple> local = YMake<YAppSettingsApple>(defaults.get(), bare.get());
    EXPECT_FALSE(local->isCloudAvailable());
    EXPECT_EQ(local->setCloudEnabled(true), kYResultOK);
    EXPECT_TRUE(local->cloudEnabled());
    EXPECT_EQ(local->cloudStore(), nullptr);
    EXPECT_EQ(local->changeHandler(), nullptr);
    local->setObjectForKey(str("v"), str("k"));
    EXPECT_EQ(utf8(YCastPtr<YString>(local->objectForKey(str("k")))), "v");
    EXPECT_EQ(utf8(YCastPtr<YString>(local->objectForKey(str("both")))), "local");
}

TEST_F(YAppSettingsAppleTest, MirroringPrefersCloudReadsAndWritesCloudFirst)
{
    EXPECT_TRUE(settings->isCloudAvailable());
    EXPECT_EQ(read("both"), "local"); // mirroring off: the cloud is not asked
    ASSERT_EQ(settings->setCloudEnabled(true), kYResultOK);
    YCloudKeyValueStore* first = settings->cloudStore();
    YAppSettingsAppleNotificationHandler* handler = settings->changeHandler();
    ASSERT_EQ(first, cloud.get());
    ASSERT_TRUE(handler);
    settings->setCloudEnabled(true);
    EXPECT_EQ(settings->cloudStore(), first);
    EXPECT_EQ(settings->changeHandler(), handler);
    EXPECT_EQ(cloud->observers.size(), 1u);

    // Turning mirroring on moved nothing either way.
    EXPECT_EQ(cloudValue("onlyLocal"), "<none>");
    EXPECT_EQ(cached("onlyCloud"), "<none>");
    EXPECT_EQ(read("both"), "cloud");
    EXPECT_EQ(read("onlyLocal"), "local");
    EXPECT_EQ(read("onlyCloud"), "cloud");
    EXPECT_TRUE(settings->hasKey(str("onlyLocal")));
    EXPECT_TRUE(settings->hasKey(str("onlyCloud")));

    std::vector<std::string> seenAtCloudWrite;
    cloud->onWrite = [&](const YString* key) {
        seenAtCloudWrite.push_back(utf8(YCastPtr<YString>(settings->cachedObjectForKey(key))) + "/" +
                                   utf8(YCastPtr<YString>(defaults->objectForKey(key))));
    };
    settings->setObjectForKey(str("written"), str("fresh"));
    EXPECT_EQ(seenAtCloudWrite, std::vector<std::string>{"<none>/<none>"});
    EXPECT_EQ(cloudValue("fresh"), "written");
    EXPECT_EQ(cached("fresh"), "written");
    EXPECT_EQ(stored("fresh"), "written");

    settings->setObjectForKey(nullptr, str("both"));
    EXPECT_EQ(cloudValue("both"), "<none>");
    EXPECT_EQ(cached("both"), "<none>");
    EXPECT_EQ(stored("both"), "<none>");

    EXPECT_EQ(settings->synchronize(), kYResultOK);
    EXPECT_EQ(cloud->synchronizations, 1);

    settings->setCloudEnabled(false);
    EXPECT_EQ(settings->cloudStore(), nullptr);
    EXPECT_EQ(settings->changeHandler(), nullptr);
    EXPECT_TRUE(cloud->observers.empty());
    EXPECT_EQ(read("onlyCloud"), "<none>");
    settings->setObjectForKey(str("off"), str("afterwards"));
    EXPECT_EQ(cloudValue("afterwards"), "<none>");
}

TEST_F(YAppSettingsAppleTest, ExternalChangesArePostedWithTheirReason)
{
    settings->setCloudEnabled(true);
    struct Case {
        int64_t reason;
        const char* name;
    } cases[] = {{0, "kYAppSettingsReasonServerChange"},
                 {1, "kYAppSettingsChangeReasonInitialSyncChange"},
                 {2, "kYAppSettingsReasonQuotaViolationChange"},
                 {3, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        cloud->change(c.reason, YArray::arrayWithObject(str("onlyCloud")));
        ASSERT_TRUE(observer->info);
        EXPECT_EQ(observer->sender, settings.get());
        EXPECT_EQ(utf8(observer->info->stringForKey(str("kYAppSettingsChangeReason"))),
                  c.name ? c.name : "<none>");
        EXPECT_TRUE(YObject::equalObjects(observer->info->objectForKey(str("kYAppSettingsChangedKeysKey")),
                                          YArray::arrayWithObject(str("onlyCloud"))));
        EXPECT_EQ(observer->info->count(), c.name ? 2 : 1);
    }
}

TEST_F(YAppSettingsAppleTest, ExternalChangesAreMirroredAfterTheObserversRan)
{
    settings->setCloudEnabled(true);
    cloud->values->setObjectForKey(str("remote"), str("both"));
    cloud->values->removeObjectForKey(str("onlyLocal")); // deleted on the other device
    std::string seenRead, seenCache;
    observer->action = [&] {
        seenRead = read("both");
        seenCache = cached("both");
    };
    cloud->change(0, YArray::arrayWithObjects({str("both").get(), str("onlyLocal").get()}));
    EXPECT_EQ(seenRead, "remote");
    EXPECT_EQ(seenCache, "local");
    EXPECT_EQ(cached("both"), "remote");
    EXPECT_EQ(stored("both"), "remote");
    EXPECT_EQ(cached("onlyLocal"), "<none>");
    EXPECT_EQ(stored("onlyLocal"), "<none>");
    // The defaults were synchronized: a new process reads the change.
    EXPECT_EQ(utf8(YCastPtr<YString>(
                  YMake<YUserDefaultsFile>(YUserDefaultsFile::defaultPath())->objectForKey(str("both")))),
              "remote");
}

TEST_F(YAppSettingsAppleTest, AChangeWithoutKeysMirrorsNothingAndWritesNoFile)
{
    settings->setCloudEnabled(true);
    cloud->change(0, nullptr);
    EXPECT_EQ(observer->count, 1);
    EXPECT_EQ(observer->info->objectForKey(str("kYAppSettingsChangedKeysKey")), nullptr);
    EXPECT_EQ(cached("both"), "local");
    EXPECT_EQ(cached("onlyCloud"), "<none>");
    EXPECT_FALSE(fs::exists(utf8(defaults->path())));

    cloud->change(1, YArray::array()); // an empty array: posted, nothing written
    EXPECT_EQ(observer->count, 2);
    EXPECT_FALSE(fs::exists(utf8(defaults->path())));
}

TEST_F(YAppSettingsAppleTest, RefusedValuesReachNoStore)
{
    settings->setCloudEnabled(true);
    YSmartPtr<YMutableDictionary> numberKey = YMutableDictionary::dictionary();
    numberKey->setObjectForKey(str("v"), YNumber::numberWithInt(1));
    settings->setObjectForKey(numberKey, str("bad"));
    EXPECT_EQ(cloud->values->objectForKey(str("bad")), nullptr);
    EXPECT_EQ(settings->cachedObjectForKey(str("bad")), nullptr);
    EXPECT_EQ(defaults->objectForKey(str("bad")), nullptr);
}

} // namespace
