// The dispatcher's application state: the data folder, the history file (read back by Python's
// plistlib), the synchronisation method under the policy, the cloud service address, the proxy
// (a real microsocks with user name and password), the server list's events and shut-down.

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"

#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Models/Settings/HVProxyPassword.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/HTTPProto/GS/HVDefaultGSURL.h"
#include "ZoduDideruz/ProxyClients/ProxyTestSupport.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

using namespace halvane::test;

namespace {

// The result is a smart pointer, mostly used as a temporary that lives until the end of the
// statement. Keep it in a YSmartPtr when the string must outlive that statement, as
// NotificationCounter does with its name.
YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}
// A null string becomes the text "<null>", so a comparison against it fails with readable output
// instead of dereferencing null, and a missing value stays distinct from an empty one.
std::string utf8(const YString* text)
{
    return text ? std::string(text->UTF8String()) : std::string("<null>");
}

using halvane::test::shell::SwitchablePolicy;

// Counts the posts of one notification name.
class NotificationCounter : public YObject {
public:
    // Registers for the name with a null sender, and the destructor withdraws with the same pair,
    // so a post made after the counter is gone is not delivered to it. A counter sees only what is
    // posted after its construction, so create it just before the action under test.
    explicit NotificationCounter(const char* name) : name_(str(name))
    {
        YNotificationCenter::defaultCenter()->addObserver(
            YMakeSelectorMethod(this, &NotificationCounter::received), name_, nullptr);
    }
    ~NotificationCounter() override
    {
        YNotificationCenter::defaultCenter()->removeObserver(this, name_, nullptr);
    }
    void received(YNotification*) { ++count; }
    int count = 0;

private:
    YSmartPtr<YString> name_;
};

// The fixture's dispatcher is built but not initialised, because init reads the settings, the
// keychain and the files in the data folder: a test prepares those first and then calls init
// itself. Tests that walk a table of start conditions make a dispatcher of their own for each row
// and terminate it before the next row.
class DispatcherTest : public testing::Test {
protected:
    // The settings object is shared, so the keys that steer init are removed first; otherwise a
    // "sync.hvcloud" or a proxy type stored by one test could decide how the next one starts. The
    // recording keychain goes in here because it must be in place before init looks up the proxy
    // password.
    void SetUp() override
    {
        SwitchablePolicy::install();
        fake_ = HVFakeBackend::install();
        settings_ = YAppSettings::sharedSettings();
        for (const char* key : {"syncMethod", "gsURL", "proxyType", "proxyHost", "proxyPort", "proxyUsername",
                                "proxyPassword", "isCloudKeychainEnabled"})
            settings_->removeObjectForKey(str(key));
        dispatcher_->setKeychain(keychain_);
    }
    // This also runs after tests that never called init and after tests that already called
    // terminate themselves, so terminate has to accept both. The current proxy settings are global
    // state, not part of the dispatcher, and are cleared here so that later tests do not connect
    // through a proxy whose server has ended.
    void TearDown() override
    {
        dispatcher_->terminate();
        YProxySettings::setCurrentSettings(nullptr);
    }

    std::string dataFolder() const { return testHome() + "/.local/share/Halvane Zull"; }
    // The count includes the program name at index 0, as in main. The default therefore stands for
    // a start without any arguments.
    void init(std::vector<const char*> argv = {"halvane"})
    {
        dispatcher_->init(int(argv.size()), argv.data());
    }
    // Lets a test put files in the data folder before init has made it. mkdir creates one level
    // per call, so the parents come first, and its result is ignored because the folder may
    // already exist. Writing the same name again replaces the content. A subfolder inside the name
    // is not created here.
    void writeFile(const std::string& name, const std::string& bytes)
    {
        mkdir((testHome() + "/.local").c_str(), 0700);
        mkdir((testHome() + "/.local/share").c_str(), 0700);
        mkdir(dataFolder().c_str(), 0700);
        std::ofstream(dataFolder() + "/" + name, std::ios::binary) << bytes;
    }

    YSmartPtr<HVFakeBackend> fake_;
    YSmartPtr<YAppSettings> settings_;
    YSmartPtr<server_list_test::RecordingKeychain> keychain_ = YMake<server_list_test::RecordingKeychain>();
    YSmartPtr<HVDispatcher> dispatcher_ = YMake<HVDispatcher>();
};

// Keeps the permission, set-id and sticky bits and drops the file type: a private folder's 040700
// becomes 0700. When stat fails the result is mode_t(-1), which the history test uses as the sign
// that a file is not there yet.
mode_t modeOf(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

} // namespace

TEST_F(DispatcherTest, IsTheFactorysSharedDispatcher)
{
    YSmartPtr<HVDispatcher> shared = HVDispatcher::instance();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared.get(), HVDispatcher::instance().get());
}

TEST_F(DispatcherTest, InitMakesThePrivateFoldersAndStartsTheServerListWithTheQueuedArguments)
{
    // The capture has to exist before init, since the line it looks for is logged while init runs.
    LogCapture log;
    init({"halvane", "vnc://127.0.0.1:5901", "--log-level=debug"});
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelInfo, "initializing."));
    EXPECT_EQ(modeOf(dataFolder()), 0700u);
    EXPECT_EQ(modeOf(dataFolder() + "/screenshots"), 0700u);
    EXPECT_EQ(modeOf(dataFolder() + "/sshKeys"), 0700u);
    ASSERT_TRUE(dispatcher_->serverList());
    EXPECT_TRUE(dispatcher_->serverList()->isStarted());
    EXPECT_FALSE(dispatcher_->hasStoredServers());
    // The arguments wait, as one list, for the start-up decision.
    ASSERT_EQ(dispatcher_->delayedArguments()->count(), 1u);
    YSmartPtr<YArray> queued = dispatcher_->delayedArguments()->objectAtIndexAs<YArray>(0);
    ASSERT_TRUE(queued);
    // Three words went in and two are queued: the program name is dropped, the link moves to index
    // 0 and the option stays behind it as an ordinary word.
    ASSERT_EQ(queued->count(), 2u);
    EXPECT_EQ(utf8(queued->objectAtIndexAs<YString>(0)), "vnc://127.0.0.1:5901");
    EXPECT_FALSE(dispatcher_->delayedArgumentsProcessed());
    dispatcher_->finishStartup();
    EXPECT_TRUE(dispatcher_->delayedArgumentsProcessed());
}

// The settings store says its file could not be written: the user reads why, and that the change waits.
TEST_F(DispatcherTest, SettingsThatCannotBeWrittenAreToldInWords)
{
    init({"halvane"});
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setObjectForKey(YNumber::numberWithInt(kYResultFileNoSpace), str("result"));
    // The name is compared by its text, and only the "not written" post carries the result
    // dictionary from which the alert takes its reason; the "written again" post has none.
    auto post = [&](const char* name) {
        YNotificationCenter::defaultCenter()->postNotificationName(str(name), nullptr, name == std::string(
                                                                       YAppSettings::kNotWrittenNotification)
                                                                       ? info.get()
                                                                       : nullptr);
    };
    // Dispatchers of earlier tests that were never ended still listen: count this one's part.
    const size_t before = fake_->alerts().size();
    post(YAppSettings::kNotWrittenNotification);
    // The number of dispatchers that answered one post, this test's own among them. The later
    // checks are multiples of it: with told at 3, the alerts grow by 3 on the first post, by 0 on
    // the repeat, and by 3 again after a successful write.
    const size_t told = fake_->alerts().size() - before;
    ASSERT_GE(told, 1u);
    EXPECT_EQ(fake_->alerts().back().message, "Settings not saved");
    // rfind with position 0 can match only at the very start, so a result of 0 means the text
    // begins with this sentence; what follows it is left open.
    EXPECT_EQ(fake_->alerts().back().informative.rfind("The settings could not be written: the disk is full. The "
                                                       "changes are kept",
                                                       0),
              0u)
        << fake_->alerts().back().informative;
    // Not again while the writes keep failing; again once one succeeded in between.
    post(YAppSettings::kNotWrittenNotification);
    EXPECT_EQ(fake_->alerts().size(), before + told);
    post(YAppSettings::kWrittenAgainNotification);
    post(YAppSettings::kNotWrittenNotification);
    EXPECT_EQ(fake_->alerts().size(), before + 2 * told);
    dispatcher_->terminate();
    post(YAppSettings::kWrittenAgainNotification);
    post(YAppSettings::kNotWrittenNotification);
    // The terminated dispatcher is silent while the others still speak, so the last round adds
    // told - 1. With told at 3 the total is before + 3 + 3 + 2, which is before + 3 * 3 - 1.
    EXPECT_EQ(fake_->alerts().size(), before + 3 * told - 1) << "no alert once the program is quitting";
}

// A setting changed in a window (Preferences) that cannot be written is told on that window, as a
// sheet, even when it was told already elsewhere (at start, with no window yet); once in each window.
TEST_F(DispatcherTest, SettingsThatCannotBeWrittenAreToldOnTheWindowOfTheChange)
{
    init({"halvane"});
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setObjectForKey(YNumber::numberWithInt(kYResultFileAccessDenied), str("result"));
    auto notWritten = [&] {
        YNotificationCenter::defaultCenter()->postNotificationName(str(YAppSettings::kNotWrittenNotification), nullptr,
                                                                   info.get());
    };
    // Dispatchers of earlier tests that were never ended still listen (and tell in panels): this
    // one's sheets are those on the windows of this test.
    auto sheetsOn = [&](const HVUIWindow* window) {
        // Counting by window pointer leaves out the panels of other dispatchers, which carry no
        // sheet on these windows. The windows must stay alive while their records are counted,
        // since only the address is compared.
        return std::count_if(fake_->alerts().begin(), fake_->alerts().end(),
                             [&](const HVFakeAlertRecord& alert) { return alert.sheet && alert.window == window; });
    };
    notWritten();
    ASSERT_FALSE(fake_->alerts().empty());
    EXPECT_FALSE(fake_->alerts().back().sheet) << "no window: a panel";

    YSmartPtr<HVUIWindow> preferences = YMake<HVUIWindow>(YRect{100, 100, 500, 300});
    preferences->setTitle(str("Preferences"));
    preferences->makeKeyAndOrderFront();
    // The sheet is expected on the key window, so this is checked first: if the window had not
    // become key, the counts below would fail for a reason that has nothing to do with the
    // settings alert.
    ASSERT_EQ(HVApplication::shared()->keyWindow(), preferences.get());
    notWritten();
    ASSERT_EQ(sheetsOn(preferences.get()), 1);
    EXPECT_EQ(fake_->alerts().back().message, "Settings not saved");
    EXPECT_EQ(fake_->alerts().back().informative.rfind("The settings could not be written: permission was denied.", 0),
              0u)
        << fake_->alerts().back().informative;
    // The sheet is answered before the next post, so the count staying at 1 shows that the window
    // was remembered as told, not merely that a sheet was still up on it.
    fake_->answerAlertSheet(0);
    notWritten();
    EXPECT_EQ(sheetsOn(preferences.get()), 1) << "once in each window";

    // A second window takes over as key window and gets its own sheet, although the first was told
    // already: the memory is kept per window and not once for the whole program.
    YSmartPtr<HVUIWindow> list = YMake<HVUIWindow>(YRect{0, 0, 500, 300});
    list->makeKeyAndOrderFront();
    notWritten();
    EXPECT_EQ(sheetsOn(list.get()), 1);
    fake_->answerAlertSheet(0);
    list->close();
    preferences->close();
}

TEST_F(DispatcherTest, AnEmptyCommandLineQueuesNothing)
{
    // The default argument list holds just the program name, which is not queued. The queue is
    // then really empty and does not hold one empty list.
    init();
    EXPECT_EQ(dispatcher_->delayedArguments()->count(), 0u);
}

TEST_F(DispatcherTest, HistoryIsReadOnlyFromAnArray)
{
    // The list keeps only recent UIDs that name stored entries.
    writeFile("history.plist", "");
    // writeFile makes the data folder but nothing below it. The empty history file written just
    // before has already created the parent that this call needs.
    mkdir((dataFolder() + "/servers").c_str(), 0700);
    // Recent UIDs count only when a stored entry has them, so both entries are written as server
    // files first. Without them the valid array would also give 0, and the table could not tell a
    // good file from a bad one.
    for (const char* uid : {"uid-1", "uid-2"}) {
        YSmartPtr<RFBServerSettings> entry =
            RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str(uid), str("host.local"));
        entry->setServerUid(str(uid));
        YSmartPtr<YData> data = entry->sharedKeysData();
        writeFile(std::string("servers/") + uid + ".hvserver",
                  std::string(reinterpret_cast<const char*>(data->bytes()), data->length()));
    }
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    uids->addObject(str("uid-1"));
    uids->addObject(str("uid-2"));
    YSmartPtr<YData> array = YPropertyListWriter::binaryDataWithObject(uids);
    const std::string arrayBytes(reinterpret_cast<const char*>(array->bytes()), array->length());
    YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
    dictionary->setObjectForKey(str("uid-1"), str("0"));
    YSmartPtr<YData> dict = YPropertyListWriter::binaryDataWithObject(dictionary);
    // The truncated row loses 5 bytes of the trailer that ends a binary property list, so it
    // cannot be parsed. The dictionary row is a well-formed list with the wrong root type. Either
    // way the expected result is an empty history.
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t expected;
    } cases[] = {{"array", arrayBytes, 2},
                 {"truncated", arrayBytes.substr(0, arrayBytes.size() - 5), 0},
                 {"garbage", "not a property list at all", 0},
                 {"dictionary", std::string(reinterpret_cast<const char*>(dict->bytes()), dict->length()), 0},
                 {"empty", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("history.plist", c.bytes);
        YSmartPtr<HVDispatcher> dispatcher = YMake<HVDispatcher>();
        dispatcher->setKeychain(keychain_);
        const char* argv[] = {"halvane"};
        dispatcher->init(1, argv);
        ASSERT_TRUE(dispatcher->serverList());
        // A bad or empty history file must still give a list object with no entries, not null, so
        // the count below can be read in all five rows.
        ASSERT_TRUE(dispatcher->serverList()->recentServers());
        EXPECT_EQ(dispatcher->serverList()->recentServers()->count(), c.expected);
        dispatcher->terminate();
    }
}

TEST_F(DispatcherTest, CloudSyncOnlyForTheCloudMethodAndOnlyWhenThePolicyAllowsIt)
{
    // Only the exact text "sync.hvcloud" together with the policy's permission gives 3. A missing
    // value, the folder method, a refusal by policy and the same word in capitals all give 0, so
    // the comparison is case-sensitive.
    struct Case {
        const char* stored;
        bool allowed;
        int32_t expected;
    } cases[] = {{nullptr, true, 0},
                 {"sync.folder", true, 0},
                 {"sync.hvcloud", true, 3},
                 {"sync.hvcloud", false, 0},
                 {"SYNC.HVCLOUD", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        settings_->setOrRemoveObjectForKey(c.stored ? str(c.stored) : nullptr, str("syncMethod"));
        // Set before init, because the method is settled there from the stored value and the
        // policy together.
        SwitchablePolicy::now.cloudAllowed = c.allowed;
        LogCapture log;
        YSmartPtr<HVDispatcher> dispatcher = YMake<HVDispatcher>();
        dispatcher->setKeychain(keychain_);
        const char* argv[] = {"halvane"};
        dispatcher->init(1, argv);
        EXPECT_EQ(dispatcher->syncMethod(), c.expected);
        EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug,
                                 std::string("stored sync method: ") + (c.stored ? c.stored : "NULL") + "."));
        EXPECT_EQ(log.contains("Dispatcher", kYLogLevelInfo, "cloud sync method is disabled by policy."),
                  !c.allowed);
        dispatcher->terminate();
    }
}

TEST_F(DispatcherTest, AMissingOrUnparsableServiceAddressIsResetBeforeTheServerListExists)
{
    struct Case {
        const char* stored;
        const char* expected;
    } cases[] = {{nullptr, kHVDefaultGSURL},
                 {"", kHVDefaultGSURL},
                 {"::::", kHVDefaultGSURL},
                 {"https://gs.example.invalid", "https://gs.example.invalid"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        settings_->setOrRemoveObjectForKey(c.stored ? str(c.stored) : nullptr, str("gsURL"));
        LogCapture log;
        YSmartPtr<HVDispatcher> dispatcher = YMake<HVDispatcher>();
        dispatcher->setKeychain(keychain_);
        const char* argv[] = {"halvane"};
        dispatcher->init(1, argv);
        // This compares pointers, not text: the rows that expect a reset hold kHVDefaultGSURL
        // itself. A new row for the default address should use the constant too and not spell the
        // address out.
        const bool reset = c.expected == kHVDefaultGSURL;
        EXPECT_EQ(log.contains("Dispatcher", kYLogLevelWarn, "bad GS URL, resetting."), reset);
        EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelDebug, std::string("GS URL: ") + c.expected + "."));
        // Both places are checked: the setting was rewritten, and the server list was given the
        // corrected address. A reset made after the list had taken its address would pass the
        // first check and fail the second.
        EXPECT_EQ(utf8(YAppSettings::stringForKey(settings_, str("gsURL"))), c.expected);
        EXPECT_EQ(utf8(dispatcher->serverList()->cloudServerURL()), c.expected);
        dispatcher->terminate();
    }
}

TEST_F(DispatcherTest, ProxyTypeTwoSendsLaterConnectionsThroughTheSocksProxyWithTheKeychainPassword)
{
    HALVANE_REQUIRE_TOOL("microsocks");
    proxy::BannerServer destination;
    TestDaemon microsocks("microsocks");
    const int port = freeLoopbackPort();
    // start returns an empty string on success and otherwise the reason, which the assertion
    // prints. The password contains a space, so it also shows that the value is passed on whole.
    ASSERT_EQ(microsocks.start({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port), "-u", "tester",
                                "-P", "pass word"},
                               port),
              "");
    YAppSettings::setIntForKey(settings_, 2, str("proxyType"));
    settings_->setObjectForKey(str("127.0.0.1"), str("proxyHost"));
    YAppSettings::setIntForKey(settings_, port, str("proxyPort"));
    settings_->setObjectForKey(str("tester"), str("proxyUsername"));
    // The keychain item wins over an old settings value.
    settings_->setObjectForKey(str("stale"), str("proxyPassword"));
    // 9 is the length of "pass word" without the closing zero byte; a length of 10 would make that
    // byte part of the password and the proxy would refuse it.
    YSmartPtr<YData> secret = YData::dataWithBytes("pass word", 9);
    ASSERT_EQ(keychain_->setPassword(secret, str(HVProxyPassword::kKeychainName)), 0);
    init();

    YSmartPtr<YProxySettings> current = YProxySettings::currentSettings();
    ASSERT_TRUE(current);
    EXPECT_FALSE(current->isSystemSettings());
    YSmartPtr<YProxyInfo> proxy = current->proxyForScheme(str("tcp"));
    ASSERT_TRUE(proxy);
    EXPECT_EQ(utf8(proxy->type()), "socks");
    EXPECT_EQ(utf8(current->proxyForScheme(str("https"))->host()), "127.0.0.1");
    // The description never shows the user name or the password.
    EXPECT_EQ(utf8(proxy->description()).find("pass word"), std::string::npos);
    EXPECT_EQ(utf8(proxy->description()).find("tester"), std::string::npos);

    proxy::Connection connection;
    connection.connector->setProxySettings(proxy);
    // The proxy was started with a user name and password, so the banner arrives through it only
    // when both were sent correctly. The "stale" value from the settings would be refused here.
    ASSERT_EQ(connection.run(false, "127.0.0.1", destination.port()), 0);
    EXPECT_EQ(connection.read(std::strlen(proxy::kBanner)), proxy::kBanner);
}

TEST_F(DispatcherTest, TheProxyPasswordFallsBackToTheOldSettingsKeyOnly)
{
    // Three states in turn: nothing stored gives null, the settings value alone gives "old", and
    // once the keychain holds an item that one is returned although the settings value is still
    // there.
    EXPECT_FALSE(HVProxyPassword::storedPassword(keychain_, settings_));
    settings_->setObjectForKey(str("old"), str("proxyPassword"));
    EXPECT_EQ(utf8(HVProxyPassword::storedPassword(keychain_, settings_)), "old");
    YSmartPtr<YData> secret = YData::dataWithBytes("new", 3);
    ASSERT_EQ(keychain_->setPassword(secret, str(HVProxyPassword::kKeychainName)), 0);
    EXPECT_EQ(utf8(HVProxyPassword::storedPassword(keychain_, settings_)), "new");
}

TEST_F(DispatcherTest, OtherProxyTypesInstallTheSystemsSettingsOrNone)
{
    struct Case {
        int32_t type;
        bool system;
        bool any;
    } cases[] = {{1, true, true}, {0, false, false}, {3, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A SOCKS proxy is installed before each row, so the null expected for types 0, 3 and -1
        // proves that init removed it, not just that none had been set.
        YProxySettings::installForProxyType(2, str("127.0.0.1"), 1080, nullptr, nullptr);
        YAppSettings::setIntForKey(settings_, c.type, str("proxyType"));
        YSmartPtr<HVDispatcher> dispatcher = YMake<HVDispatcher>();
        dispatcher->setKeychain(keychain_);
        const char* argv[] = {"halvane"};
        dispatcher->init(1, argv);
        YSmartPtr<YProxySettings> current = YProxySettings::currentSettings();
        EXPECT_EQ(bool(current), c.any);
        if (current) EXPECT_EQ(current->isSystemSettings(), c.system);
        dispatcher->terminate();
    }
}

TEST_F(DispatcherTest, HistoryChangesRewriteTheHistoryFile)
{
    HALVANE_REQUIRE_TOOL("python3");
    init();
    YSmartPtr<YMutableArray> history = YMutableArray::array();
    // The UIDs are added in reverse alphabetical order on purpose for the check below: the file
    // must keep the order it was given, and a sorted one would read back differently.
    history->addObject(str("uid-b"));
    history->addObject(str("uid-a"));
    dispatcher_->serverList()->onRecentServersChanged.call(dispatcher_->serverList(), history);
    const std::string path = dataFolder() + "/history.plist";
    // The file may appear only after the run loop has turned, so wait until stat finds it before
    // reading.
    ASSERT_TRUE(pumpUntil([&] { return modeOf(path) != mode_t(-1); }));
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(
        trimmed(runPython("import plistlib,sys\nprint(plistlib.load(open(sys.argv[1],\"rb\")))", bytes)),
        "['uid-b', 'uid-a']");
}

TEST_F(DispatcherTest, WithoutADataFolderTheHistoryIsNotStored)
{
    // A file where the data folder's parent belongs leaves the program without a data folder.
    const std::string blocked = testHome() + "/blocked";
    std::ofstream(blocked) << "in the way";
    // The path runs through a regular file, so no folder can be created below it. It must be set
    // before init, which works out the data folder.
    setenv("XDG_DATA_HOME", (blocked + "/share").c_str(), 1);
    init();
    EXPECT_FALSE(dispatcher_->applicationDataFolder());
    LogCapture log;
    dispatcher_->historyUpdated(dispatcher_->serverList(), YMutableArray::array());
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelWarn, "no app folder path."));
}

TEST_F(DispatcherTest, TunnelListChangesPostTheNotification)
{
    init();
    YSmartPtr<NotificationCounter> counter = YMake<NotificationCounter>("tunnelListChanged");
    dispatcher_->serverList()->onSSHServersChanged.call(dispatcher_->serverList());
    dispatcher_->serverList()->onRDGatewaysChanged.call(dispatcher_->serverList());
    // Two different list events post the same notification, one each, so the count must reach 2.
    // The posts may come later than the calls, hence the wait.
    EXPECT_TRUE(pumpUntil([&] { return counter->count == 2; }));
}

TEST_F(DispatcherTest, ACloudStorageErrorFallsBackToTheFolderAndTellsTheUser)
{
    // The cloud method is stored before init so that "sync.folder" below is a real change made by
    // the error handler and not the value the test began with.
    settings_->setObjectForKey(str("sync.hvcloud"), str("syncMethod"));
    init();
    YSmartPtr<NotificationCounter> counter = YMake<NotificationCounter>("HVAppSettingsChanged");
    LogCapture log;
    dispatcher_->serverList()->onCloudStorageError.call(dispatcher_->serverList(), str("quota exceeded"));
    ASSERT_TRUE(pumpUntil([&] { return !fake_->alerts().empty(); }));
    EXPECT_TRUE(log.contains("Dispatcher", kYLogLevelWarn, "cloud storage error: [quota exceeded]."));
    EXPECT_EQ(utf8(YAppSettings::stringForKey(settings_, str("syncMethod"))), "sync.folder");
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(fake_->alerts().back().message, "Cloud storage error");
    EXPECT_EQ(fake_->alerts().back().informative, "quota exceeded");
    EXPECT_EQ(fake_->alerts().back().buttons, (std::vector<std::string>{"OK"}));
}

// A keyring that went away while a computer was saved: the user is told, by the computer's name.
TEST_F(DispatcherTest, APasswordTheKeyringDidNotTakeIsToldToTheUser)
{
    init();
    YSmartPtr<RFBServerSettings> entry = RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("Desk"), str("h"));
    dispatcher_->serverList()->onCredentialsNotSaved.call(dispatcher_->serverList(), entry.get());
    ASSERT_TRUE(pumpUntil([&] { return !fake_->alerts().empty(); }));
    EXPECT_EQ(fake_->alerts().back().message, "Password not saved");
    EXPECT_NE(fake_->alerts().back().informative.find("\u201CDesk\u201D"), std::string::npos) << fake_->alerts().back().informative;
}

TEST_F(DispatcherTest, OnlyTheBadCloudKeychainStatesTurnItOff)
{
    // The message doubles as the flag: a row with one expects the setting off, one notification
    // and one alert, a row without expects none of these. State 6 lies between the two bad ones,
    // so a check for the range 5 to 7 would fail.
    struct Case {
        int32_t state;
        const char* message;
    } cases[] = {
        {5,
         "Password was changed externally. Please go to Halvane settings and reenable cloud keychain sync."},
        {7, "You're using newer version of Halvane cloud keychain on the other device(s). Please upgrade "
            "Halvane"},
        {0, nullptr},
        {6, nullptr},
        {8, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Switched on again in each row, because a bad state in an earlier row has turned it off.
        YAppSettings::setBoolForKey(settings_, true, str("isCloudKeychainEnabled"));
        YSmartPtr<NotificationCounter> counter = YMake<NotificationCounter>("HVAppSettingsChanged");
        const size_t alertsBefore = fake_->alerts().size();
        dispatcher_->cloudKeychainStateChanged(c.state);
        EXPECT_EQ(YAppSettings::boolForKey(settings_, str("isCloudKeychainEnabled")), !c.message);
        EXPECT_EQ(counter->count, c.message ? 1 : 0);
        ASSERT_EQ(fake_->alerts().size(), alertsBefore + (c.message ? 1 : 0));
        if (c.message) {
            EXPECT_EQ(fake_->alerts().back().message, "Halvane Cloud Keychain");
            EXPECT_EQ(fake_->alerts().back().informative, c.message);
        }
    }
}

// A cloud keychain stand-in in a fixed state.
class FixedStateKeychain : public YObject, public MKeychainCloud {
    // Only state() varies, set by the constructor; the other methods give fixed answers that the
    // interface requires.
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit FixedStateKeychain(YKeychainCloudState state) : state_(state) {}
    void setStorage(YCloudFileStorage*, const YString*) override {}
    YKeychainCloudState state() override { return state_; }
    bool hasPassword() override { return true; }
    YResult setPassword(const YString*, bool) override { return 0; }
    bool checkPassword(const YString*) override { return false; }
    YResult changePassword(const YString*) override { return -1; }
    YResult deleteAllCloudItems() override { return -1; }
    int64_t itemCount() override { return -1; }

private:
    YKeychainCloudState state_;
};

TEST_F(DispatcherTest, TheServerListsCloudKeychainReportsItsStates)
{
    init();
    YAppSettings::setBoolForKey(settings_, true, str("isCloudKeychainEnabled"));
    YSmartPtr<FixedStateKeychain> synchronised = YMake<FixedStateKeychain>(kYKeychainCloudStateSynchronized);
    dispatcher_->serverList()->cloudKeychain()->stateChanged.call(synchronised.get());
    // A good state has no visible effect to wait for, so queued work is run first; without this
    // the check could pass before the report had been handled.
    pumpPending();
    EXPECT_TRUE(YAppSettings::boolForKey(settings_, str("isCloudKeychainEnabled")));
    const size_t alertsBefore = fake_->alerts().size();
    YSmartPtr<FixedStateKeychain> newer = YMake<FixedStateKeychain>(kYKeychainCloudStateNewerVersion);
    dispatcher_->serverList()->cloudKeychain()->stateChanged.call(newer.get());
    ASSERT_TRUE(pumpUntil([&] { return fake_->alerts().size() > alertsBefore; }));
    EXPECT_FALSE(YAppSettings::boolForKey(settings_, str("isCloudKeychainEnabled")));
    EXPECT_EQ(fake_->alerts().back().message, "Halvane Cloud Keychain");
}

TEST_F(DispatcherTest, HubPageTitlesFollowTheTable)
{
    const std::pair<const char*, const char*> cases[] = {{"reports/overview", "Overview"},
                                                         {"manage/actions", "Actions"},
                                                         {"manage/launcher", "Launch"},
                                                         {"manage/other", "manage/other"},
                                                         {"", ""}};
    // A path that is not in the table is its own title, so "manage/other" comes back unchanged and
    // an empty path stays empty. Null gives null, not an empty string.
    for (const auto& [path, title] : cases)
        EXPECT_EQ(utf8(HVDispatcher::hubPageTitle(str(path))), title) << path;
    EXPECT_FALSE(HVDispatcher::hubPageTitle(nullptr));
}

TEST_F(DispatcherTest, TerminateDropsEveryConnectionFromTheFrontInOrder)
{
    init();
    for (const char* name : {"first", "second", "third"})
        dispatcher_->addConnection(str(name));
    dispatcher_->multiViewerControllers()->addObject(str("viewer"));
    // Started after the connections were added, so the log holds what shutting down writes and
    // nothing from the preparation.
    LogCapture log;
    dispatcher_->terminate();
    EXPECT_TRUE(dispatcher_->isTerminating());
    EXPECT_EQ(dispatcher_->connections()->count(), 0u);
    EXPECT_EQ(dispatcher_->multiViewerControllers()->count(), 0u);
    // The server list is gone after terminate, so code that can run during or after shutdown has
    // to expect null here.
    EXPECT_FALSE(dispatcher_->serverList());
    std::vector<std::string> lines;
    for (const LogRecord& record : log.records())
        if (record.tag == "Dispatcher") lines.push_back(record.message);
    // The whole sequence is compared, so a further line under this tag or a changed order fails as
    // well. Viewers of several sessions are closed before the connections are dropped.
    const std::vector<std::string> expected = {"terminating.", "closing all multiviewers.",
                                               "dropping all connections."};
    EXPECT_EQ(lines, expected);
}
