// The generic back end against nginx over http and https (bodies, notices, the fields it sends,
// keep-alive, redirects) and lighttpd's digest authentication.

#include "ZoduDideruz/HTTPProto/Connection/ConnectionTestSupport.h"
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnectionGeneric.h"
#include "ZoduDideruz/HTTPProto/YMutableHTTPRequest.h"

#include <random>

namespace {

using namespace halvane::test;
using namespace halvane::test::http;

// The fixed seed makes the bytes the same on every run, so a failing comparison can be repeated.
// Each draw is 32 bits wide and the cast keeps its low eight.
std::string randomBytes(size_t count, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

// Builds repetitive text, which compresses well, of exactly count bytes. Whole numbered lines are
// added until the size is reached or passed, then the resize cuts the last one, so the text may
// end in the middle of a line. A count of 0 gives an empty string.
std::string textOfSize(size_t count)
{
    std::string text;
    for (int line = 0; text.size() < count; ++line) text += "line " + std::to_string(line) + " of the text\n";
    text.resize(count);
    return text;
}

// Runs each test once per scheme against one nginx that listens on two ports: the parameter is
// true for https and false for http. Server, files and ports are made afresh in SetUp.
class GenericNginxTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("nginx");
        // The manager is shared, so what it holds outlives a test. It is emptied here and again in
        // TearDown so that no test meets entries of another one's server.
        YHTTPConnectionManager::sharedManager()->removeAllEntries();
        httpsPort_ = freeLoopbackPort();
        // The query's x picks the kind of redirect, and a value that no condition names falls
        // through to the 308. The location matches /a/b exactly, so the relative target, /a/c, is
        // served as a plain file. $host carries no port, which is why the absolute form adds
        // $server_port.
        nginx_ = startLoggingNginx("generic-nginx", httpsPort_,
                                   "    location = /a/b {\n"
                                   "      if ($arg_x = next) { return 302 /next; }\n"
                                   "      if ($arg_x = rel) { return 303 c; }\n"
                                   "      if ($arg_x = abs) { return 301 $scheme://$host:$server_port/abs; }\n"
                                   "      if ($arg_x = keep) { return 307 /next; }\n"
                                   "      return 308 /next;\n    }\n");
        ASSERT_TRUE(nginx_);
        // The three bodies cover different paths: bytes too many for one piece, text that comes
        // compressed, and a body with no bytes at all. The order matters, since the test of held
        // pieces takes the first entry as file.bin.
        files_ = {{"file.bin", randomBytes(100000, 7)}, {"text.txt", textOfSize(200000)}, {"empty.bin", ""}};
        for (const auto& [name, content] : files_) nginx_->writeFile("www/" + name, content);
        nginx_->writeFile("www/next", "next page");
        nginx_->writeFile("www/abs", "absolute page");
        std::filesystem::create_directories(nginx_->path("www/a"));
        nginx_->writeFile("www/a/c", "relative page");
    }
    void TearDown() override { YHTTPConnectionManager::sharedManager()->removeAllEntries(); }
    bool secure() const { return GetParam(); }
    // The path is appended as it is, so it has to begin with a slash.
    std::string url(const std::string& path) const
    {
        return (secure() ? "https://127.0.0.1:" + std::to_string(httpsPort_) : base(*nginx_)) + path;
    }
    // The Host value as the server logs it; the port is part of it for both schemes.
    std::string hostField() const { return "127.0.0.1:" + std::to_string(secure() ? httpsPort_ : nginx_->port()); }
    // The count is the total of requests the server has had in this test so far, not those since
    // the last call.
    std::vector<std::string> log(size_t count) const { return logLines(*nginx_, "access.log", count); }

    tls::TrustTestCA trust_;
    int httpsPort_ = 0;
    std::unique_ptr<TestDaemon> nginx_;
    std::vector<std::pair<std::string, std::string>> files_;
};

// Fetches each file and compares the body byte by byte, then checks the order of notices, the size
// of the pieces and the fields the server logged.
TEST_P(GenericNginxTest, BodiesArriveWholeInOrderedNotices)
{
    size_t requests = 0;
    for (const auto& [name, content] : files_) {
        SCOPED_TRACE(name);
        YSmartPtr<Recorder> recorder = fetch(url("/" + name));
        ++requests;
        EXPECT_EQ(recorder->body.size(), content.size());
        EXPECT_TRUE(recorder->body == content);
        // A run of data notices shows as a single "data": the 100000 bytes of file.bin need at
        // least 13 pieces of at most 8192 bytes. An empty body gives no data notice, and the
        // finish follows the response directly.
        EXPECT_EQ(recorder->summary(), content.empty() ? "socket, response 200, finish" : "socket, response 200, data, finish");
        // The limit holds for decoded bytes too, since the pieces of text.txt are counted after
        // decompression.
        for (uint64_t size : recorder->pieces) EXPECT_LE(size, 8192u);
        if (name == "text.txt") {
            ASSERT_TRUE(recorder->response);
            // The response keeps the fields as the server sent them, although the body compared
            // above is already unzipped and freed of its chunk framing.
            EXPECT_EQ(str(recorder->response->headers()->valueForKey(text("Content-Encoding"))), "gzip");
            EXPECT_EQ(str(recorder->response->headers()->valueForKey(text("Transfer-Encoding"))), "chunked");
        }
    }
    for (const std::string& line : log(requests)) {
        // The logged fields checked here are Host, the accepted encoding and Connection, in that
        // order. Every request offers gzip, whatever file it asks for.
        EXPECT_NE(line.find("|" + hostField() + "|gzip|Keep-Alive|"), std::string::npos) << line;
    }
}

// The first recorder still holds its pieces while the second fetch runs. Were a receive buffer
// reused under a piece already handed out, the joined bytes would differ from the file.
TEST_P(GenericNginxTest, PiecesHeldByTheCallerKeepTheirBytes)
{
    const std::string& content = files_[0].second;
    YSmartPtr<Recorder> first = fetch(url("/file.bin"));
    YSmartPtr<Recorder> second = fetch(url("/file.bin"));
    for (Recorder* recorder : {first.get(), second.get()}) {
        std::string joined;
        for (const YSmartPtr<YData>& piece : recorder->kept) joined += bytesOf(piece);
        EXPECT_EQ(recorder->kept.size(), recorder->pieces.size());
        EXPECT_TRUE(joined == content) << "a held piece changed after its notice";
    }
}

// The server's X-Connection field reads as a connection's number, a slash and the count of
// requests on it, so it tells which connection served a response. With "5/1" first, the second
// fetch must show "5/2".
TEST_P(GenericNginxTest, KeptConnectionServesTheNextRequest)
{
    YSmartPtr<Recorder> first = fetch(url("/next"));
    YSmartPtr<Recorder> second = fetch(url("/next"));
    ASSERT_TRUE(first->response && second->response);
    const std::string one = str(first->response->headers()->valueForKey(text("X-Connection")));
    const std::string two = str(second->response->headers()->valueForKey(text("X-Connection")));
    // Only the part before the slash names the connection; it is read from the first response, as
    // the number itself is not predictable here.
    const std::string connection = one.substr(0, one.find('/'));
    EXPECT_EQ(one, connection + "/1");
    EXPECT_EQ(two, connection + "/2");

    // Without keep-alive the request says so and the connection is not kept.
    YSmartPtr<Recorder> closing = fetch(url("/next"), kYHTTPConnectionNoProxy | kYHTTPConnectionNoKeepAlive);
    EXPECT_EQ(closing->summary(), "socket, response 200, data, finish");
    EXPECT_NE(log(3).back().find("|Close|"), std::string::npos) << log(3).back();
    YSmartPtr<Recorder> after = fetch(url("/next"));
    // The count is 3 although this is the fourth request: the closing one went over a connection
    // of its own. Had it used the kept one, this would read 4 or name another connection.
    EXPECT_EQ(str(after->response->headers()->valueForKey(text("X-Connection"))), connection + "/3")
        << "the kept connection was not handed to the request without keep-alive";
}

// Cancels in the middle of a download and checks that nothing more is reported, not even a finish
// or a failure.
TEST_P(GenericNginxTest, CancelEndsTheNotices)
{
    // 8 << 20 is 8388608 bytes, at least 1024 pieces of 8192, so the transfer is far from done
    // when its first piece arrives.
    nginx_->writeFile("www/big.bin", randomBytes(8 << 20, 3));
    YSmartPtr<YHTTPConnection> connection = connectionFor(url("/big.bin"));
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    recorder->bind(connection);
    recorder->cancelOnData = connection;
    connection->start();
    ASSERT_TRUE(pumpUntil([&] { return !recorder->pieces.empty(); }, kBound));
    // The count is taken after the first piece has been seen; the comparison below fails if even
    // one later notice is recorded.
    const size_t seen = recorder->events.size();
    // Another exchange, run to its end, lets everything the cancelled one had queued arrive.
    EXPECT_EQ(fetch(url("/next"))->summary(), "socket, response 200, data, finish");
    EXPECT_EQ(recorder->events.size(), seen) << recorder->summary();
    // A cancelled connection is the case that ends without a finish or failure, so a caller that
    // cancels must not wait for either.
    EXPECT_FALSE(recorder->ended());
}

// Records what willSendRequest was asked and answers it (or declines).
class Redirects : public YObject {
public:
    // The question is noted before the decision, so a declined redirect is counted as well. An
    // entry has the form of the proposed URL, " after " and the status, such as 302.
    YSmartPtr<YHTTPRequest> follow(YHTTPConnection*, YHTTPRequest* proposed, YHTTPResponse* response)
    {
        asked.push_back(str(proposed->URL()->absoluteString()) + " after " + std::to_string(response->statusCode()));
        // Returning the proposed request follows the redirect; null declines it, and the redirect
        // response then goes to the caller.
        return decline ? nullptr : YSmartPtr<YHTTPRequest>(proposed);
    }
    std::vector<std::string> asked;
    bool decline = false;
};

// Sends a POST with a body and an extra field to each kind of redirect and checks in the server's
// log that the second request is a bare GET for the resolved target. After that come the responses
// that must not be followed.
TEST_P(GenericNginxTest, RedirectsAreFollowedAsNewGets)
{
    const std::string absolute = url("/abs");
    // nginx cannot compute the absolute target of its own return, so the configuration names it.
    std::string config = nginx_->readFile("nginx.conf");
    ASSERT_NE(config.find("return 301 $scheme://$host:$server_port/abs;"), std::string::npos);
    const struct {
        const char* query;
        std::string target;
        const char* body;
        int status;
    } cases[] = {{"next", url("/next"), "next page", 302},
                 {"rel", url("/a/c"), "relative page", 303},
                 {"abs", url("/abs"), "absolute page", 301}};
    size_t lines = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // Each case costs two requests, the redirected one and the one that follows it, and the
        // log grows across the cases: 2, 4, then 6 lines.
        lines += 2;
        YSmartPtr<YMutableHTTPRequest> request =
            YMutableHTTPRequest::requestWithURL(YURL::URLWithString(text(url("/a/b?x=") + c.query)));
        // Method, body and field are set just to be missed later: none of them may reach the
        // second request.
        request->setMethod(text("POST"));
        request->setBody(dataOf("first body"));
        request->header()->setValueForKey("X-Test", text("first"));
        YSmartPtr<YHTTPConnection> connection = YHTTPConnection::connectionWithRequest(request, kYHTTPConnectionNoProxy);
        YSmartPtr<Redirects> redirects = YMake<Redirects>();
        connection->willSendRequest.set(redirects.get(), &Redirects::follow);
        YSmartPtr<Recorder> recorder = run(connection);
        // There is one socket notice per exchange, hence two. The redirect response itself stays
        // hidden, so only the final 200 is reported.
        EXPECT_EQ(recorder->summary(), "socket, socket, response 200, data, finish");
        EXPECT_EQ(recorder->body, c.body);
        ASSERT_EQ(redirects->asked.size(), 1u);
        EXPECT_EQ(redirects->asked[0], c.target + " after " + std::to_string(c.status));
        const std::vector<std::string> logged = log(lines);
        ASSERT_EQ(logged.size(), lines);
        const std::string line = logged.back();
        EXPECT_EQ(line.substr(0, line.find("|")), "GET " + c.target.substr(c.target.find("/", 8)) + " HTTP/1.1");
        // nginx logs a hyphen for a value that is absent, so the two hyphens show that what the
        // first request carried is gone.
        EXPECT_NE(line.find("|Keep-Alive|-|-|"), std::string::npos) << "nothing of the first request: " << line;
    }
    // 307 and 308 are responses of their own.
    for (const char* query : {"keep", "other"}) {
        YSmartPtr<YHTTPConnection> connection = connectionFor(url("/a/b?x=") + query);
        YSmartPtr<Redirects> redirects = YMake<Redirects>();
        connection->willSendRequest.set(redirects.get(), &Redirects::follow);
        YSmartPtr<Recorder> recorder = run(connection);
        // "keep" gets the 307; "other" matches no condition in the configuration and so gets the
        // 308.
        EXPECT_EQ(recorder->summary(), std::string("socket, response ") + (query[0] == 'k' ? "307" : "308") +
                                           ", data, finish");
        // willSendRequest is set here too, so the empty list shows that these statuses never reach
        // it.
        EXPECT_TRUE(redirects->asked.empty());
    }
    // Without willSendRequest, and declined: the 302 is the response.
    EXPECT_EQ(fetch(url("/a/b?x=next"))->summary(), "socket, response 302, data, finish");
    YSmartPtr<YHTTPConnection> declined = connectionFor(url("/a/b?x=next"));
    YSmartPtr<Redirects> redirects = YMake<Redirects>();
    redirects->decline = true;
    declined->willSendRequest.set(redirects.get(), &Redirects::follow);
    YSmartPtr<Recorder> recorder = run(declined);
    EXPECT_EQ(recorder->summary(), "socket, response 302, data, finish");
    // The question was asked once and then declined, which tells this case from the fetch above,
    // where nobody was asked.
    EXPECT_EQ(redirects->asked.size(), 1u);
}

// The names given here replace the parameter's index, so each test's name ends in /http or /https.
INSTANTIATE_TEST_SUITE_P(Schemes, GenericNginxTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "https" : "http"; });

// Needs no server: setRequest alone supplies the base, and the connection is never started. With
// the base path /a/b, the relative "c" replaces the last part and gives /a/c; the base's own query
// is dropped, and so is a location's fragment. The vnc case shows that resolving does not filter
// by scheme, so a caller must check that separately before following.
TEST(GenericRedirect, ResolvesLocationsAgainstTheBase)
{
    YSmartPtr<YHTTPConnectionGeneric> connection = YMake<YHTTPConnectionGeneric>();
    connection->setRequest(getRequest("http://h:8080/a/b?x"));
    const struct {
        const char* location;
        const char* expected;
    } cases[] = {
        {"/next", "http://h:8080/next"},
        {"c", "http://h:8080/a/c"},
        {"https://other:9443/z?q=1", "https://other:9443/z?q=1"},
        {"/n?y=2#frag", "http://h:8080/n?y=2"},
        {"vnc://h:5900/", "vnc://h:5900/"},
    };
    for (const auto& c : cases) {
        YSmartPtr<YURL> url = connection->redirectURL(text(c.location));
        // A null result is turned into text, so it fails as a mismatch with its location shown.
        EXPECT_EQ(url ? str(url->absoluteString()) : "(null)", c.expected) << c.location;
    }
    connection->setRequest(getRequest("http://h:8080/dir/"));
    // A base path that ends in a slash is itself the folder, so nothing is cut from it before "c"
    // is added.
    EXPECT_EQ(str(connection->redirectURL(text("c"))->absoluteString()), "http://h:8080/dir/c");
}

// lighttpd with mod_auth: digest, MD5, qop auth, one user in an htdigest file made with hashlib.
std::unique_ptr<TestDaemon> startLighttpd()
{
    auto daemon = std::make_unique<TestDaemon>("lighttpd");
    const int port = freeLoopbackPort();
    std::filesystem::create_directories(daemon->path("www/private"));
    daemon->writeFile("www/private/page.txt", "private page");
    int status = -1;
    // An htdigest line holds user, realm and the MD5 of user, realm and password joined by colons.
    // The realm is part of the hash, so it must stay equal to the one in auth.require below, and
    // the password to the one the test answers with.
    tls::shell("python3 -c 'import hashlib; print(\"tester:halvane:\" + hashlib.md5(b\"tester:halvane:secret\").hexdigest())' > " +
                   daemon->path("htdigest"),
               &status);
    EXPECT_EQ(status, 0);
    daemon->writeFile("lighttpd.conf",
                      "server.document-root = \"" + daemon->path("www") + "\"\nserver.port = " + std::to_string(port) +
                          "\nserver.bind = \"127.0.0.1\"\nserver.errorlog = \"" + daemon->path("error.log") +
                          "\"\nserver.modules = (\"mod_auth\", \"mod_authn_file\")\n"
                          "auth.backend = \"htdigest\"\nauth.backend.htdigest.userfile = \"" + daemon->path("htdigest") +
                          "\"\nauth.require = ( \"/private/\" => ( \"method\" => \"digest\", \"realm\" => \"halvane\", "
                          "\"require\" => \"valid-user\", \"algorithm\" => \"MD5\" ) )\n");
    // -D keeps lighttpd in the foreground, so the process started here remains the server. An
    // empty result means that it came up.
    const std::string failure = daemon->start({"lighttpd", "-D", "-f", daemon->path("lighttpd.conf")}, port);
    if (!failure.empty()) {
        // ADD_FAILURE records the failure but does not leave the function, so null is returned and
        // the caller's ASSERT_TRUE ends the test.
        ADD_FAILURE() << "lighttpd did not start: " << failure << daemon->readFile("error.log");
        return nullptr;
    }
    return daemon;
}

// Answers each challenge with its password or, while that is empty, leaves the challenge open.
// Challenges are counted either way, and the count runs on across connections.
class Answerer : public YObject {
public:
    void onChallenge(YHTTPConnection* connection, YHTTPAuthChallenge* challenge)
    {
        ++asked;
        if (password.empty()) return;
        connection->useCredential(YHTTPCredential::credentialWithUser(text("tester"), text(password)), challenge);
    }
    int asked = 0;
    std::string password;
};

// Runs one request to its end, or up to an unanswered challenge. The handler and the storage are
// set before start, so both are in place when a 401 arrives.
YSmartPtr<Recorder> runWithAnswers(const std::string& url, Answerer* answerer, YHTTPCredentialStorage* storage)
{
    YSmartPtr<YHTTPConnection> connection = connectionFor(url);
    connection->didReceiveAuthenticationChallenge.addSynchronous(answerer, &Answerer::onChallenge);
    connection->setCredentialStorage(storage);
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
    recorder->bind(connection);
    connection->start();
    // Reading the count after start is early enough: events are handed on by the main thread,
    // which does not run them until pumpUntil below.
    const int before = answerer->asked;
    // With an empty password the connection stays waiting for its answer and would not end, so the
    // challenge itself stops the wait. Otherwise only a finish or failure does.
    EXPECT_TRUE(pumpUntil([&] { return recorder->ended() || (answerer->password.empty() && answerer->asked > before); },
                          2 * kBound));
    return recorder;
}

// Goes through three states of the storage: empty, so that the caller is asked; filled by that
// answer; and holding a credential the server refuses.
TEST(GenericDigest, LighttpdAcceptsTheAnswer)
{
    HALVANE_REQUIRE_TOOL("lighttpd");
    HALVANE_REQUIRE_TOOL("python3");
    auto lighttpd = startLighttpd();
    ASSERT_TRUE(lighttpd);
    const std::string page = base(*lighttpd) + "/private/page.txt";
    YSmartPtr<YHTTPCredentialStorage> storage = YMake<YHTTPCredentialStorage>();
    YSmartPtr<Answerer> answerer = YMake<Answerer>();
    answerer->password = "secret";
    YSmartPtr<Recorder> first = runWithAnswers(page, answerer, storage);
    EXPECT_EQ(answerer->asked, 1);
    // Two sockets stand for the challenged exchange and the one sent again with the answer.
    EXPECT_EQ(first->summary(), "socket, socket, response 200, data, finish") << "the 401 is not passed on";
    EXPECT_EQ(first->body, "private page");

    // The storage answers the next challenge by itself.
    YSmartPtr<Recorder> second = runWithAnswers(page, answerer, storage);
    // Still 1, as the answerer is the same object and its count was not reset: the second request
    // got by without asking.
    EXPECT_EQ(answerer->asked, 1);
    EXPECT_EQ(second->body, "private page");

    // A refused stored credential is removed before the caller is asked.
    YSmartPtr<YHTTPCredentialStorage> wrong = YMake<YHTTPCredentialStorage>();
    YSmartPtr<YURL> url = YURL::URLWithString(text(page));
    // The space must describe the page as the connection does, down to the path and the
    // "httpdigest" method. Otherwise the stored credential would not be found, tried and removed.
    YSmartPtr<YHTTPProtectionSpace> space = YMake<YHTTPProtectionSpace>(
        url->host(), url->port()->intValue(), url->scheme(), url->relativeString(), text("httpdigest"));
    wrong->setCredential(YHTTPCredential::credentialWithUser(text("tester"), text("wrong")), space);
    YSmartPtr<Answerer> silent = YMake<Answerer>();
    YSmartPtr<Recorder> refused = runWithAnswers(page, silent, wrong);
    // The stored credential is tried first, and the caller is asked once, after the server has
    // refused it.
    EXPECT_EQ(silent->asked, 1);
    EXPECT_FALSE(wrong->credentialsForProtectionSpace(space));
    EXPECT_FALSE(refused->ended()) << "the caller has not answered yet: " << refused->summary();
}

} // namespace
