// The vendor's message of the day against an HTTPS stub of the service: the check's multipart
// fields in order, a message opened in the browser stand-in and marked by how that went, the
// replies that open nothing, and the one-request-at-a-time and one-mark-at-a-time rules.

#include "Client/Desktop/Sources/Shell/HVNotificator.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelperLinux.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionManager.h"
#include "ZoduDideruz/JSON/YJSON.h"
#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingXdgOpen.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace halvane::test;

// The longest that one wait may take; the waits end as soon as their condition holds.
constexpr double kWait = 60.0;

// A missing string reads as empty, so comparing a query key that is not there fails the
// expectation instead of crashing.
std::string utf8(const YString* text)
{
    return text && text->UTF8String() ? text->UTF8String() : std::string();
}

// One request the stub recorded.
struct StubRequest {
    // The path tells a check from a mark, which arrive in the same log.
    std::string path;
    // name, content type, value
    std::vector<std::vector<std::string>> fields;
    // The value of the first part with that name. "<absent>" keeps a part that was never sent
    // apart from one sent empty.
    std::string field(const std::string& name) const
    {
        for (const auto& f : fields)
            if (f[0] == name) return f[2];
        return "<absent>";
    }
    // Keeps the order of arrival, so comparing the result checks the order of the parts as well as
    // their names.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& f : fields) found.push_back(f[0]);
        return found;
    }
};

// Each test has its own stub process and its own notificator instead of the shared instance. The
// test steers the stub through script.json, written by reply(), and reads back what arrived from
// requests.log through requests(). That log grows through the whole test, so the expected counts
// are running totals.
class NotificatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE_PKI();
        // The connection manager is shared by the whole process, so its entries are dropped before
        // and after each test to keep one stub's connections from reaching the next test.
        YHTTPConnectionManager::sharedManager()->removeAllEntries();
        // The notificator speaks only https, so the test authority must be trusted before the
        // first request reaches the stub.
        trust_ = std::make_unique<tls::TrustTestCA>();
        const std::string stub = (sourceFolder(__FILE__) / "../../../../Tests/Notifications/notification_stub.py").string();
        // An empty string from start() means the stub is running; anything else is shown as the
        // failure.
        ASSERT_EQ(daemon_.start({"python3", stub, tls::pki("good.pem"), tls::pki("leaf.key")}, 0), "");
        notificator_ = YMake<HVNotificator>();
        notificator_->setServiceURL(YStr(("https://127.0.0.1:" + std::to_string(daemon_.port())).c_str()));
    }
    void TearDown() override
    {
        // The appearance is global and the first test turns it dark; left so, later page addresses
        // would carry "flavor".
        HVAppearance::setDark(false);
        // Released here so that a mark still under way is cancelled by the destructor while the
        // stub is alive.
        notificator_ = nullptr;
        YHTTPConnectionManager::sharedManager()->removeAllEntries();
    }
    // Both arguments are pasted in as raw JSON objects, for example {"check": {"body": "x::GET
    // 42,640,480"}, "mark": {"body": "ok"}}. The mark's body needs no "::", since markReplied does
    // not parse it.
    void reply(const std::string& check, const std::string& mark = R"({"body": "ok"})")
    {
        daemon_.writeFile("script.json", R"({"check": )" + check + R"(, "mark": )" + mark + "}");
    }
    // Waits for at least the given number of requests and returns all recorded so far, the earlier
    // ones included. After a timeout the list is shorter, so callers check its size before
    // indexing.
    std::vector<StubRequest> requests(size_t count) const
    {
        std::vector<StubRequest> found;
        daemon_.waitForContent("requests.log", [&](const std::string& content) {
            // The predicate gets the whole log each time, so the list is rebuilt; otherwise
            // earlier requests would be counted twice.
            found.clear();
            std::istringstream lines(content);
            for (std::string line; std::getline(lines, line);) {
                YSmartPtr<YObject> parsed;
                // A line that does not parse, such as one only partly written, is passed over and
                // read again with the next content.
                if (YJSON::parse(YStr(line.c_str()), &parsed) != 0) continue;
                YDictionary* entry = YCastPtr<YDictionary>(parsed.get());
                StubRequest request{utf8(entry->stringForKey(YStr("path"))), {}};
                YSmartPtr<YArray> fields = entry->arrayForKey(YStr("fields"));
                for (uint64_t i = 0; fields && i < fields->count(); ++i) {
                    YArray* f = YCastPtr<YArray>(fields->objectAtIndex(i));
                    std::vector<std::string> texts;
                    for (uint64_t j = 0; f && j < f->count(); ++j) texts.push_back(utf8(YCastPtr<YString>(f->objectAtIndex(j))));
                    request.fields.push_back(texts);
                }
                found.push_back(request);
            }
            return found.size() >= count;
        }, kWait);
        return found;
    }
    // Checks and waits until the exchange is over.
    void check()
    {
        // One wait covers both requests: checkReplied starts the mark before it returns, so the
        // notificator is not seen idle between the two.
        notificator_->checkForMessages();
        ASSERT_TRUE(pumpUntil([&] { return !notificator_->isActive(); }, kWait));
    }

    std::unique_ptr<tls::TrustTestCA> trust_;
    TestDaemon daemon_{"notifications"};
    YSmartPtr<HVNotificator> notificator_;
};

TEST_F(NotificatorTest, TheCheckPostsItsFieldsAndAMessageOpensInTheBrowserAndIsMarkedClosed)
{
    RecordingXdgOpen browser;
    reply(R"({"body": "x::GET 42,640,480"})");
    check();
    // Two requests for one message: the check, then the mark.
    std::vector<StubRequest> sent = requests(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].path, "/notifications-v1/check");
    EXPECT_EQ(sent[0].names(), (std::vector<std::string>{"cid", "appid", "ver", "build", "lang"}));
    for (const auto& f : sent[0].fields) EXPECT_EQ(f[1], "text/plain; charset=utf-8") << f[0];
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    const std::string cid = utf8(YDeviceInfo::sharedInfo()->deviceUID());
    EXPECT_EQ(sent[0].field("cid"), cid);
    EXPECT_EQ(sent[0].field("appid"), utf8(helper->bundleIdentifier()));
    EXPECT_EQ(sent[0].field("ver"), utf8(helper->shortVersion()));
    EXPECT_EQ(sent[0].field("build"), utf8(helper->buildNumber()));
    EXPECT_FALSE(sent[0].field("lang").empty());

    const std::string opened = browser.calls();
    const std::string base = utf8(notificator_->serviceURL()) + "/notifications-v1/get?";
    // Finding the base at position 0 proves that it is a prefix, which the substr below relies on.
    ASSERT_EQ(opened.rfind(base, 0), 0u) << opened;
    // The recorded call has one more character after the address, and the extra -1 drops it from
    // the query.
    YSmartPtr<YMutableDictionary> query =
        YURL::dictionaryFromQueryString(YStr(opened.substr(base.size(), opened.size() - base.size() - 1).c_str()));
    EXPECT_EQ(utf8(query->stringForKey(YStr("cid"))), cid);
    EXPECT_EQ(utf8(query->stringForKey(YStr("msgid"))), "42");
    // A missing "t" reads as 0 through atoll and fails here too.
    EXPECT_GT(std::atoll(utf8(query->stringForKey(YStr("t"))).c_str()), 1700000000);
    EXPECT_FALSE(query->stringForKey(YStr("flavor")));

    ASSERT_TRUE(pumpUntil([&] { return !notificator_->isActive(); }, kWait));
    EXPECT_EQ(sent[1].path, "/notifications-v1/mark");
    EXPECT_EQ(sent[1].names(), (std::vector<std::string>{"cid", "msgid", "action"}));
    EXPECT_EQ(sent[1].field("msgid"), "42");
    EXPECT_EQ(sent[1].field("action"), "close");
    // The reply to the mark clears the flag, although the message ID stays.
    EXPECT_FALSE(notificator_->isMarked());

    // In the dark appearance the page comes dark.
    HVAppearance::setDark(true);
    // The same message 42 opens a second time, as the notificator does not remember which ones it
    // has shown; this adds two requests to the first two.
    check();
    ASSERT_EQ(requests(4).size(), 4u);
    EXPECT_NE(browser.calls().find("flavor=dark"), std::string::npos);
}

// A platform helper of the test's own: it names the application its own way and no browser starts
// for it.
class BrowserlessHelper : public HVPlatformHelperLinux {
public:
    YSmartPtr<YString> bundleIdentifier() override { return YStr("org.example.notified"); }
    YSmartPtr<YString> shortVersion() override { return YStr("9.8"); }
    YSmartPtr<YString> buildNumber() override { return YStr("765"); }
    // Overridden in place of openURL because the base version always answers 0, which would be
    // marked "close".
    YResult openURLInBrowser(const YString* address) override
    {
        asked.push_back(utf8(address));
        return kYResultFail;
    }
    // The addresses offered, in order, so the test can see that the opening was tried exactly
    // once.
    std::vector<std::string> asked;
};

TEST_F(NotificatorTest, WhenNoBrowserStartsTheMessageIsMarkedAsAnError)
{
    reply(R"({"body": "x::GET 7,100,100"})");
    YSmartPtr<BrowserlessHelper> helper = YMake<BrowserlessHelper>();
    // Must come before the check, which reads the application's names from the helper as it builds
    // the request.
    notificator_->setPlatformHelper(helper);
    notificator_->checkForMessages();
    // Waits for the mark to be under way and not for its end; requests(2) then waits until the
    // stub has it.
    ASSERT_TRUE(pumpUntil([&] { return notificator_->isMarked(); }, kWait));
    std::vector<StubRequest> sent = requests(2);
    ASSERT_EQ(sent.size(), 2u);
    // The application as the helper handed in names it, and the message offered to its browser.
    EXPECT_EQ(sent[0].field("appid"), "org.example.notified");
    EXPECT_EQ(sent[0].field("ver"), "9.8");
    EXPECT_EQ(sent[0].field("build"), "765");
    ASSERT_EQ(helper->asked.size(), 1u);
    EXPECT_EQ(helper->asked[0].rfind(utf8(notificator_->serviceURL()) + "/notifications-v1/get?", 0), 0u) << helper->asked[0];
    EXPECT_EQ(sent[1].field("msgid"), "7");
    EXPECT_EQ(sent[1].field("action"), "error");
}

TEST_F(NotificatorTest, RepliesThatAreNotOneGetOfThreeNumbersOpenNothing)
{
    RecordingXdgOpen browser;
    // The 17 characters of a good reply and 70000 spaces make 70017 bytes, above the limit of
    // 65536, so size alone refuses it.
    const std::string large = R"({"body": "x::GET 42,640,480)" + std::string(70000, ' ') + R"("})";
    // Among them: a second "::", a command other than GET, two arguments instead of three, a width
    // that is no number, an empty message ID, no "::" at all, an empty body, and a well-formed
    // body under status 500.
    const std::string cases[] = {
        R"({"body": "a::b::GET 42,640,480"})", R"({"body": "x::PUT 42,640,480"})", R"({"body": "x::GET 42,640"})",
        R"({"body": "x::GET 42,wide,480"})",   R"({"body": "x::GET ,640,480"})",   R"({"body": "no fields"})",
        R"({"hex": "783a3a474554203432ff2c3634302c343830"})", R"({"body": ""})", R"({"status": 500, "body": "x::GET 1,1,1"})",
        large,
    };
    size_t count = 0;
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.substr(0, 60));
        reply(c);
        // A new capture for each case, so that a line logged by an earlier one cannot satisfy the
        // check below.
        LogCapture log;
        check();
        // One request per case: a mark sent for a refused reply would push the total above the
        // count.
        EXPECT_EQ(requests(++count).size(), count);
        // showMessage stores the ID only after every check has passed, so it is still null after
        // all the refusals.
        EXPECT_FALSE(notificator_->messageID());
        // An empty message ID is logged as a warning, the other refusals at debug level.
        EXPECT_TRUE(log.contains("Notificator", kYLogLevelDebug, "invalid server response") ||
                    log.contains("Notificator", kYLogLevelWarn, "invalid server response"));
    }
    EXPECT_EQ(browser.calls(), "");
}

TEST_F(NotificatorTest, OneRequestAtATimeAndASecondMarkWaitsForTheFirstsReply)
{
    RecordingXdgOpen browser;
    reply(R"({"body": "x::GET 42,640,480"})");
    LogCapture log;
    notificator_->checkForMessages();
    // The first call has already filled the slot, so this one returns without sending.
    notificator_->checkForMessages();
    EXPECT_TRUE(log.contains("Notificator", kYLogLevelDebug, "already active."));
    ASSERT_TRUE(pumpUntil([&] { return notificator_->isMarked(); }, kWait));
    // The "close" mark is under way.
    notificator_->markMessage(YStr("again"));
    EXPECT_TRUE(log.contains("Notificator", kYLogLevelDebug, "already marked."));
    ASSERT_TRUE(pumpUntil([&] { return !notificator_->isActive(); }, kWait));
    // Accepted now: the flag was cleared by the reply, and the message ID is still that of the
    // shown message.
    notificator_->markMessage(YStr("again"));
    ASSERT_TRUE(pumpUntil([&] { return !notificator_->isActive(); }, kWait));
    std::vector<StubRequest> sent = requests(3);
    // The check, "close" and the later "again"; the mark refused in between never reached the
    // stub.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].field("action"), "close");
    EXPECT_EQ(sent[2].field("action"), "again");
    // Without a message there is nothing to mark, and without a service nothing to ask.
    YSmartPtr<HVNotificator> fresh = YMake<HVNotificator>();
    fresh->markMessage(YStr("close"));
    EXPECT_TRUE(log.contains("Notificator", kYLogLevelWarn, "no messageID."));
    // This instance still has the built-in address, for which postRequest gives no request, so it
    // stays idle.
    fresh->checkForMessages();
    EXPECT_FALSE(fresh->isActive());
    EXPECT_TRUE(log.contains("Notificator", kYLogLevelDebug, "no notification service."));
}

} // namespace
