// What a VNC session receives from a live server against what a bare reader receives from the
// same server and screen in the same run: Xvnc at 1920 x 1080 (depth 24, no security) with the
// frame counter (Tests/Support/FrameCounter/frame_counter.py) drawing 60 frames a second, as a
// scrolling terminal (argument 0) and as the whole screen moving (argument 1).
//
// BM_LiveSessionReceive: a running session (made by HVRemoteConnection::create for a loopback
// URL, as the viewer's) for a few seconds; its updates are counted where the session reports each
// one complete to its renderer.
// BM_LiveSessionReceiveReference_BareReader: the bare reader (Tests/Support/RFBBareReader) on a raw
// socket, one request outstanding, ZRLE, in the session's pixel format (16 bits, 5-6-5), that only
// reads each update (skips its rectangles) and asks for the next once it has, for the same seconds
// right after.
// BM_LiveSessionReceiveReference_BareReaderServerFormat: the same reader in the server's own
// format (32 bits), which spares the server its translation to 16 bits.
// Each reports seconds per update (manual time) and updates_per_second; the ratio of the times is
// the reader's rate over the session's   target: the session at least 0.9 of the rate of the
// reader in its pixel format (ratio <= 1.11)

#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YURL.h"
#include "Tests/Support/RFBBareReader.h"
#include "Tests/Support/SourcePath.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kLiveWidth = 1920;
constexpr int kLiveHeight = 1080;
constexpr double kLiveSeconds = 5.0;
const char* const kLiveModes[] = {"terminal", "moving"};

int liveFreePort()
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

pid_t liveSpawn(const std::vector<std::string>& words, const std::string& display, const std::string& log)
{
    const pid_t child = fork();
    if (child != 0) return child;
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!freopen("/dev/null", "r", stdin) || !freopen(log.c_str(), "w", stderr)) _exit(126);
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

void liveStop(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Xvnc with the frame counter drawing on it in one mode, stopped at the end.
class LiveServer {
public:
    explicit LiveServer(const char* mode)
    {
        char folder[] = "/tmp/halvane-live-receive-XXXXXX";
        if (!mkdtemp(folder)) return;
        folder_ = folder;
        port_ = liveFreePort();
        int displayPipe[2];
        if (pipe(displayPipe) != 0) return;
        xvnc_ = fork();
        if (xvnc_ == 0) {
            dup2(displayPipe[1], 3);
            if (!freopen((folder_ + "/Xvnc.log").c_str(), "w", stderr)) _exit(126);
            execlp("Xvnc", "Xvnc", "-displayfd", "3", "-geometry",
                   (std::to_string(kLiveWidth) + "x" + std::to_string(kLiveHeight)).c_str(), "-depth", "24",
                   "-rfbport", std::to_string(port_).c_str(), "-localhost", "-nolisten", "tcp", "-SecurityTypes",
                   "None", "-AlwaysShared", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(displayPipe[1]);
        char line[32] = {};
        pollfd waitFor{displayPipe[0], POLLIN, 0};
        if (poll(&waitFor, 1, 30000) == 1 && read(displayPipe[0], line, sizeof line - 1) > 0)
            display_ = ":" + std::to_string(std::atoi(line));
        close(displayPipe[0]);
        if (display_.empty()) return;
        const std::string counter = halvane::test::sourcePath("Tests/Support/FrameCounter/frame_counter.py").string();
        counter_ = liveSpawn({"/usr/bin/python3", counter, "--mode", mode, "--rate", "60", "--log", folder_ + "/counter.log"},
                             display_, folder_ + "/counter.err");
        // Drawing once the counter has logged its start.
        for (int i = 0; i < 300 && !started(); ++i) usleep(50000);
    }
    ~LiveServer()
    {
        liveStop(counter_);
        liveStop(xvnc_);
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    bool started() const
    {
        FILE* log = std::fopen((folder_ + "/counter.log").c_str(), "r");
        if (!log) return false;
        char line[128] = {};
        const bool began = std::fgets(line, sizeof line, log) && std::strncmp(line, "started", 7) == 0;
        std::fclose(log);
        return began;
    }
    int port() const { return port_; }

private:
    std::string folder_;
    std::string display_;
    int port_ = 0;
    pid_t xvnc_ = -1;
    pid_t counter_ = -1;
};

// Counts the updates the session reports complete.
class CountingRenderer : public HVGLRenderer {
public:
    bool frameCompleted() override
    {
        ++frames;
        return HVGLRenderer::frameCompleted();
    }
    std::atomic<int64_t> frames{0};
};

class LiveWatcher : public YObject {
public:
    YClassName className() const override { return "LiveReceiveWatcher"; }
    void authResult(HVRemoteConnection* session, int32_t) { session->continueWithInit(); }
    void validated(HVRemoteConnection* session) { session->continueWithInit(); }
    void error(HVRemoteConnection*, int32_t) { failed = true; }
    std::atomic<bool> failed{false};
};

bool liveToolsPresent(benchmark::State& state)
{
    if (std::system("command -v Xvnc >/dev/null && /usr/bin/python3 -c 'import Xlib, numpy' 2>/dev/null") == 0) return true;
    state.SkipWithError("Xvnc (tigervnc-standalone-server), python3-xlib and python3-numpy are needed");
    return false;
}

void BM_LiveSessionReceive(benchmark::State& state)
{
    if (!liveToolsPresent(state)) return;
    LiveServer server(kLiveModes[state.range(0)]);
    if (!server.started()) return state.SkipWithError("Xvnc or the frame counter did not start");
    const std::string url = "vnc://127.0.0.1:" + std::to_string(server.port());
    int64_t total = 0;
    for (auto _ : state) {
        YSmartPtr<YError> error;
        YSmartPtr<RFBServerSettings> settings = HVSettingsFromURL::settingsFromURL(
            YURL::URLWithString(YString::stringWithUTF8String(url.c_str())).get(), &error, nullptr, nullptr);
        auto args = YMake<HVRemoteConnectionInitArgs>();
        args->settings = settings;
        YSmartPtr<HVRemoteConnection> session = HVRemoteConnection::create(args.get());
        if (!session) return state.SkipWithError("no session");
        auto renderer = YMake<CountingRenderer>();
        auto watcher = YMake<LiveWatcher>();
        session->setRenderer(renderer.get());
        {
            std::lock_guard<YMutexInline> lock(session->sessionMutex());
            session->onAuthResult.addSynchronous(watcher.get(), &LiveWatcher::authResult);
            session->onFramebufferValidated.addSynchronous(watcher.get(), &LiveWatcher::validated);
            session->onError.addSynchronous(watcher.get(), &LiveWatcher::error);
        }
        session->start();
        // Counted from the first update on, over the seconds.
        for (int i = 0; i < 600 && renderer->frames == 0 && !watcher->failed; ++i) usleep(50000);
        const int64_t first = renderer->frames;
        const auto began = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(kLiveSeconds));
        const int64_t frames = renderer->frames - first;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        session->cancel();
        if (watcher->failed || frames <= 0) return state.SkipWithError("the session received no updates");
        state.SetIterationTime(seconds / double(frames));
        total += frames;
        state.counters["updates_per_second"] = double(frames) / seconds;
    }
    state.counters["updates"] = double(total);
}

void runBareReader(benchmark::State& state, int bitsPerPixel)
{
    if (!liveToolsPresent(state)) return;
    LiveServer server(kLiveModes[state.range(0)]);
    if (!server.started()) return state.SkipWithError("Xvnc or the frame counter did not start");
    int64_t total = 0;
    for (auto _ : state) {
        halvane::test::RFBBareReader reader(server.port(), bitsPerPixel);
        if (!reader.ok() || !reader.readUpdate(false)) return state.SkipWithError("the reader's handshake failed");
        int64_t frames = 0;
        const auto began = std::chrono::steady_clock::now();
        double seconds = 0;
        while (seconds < kLiveSeconds) {
            if (!reader.readUpdate(true)) return state.SkipWithError("the reader's stream broke");
            ++frames;
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        }
        state.SetIterationTime(seconds / double(frames));
        total += frames;
        state.counters["updates_per_second"] = double(frames) / seconds;
    }
    state.counters["updates"] = double(total);
}

void BM_LiveSessionReceiveReference_BareReader(benchmark::State& state)
{
    runBareReader(state, 16);
}

void BM_LiveSessionReceiveReference_BareReaderServerFormat(benchmark::State& state)
{
    runBareReader(state, 0);
}

} // namespace

BENCHMARK(BM_LiveSessionReceive)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveSessionReceiveReference_BareReader)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveSessionReceiveReference_BareReaderServerFormat)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
