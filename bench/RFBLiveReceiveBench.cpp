// What a VNC session receives from a live server against what a bare reader receives from the
// same server and screen in the same run: Xvnc at 1920 x 1080 (depth 24, no security) with the
// frame counter (Tests/Support/FrameCounter/frame_counter.py) drawing 60 frames a second, as a
// scrolling terminal (argument 0) and as the whole screen moving (argument 1).
//
// BM_LiveSessionReceive: a running session (made by HVRemoteConnection::create for a loopback
// URL, as the viewer's) for a few seconds; its updates are counted where the session reports each
// one complete to its renderer.
// BM_LiveSessionReceiveReference_BareReader: a reader of its own on a raw socket, one request
// outstanding, ZRLE, in the session's pixel format (16 bits, 5-6-5), that only reads each update
// (skips its rectangles) and asks for the next once it has, for the same seconds right after.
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

// A raw RFB 3.8 client: no security, shared, ZRLE, one request outstanding.
class BareReader {
public:
    // At 16 bits a pixel, or 0 for the server's own format.
    BareReader(int port, int bitsPerPixel) : bitsPerPixel_(bitsPerPixel)
    {
        descriptor_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
        const int on = 1;
        setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ok_ = handshake();
    }
    ~BareReader()
    {
        if (descriptor_ >= 0) close(descriptor_);
    }
    bool ok() const { return ok_; }
    // Asks for an update and reads it whole; false on a broken stream.
    bool readUpdate(bool incremental)
    {
        const uint8_t request[10] = {3, uint8_t(incremental), 0, 0, 0, 0, uint8_t(width_ >> 8), uint8_t(width_),
                                     uint8_t(height_ >> 8), uint8_t(height_)};
        if (!sendAll(request, sizeof request)) return false;
        for (;;) {
            uint8_t type = 0;
            if (!readAll(&type, 1)) return false;
            if (type == 0) return readRectangles();
            if (type == 2) continue; // Bell
            if (type != 3) return false;
            uint8_t head[7];
            if (!readAll(head, sizeof head)) return false;
            if (!skip(uint32_t(head[3]) << 24 | uint32_t(head[4]) << 16 | uint32_t(head[5]) << 8 | head[6]))
                return false;
        }
    }

private:
    bool handshake()
    {
        char version[12];
        if (!readAll(version, 12) || !sendAll("RFB 003.008\n", 12)) return false;
        uint8_t count = 0;
        if (!readAll(&count, 1) || count == 0) return false;
        std::vector<uint8_t> types(count);
        if (!readAll(types.data(), count)) return false;
        const uint8_t none = 1, shared = 1;
        uint8_t result[4];
        if (!sendAll(&none, 1) || !readAll(result, 4) || std::memcmp(result, "\0\0\0\0", 4) != 0) return false;
        uint8_t init[24];
        if (!sendAll(&shared, 1) || !readAll(init, sizeof init)) return false;
        width_ = uint16_t(init[0] << 8 | init[1]);
        height_ = uint16_t(init[2] << 8 | init[3]);
        const uint32_t nameLength = uint32_t(init[20]) << 24 | uint32_t(init[21]) << 16 | uint32_t(init[22]) << 8 | init[23];
        if (!skip(nameLength)) return false;
        if (bitsPerPixel_ == 16) {
            // True colour 5-6-5, little-endian, as the session asks at its default depth.
            const uint8_t format[20] = {0, 0, 0, 0, 16, 16, 0, 1, 0, 31, 0, 63, 0, 31, 11, 5, 0, 0, 0, 0};
            if (!sendAll(format, sizeof format)) return false;
        } else {
            bitsPerPixel_ = init[4];
        }
        const uint8_t encodings[8] = {2, 0, 0, 1, 0, 0, 0, 16};
        return sendAll(encodings, sizeof encodings);
    }
    bool readRectangles()
    {
        uint8_t head[3];
        if (!readAll(head, sizeof head)) return false;
        const uint16_t rectangles = uint16_t(head[1] << 8 | head[2]);
        for (uint16_t i = 0; i < rectangles; ++i) {
            uint8_t rect[12];
            if (!readAll(rect, sizeof rect)) return false;
            const uint32_t w = uint32_t(rect[4] << 8 | rect[5]), h = uint32_t(rect[6] << 8 | rect[7]);
            const int32_t encoding = int32_t(uint32_t(rect[8]) << 24 | uint32_t(rect[9]) << 16 | uint32_t(rect[10]) << 8 | rect[11]);
            if (encoding == 16) {
                uint8_t length[4];
                if (!readAll(length, 4) ||
                    !skip(uint32_t(length[0]) << 24 | uint32_t(length[1]) << 16 | uint32_t(length[2]) << 8 | length[3]))
                    return false;
            } else if (encoding == 0) {
                if (!skip(uint64_t(w) * h * uint32_t(bitsPerPixel_ / 8))) return false;
            } else if (encoding != -223) {
                return false;
            }
        }
        return true;
    }
    bool sendAll(const void* bytes, size_t length)
    {
        for (size_t at = 0; at < length;) {
            const ssize_t sent = send(descriptor_, static_cast<const char*>(bytes) + at, length - at, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            at += size_t(sent);
        }
        return true;
    }
    bool readAll(void* bytes, size_t length)
    {
        for (size_t at = 0; at < length;) {
            const ssize_t got = recv(descriptor_, static_cast<char*>(bytes) + at, length - at, 0);
            if (got <= 0) return false;
            at += size_t(got);
        }
        return true;
    }
    bool skip(uint64_t length)
    {
        char sink[65536];
        while (length > 0) {
            const size_t part = size_t(std::min<uint64_t>(length, sizeof sink));
            if (!readAll(sink, part)) return false;
            length -= part;
        }
        return true;
    }

    int descriptor_ = -1;
    bool ok_ = false;
    int bitsPerPixel_ = 0;
    uint16_t width_ = 0, height_ = 0;
};

void runBareReader(benchmark::State& state, int bitsPerPixel)
{
    if (!liveToolsPresent(state)) return;
    LiveServer server(kLiveModes[state.range(0)]);
    if (!server.started()) return state.SkipWithError("Xvnc or the frame counter did not start");
    int64_t total = 0;
    for (auto _ : state) {
        BareReader reader(server.port(), bitsPerPixel);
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
