#pragma once
// The HVP session's tests: the HVP agent on a loopback port with a script made of a login and
// the channels it serves (Tests/HVPAgent), one after another for the clients of a reconnecting
// session; the session made by HVRemoteConnection::create for a halvane:// URL with an unattached
// renderer; and a recorder of the session's events, bound without executor so that they arrive
// on the main thread, which the tests pump.

#include "Engine/HVP/Client/HVPClientTestSupport.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteDisplay.h"

#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YURL.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/StallingRelay.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace hvp_session_test {

constexpr double kBound = 60.0;

// What one client of the agent meets: the offered types (hex bytes), a challenge for
// credentials, the result of the login with its token, the server information, a session
// list, and the channels served.
struct AgentLogin {
    std::string types = "00";
    bool challenge = false;
    int result = 0;
    std::string token;
    std::string systemName = "agentOS";
    std::string features = "[]";
    std::string messageTypes = "[]";
    std::string sessions;
    std::string channels;
    // Steps after the login, instead of serving the channels.
    std::string instead;
    // The hub's stream key (hex): the agent agrees to the encryption the client then asks for,
    // and both directions are enciphered with it from its answer on.
    std::string streamKey;
    // Whether the agent enciphers its stream itself; on the peer-to-peer path the socket that
    // carries the session (the answering side's) does instead.
    bool agentEnciphers = true;
};

inline std::string displayInfoJSON(int id, int x, int width, int height)
{
    const std::string i = std::to_string(id), X = std::to_string(x), w = std::to_string(width), h = std::to_string(height);
    return R"({"id":)" + i + R"(,"physical":[)" + X + ",0," + w + "," + h + R"(],"logical":[)" + X + ",0," + w + "," + h +
           R"(],"mode":)" + i + R"(,"modes":[{"id":)" + i + R"(,"physical":[)" + w + "," + h + R"(],"logical":[)" + w + "," + h +
           R"(],"scale":1.0,"rate":60.0}]})";
}

// The layout of displays of the given widths side by side, all of one height, the first main.
inline std::string displaysMessage(const std::vector<int>& widths, int height, bool custom = false)
{
    std::string list;
    int x = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        list += (i ? "," : "") + displayInfoJSON(int(i) + 1, x, widths[i], height);
        x += widths[i];
    }
    const std::string w = std::to_string(x), h = std::to_string(height);
    return R"({"type":"DisplayInfo","main":1,"physical":[0,0,)" + w + "," + h + R"(],"logical":[0,0,)" + w + "," + h +
           R"(],"custom":)" + (custom ? "true" : "false") + R"(,"displays":[)" + list + "]}";
}

// Video with the layout once the client informed the agent, input and clipboard with their
// capabilities, and sound.
inline std::string channelsJSON(const std::string& displays = displaysMessage({64}, 48), const std::string& inputResult = "0",
                                const std::string& clipboard = "")
{
    const std::string clipboardChannel =
        clipboard.empty() ? R"({"result":0,"replies":{"ClientCaps":[{"type":"ServerCaps","caps":[["autoSyncAvailable",{"int":0}],)"
                            R"(["getSetAvailable",{"int":1}],["supportsPromises",{"int":1}],["maxSize",{"uint":1000000}]]}]}})"
                          : clipboard;
    return R"({"VIDEO":{"result":0,"replies_always":true,"replies":{"ClientHello":[{"type":"ServerInfo","value":1,"formats":[2,1],"features":[1]}],)"
           R"("ClientInfo":[)" + displays + R"(]}},"INPUT":{"result":)" + inputResult +
           R"(,"replies":{"ClientCaps":[{"type":"ServerCaps","flag":true}]}},"CLIPBOARD":)" + clipboardChannel +
           R"(,"SOUND":{"result":0}})";
}

inline std::string loginSteps(const AgentLogin& login)
{
    std::string steps = R"({"await_frame":0},{"frame":1,"fields":{"version":[1,3,0]},"framing":"legacy"},)"
                        R"({"await_frame":11,"framing":"varint"},{"frame":12,"fields":{"types":")" + login.types +
                        R"("}},{"await_frame":13},{"decode":13})";
    if (login.challenge) steps += R"(,{"challenge":"small"},{"check_credentials":true})";
    steps += R"(,{"frame":16,"fields":{"result":)" + std::to_string(login.result) +
             (login.token.empty() ? "" : R"(,"token":")" + login.token + "\"") + "}}";
    if (login.result != 0) return steps;
    if (!login.streamKey.empty())
        steps += R"(,{"await_frame":18},{"frame":19,"fields":{"result":0,"flag":0}})" +
                 (login.agentEnciphers ? R"(,{"encrypt":")" + login.streamKey + "\"}" : std::string());
    steps += R"(,{"await_frame":40},{"frame":41,"fields":{"systemName":")" + login.systemName +
             R"(","systemVersion":"1","features":)" + login.features + R"(,"messageTypes":)" + login.messageTypes + "}}";
    if (!login.sessions.empty())
        steps += R"(,{"await_frame":42},{"frame":43,"fields":{"list":{"sessions":)" + login.sessions +
                 R"(}}},{"await_frame":44},{"frame":45,"fields":{"result":0}})";
    steps += R"(,{"await_frame":10})";
    steps += login.instead.empty() ? R"(,{"serve":{"channels":)" + (login.channels.empty() ? channelsJSON() : login.channels) + "}}"
                                   : "," + login.instead;
    return steps;
}

inline std::string script(const std::vector<AgentLogin>& clients)
{
    std::string connections;
    for (const AgentLogin& client : clients) connections += (connections.empty() ? "" : ",") + ("{\"steps\":[" + loginSteps(client) + "]}");
    return "{\"connections\":[" + connections + "]}";
}

// The frames of a YVS picture of the agent's encoder.
inline std::string yvsStream(int width, int height, int seed = 3)
{
    return R"({"video_stream":"VIDEO","stream":{"codec":"yvs","width":)" + std::to_string(width) + R"(,"height":)" +
           std::to_string(height) + R"(,"seed":)" + std::to_string(seed) +
           R"(,"frames":[{"ack":true,"time":1.5,"yvs":{"tables":"default","factor":4,"rects":[{"x":0,"y":0,"w":)" +
           std::to_string(width) + R"(,"h":)" + std::to_string(height) + "}]}}]}}";
}

class Recorder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void watch(HVRemoteConnectionHVP* session)
    {
        std::lock_guard<YMutexInline> lock(session->sessionMutex());
        session->onError.add(this, &Recorder::error);
        session->onAuthResult.add(this, &Recorder::auth);
        session->onFramebufferValidated.add(this, &Recorder::validated);
        session->onSizeChanged.add(this, &Recorder::sized);
        session->onSettingsChanged.add(this, &Recorder::settingsChanged);
        session->onAutoreconnectStarting.add(this, &Recorder::reconnectStarting);
        session->onAutoreconnectFinished.add(this, &Recorder::reconnectFinished);
        session->onFileClientReady.add(this, &Recorder::fileReady);
        session->onCurrentSizeRequest.add(this, &Recorder::sizeRequest);
        session->onAuthTypesRequested.add(this, &Recorder::authTypes);
        session->onSessionsAvailable.add(this, &Recorder::sessions);
        session->onLockStateChanged.add(this, &Recorder::lockChanged);
        session->onRecordingChanged.add(this, &Recorder::recordingChanged);
        session->playbackControl()->onPlaybackEnded.add(this, &Recorder::playbackEnded);
    }
    void error(HVRemoteConnection*, int32_t code) { note("error " + std::to_string(code)); }
    void auth(HVRemoteConnection* session, int32_t code)
    {
        note("auth " + std::to_string(code));
        if (autoContinue && code == 0) session->continueWithInit();
    }
    void validated(HVRemoteConnection* session)
    {
        note("validated");
        if (autoContinue) session->continueWithInit();
    }
    void sized(HVRemoteConnection*, int64_t w, int64_t h) { note("size " + std::to_string(w) + "x" + std::to_string(h)); }
    void settingsChanged(HVRemoteConnection*) { note("settings changed"); }
    void reconnectStarting(HVRemoteConnection*) { note("reconnect starting"); }
    void reconnectFinished(HVRemoteConnection*) { note("reconnect finished"); }
    void fileReady(HVRemoteConnection*) { note("file ready"); }
    void sizeRequest(HVRemoteConnection*) { note("size request"); }
    void authTypes(HVRemoteConnection*, YArray* types)
    {
        std::string text = "auth types";
        for (uint64_t i = 0; i < types->count(); ++i)
            text += " " + std::to_string(YCastPtr<YNumber>(types->objectAtIndex(i))->intValue());
        note(text);
    }
    void sessions(HVRemoteConnection*, YArray* list) { note("sessions " + std::to_string(list->count())); }
    void lockChanged(bool locked) { note(locked ? "locked" : "unlocked"); }
    void recordingChanged(bool active) { note(active ? "recording on" : "recording off"); }
    void playbackEnded(MHVPlaybackControl*) { note("playback ended"); }

    void note(const std::string& event)
    {
        events.push_back(event);
        threads.push_back(YThread::currentThreadName());
    }
    bool seen(const std::string& event) const { return count(event) > 0; }
    size_t count(const std::string& event) const
    {
        size_t n = 0;
        for (const std::string& e : events) n += e == event;
        return n;
    }
    // Pumps the main loop until the event was seen.
    bool waitFor(const std::string& event, double seconds = kBound)
    {
        return halvane::test::pumpUntil([&] { return seen(event); }, seconds);
    }
    std::string all() const
    {
        std::string out;
        for (const std::string& e : events) out += "[" + e + "]";
        return out;
    }

    std::vector<std::string> events;
    std::vector<std::string> threads;
    // Answers the authenticated and validated events at once, as a viewer does.
    bool autoContinue = false;
};
inline const YClassName Recorder::kClassName = "HVRemoteConnectionHVPTestRecorder";

// The agent with its script and a session for it, watched; cancelled when it goes.
struct Session {
    // With `relay`, the session connects through the relay, which the caller starts on the agent's port.
    explicit Session(const std::string& agentScript, uint32_t flags = kHVInitFlagClipboard,
                     const std::function<void(HVPSettings*)>& adjust = {}, const std::string& query = "",
                     halvane::test::StallingRelay* relay = nullptr)
    {
        agent.writeFile("scenario.json", agentScript);
        EXPECT_EQ(agent.start({"/usr/bin/python3", hvp_client_test::agentFolder() + "/hvp_agent.py", "scenario.json"}, 0), "");
        int port = agent.port();
        if (relay) {
            EXPECT_TRUE(relay->start(port));
            port = relay->port();
        }
        makeSession("halvane://127.0.0.1:" + std::to_string(port) + "?type=hvp" + query, flags, adjust);
    }
    void makeSession(const std::string& url, uint32_t flags, const std::function<void(HVPSettings*)>& adjust)
    {
        YSmartPtr<YError> error;
        YSmartPtr<HVCommonSettings> settings = HVSettingsFromURL::settingsFromURL(
            YURL::URLWithString(YStr(url.c_str()).get()).get(), &error, nullptr, nullptr);
        HVPSettings* entry = YCastPtr<HVPSettings>(settings.get());
        if (entry && adjust) adjust(entry);
        YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
        args->settings = settings;
        // An address the test gave the entry (a cloud machine's) still reaches the agent.
        if (YSmartPtr<YString> address = entry ? entry->address() : nullptr; address && YUTF8OrEmpty(address.get()) != std::string("127.0.0.1")) {
            args->hostsTable = YMutableDictionary::dictionary();
            YSmartPtr<YMutableArray> loopback = YMutableArray::array();
            loopback->addObject(YStr("127.0.0.1").get());
            args->hostsTable->setObjectForKey(loopback.get(), address.get());
        }
        args->flags = flags | kHVInitFlagNoConnectionInfoUpload;
        connection = HVRemoteConnection::create(args.get());
        hvp = YCastPtr<HVRemoteConnectionHVP>(connection.get());
        if (!hvp) return;
        renderer = YMake<HVGLRenderer>();
        connection->setRenderer(renderer.get());
        recorder->watch(hvp);
    }
    ~Session()
    {
        if (connection) connection->cancel();
        halvane::test::pumpPending();
    }
    // Serves the main thread until the predicate holds, also for predicates on what the agent
    // writes (which posts nothing): the loop looks again at least every 20 ms.
    bool waitUntil(const std::function<bool()>& done, double seconds = kBound)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            if (halvane::test::pumpUntil(done, 0.02)) return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return done();
    }
    // Serves the main thread while it waits for the agent: the session's answers run there.
    bool agentLogged(const std::string& text, double seconds = kBound)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        do {
            halvane::test::pumpPending();
            if (agent.waitForText("agent.log", text, 0.02)) return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    size_t agentLogCount(const std::string& text)
    {
        const std::string log = agent.readFile("agent.log");
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    void cue(std::string stepJSON)
    {
        for (char& c : stepJSON)
            if (c == '\n') c = ' ';
        agent.writeFile("cues", stepJSON + "\n");
    }
    // A server error of the agent, sent while it serves the channels.
    void serverError(int code) { cue(R"({"frame_in_packets":101,"fields":{"code":)" + std::to_string(code) + R"(,"text":"from the agent"},"pieces":1})"); }
    // Pumps until the session is in the state.
    bool reach(int32_t state, double seconds = kBound)
    {
        return halvane::test::pumpUntil([&] { return hvp->state() == state; }, seconds);
    }
    // From the start to the running state: authenticated, the first frame shown.
    bool run(int frameSeed = 3)
    {
        if (connection->start() < 0 || !recorder->waitFor("auth 0")) return false;
        connection->continueWithInit();
        if (!agentLogged(R"("type": "StartVideo")")) return false;
        cue(yvsStream(64, 48, frameSeed));
        if (!recorder->waitFor("validated")) return false;
        connection->continueWithInit();
        return hvp->state() == HVRemoteConnectionHVP::kHVPStatePlaying;
    }

    halvane::test::TestDaemon agent{"hvp-agent"};
    YSmartPtr<HVRemoteConnection> connection;
    HVRemoteConnectionHVP* hvp = nullptr;
    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
};

} // namespace hvp_session_test
