#pragma once
// Helpers of the cloud session's tests: the fake cloud service of Tests/CloudService (TLS with
// the test CA's leaf, trusted for the test's life, plus a plain-HTTP listener), the requests it
// recorded, a reachability watcher the test drives, and a recorder of the session's states.

#include "ZoduDideruz/HTTPProto/Connection/ConnectionTestSupport.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"
#include "ZoduDideruz/JSON/YJSON.h"

#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace halvane::test::gs {

inline constexpr double kBound = 30.0;

inline YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

inline std::string utf8(const YString* value)
{
    return value && value->UTF8String() ? value->UTF8String() : "";
}

// One request the service recorded: its JSON line read back.
class Recorded {
public:
    explicit Recorded(YDictionary* line) : line_(line) {}
    std::string text(const char* key) const { return utf8(line_->stringForKey(str(key))); }
    YSmartPtr<YDictionary> dictionary(const char* key) const { return line_->dictionaryForKey(str(key)); }
    YSmartPtr<YDictionary> body() const { return dictionary("body"); }
    int64_t bodyLength() const { return line_->longLongForKey(str("body_length")); }
    // A header by name in any case; nullopt when it was not sent.
    std::optional<std::string> header(const std::string& name) const
    {
        YSmartPtr<YDictionary> headers = dictionary("headers");
        YSmartPtr<YArray> keys = headers ? headers->allKeys() : nullptr;
        for (uint64_t i = 0; keys && i < keys->count(); ++i) {
            std::string key = utf8(YCastPtr<YString>(keys->objectAtIndex(i)));
            if (strcasecmp(key.c_str(), name.c_str()) == 0)
                return utf8(headers->stringForKey(keys->objectAtIndex(i)));
        }
        return std::nullopt;
    }
    std::string bodyText(const char* key) const
    {
        YSmartPtr<YDictionary> decoded = body();
        return decoded ? utf8(decoded->stringForKey(str(key))) : "";
    }
    bool bodyHas(const char* key) const
    {
        YSmartPtr<YDictionary> decoded = body();
        return decoded && decoded->objectForKey(str(key));
    }
    std::string query(const char* key) const
    {
        YSmartPtr<YDictionary> pairs = dictionary("query");
        return pairs ? utf8(pairs->stringForKey(str(key))) : "";
    }

private:
    YSmartPtr<YDictionary> line_;
};

// The fake cloud service on its own ports, the test CA trusted while it lives.
class FakeCloudService {
public:
    FakeCloudService() : daemon_("gs-fake")
    {
        const std::string script = (sourceFolder(__FILE__) / "../../../Tests/CloudService/fake_cloud_service.py").string();
        failure_ = daemon_.start({"python3", script, tls::pki("good.pem"), tls::pki("leaf.key"), "/gs/api"}, 0);
        if (failure_.empty()) plainPort_ = std::atoi(daemon_.readFile("plain_port").c_str());
    }
    const std::string& failure() const { return failure_; }
    int port() const { return daemon_.port(); }
    int plainPort() const { return plainPort_; }
    // The service's own folder (its files tree is "tree" in it).
    const std::string& folder() const { return daemon_.dir(); }
    std::string url() const { return "https://127.0.0.1:" + std::to_string(port()) + "/gs/api"; }
    // Replaces the service's script (see the service's head comment).
    void script(const std::string& json) const { daemon_.writeFile("script.json", json); }
    // Releases the next held "machinelistupdate" poll (the one held now, else the next to come)
    // with these reply entries, a JSON dictionary.
    void push(const std::string& json)
    {
        char name[32];
        std::snprintf(name, sizeof name, "pushes/%04d", ++pushes_);
        std::filesystem::create_directories(daemon_.dir() + "/pushes");
        daemon_.writeFile(std::string(name) + ".new", json);
        std::filesystem::rename(daemon_.dir() + "/" + name + ".new", daemon_.dir() + "/" + name + ".json");
    }
    // The recorded requests to the message name ("" for all, "token" for the token address),
    // waiting until there are at least `count` of them.
    std::vector<Recorded> requests(const std::string& name = "", size_t count = 0) const
    {
        std::vector<Recorded> found;
        daemon_.waitForContent("requests.log", [&](const std::string& content) {
            found = parse(content, name);
            return found.size() >= count;
        }, kBound);
        return found;
    }

private:
    static std::vector<Recorded> parse(const std::string& content, const std::string& name)
    {
        std::vector<Recorded> found;
        std::istringstream lines(content);
        for (std::string line; std::getline(lines, line);) {
            YSmartPtr<YObject> parsed;
            if (YJSON::parse(str(line.c_str()), &parsed) != 0 || !YCastPtr<YDictionary>(parsed.get())) continue;
            Recorded request(YCastPtr<YDictionary>(parsed.get()));
            const bool isToken = request.text("path") == "/oauth/token";
            if (name.empty() || (name == "token" ? isToken : request.text("name") == name)) found.push_back(request);
        }
        return found;
    }

    TestDaemon daemon_;
    std::string failure_;
    int plainPort_ = 0;
    int pushes_ = 0;
};

// A watcher whose answers the test gives.
class RecordingWatcher : public YNetworkReachability {
public:
    YResult watchHost(const YString* host) override
    {
        hosts.push_back(utf8(host));
        return 0;
    }
    void stop() override { ++stops; }
    bool isReachable() const override { return reachable_; }
    void report(bool reachable)
    {
        reachable_ = reachable;
        onReachabilityChanged.call(reachable);
    }
    std::vector<std::string> hosts;
    int stops = 0;

private:
    bool reachable_ = true;
};

// Every state notification of one session as "Connection/Login".
class StateRecorder : public YObject {
public:
    explicit StateRecorder(HVGSConnection* session) : session_(session)
    {
        YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(this, &StateRecorder::changed).get(),
                                                          str(kHVGSConnectionChangeStateNotification), session);
    }
    ~StateRecorder() override { YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr); }
    void changed(YNotification*)
    {
        states.push_back(std::string(session_->connectionStateName()) + "/" + session_->loginStateName());
    }
    std::string last() const { return states.empty() ? "" : states.back(); }
    bool saw(const std::string& state) const { return std::find(states.begin(), states.end(), state) != states.end(); }
    std::vector<std::string> states;

private:
    HVGSConnection* session_;
};

// What a message's handlers heard.
class MessageRecorder : public YObject {
public:
    void bind(HVGSMessage* message, bool failed = true)
    {
        message->finishedHandlers.add(this, &MessageRecorder::finished);
        message->timeoutHandlers.add(this, &MessageRecorder::timedOut);
        if (failed) message->failedHandlers.add(this, &MessageRecorder::failedWith);
    }
    void finished(HVGSMessage*, YDictionary* received)
    {
        events.push_back("finished");
        reply = received;
    }
    void timedOut(HVGSMessage*) { events.push_back("timeout"); }
    void failedWith(HVGSMessage*, YResult code) { events.push_back("failed " + std::to_string(code)); }
    std::vector<std::string> events;
    YSmartPtr<YDictionary> reply;
};

// A session with a recording watcher and a cookie store of its own, pointed at the service.
class SessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE_PKI();
        YHTTPConnectionManager::sharedManager()->removeAllEntries();
        trust_ = std::make_unique<tls::TrustTestCA>();
        service_ = std::make_unique<FakeCloudService>();
        ASSERT_EQ(service_->failure(), "");
        watcher_ = YMake<RecordingWatcher>();
        session_ = YMake<HVGSConnection>(watcher_.get(), YMake<YHTTPCookieManager>().get());
        states_ = YMake<StateRecorder>(session_.get());
        ASSERT_EQ(configure(service_->url()), 0);
    }
    void TearDown() override
    {
        if (session_) session_->stop();
        states_ = nullptr;
        session_ = nullptr;
        YHTTPConnectionManager::sharedManager()->removeAllEntries();
    }
    YResult configure(const std::string& url, const YDictionary* extra = nullptr)
    {
        return session_->setServiceURL(YURL::URLWithString(str(url.c_str())), str("com.halvane.test"), str("hv-m"),
                                       str("1.2 (345)"), 0, extra);
    }
    bool waitForState(const std::string& state) const
    {
        return pumpUntil([&] { return states_->last() == state; }, kBound);
    }
    bool startAndConnect(const std::string& state = "Connected/NoLogin")
    {
        session_->start();
        return waitForState(state);
    }

    std::unique_ptr<tls::TrustTestCA> trust_;
    std::unique_ptr<FakeCloudService> service_;
    YSmartPtr<RecordingWatcher> watcher_;
    YSmartPtr<HVGSConnection> session_;
    YSmartPtr<StateRecorder> states_;
};

} // namespace halvane::test::gs
