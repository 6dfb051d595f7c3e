// The browser sign-in's loopback return: what the listener answers to each kind of request (and
// that only the good return ends the wait), its time-outs on the test clock, the PKCE values; and
// the whole sign-in from the main window through a browser stand-in and the fake cloud service,
// with the checks of the exchange's reply and the tokens reaching the cloud session.

#include "Client/Desktop/Sources/Windows/MainWindow/HVCloudSignIn.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCloudViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/MainWindowTestSupport.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingXdgOpen.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"

#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YURL.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace halvane::test;
using namespace halvane::test::mainwindow;

// The longest a wait may take, in seconds; waits end as soon as their condition holds, so a
// passing test rarely comes near it.
constexpr double kWait = 20.0;

// Every "gsauthTokens" posted, by its sender.
class TokensRecorder : public YObject {
public:
    TokensRecorder()
    {
        // The sender is the reply dictionary itself, unknown beforehand, so the recorder listens
        // by name for any sender.
        YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(this, &TokensRecorder::heard).get(),
                                                          YStr(kHVGSAuthTokensNotification), nullptr);
    }
    // Each test builds its own recorder; without this the notification centre would keep calling
    // one that is gone.
    ~TokensRecorder() override { YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr); }
    void heard(YNotification* notification) { replies.push_back(YCastPtr<YDictionary>(notification->sender())); }
    std::vector<YSmartPtr<YDictionary>> replies;
};

YSmartPtr<YSocketEndpoint> loopback(int32_t port)
{
    return YSocketEndpoint::endpointWithIPv4(htonl(INADDR_LOOPBACK), port);
}

// One browser connection to the listener: the request sent whole, and the answer read until the
// listener closes the connection (the main loop runs meanwhile).
class Browser {
public:
    explicit Browser(int32_t port) : socket_(YSocketPosix::streamSocket(kYSocketFamilyIPv4))
    {
        // The result is kept and not checked here, because some tests expect the connection to be
        // refused.
        connected_ = socket_->connectWithTimeout(loopback(port), kWait);
    }
    YResult connected() const { return connected_; }
    void send(const std::string& bytes)
    {
        // Listener and browser share one thread. A full socket is therefore polled with no wait
        // inside the pump, so that the listener gets to read and make room.
        for (size_t sent = 0; sent < bytes.size();) {
            uint64_t count = 0;
            if (socket_->write(bytes.data() + sent, bytes.size() - sent, &count, nullptr) == 0) sent += count;
            else if (!pumpUntil([&] { return socket_->pollWriteWithTimeout(0) == 0; }, kWait)) return;
        }
    }
    // The whole answer, once the listener closed the connection.
    std::string answer()
    {
        std::string received;
        pumpUntil([&] {
            char buffer[4096];
            uint64_t count = 0;
            YResult result = socket_->read(buffer, sizeof buffer, &count, nullptr);
            if (result == 0 && count > 0) received.append(buffer, count);
            // Data and an empty socket both keep the wait going; any other result is taken as the
            // end of the connection.
            return result != 0 && result != kYResultSocketEmpty;
        }, kWait);
        // After a wait that ran out this is whatever had arrived, so the check of the status line
        // fails with something to look at.
        return received;
    }

private:
    YSmartPtr<YSocketPosix> socket_;
    // Neither success nor a result the tests expect, until the constructor has stored the real
    // one.
    YResult connected_ = -1;
};

std::string statusLine(const std::string& answer)
{
    return answer.substr(0, answer.find("\r\n"));
}

// Puts a real listener on a loopback port and talks to it over real sockets, without main window
// or service. The state is read from the address parameters, the same way the browser would learn
// it.
class CloudSignInListener : public testing::Test {
protected:
    void SetUp() override
    {
        // No service address: the exchange cannot start, which the sign-in reports as an empty reply.
        signIn_ = YMake<HVCloudSignIn>(YMake<HVGSConnection>(nullptr, nullptr).get());
        ASSERT_EQ(signIn_->open(), 0);
        state_ = utf8(signIn_->addressParameters()->stringForKey(YStr("state")));
    }
    // Closing twice does no harm, so tests that ended the wait themselves need no special care.
    void TearDown() override { signIn_->close(); }
    std::string ask(const std::string& request)
    {
        // A new connection for each request, since the listener closes each one after its answer.
        Browser browser(signIn_->port());
        EXPECT_EQ(browser.connected(), 0);
        browser.send(request);
        return browser.answer();
    }

    YSmartPtr<HVCloudSignIn> signIn_;
    // Built together with the fixture, before SetUp() opens the listener, so no reply can be
    // missed.
    YSmartPtr<TokensRecorder> tokens_ = YMake<TokensRecorder>();
    std::string state_;
};

TEST_F(CloudSignInListener, TheAddressParametersNameTheLoopbackReturnAndTheS256Challenge)
{
    YSmartPtr<YDictionary> p = signIn_->addressParameters();
    EXPECT_GT(signIn_->port(), 0);
    EXPECT_EQ(utf8(p->stringForKey(YStr("redirect_uri"))), "http://127.0.0.1:" + std::to_string(signIn_->port()) + "/gsauth");
    EXPECT_EQ(utf8(p->stringForKey(YStr("response_type"))), "code");
    EXPECT_EQ(utf8(p->stringForKey(YStr("code_challenge_method"))), "S256");
    // A SHA-256 digest has 32 bytes: 44 characters in Base64, 43 without the one padding
    // character.
    EXPECT_EQ(utf8(p->stringForKey(YStr("code_challenge"))).size(), 43u);
    // The state is made of 24 random bytes, which give 32 characters.
    EXPECT_GE(state_.size(), 32u);
    // The example of RFC 7636, appendix B.
    EXPECT_EQ(HVCloudSignIn::challengeOfVerifier("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // Each sign-in draws its own state and verifier.
    YSmartPtr<HVCloudSignIn> other = YMake<HVCloudSignIn>(nullptr);
    // No session is needed as long as nothing is redeemed. Both sign-ins listen at the same time,
    // each on its own port.
    ASSERT_EQ(other->open(), 0);
    EXPECT_NE(utf8(other->addressParameters()->stringForKey(YStr("state"))), state_);
    // The verifier is not readable from outside, so different challenges stand for different
    // verifiers.
    EXPECT_NE(utf8(other->addressParameters()->stringForKey(YStr("code_challenge"))),
              utf8(p->stringForKey(YStr("code_challenge"))));
    other->close();
}

// Sends one bad request after another to the same waiting sign-in and checks the status, that the
// listener stays open, that no reply is posted and that the state stays out of the log.
TEST_F(CloudSignInListener, RequestsOtherThanTheGoodReturnGetAnErrorPageAndTheWaitGoesOn)
{
    const std::string good = "state=" + state_;
    // Most cases differ from the good return in one point: wrong, missing or lengthened state,
    // missing code, other method, other path. The last two carry the right state and code but pass
    // the 8192 bytes, once in the request line and once in a header, so the size alone refuses
    // them.
    struct Case {
        std::string request;
        const char* status;
    } cases[] = {
        {"GET /gsauth?code=c1&state=wrong HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /gsauth?code=c1 HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /gsauth?" + good + " HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /gsauth?code=c1&state=" + state_ + "x HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"POST /gsauth?code=c1&" + good + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed"},
        {"GET /favicon.ico HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"GET /gsauthx?code=c1&" + good + " HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"nonsense\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /gsauth?code=c1&" + good + "&pad=" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
        {"GET /gsauth?code=c1&" + good + " HTTP/1.1\r\nX-Pad: " + std::string(8200, 'b') + "\r\n\r\n",
         "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    LogCapture log;
    for (const Case& c : cases) {
        // Cut to 60 characters, as the padded requests are thousands of characters long.
        SCOPED_TRACE(c.request.substr(0, 60));
        const std::string answer = ask(c.request);
        EXPECT_EQ(statusLine(answer), c.status);
        EXPECT_NE(answer.find("Connection: close"), std::string::npos);
        // The next case connects to the same port, so one request that ended the wait would fail
        // all those after it.
        EXPECT_TRUE(signIn_->isListening());
    }
    // Replies are posted from redeem(), which runs after a 200 only.
    EXPECT_TRUE(tokens_->replies.empty());
    // Checks all records since the capture began, so a refusal that logged the request line would
    // be found.
    for (const LogRecord& record : log.records()) EXPECT_EQ(record.message.find(state_), std::string::npos) << record.message;
}

TEST_F(CloudSignInListener, TheGoodReturnIsAnsweredOnceAndClosesTheListener)
{
    // A request that comes in pieces, as a slow client sends it.
    Browser browser(signIn_->port());
    ASSERT_EQ(browser.connected(), 0);
    // Stops in the middle of the request line, so the listener has no end mark yet and has to keep
    // this part.
    browser.send("GET /gsauth?code=the-code&state=" + state_);
    // Lets the listener read the first piece by itself; otherwise both pieces could arrive in one
    // read.
    pumpPending();
    browser.send(" HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const std::string answer = browser.answer();
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_NE(answer.find("You are signed in."), std::string::npos);
    // The listener closes in the same callback that sends the answer, so it is gone by the time
    // the browser has seen the end of the connection.
    EXPECT_FALSE(signIn_->isListening());
    // Without a token address the exchange cannot run: an empty reply, which the main window
    // shows as a bad server response.
    ASSERT_TRUE(pumpUntil([&] { return !tokens_->replies.empty(); }, kWait));
    // Exactly one reply, and a dictionary rather than null: that is what redeem() promises when
    // the exchange does not start.
    ASSERT_EQ(tokens_->replies.size(), 1u);
    ASSERT_TRUE(tokens_->replies[0]);
    EXPECT_EQ(tokens_->replies[0]->count(), 0u);
    // The code again (or any request once no sign-in waits): nobody listens.
    Browser again(signIn_->port());
    // The port number can still be asked after closing, which makes this second attempt possible.
    EXPECT_EQ(again.connected(), kYResultSocketConnectionRefused);
    // The refused connection must not have led to another reply.
    EXPECT_EQ(tokens_->replies.size(), 1u);
}

// Drives both time-outs in order: first the one of a single connection, which leaves the sign-in
// waiting, then the one of the whole sign-in.
TEST_F(CloudSignInListener, AClientThatNeverFinishesTimesOutAndTheSignInEndsAfterItsOwnTimeOut)
{
    FakeClock clock;
    // Opened again so that its time-out runs on the test clock.
    ASSERT_EQ(signIn_->open(), 0);
    Browser slow(signIn_->port());
    ASSERT_EQ(slow.connected(), 0);
    slow.send("GET /gsauth?code=c1");
    // The connection's timer starts when the listener accepts it, so that has to happen before the
    // clock moves.
    pumpPending();
    // 21 seconds: past the 20 for a request head, far from the 600 for the sign-in.
    clock.advanceSeconds(HVCloudSignIn::kRequestTimeout + 1);
    EXPECT_EQ(statusLine(slow.answer()), "HTTP/1.1 408 Request Timeout");
    // The slow connection ends alone; others could still bring the good return.
    EXPECT_TRUE(signIn_->isListening());
    // Together 621 seconds since opening, so the sign-in's own timer is due.
    clock.advanceSeconds(HVCloudSignIn::kSignInTimeout);
    ASSERT_TRUE(pumpUntil([&] { return !signIn_->isListening(); }, kWait));
    Browser late(signIn_->port());
    EXPECT_EQ(late.connected(), kYResultSocketConnectionRefused);
    // A sign-in that timed out ends without a reply, unlike an exchange that fails.
    EXPECT_TRUE(tokens_->replies.empty());
}

// The whole sign-in from the main window: the browser stand-in signs in at the fake service and
// follows its redirect to the listener.
class CloudSignInFlow : public MainWindowTest {
protected:
    // Needs Python and the test certificates. The order matters: the test authority and the fake
    // service come first, then the session gets the service's address and connects, and the window
    // opens last, with a connected session behind it.
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE_PKI();
        MainWindowTest::SetUp();
        // The connection manager is shared by the whole process; connections left from another
        // test would lead to a service that is gone.
        YHTTPConnectionManager::sharedManager()->removeAllEntries();
        trust_ = std::make_unique<tls::TrustTestCA>();
        service_ = std::make_unique<gs::FakeCloudService>();
        ASSERT_EQ(service_->failure(), "");
        session_ = list()->cloudConnection();
        ASSERT_TRUE(session_);
        // The session outlives the test, so its address is kept here for TearDown() to put back.
        savedServiceURL_ = session_->serviceURL();
        ASSERT_EQ(session_->setServiceURL(YURL::URLWithString(text(service_->url())), text("com.halvane.test"),
                                          text("hv-m"), text("1.0"), 0, nullptr),
                  0);
        session_->start();
        ASSERT_TRUE(pumpUntil([&] { return session_->isConnected(); }, kWait));
        browser_ = std::make_unique<RecordingXdgOpen>(
            (sourceFolder(__FILE__) / "../../../../../Tests/Browser/browser_standin.py").string());
        // The pane follows the cloud state only once shown: the test shows it itself.
        app_->removeObjectForKey(YStr("lastScannerUID").get());
        ASSERT_TRUE(window());
    }
    // GoogleTest calls this even when SetUp() stopped early or skipped, so the session may still
    // be null and the saved address missing.
    void TearDown() override
    {
        // The session is the process's own: it forgets this test's service, tokens and pages.
        if (session_) {
            session_->stop();
            session_->logout();
            session_->notifyDisconnect(kHVGSFailurePlain);
            if (savedServiceURL_)
                session_->setServiceURL(savedServiceURL_, session_->productID(), text("hv-m"), text("1.0"), 0, nullptr);
        }
        browser_.reset();
        app_->removeObjectForKey(YStr("lastScannerUID").get());
        MainWindowTest::TearDown();
        YHTTPConnectionManager::sharedManager()->removeAllEntries();
    }
    std::vector<std::string> lines(const std::string& path) const
    {
        std::istringstream in(readWholeFile(path));
        std::vector<std::string> found;
        // A line break at the end of the file does not add an empty entry, so the number of lines
        // is the number of calls recorded.
        for (std::string line; std::getline(in, line);) found.push_back(line);
        return found;
    }
    // Signs in through the stand-in; the redirects it followed, waited for until there are so many.
    std::vector<std::string> signIn(size_t replies)
    {
        controller_->showCloudLogin();
        pumpUntil([&] { return lines(browser_->log() + ".replies").size() >= replies; }, kWait);
        return lines(browser_->log() + ".replies");
    }

    std::unique_ptr<tls::TrustTestCA> trust_;
    std::unique_ptr<gs::FakeCloudService> service_;
    // Not owned: the session belongs to the process and is fetched anew for each test.
    HVGSConnection* session_ = nullptr;
    YSmartPtr<YURL> savedServiceURL_;
    std::unique_ptr<RecordingXdgOpen> browser_;
};

// Follows a good sign-in from end to end: the browser's redirect, the tokens, the address that was
// opened, the pane's next page and the log, then a second sign-in over the first.
TEST_F(CloudSignInFlow, TheBrowsersReturnIsRedeemedAndTheTokensSignTheSessionIn)
{
    LogCapture log;
    const std::vector<std::string> replies = signIn(1);
    ASSERT_EQ(replies.size(), 1u);
    // Each recorded line is the status, a blank and the address that was followed.
    EXPECT_EQ(replies[0].substr(0, 4), "200 ") << replies[0];
    // The browser has its answer before the exchange runs, so the tokens need a wait of their own.
    ASSERT_TRUE(pumpUntil([&] { return session_->loginState() == kHVGSLoginStateLoggedIn; }, kWait));
    EXPECT_EQ(utf8(session_->accessToken()), "access-2");
    EXPECT_EQ(utf8(session_->refreshToken()), "refresh-2");
    EXPECT_TRUE(fake_->alerts().empty());
    EXPECT_FALSE(controller_->cloudSignIn()->isListening());

    // The address the browser got: the sign-in page with the web parameters and the flow's own.
    const std::vector<std::string> opened = lines(browser_->log());
    // At least one and not exactly one, because the start page may have been opened already by
    // now.
    ASSERT_GE(opened.size(), 1u);
    YSmartPtr<YURL> page = YURL::URLWithString(text(opened[0]));
    ASSERT_TRUE(page);
    EXPECT_EQ(utf8(page->path()), "/oauth/authorize");
    YSmartPtr<YMutableDictionary> query = YURL::dictionaryFromQueryString(page->query());
    // Reads one parameter of the sign-in page's address; a missing one does not match the expected
    // text.
    auto value = [&](const char* key) { return utf8(query->stringForKey(YStr(key))); };
    EXPECT_EQ(value("client_id"), "com.halvane.test");
    EXPECT_EQ(value("machineuid"), "machine-0001");
    EXPECT_EQ(value("response_type"), "code");
    EXPECT_EQ(value("code_challenge_method"), "S256");
    EXPECT_EQ(value("code_challenge").size(), 43u);
    EXPECT_EQ(value("params"), "light");
    EXPECT_FALSE(value("lang").empty());
    // Searching backwards from position 0 can match at the very start only, so this tests the
    // beginning; the port after it differs from run to run.
    EXPECT_EQ(value("redirect_uri").rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(value("redirect_uri").substr(value("redirect_uri").rfind('/')), "/gsauth");
    // The pane follows the signed-in state: the start page with the session id opens next.
    HVCloudViewController* pane = window()->cloudViewController();
    ASSERT_TRUE(pane);
    // The sign-in page and the start page, and no third.
    ASSERT_TRUE(pumpUntil([&] { return lines(browser_->log()).size() == 2; }, kWait));
    YSmartPtr<YURL> start = YURL::URLWithString(text(lines(browser_->log())[1]));
    EXPECT_EQ(utf8(start->path()), "/start");
    EXPECT_EQ(utf8(YURL::dictionaryFromQueryString(start->query())->stringForKey(YStr("sessionid"))),
              utf8(session_->sessionID()));
    EXPECT_EQ(pane->shownPart(), HVCloudViewController::Part::status);
    EXPECT_TRUE(pane->reloadButton()->isEnabled());

    // Nothing secret in the log: the state, the code, the tokens, the session id.
    YSmartPtr<YURL> returned = YURL::URLWithString(text(replies[0].substr(4)));
    // The first four characters are "200 "; what follows is the redirect address with the code the
    // service gave out.
    const std::string code = utf8(YURL::dictionaryFromQueryString(returned->query())->stringForKey(YStr("code")));
    // An empty text is found in every message, so without this the check below would fail for the
    // wrong reason.
    ASSERT_FALSE(code.empty());
    // The capture began before the sign-in, so the records cover opening, return, exchange and the
    // start page.
    for (const LogRecord& record : log.records())
        for (const std::string& secret : {value("state"), code, std::string("access-2"), std::string("refresh-2"),
                                          utf8(session_->sessionID())})
            EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;

    // A second sign-in replaces the tokens.
    ASSERT_EQ(signIn(2).size(), 2u);
    // Waits for the token itself, as the session was logged in before and its state would prove
    // nothing new.
    ASSERT_TRUE(pumpUntil([&] { return utf8(session_->accessToken()) == "access-3"; }, kWait));
    EXPECT_EQ(utf8(session_->refreshToken()), "refresh-3");
}

// The checks of the exchange's reply: nothing is handed over, the alert says why.
TEST_F(CloudSignInFlow, TheSidebarsCloudItemFollowsTheSignInAndItsMenuSignsOut)
{
    // Compares the sidebar item before the sign-in, after it and after logging out through its
    // menu.
    HVSidebarViewController* sidebar = window()->sidebarController();
    HVNetScannerInet* cloud = list()->cloudScanner();
    ASSERT_TRUE(sidebar && cloud);
    ASSERT_TRUE(pumpUntil([&] { return !cloud->isLoggedIn(); }, kWait));
    EXPECT_EQ(utf8(sidebar->cloudItem()->label()->stringValue()), "Sign In");
    EXPECT_TRUE(sidebar->cloudItem()->sublabel()->isHidden());
    YSmartPtr<HVMenu> menu = sidebar->contextMenuForItem(sidebar->cloudItem());
    ASSERT_TRUE(menu);
    // Signed out there is a menu object, but with nothing in it.
    EXPECT_TRUE(menu->items().empty());

    ASSERT_EQ(signIn(1).size(), 1u);
    // The scanner reaches its state first and the item's labels follow, so each has its own wait.
    ASSERT_TRUE(pumpUntil([&] { return cloud->cloudState() == HVNetScannerInet::kCloudStateListed; }, kWait));
    ASSERT_TRUE(
        pumpUntil([&] { return utf8(sidebar->cloudItem()->sublabel()->stringValue()) == "Ready"; }, kWait));
    EXPECT_EQ(utf8(sidebar->cloudItem()->label()->stringValue()), "ann@example.test");
    EXPECT_FALSE(sidebar->cloudItem()->sublabel()->isHidden());
    menu = sidebar->contextMenuForItem(sidebar->cloudItem());
    ASSERT_TRUE(menu);
    ASSERT_EQ(HVFakeBackend::describe(menu.get()), std::vector<std::string>{"Logout"});
    // Starts after the sign-in, so the record looked for can only come from the menu action.
    LogCapture log;
    ASSERT_TRUE(HVMenu::performItemAction(menu->items()[0], nullptr));
    bool logged = false;
    for (const LogRecord& record : log.records())
        logged = logged || (record.tag == "Sidebar" && record.message == "action: cloud logout.");
    EXPECT_TRUE(logged);
    // Logging out takes effect over the run loop: first the scanner leaves the listed state, then
    // the label drops the account.
    ASSERT_TRUE(pumpUntil([&] { return cloud->cloudState() != HVNetScannerInet::kCloudStateListed; }, kWait));
    ASSERT_TRUE(pumpUntil(
        [&] { return utf8(sidebar->cloudItem()->label()->stringValue()) != "ann@example.test"; }, kWait));
    EXPECT_TRUE(sidebar->contextMenuForItem(sidebar->cloudItem())->items().empty());
}

// The browser's part succeeds in each case, since the return is judged before the code is
// exchanged; the fault lies in the service's reply to the exchange.
TEST_F(CloudSignInFlow, RepliesThatFailTheChecksShowTheCloudLoginAlertAndHandNothingOver)
{
    // A status other than success is shown with its number. A reply that cannot be read counts
    // like one without status, (1); a reply that lacks the refresh token gives (2).
    struct Case {
        const char* fault;
        const char* message;
    } cases[] = {
        {"status:7", "Server error: 7"},
        {"no_status", "Bad server response (1)"},
        {"no_refresh", "Bad server response (2)"},
        {"not_plist", "Bad server response (1)"},
    };
    // Replies and alerts both pile up over the cases, one of each per case, so one counter serves
    // for both.
    size_t count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // For the first case the script reads {"faults": {"code": ["status:7"]}}.
        service_->script(std::string(R"({"faults": {"code": [")") + c.fault + R"("]}})");
        ASSERT_EQ(signIn(++count).size(), count);
        ASSERT_TRUE(pumpUntil([&] { return fake_->alerts().size() >= count; }, kWait));
        EXPECT_EQ(fake_->alerts().back().message, "Cloud Login");
        EXPECT_EQ(fake_->alerts().back().informative, c.message);
        // Checked after the alert, when the reply has been dealt with, so a token handed over by
        // then would show.
        EXPECT_FALSE(session_->accessToken());
        EXPECT_EQ(session_->loginState(), kHVGSLoginStateNoLogin);
    }
}

TEST_F(CloudSignInFlow, WithoutASignInAddressTheAlertAndTheBadPageStatusShowAndNothingListens)
{
    // The session learns its addresses when it registers, so it is stopped and started again to
    // take the scripted ones.
    session_->stop();
    // Names an address for tokens but none for the sign-in page, which leaves authURL() null.
    service_->script(R"({"reply": {"register": {"token_info": {"token": "https://127.0.0.1:1/oauth/token"}}}})");
    session_->start();
    ASSERT_TRUE(pumpUntil([&] { return session_->isConnected(); }, kWait));
    ASSERT_FALSE(session_->authURL());
    controller_->showCloudLogin();
    // Checked without a wait: the alert is up when showCloudLogin() returns.
    ASSERT_EQ(fake_->alerts().size(), 1u);
    EXPECT_EQ(fake_->alerts()[0].message, "Cloud Login");
    EXPECT_EQ(fake_->alerts()[0].informative, "Server Error: Bad WebAuth URL");
    HVCloudViewController* pane = window()->cloudViewController();
    ASSERT_TRUE(pane);
    EXPECT_EQ(utf8(pane->statusLabel()->stringValue()), "Server error: bad page URL");
    // The missing address is noticed before a sign-in is made, so there is no listener to close.
    EXPECT_FALSE(controller_->cloudSignIn());
    EXPECT_TRUE(lines(browser_->log()).empty());
}

} // namespace

namespace {

// Opens three hub pages in turn for one machine and checks path and query of each.
TEST_F(CloudSignInFlow, AHubPageOpensInTheBrowserForTheMachineAndTheAction)
{
    size_t pages = 0;
    for (const char* action : {"reports/overview", "manage/actions", "manage/launcher"}) {
        SCOPED_TRACE(action);
        controller_->hubAction(YStr("machine-7"), YStr(action));
        // The browser is started and not waited for: its call is recorded a moment later.
        ++pages;
        // Waits for one more line each round, so the last line belongs to the action just opened.
        ASSERT_TRUE(pumpUntil([&] { return lines(browser_->log()).size() >= pages; }, kWait));
        YSmartPtr<YURL> page = YURL::URLWithString(text(lines(browser_->log()).back()));
        ASSERT_TRUE(page);
        // The hub's controls address followed by the action and "/", as the service gives it.
        EXPECT_EQ(utf8(page->path()), std::string("/controls") + action + "/");
        YSmartPtr<YMutableDictionary> query = YURL::dictionaryFromQueryString(page->query());
        EXPECT_EQ(utf8(query->stringForKey(YStr("machineuid"))), "machine-7");
        // The page gets the current session's id, so it opens signed in as the same session.
        EXPECT_EQ(utf8(query->stringForKey(YStr("sessionid"))), utf8(session_->sessionID()));
        EXPECT_EQ(utf8(query->stringForKey(YStr("params"))), "light");
    }
    EXPECT_TRUE(fake_->alerts().empty());
}

} // namespace

namespace {

// Reload while a sign-in waits must open the same page again; reload after the time-out must start
// a new sign-in with a page of its own.
TEST_F(CloudSignInFlow, ReloadOpensTheWaitingSignInAgainAndANewOneOnceItTimedOut)
{
    // A browser that only records: nobody signs in.
    browser_.reset();
    browser_ = std::make_unique<RecordingXdgOpen>();
    // Made before the sign-in, so that the sign-in's timer runs on this clock.
    FakeClock clock;
    controller_->showCloudLogin();
    // Holding a reference keeps the first sign-in alive after it is replaced: it can still be
    // asked whether it listens, and the new one cannot get its address in memory.
    YSmartPtr<HVCloudSignIn> first = controller_->cloudSignIn();
    ASSERT_TRUE(first && first->isListening());
    HVCloudViewController* pane = window()->cloudViewController();
    ASSERT_TRUE(pane);
    pane->reloadAction();
    // The browser is started and not waited for: its calls are recorded a moment later, and
    // two of them may end in either order.
    ASSERT_TRUE(pumpUntil([&] { return lines(browser_->log()).size() >= 2; }, kWait));
    std::vector<std::string> opened = lines(browser_->log());
    ASSERT_EQ(opened.size(), 2u);
    // Equal addresses mean the same port, state and challenge, so either page can finish the
    // waiting sign-in.
    EXPECT_EQ(opened[1], opened[0]);
    const std::string waiting = opened[0];

    // One second past the limit.
    clock.advanceSeconds(HVCloudSignIn::kSignInTimeout + 1);
    ASSERT_TRUE(pumpUntil([&] { return !first->isListening(); }, kWait));
    pane->reloadAction();
    ASSERT_TRUE(pumpUntil([&] { return lines(browser_->log()).size() >= 3; }, kWait));
    opened = lines(browser_->log());
    ASSERT_EQ(opened.size(), 3u);
    // Sorted out by content and not by position, since the calls may be recorded in any order. The
    // new sign-in draws a new state, so its address differs from the waiting one.
    const std::vector<std::string> fresh = [&] {
        std::vector<std::string> found;
        for (const std::string& line : opened)
            if (line != waiting) found.push_back(line);
        return found;
    }();
    ASSERT_EQ(fresh.size(), 1u) << "the new sign-in's page";
    ASSERT_TRUE(controller_->cloudSignIn());
    // A new object, not the first one opened again.
    EXPECT_NE(controller_->cloudSignIn(), first.get());
    EXPECT_TRUE(controller_->cloudSignIn()->isListening());
    YSmartPtr<YURL> page = YURL::URLWithString(text(fresh[0]));
    EXPECT_EQ(utf8(page->path()), "/oauth/authorize");
}

} // namespace
