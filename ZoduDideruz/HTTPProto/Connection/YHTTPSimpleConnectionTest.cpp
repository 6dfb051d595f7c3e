// The exchange and the generic back end against the Python fixture (replies that real servers do
// not give), the proxies (tinyproxy through the environment, microsocks as custom settings), the
// loader and the synchronous sender.

#include "ZoduDideruz/HTTPProto/Connection/ConnectionTestSupport.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionGeneric.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionSynchronous.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPURLLoader.h"
#include "ZoduDideruz/HTTPProto/YMutableHTTPRequest.h"
#include "ZoduDideruz/ProxyClients/Platform/Linux/YProxySettingsApple.h"
#include "ZoduDideruz/ProxyClients/YProxySettingsCustom.h"

#include "Tests/Support/LogCapture.h"

#include <map>
#include <regex>
#include <thread>

namespace {

using namespace halvane::test;
using namespace halvane::test::http;

// The requests the fixture logged: (connection port, method, path, the whole line).
struct Logged {
    // Requests with the same port travelled on the same connection; the tests tell reuse from
    // replacement by this.
    int port;
    std::string method;
    std::string path;
    std::string line;
};

// The bound counts raw log lines, before the filter: a line that does not match the whole pattern
// is left out, so the result can hold fewer than atLeast entries and callers check its size before
// indexing.
std::vector<Logged> requests(const TestDaemon& fixture, size_t atLeast)
{
    std::vector<Logged> found;
    // The keys must stand in this order at the start of the line, and the tail takes whatever
    // follows. {"port": 40112, "method": "GET", "path": "/plain", ...} gives 40112, GET and
    // /plain.
    const std::regex form("\\{\"port\": (\\d+), \"method\": \"(\\w+)\", \"path\": \"([^\"]*)\".*");
    for (const std::string& line : logLines(fixture, "requests.log", atLeast)) {
        std::smatch match;
        if (std::regex_match(line, match, form)) found.push_back({std::stoi(match[1]), match[2], match[3], line});
    }
    return found;
}

// The path is compared whole, with its query: "/redirect?loop" and "/redirect?none" are counted
// apart.
size_t countOf(const std::vector<Logged>& logged, const std::string& path)
{
    size_t count = 0;
    for (const Logged& entry : logged) count += entry.path == path;
    return count;
}

// Gives each test its own fixture process and an empty pool, so a port in the log says something
// about that test's requests alone.
class FixtureTest : public testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        // The manager is shared by the whole process; a connection kept by an earlier test would
        // otherwise still be in it here.
        YHTTPConnectionManager::sharedManager()->removeAllEntries();
        fixture_ = startFixture("http-fixture");
        ASSERT_TRUE(fixture_);
    }
    // Drops the kept connections to this test's fixture, which goes away with the test object.
    void TearDown() override { YHTTPConnectionManager::sharedManager()->removeAllEntries(); }
    std::string url(const std::string& path) const { return base(*fixture_) + path; }
    // The ports of the connections that carried the two requests, one after the other.
    std::pair<int, int> portsOf(const std::string& first, const std::string& second)
    {
        // The log grows over the whole test, so the two requests of interest are found by their
        // place: they are the last two once two more than before are there.
        const size_t before = requests(*fixture_, 0).size();
        fetch(url(first));
        // The first reply is not checked here, since the paths given for it differ in kind; the
        // second must succeed whichever connection carried it.
        EXPECT_EQ(fetch(url(second))->summary(), "socket, response 200, data, finish");
        std::vector<Logged> logged = requests(*fixture_, before + 2);
        // With fewer than two entries the unsigned size() - 2 below would wrap round.
        if (logged.size() < before + 2) return {0, 0};
        return {logged[logged.size() - 2].port, logged.back().port};
    }

    std::unique_ptr<TestDaemon> fixture_;
};

// Each pair sends a reply of one kind and then a plain request: equal ports mean the connection
// was kept after the first reply, different ports that a new one was opened.
TEST_F(FixtureTest, WhichRepliesKeepTheirConnection)
{
    auto [plainA, plainB] = portsOf("/plain", "/plain");
    EXPECT_EQ(plainA, plainB) << "an HTTP/1.1 reply without a Connection field is kept";
    auto [closeA, closeB] = portsOf("/close", "/plain");
    EXPECT_NE(closeA, closeB);
    auto [oldA, oldB] = portsOf("/http10", "/plain");
    EXPECT_NE(oldA, oldB) << "an HTTP/1.0 reply is not kept";
    // 204 and 304 without a length end at once, and their connection serves the next request.
    for (const char* status : {"204", "304"}) {
        SCOPED_TRACE(status);
        YSmartPtr<YHTTPConnection> connection = connectionFor(url(std::string("/nobody?") + status));
        // A client that waited for a body these replies do not have would fail after 3 seconds
        // instead of holding up the test.
        connection->setTimeout(3);
        // No "data" stands between response and finish, because a reply without a body gives no
        // data notice.
        EXPECT_EQ(run(connection)->summary(), std::string("socket, response ") + status + ", finish");
        // The port that carried the bodiless reply; the next request must show the same one.
        const int used = requests(*fixture_, 1).back().port;
        fetch(url("/plain"));
        EXPECT_EQ(requests(*fixture_, 1).back().port, used);
    }
}

TEST_F(FixtureTest, AConnectionTheServerClosedIsReplacedSilently)
{
    LogCapture log;
    // Leaves a connection in the pool that the server then closes, so the next fetch picks up a
    // dead one.
    fetch(url("/closeidle"));
    YSmartPtr<Recorder> recorder = fetch(url("/after"));
    EXPECT_EQ(recorder->summary(), "socket, response 200, data, finish");
    EXPECT_EQ(recorder->body, "served /after");
    std::vector<Logged> logged = requests(*fixture_, 2);
    // One entry shows that the replacement did not make the server handle the request twice.
    EXPECT_EQ(countOf(logged, "/after"), 1u);
    // Without this check the test would also pass if the client had simply opened a new connection
    // and never met the closed one.
    EXPECT_TRUE(log.contains("YHTTPSimpleConnection", 3, "pipeline")) << "the reuse was tried";
}

// The server takes the request on the kept connection and closes it without a byte of reply (as
// one closing an idle connection does when the request crosses its close): the request goes
// again on a new connection, once.
TEST_F(FixtureTest, AKeptConnectionClosedAfterTakingTheRequestIsReplacedSilently)
{
    fetch(url("/dropnext"));
    YSmartPtr<Recorder> recorder = fetch(url("/after"));
    EXPECT_EQ(recorder->summary(), "socket, response 200, data, finish");
    EXPECT_EQ(recorder->body, "served /after");
    const std::vector<std::string> lines = logLines(*fixture_, "requests.log", 3);
    // The three lines are /dropnext, the /after that was taken and dropped, and the /after that
    // was answered on the new connection.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("\"dropped\": \"/after\""), std::string::npos) << lines[1];
    // The dropped request has a line of another form, which requests() leaves out, so the count
    // covers the answered one alone.
    EXPECT_EQ(countOf(requests(*fixture_, 3), "/after"), 1u);
}

// The counterpart of the two tests above: once part of a reply has come, the server may have run
// the request, so the client must report the time-out instead of sending the POST again.
TEST_F(FixtureTest, ASlowReplyOnAKeptConnectionIsNotSentAgain)
{
    // Puts a connection in the pool for the POST to reuse; on a new connection the question of
    // replacing it would not come up.
    fetch(url("/plain"));
    YSmartPtr<YMutableHTTPRequest> post = YMutableHTTPRequest::requestWithURL(YURL::URLWithString(text(url("/slowhead?3"))));
    post->setMethod(text("POST"));
    post->setBody(dataOf("run once"));
    YSmartPtr<YHTTPConnection> connection = YHTTPConnection::connectionWithRequest(post, kYHTTPConnectionNoProxy);
    connection->setTimeout(1);
    YSmartPtr<Recorder> recorder = run(connection);
    // There is no "socket" in the summary, as the head was not complete when the one-second limit
    // passed.
    EXPECT_EQ(recorder->summary(), "fail -2") << "a partial head on a reused connection is the exchange's failure";
    // A second sending would make this 2.
    EXPECT_EQ(countOf(requests(*fixture_, 2), "/slowhead?3"), 1u);
}

// Answers every challenge with the fixture's credential, and every redirect.
class Responder : public YObject {
public:
    // Answers within the notice itself, with the same credential each time; the count lets a test
    // see whether one answer was enough.
    void onChallenge(YHTTPConnection* connection, YHTTPAuthChallenge* challenge)
    {
        ++challenges;
        connection->useCredential(YHTTPCredential::credentialWithUser(text("tester"), text("secret word")), challenge);
    }
    // Returning the proposed request unchanged lets the redirect go ahead.
    YSmartPtr<YHTTPRequest> follow(YHTTPConnection*, YHTTPRequest* proposed, YHTTPResponse*) { return proposed; }
    int challenges = 0;
};

// Both hooks are in place before the connection runs, so no challenge or redirect can come up
// unanswered.
YSmartPtr<Recorder> runAnswered(const std::string& url, Responder* responder)
{
    YSmartPtr<YHTTPConnection> connection = connectionFor(url);
    connection->didReceiveAuthenticationChallenge.addSynchronous(responder, &Responder::onChallenge);
    connection->willSendRequest.set(responder, &Responder::follow);
    return run(connection);
}

// Runs each odd reply through the generic connection with a listener that answers everything, so a
// failure or a passed-on 401 or 302 comes from the client's own judgement of the reply and not
// from a refusal by the listener.
TEST_F(FixtureTest, BadRepliesFailOrPassOnClearly)
{
    const struct {
        const char* path;
        // The expected notices, with a run of "socket" notices written as one.
        const char* summary;
        // A part of a message that must be in the log, or null when the log is not checked.
        const char* logged;
    } cases[] = {
        {"/badlength?2147483648", "socket, fail -4", "bad content length 2147483648"},
        {"/badlength?abc", "fail -1", nullptr},
        {"/cut", "socket, response 200, data, fail -103", nullptr},
        {"/corruptgzip", "socket, response 200, fail -130", nullptr},
        {"/redirect?loop", "socket, fail -1", "too many redirects"},
        {"/redirect?vnc", "socket, fail -1", "no http or https URL"},
        {"/redirect?file", "socket, fail -1", "no http or https URL"},
        {"/redirect?none", "socket, response 302, data, finish", nullptr},
        {"/challenge?basic", "socket, response 401, data, finish", nullptr},
        {"/challenge?nononce", "socket, response 401, data, finish",
         "wrong www-Authenticate header (realm is null = 0, nonce is null = 1)."},
        {"/challenge?authint", "socket, response 401, data, finish", "ha2 for qop \"auth-int\" is not implemented."},
        {"/challenge?sha256", "socket, response 401, data, finish", "not implemented hash algorithm \"SHA-256\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        YSmartPtr<Responder> responder = YMake<Responder>();
        YSmartPtr<Recorder> recorder = runAnswered(url(c.path), responder);
        // A request sent again after a redirect can tell of its socket too, so their number
        // depends on the path taken. "socket, socket, fail -1" becomes "socket, fail -1" and
        // matches the table.
        std::string summary = std::regex_replace(recorder->summary(), std::regex("(socket, )+"), "socket, ");
        EXPECT_EQ(summary, c.summary);
        // Starts true when no message is expected. That also keeps the loop below from calling
        // find with a null pointer, since the || stops at a true found.
        bool found = !c.logged;
        for (const LogRecord& record : log.records()) found = found || record.message.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.logged;
        // A challenge the client cannot answer is handed on as an ordinary reply with its body:
        // for "/challenge?nononce" the body must be "challenge nononce".
        if (std::string(c.path).find("challenge") != std::string::npos)
            EXPECT_EQ(recorder->body, std::string("challenge ") + (std::strchr(c.path, '?') + 1));
    }
    EXPECT_EQ(countOf(requests(*fixture_, 1), "/redirect?loop"), 11u) << "the first request and 10 redirects";
}

// Cancels the connection from inside the redirect question or the challenge notice.
class Canceller : public YObject {
public:
    // Still returns the proposed request after cancelling, so it is the cancel alone, and not a
    // refusal, that must stop the redirect.
    YSmartPtr<YHTTPRequest> follow(YHTTPConnection* connection, YHTTPRequest* proposed, YHTTPResponse*)
    {
        ++redirects;
        connection->cancel();
        return proposed;
    }
    // Cancels by way of the challenge rather than the connection, which must end the connection
    // just as quietly.
    void onChallenge(YHTTPConnection* connection, YHTTPAuthChallenge* challenge)
    {
        ++challenges;
        connection->cancelAuthenticationChallenge(challenge);
    }
    int redirects = 0;
    int challenges = 0;
};

// Runs both connections side by side, each cancelled from inside its own notice, and checks that
// the listeners hear nothing more and the server gets nothing more.
TEST_F(FixtureTest, CancelInARedirectOrChallengeEndsEverything)
{
    YSmartPtr<Canceller> canceller = YMake<Canceller>();
    YSmartPtr<YHTTPConnection> redirected = connectionFor(url("/redirect?next"));
    redirected->willSendRequest.set(canceller.get(), &Canceller::follow);
    YSmartPtr<YHTTPConnection> challenged = connectionFor(url("/digest?auth"));
    challenged->didReceiveAuthenticationChallenge.addSynchronous(canceller.get(), &Canceller::onChallenge);
    // The recorders are bound before the start so that they see every notice from the first on.
    YSmartPtr<Recorder> first = YMake<Recorder>();
    first->bind(redirected);
    YSmartPtr<Recorder> second = YMake<Recorder>();
    second->bind(challenged);
    const size_t before = requests(*fixture_, 0).size();
    redirected->start();
    challenged->start();
    // Each hook must have run once before the results are looked at; otherwise "nothing followed"
    // would hold merely because nothing had happened yet.
    ASSERT_TRUE(pumpUntil([&] { return canceller->redirects == 1 && canceller->challenges == 1; }, kBound));
    // A last request run to its end lets whatever the two had queued arrive first.
    EXPECT_EQ(fetch(url("/last"))->summary(), "socket, response 200, data, finish");
    // "socket" came before the cancel. A response, a finish or a failure after it would make the
    // summary longer.
    EXPECT_EQ(first->summary(), "socket");
    EXPECT_EQ(second->summary(), "socket");
    // Three more requests are expected: the redirect, the digest page and /last.
    std::vector<Logged> logged = requests(*fixture_, before + 3);
    EXPECT_EQ(countOf(logged, "/next"), 0u) << "the redirect was not followed";
    EXPECT_EQ(countOf(logged, "/digest?auth"), 1u) << "the challenge was not answered";
}

// First lets the connection answer the fixture's challenges by itself in three variants, then
// builds the answers by hand from one challenge object to look at the nonce count and the client
// nonce.
TEST_F(FixtureTest, DigestVariantsCheckedWithHashlib)
{
    for (const char* mode : {"sess", "noqop", "auth"}) {
        SCOPED_TRACE(mode);
        YSmartPtr<Responder> responder = YMake<Responder>();
        YSmartPtr<Recorder> recorder = runAnswered(url(std::string("/digest?") + mode), responder);
        // More than one challenge would mean that the first answer was not accepted.
        EXPECT_EQ(responder->challenges, 1);
        EXPECT_EQ(recorder->body, "welcome") << recorder->summary();
    }
    // One challenge answered twice: counts 1 and 2, a fresh client nonce each time.
    YSmartPtr<YHTTPDigestAuthChallenge> challenge = YMake<YHTTPDigestAuthChallenge>(
        nullptr, text("fixture"), text("auth"), text("bm9uY2UtZml4dHVyZQ=="), text("MD5-sess"));
    // Both rounds must use the same challenge object, as the count carried on from one answer to
    // the next is what is tested.
    for (int round = 0; round < 2; ++round) {
        YSmartPtr<YString> value;
        ASSERT_EQ(challenge->authorizationHeader(text("GET"), text("/digest?sess"),
                                                 YHTTPCredential::credentialWithUser(text("tester"), text("secret word")),
                                                 &value),
                  0);
        YSmartPtr<YHTTPRequest> request = getRequest(url("/digest?sess"));
        // The answer goes out with the first request and no responder is set, so "welcome" means
        // the server accepted this header as it stands.
        request->header()->setValueForKey("Authorization", value);
        YSmartPtr<YHTTPConnection> connection = YHTTPConnection::connectionWithRequest(request, kYHTTPConnectionNoProxy);
        EXPECT_EQ(run(connection)->body, "welcome");
    }
    std::vector<std::string> checks;
    // Keeps the lines in which the fixture reports a check of a "sess" answer; the other two
    // variants are left out.
    for (const std::string& line : logLines(*fixture_, "requests.log", 1))
        if (line.find("\"digest\": \"sess\"") != std::string::npos) checks.push_back(line);
    // One check comes from the "sess" turn of the loop above and two from the rounds, so the
    // rounds are checks[1] and checks[2].
    ASSERT_EQ(checks.size(), 3u);
    // Matches only if the fixture found the digest right, and takes out the count and the client
    // nonce.
    const std::regex form(".*\"ok\": true, \"nc\": \"(\\d+)\", \"cnonce\": \"([^\"]+)\".*");
    std::smatch one, two;
    ASSERT_TRUE(std::regex_match(checks[1], one, form)) << checks[1];
    ASSERT_TRUE(std::regex_match(checks[2], two, form)) << checks[2];
    EXPECT_EQ(one[1], "00000001");
    EXPECT_EQ(two[1], "00000002");
    // A repeated client nonce would go unnoticed by the "ok" checks, as each digest would still be
    // right for its own values.
    EXPECT_NE(one[2], two[2]);
}

// One cookie manager serves four requests: the cookies are set over http, then asked for on a
// plain page, on a secure path over http and on the same path over TLS.
TEST_F(FixtureTest, CookiesComeBackAndSecureOnesOnlyOverTLS)
{
    auto secureFixture = startFixture("https-fixture", true);
    ASSERT_TRUE(secureFixture);
    // Must be in force before the https request, as the fixture's certificate comes from the test
    // authority.
    tls::TrustTestCA trust;
    YSmartPtr<YHTTPCookieManager> cookies = YMake<YHTTPCookieManager>();
    // A new connection is made for each call, so a cookie can pass from one request to the next
    // only through the shared manager.
    auto fetchWith = [&](const std::string& target) {
        YSmartPtr<YHTTPConnection> connection = connectionFor(target);
        connection->setCookieManager(cookies);
        return run(connection);
    };
    EXPECT_EQ(fetchWith(url("/cookies"))->body, "cookies set");
    fetchWith(url("/page"));
    fetchWith(url("/secure/page"));
    fetchWith(base(*secureFixture, "https") + "/secure/page");
    std::vector<Logged> plain = requests(*fixture_, 3);
    ASSERT_GE(plain.size(), 3u);
    // The last plain entry is /secure/page over http, so /page is the one before it; the https
    // request is in the other fixture's log.
    const std::string& page = plain[plain.size() - 2].line;
    EXPECT_NE(page.find("first=1"), std::string::npos) << page;
    EXPECT_NE(page.find("second=2"), std::string::npos) << page;
    // Looks for the field name and not for one cookie, so the request must carry no cookie at all.
    EXPECT_EQ(plain.back().line.find("Cookie"), std::string::npos) << "a Secure cookie over http: " << plain.back().line;
    std::vector<Logged> secure = requests(*secureFixture, 1);
    // The TLS fixture got one request, so the cookie seen in it was set earlier by the plain
    // fixture, on another port.
    ASSERT_EQ(secure.size(), 1u);
    // The closing quote right after the value shows that hidden=3 went alone, without first or
    // second.
    EXPECT_NE(secure[0].line.find("\"Cookie\": \"hidden=3\""), std::string::npos) << secure[0].line;
}

// Environment variables for the system settings, answered from a table.
std::map<std::string, std::string>& environment()
{
    static std::map<std::string, std::string> variables;
    return variables;
}

// Null for an unknown name. The pointer leads into the table's own string and holds until that
// entry is changed or the table is cleared.
const char* lookup(const char* name)
{
    auto found = environment().find(name);
    return found == environment().end() ? nullptr : found->second.c_str();
}

// The current settings and the lookup are process-wide, so they are put back by a destructor,
// which also runs when a failed ASSERT leaves the test early. A test using the scope may fill the
// environment and set the lookup itself; both are undone here.
class ProxySettingsScope {
public:
    explicit ProxySettingsScope(YProxySettings* settings) { YProxySettings::setCurrentSettings(settings); }
    ~ProxySettingsScope()
    {
        YProxySettings::setCurrentSettings(nullptr);
        // The lookup is taken away before the table it reads is emptied.
        YProxySettingsApple::setEnvironmentLookup(nullptr);
        environment().clear();
    }
};

// Sends http and https requests through an HTTP proxy found by way of the environment and then
// through a SOCKS proxy given as custom settings, the latter with a right and a wrong password.
TEST_F(FixtureTest, ProxiesCarryBothSchemes)
{
    HALVANE_REQUIRE_TOOL("tinyproxy");
    HALVANE_REQUIRE_TOOL("microsocks");
    auto secureFixture = startFixture("https-fixture", true);
    ASSERT_TRUE(secureFixture);
    tls::TrustTestCA trust;
    TestDaemon tinyproxy("tinyproxy");
    const int tinyPort = freeLoopbackPort();
    // The log file named here is the evidence for the checks below: the replies read the same with
    // or without a proxy.
    tinyproxy.writeFile("tinyproxy.conf", "Port " + std::to_string(tinyPort) + "\nListen 127.0.0.1\nTimeout 30\nLogFile \"" +
                                              tinyproxy.path("tinyproxy.log") + "\"\nLogLevel Info\nMaxClients 16\n"
                                              "Allow 127.0.0.1\n");
    ASSERT_EQ(tinyproxy.start({"tinyproxy", "-d", "-c", tinyproxy.path("tinyproxy.conf")}, tinyPort), "");
    const std::string secureURL = base(*secureFixture, "https") + "/through";
    {
        // The inner block ends this scope, and with it the environment settings, before the SOCKS
        // part sets its own.
        ProxySettingsScope scope(YProxySettings::systemSettings());
        environment() = {{"http_proxy", "http://127.0.0.1:" + std::to_string(tinyPort)},
                         {"https_proxy", "http://127.0.0.1:" + std::to_string(tinyPort)}};
        YProxySettingsApple::setEnvironmentLookup(&lookup);
        EXPECT_EQ(fetch(url("/through"), 0)->body, "served /through");
        EXPECT_TRUE(tinyproxy.waitForText("tinyproxy.log", "GET " + url("/through") + " HTTP/1.1"))
            << "http goes to the proxy with the absolute target: " << tinyproxy.readFile("tinyproxy.log");
        EXPECT_EQ(fetch(secureURL, 0)->body, "served /through");
        // For https the proxy sees just host and port in a CONNECT; the request itself goes
        // through the tunnel.
        EXPECT_TRUE(tinyproxy.waitForText("tinyproxy.log", "CONNECT 127.0.0.1:" + std::to_string(secureFixture->port())));
        EXPECT_EQ(fetch(url("/direct"), kYHTTPConnectionNoProxy)->body, "served /direct");
        EXPECT_EQ(tinyproxy.readFile("tinyproxy.log").find("/direct"), std::string::npos) << "option 2 goes direct";
    }
    TestDaemon microsocks("microsocks");
    const int socksPort = freeLoopbackPort();
    ASSERT_EQ(microsocks.start({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(socksPort), "-u", "tester", "-P",
                                "pass word"},
                               socksPort),
              "");
    // The wrong password comes second on purpose in effect: a connection kept from the first round
    // would answer 200, so -701 also shows that it is not reused under other proxy credentials.
    for (const char* password : {"pass word", "wrong"}) {
        SCOPED_TRACE(password);
        YSmartPtr<YProxySettingsCustom> custom = YMake<YProxySettingsCustom>();
        custom->addProxy(YProxyInfo::proxyInfo(text("socks"), text("127.0.0.1"), socksPort, text("tester"), text(password)));
        ProxySettingsScope scope(custom);
        // True for "pass word" and false for "wrong", told by the first letter.
        const bool right = password[0] == 'p';
        EXPECT_EQ(fetch(url("/socks"), 0)->summary(), right ? "socket, response 200, data, finish" : "fail -701");
        EXPECT_EQ(fetch(secureURL, 0)->summary(), right ? "socket, response 200, data, finish" : "fail -701");
    }
}

// Collects the loader's reports.
class LoaderReports : public YObject {
public:
    // Writes a report as "result status body", with "-" for a null response or body: a loaded page
    // gives "0 200 served /next", a refused connection "-104 - -".
    void onLoad(YHTTPURLLoader*, YResult result, YHTTPResponse* response, YData* body)
    {
        reports.push_back(std::to_string(result) + " " + (response ? std::to_string(response->statusCode()) : "-") + " " +
                          (body ? bytesOf(body) : "-"));
    }
    // Shared by all the loaders of the test, in the order in which they report.
    std::vector<std::string> reports;
};

// Four loaders run one after another: one redirected, one refused, one cancelled right after its
// start, and one that marks the end.
TEST_F(FixtureTest, LoaderReportsOnce)
{
    YSmartPtr<LoaderReports> reports = YMake<LoaderReports>();
    YSmartPtr<YHTTPURLLoader> loader = YHTTPURLLoader::loaderWithRequest(getRequest(url("/redirect?next")));
    loader->didLoad.addSynchronous(reports.get(), &LoaderReports::onLoad);
    loader->start(kBound);
    ASSERT_TRUE(pumpUntil([&] { return !reports->reports.empty(); }, kBound));
    // A closed port: the failure comes without response or body.
    YSmartPtr<YHTTPURLLoader> refused =
        YHTTPURLLoader::loaderWithRequest(getRequest("http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/"));
    refused->didLoad.addSynchronous(reports.get(), &LoaderReports::onLoad);
    refused->start(kBound);
    ASSERT_TRUE(pumpUntil([&] { return reports->reports.size() == 2; }, kBound));
    YSmartPtr<YHTTPURLLoader> cancelled = YHTTPURLLoader::loaderWithRequest(getRequest(url("/plain")));
    cancelled->didLoad.addSynchronous(reports.get(), &LoaderReports::onLoad);
    cancelled->start(kBound);
    // The cancel follows the start at once, whatever the exchange has reached by then; this loader
    // must add no line to the reports.
    cancelled->cancel();
    // A last loader run to its end lets whatever the cancelled one queued arrive first.
    YSmartPtr<YHTTPURLLoader> last = YHTTPURLLoader::loaderWithRequest(getRequest(url("/last")));
    last->didLoad.addSynchronous(reports.get(), &LoaderReports::onLoad);
    last->start(kBound);
    // Waits for at least three so that a stray report from the cancelled loader does not hang the
    // test but shows up in the comparison below.
    ASSERT_TRUE(pumpUntil([&] { return reports->reports.size() >= 3; }, kBound));
    EXPECT_EQ(reports->reports, (std::vector<std::string>{"0 200 served /next", "-104 - -", "0 200 served /last"}));
    // The loader keeps naming the URL it was given, although the body came from /next.
    EXPECT_EQ(str(loader->url()->absoluteString()), url("/redirect?next"));
}

// Sends once on a thread that runs no loop and once, to a closed port, on the test's own thread.
TEST_F(FixtureTest, SynchronousSenderWorksOnAThreadWithoutLoop)
{
    std::string body;
    int status = 0;
    // Starts at a value other than 0, so the check for 0 below holds only if the worker got as far
    // as setting it.
    YResult error = 1;
    std::thread worker([&] {
        YSmartPtr<YHTTPResponse> response;
        YSmartPtr<YError> failure;
        YSmartPtr<YMutableData> data = YHTTPConnectionSynchronous::sendSynchronousRequest(
            getRequest(url("/sync")), &response, &failure);
        body = bytesOf(data);
        status = response ? response->statusCode() : -1;
        error = failure ? failure->code() : 0;
    });
    // The worker writes the locals above by reference; the join makes its writes visible and must
    // come before they are read.
    worker.join();
    EXPECT_EQ(body, "served /sync");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(error, 0);
    YSmartPtr<YError> failure;
    // Null is passed for the response, which a caller may leave out.
    YSmartPtr<YMutableData> nothing = YHTTPConnectionSynchronous::sendSynchronousRequest(
        getRequest("http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/"), nullptr, &failure);
    // A failed request gives an empty data object and not null, so the length can be asked for
    // directly.
    EXPECT_EQ(nothing->length(), 0u);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), -104);
}

} // namespace
