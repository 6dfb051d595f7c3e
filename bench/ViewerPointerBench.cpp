// The pointer's way from the viewer window to a VNC server: 100,000 moves through the renderer
// view, the scene's cursor callback (which comes back through the main run loop) and the server
// connection's filter into the session's writer, against the same moves sent straight with
// HVRemoteConnection::sendPointerEvent on the same session (target: at most 2 times its time).
//
// The session is a real VNC session of a server connection, with its viewer window on the fake
// user interface (its OpenGL view on Mesa's llvmpipe, EGL without a display), over loopback TCP to
// a server of this program's own: it answers the handshake and the first update request with one
// raw picture, then reads every message and counts the pointer events. Each pass of moves ends
// with a marker event (button 8) posted to the main run loop after them, and is timed until the
// server has read the marker, so both sides are timed to the last byte on the server's side.

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Shell/MHVServerConnectionDelegate.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaViewer.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YURL.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "bench/main/BenchLoopback.h"
#include "bench/main/BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The moves of a pass: 100,000, or a hundredth as many in a smoke run, which only sees that they
// reach the server. The session drops a server that says nothing for 15 s, as this one does after
// its picture, and a pass of 100,000 under the sanitizers takes longer than that.
int64_t viewerPointerBenchMoves()
{
    return halvane::bench::smokeRun() ? 1000 : 100000;
}
constexpr uint16_t kViewerPointerBenchWidth = 1024;
constexpr uint16_t kViewerPointerBenchHeight = 768;
// The marker's button mask: button 8, which no move carries.
constexpr uint8_t kViewerPointerBenchMarker = 0x80;
// The moves of one display refresh (a pointer reporting at 1 kHz, 60 refreshes a second): after
// each run of them the scene applies its pending changes, as its frame step does, and the main
// run loop serves their callbacks.
constexpr int64_t kViewerPointerBenchRun = 16;
constexpr double kViewerPointerBenchWait = 30.0;

// The VNC server's side: RFB 3.8 with security None, one raw picture for the first update
// request, and from then on every client message read and the pointer events counted.
class ViewerPointerBenchServer {
public:
    ViewerPointerBenchServer()
    {
        listener_ = halvane::bench::listenLoopback(1, &port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~ViewerPointerBenchServer()
    {
        stop();
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    void stop()
    {
        stopping_ = true;
        const int fd = client_.load();
        if (fd >= 0) shutdown(fd, SHUT_RDWR);
        shutdown(listener_, SHUT_RDWR);
    }
    int port() const { return port_; }
    int64_t markers() const { return markers_.load(); }
    int64_t pointers() const { return pointers_.load(); }
    bool failed() const { return failed_.load(); }

private:
    void serve()
    {
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        client_ = fd;
        if (!handshake(fd)) failed_ = true;
        else readMessages(fd);
        client_ = -1;
        close(fd);
    }
    static bool writeAll(int fd, const void* bytes, size_t length)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        while (length > 0) {
            const ssize_t n = send(fd, p, length, MSG_NOSIGNAL);
            if (n <= 0) return false;
            p += n;
            length -= size_t(n);
        }
        return true;
    }
    static bool readAll(int fd, void* bytes, size_t length)
    {
        uint8_t* p = static_cast<uint8_t*>(bytes);
        while (length > 0) {
            const ssize_t n = recv(fd, p, length, 0);
            if (n <= 0) return false;
            p += n;
            length -= size_t(n);
        }
        return true;
    }
    static void put16(std::vector<uint8_t>& out, uint16_t value)
    {
        out.push_back(uint8_t(value >> 8));
        out.push_back(uint8_t(value));
    }
    static void put32(std::vector<uint8_t>& out, uint32_t value)
    {
        put16(out, uint16_t(value >> 16));
        put16(out, uint16_t(value));
    }
    bool handshake(int fd)
    {
        char version[12];
        if (!writeAll(fd, "RFB 003.008\n", 12) || !readAll(fd, version, sizeof version)) return false;
        const uint8_t types[] = {1, 1}; // one type: None
        uint8_t chosen = 0, shared = 0;
        const uint8_t ok[] = {0, 0, 0, 0};
        if (!writeAll(fd, types, sizeof types) || !readAll(fd, &chosen, 1) || chosen != 1) return false;
        if (!writeAll(fd, ok, sizeof ok) || !readAll(fd, &shared, 1)) return false;
        std::vector<uint8_t> init;
        put16(init, kViewerPointerBenchWidth);
        put16(init, kViewerPointerBenchHeight);
        // 32 bits a pixel, depth 24, little-endian true colour, 8 bits each at 16, 8 and 0.
        const uint8_t format[16] = {32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 0, 0, 0};
        init.insert(init.end(), format, format + sizeof format);
        const char name[] = "pointer bench";
        put32(init, uint32_t(std::strlen(name)));
        init.insert(init.end(), name, name + std::strlen(name));
        return writeAll(fd, init.data(), init.size());
    }
    bool sendPicture(int fd)
    {
        std::vector<uint8_t> update = {0, 0};
        put16(update, 1);
        put16(update, 0);
        put16(update, 0);
        put16(update, kViewerPointerBenchWidth);
        put16(update, kViewerPointerBenchHeight);
        put32(update, 0); // raw
        update.resize(update.size() + size_t(kViewerPointerBenchWidth) * kViewerPointerBenchHeight * (bitsPerPixel_ / 8),
                      0x40);
        return writeAll(fd, update.data(), update.size());
    }
    // The length of the client message at the front, 0 while it is incomplete, -1 for one this
    // server does not know.
    int64_t messageLength(const uint8_t* p, size_t available) const
    {
        auto whole = [&](size_t length) { return available >= length ? int64_t(length) : 0; };
        switch (p[0]) {
        case 0: return whole(20);
        case 2: return available < 4 ? 0 : whole(4 + 4 * size_t((p[2] << 8) | p[3]));
        case 3: return whole(10);
        case 4: return whole(8);
        case 5: return whole(6);
        case 6: {
            if (available < 8) return 0;
            const uint32_t length = (uint32_t(p[4]) << 24) | (uint32_t(p[5]) << 16) | (uint32_t(p[6]) << 8) | p[7];
            return length > (1u << 24) ? -1 : whole(8 + size_t(length));
        }
        default: return -1;
        }
    }
    void readMessages(int fd)
    {
        std::vector<uint8_t> buffer(1 << 16);
        size_t filled = 0;
        bool pictureSent = false;
        while (!stopping_) {
            if (filled == buffer.size()) buffer.resize(buffer.size() * 2);
            const ssize_t n = recv(fd, buffer.data() + filled, buffer.size() - filled, 0);
            if (n <= 0) return;
            filled += size_t(n);
            size_t at = 0;
            for (;;) {
                const int64_t length = at < filled ? messageLength(buffer.data() + at, filled - at) : 0;
                if (length < 0) {
                    failed_ = true;
                    return;
                }
                if (length == 0) break;
                const uint8_t* message = buffer.data() + at;
                if (message[0] == 0) bitsPerPixel_ = message[4];
                if (message[0] == 3 && !pictureSent) {
                    if (!sendPicture(fd)) return;
                    pictureSent = true;
                }
                if (message[0] == 5) {
                    pointers_.fetch_add(1, std::memory_order_relaxed);
                    if (message[1] == kViewerPointerBenchMarker) markers_.fetch_add(1, std::memory_order_release);
                }
                at += size_t(length);
            }
            std::memmove(buffer.data(), buffer.data() + at, filled - at);
            filled -= at;
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<int> client_{-1};
    std::atomic<bool> stopping_{false};
    std::atomic<bool> failed_{false};
    std::atomic<int64_t> pointers_{0};
    std::atomic<int64_t> markers_{0};
    int bitsPerPixel_ = 32;
};

// The server connection's delegate, as the dispatcher acts on the events that open a viewer:
// the viewer is made once the session is initialised, and activated with the first picture.
class ViewerPointerBenchDelegate : public YObject, public MHVServerConnectionDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    YClassName className() const override { return "ViewerPointerBenchDelegate"; }
    void* cast(YClassName name) const override
    {
        if (name == MHVServerConnectionDelegate::kClassName)
            return const_cast<MHVServerConnectionDelegate*>(static_cast<const MHVServerConnectionDelegate*>(this));
        return YObject::cast(name);
    }
    void connectionError(HVServerConnection*, YResult) override { failed = true; }
    void connectionSequenceStarted(HVServerConnection*) override {}
    void connectionInitialized(HVServerConnection* connection) override
    {
        viewer = HVCocoaViewer::create(connection);
        viewer->initViewer(false);
    }
    void connectionFramebufferProgress(HVServerConnection*, int32_t) override {}
    void connectionFramebufferFetched(HVServerConnection* connection) override
    {
        connection->framebufferFetched();
        if (HVRemoteConnection* session = connection->remoteConnection()) session->continueWithInit();
        fetched = true;
    }
    void connectionFileManagerReady(HVServerConnection*, YObject*) override {}
    void connectionFocused(HVServerConnection*) override {}
    void connectionUnfocused(HVServerConnection*) override {}
    void viewerWindowClosed(HVServerConnection*, YDictionary*) override {}
    void connectionFirstWindowLoaded(HVServerConnection*) override {}

    YSmartPtr<HVCocoaViewer> viewer;
    bool fetched = false;
    bool failed = false;
};

// Posted after a pass of moves: the marker goes out once the main run loop has served every
// callback of the pass.
class ViewerPointerBenchMarker : public YObject {
public:
    explicit ViewerPointerBenchMarker(HVServerConnection* connection) : connection_(connection) {}
    YClassName className() const override { return "ViewerPointerBenchMarker"; }
    void send()
    {
        if (HVRemoteConnection* session = connection_->remoteConnection())
            session->sendPointerEvent(kViewerPointerBenchMarker, 0, 0, false);
    }

private:
    HVServerConnection* connection_;
};

struct ViewerPointerBenchSession {
    ViewerPointerBenchSession()
    {
        char folder[] = "/tmp/halvane-pointer-bench-XXXXXX";
        if (!mkdtemp(folder)) return;
        home = folder;
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            setenv(name, home.c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        backend = HVFakeBackend::install();
        backend->setScreens({HVScreen{{0, 0, 1920, 1200}, {0, 0, 1920, 1200}, 1}});

        const std::string url = "vnc://127.0.0.1:" + std::to_string(server.port());
        YSmartPtr<YError> error;
        YSmartPtr<RFBServerSettings> entry = HVSettingsFromURL::settingsFromURL(
            YURL::URLWithString(YString::stringWithUTF8String(url.c_str()).get()).get(), &error, nullptr, nullptr);
        RFBSettings* vnc = entry ? YCastPtr<RFBSettings>(entry.get()) : nullptr;
        if (!vnc) return;
        vnc->setSecurityType(RFBSettings::kSecurityTypeNone);
        connection = YMake<HVServerConnection>(delegate.get(), nullptr, entry.get(), nullptr);
        connection->establish(false, false);
        if (!halvane::test::pumpUntil([&] { return delegate->fetched || delegate->failed || server.failed(); },
                                      kViewerPointerBenchWait))
            return;
        view = delegate->viewer ? delegate->viewer->rendererView() : nullptr;
        renderer = view ? view->renderer() : nullptr;
        if (!delegate->fetched || !view || !view->openGLContext() || !renderer || !renderer->isAttached()) return;
        // The first frames: the picture goes up and the scene lays itself out.
        for (int i = 0; i < 5; ++i) {
            if (YGLRenderManager* manager = renderer->renderManager()) manager->processPendingTransactions();
            view->renderFrame();
            halvane::test::pumpPending();
        }
        // The frame ticks stop, and each run of moves applies the scene's changes without
        // drawing: drawing the moved cursor sprite on llvmpipe is the scene's cost, which its own
        // benchmarks measure, and would take most of the time here.
        view->stopFrames();
        connection->setFocused(true);
        view->setFocused(true);
        view->mouseEntered(eventAt(1, 1));
        halvane::test::pumpPending();
        // A path over the view a point at a time, row by row: every move lands somewhere new.
        const YRect bounds = view->bounds();
        const int64_t columns = int64_t(bounds.width) - 2, rows = int64_t(bounds.height) - 2;
        if (columns < 2 || rows < 2) return;
        for (int64_t i = 0; i < viewerPointerBenchMoves(); ++i) {
            const double x = bounds.x + 1 + double(i % columns), y = bounds.y + 1 + double((i / columns) % rows);
            moves.push_back(eventAt(x, y));
            points.push_back(renderer->viewPointToFramebuffer(x, y));
        }
        marker = YMake<ViewerPointerBenchMarker>(connection.get());
        ready = true;
    }
    ~ViewerPointerBenchSession()
    {
        if (delegate->viewer) delegate->viewer->cleanup();
        if (connection) connection->drop();
        halvane::test::pumpPending();
        server.stop();
        if (!home.empty()) std::filesystem::remove_all(home);
    }
    HVEvent eventAt(double x, double y) const
    {
        HVEvent event;
        event.type = kHVEventMouseMoved;
        event.locationInWindow = view->convertPointToWindow({x, y});
        return event;
    }
    // What a display refresh does for the input, drawing aside.
    void refresh()
    {
        if (YGLRenderManager* manager = renderer->renderManager()) {
            manager->processPendingTransactions();
            manager->stepTransactions();
        }
        halvane::test::pumpPending();
    }
    // Waits until the server has read the marker of the pass that has just been sent.
    bool passArrived(int64_t before)
    {
        return halvane::test::pumpUntil([&] { return server.markers() > before || server.failed(); },
                                        kViewerPointerBenchWait) &&
               !server.failed();
    }

    std::string home;
    ViewerPointerBenchServer server;
    YSmartPtr<HVFakeBackend> backend;
    YSmartPtr<ViewerPointerBenchDelegate> delegate = YMake<ViewerPointerBenchDelegate>();
    YSmartPtr<HVServerConnection> connection;
    HVViewerRendererViewOpenGL* view = nullptr;
    HVGLRenderer* renderer = nullptr;
    YSmartPtr<ViewerPointerBenchMarker> marker;
    std::vector<HVEvent> moves;
    std::vector<YIntPoint> points;
    bool ready = false;
};

ViewerPointerBenchSession& viewerPointerBenchSession()
{
    static ViewerPointerBenchSession session;
    return session;
}

bool viewerPointerBenchReady(benchmark::State& state)
{
    if (viewerPointerBenchSession().ready) return true;
    state.SkipWithError("no viewer over the session (no OpenGL context on Mesa, or the session did not open)");
    return false;
}

// The moves as the window hands them to the renderer view, their callbacks served by the main
// run loop as they come.
void BM_ViewerPointerMovesThroughTheView(benchmark::State& state)
{
    if (!viewerPointerBenchReady(state)) return;
    ViewerPointerBenchSession& session = viewerPointerBenchSession();
    const int64_t sentBefore = session.server.pointers(), framesBefore = session.view->swappedFrames();
    int64_t passes = 0;
    for (auto _ : state) {
        const int64_t markers = session.server.markers();
        for (int64_t i = 0; i < int64_t(session.moves.size()); ++i) {
            session.view->mouseMoved(session.moves[size_t(i)]);
            if (i % kViewerPointerBenchRun == kViewerPointerBenchRun - 1) session.refresh();
        }
        YPerformOnMainThread(YMakeSelector(session.marker.get(), &ViewerPointerBenchMarker::send).get(), false);
        if (!session.passArrived(markers)) {
            state.SkipWithError("the server did not read the pass");
            return;
        }
        ++passes;
    }
    // The moves of a pass that reached the server: the filter drops only a repeat of the point before.
    const int64_t sent = session.server.pointers() - sentBefore - passes;
    state.counters["sent_per_pass"] = passes ? double(sent) / double(passes) : 0;
    state.counters["frames"] = double(session.view->swappedFrames() - framesBefore);
}
BENCHMARK(BM_ViewerPointerMovesThroughTheView)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(halvane::bench::iterations(3));

// The same moves, in framebuffer points, straight to the session.
void BM_ViewerPointerMovesStraightToTheSession(benchmark::State& state)
{
    if (!viewerPointerBenchReady(state)) return;
    ViewerPointerBenchSession& session = viewerPointerBenchSession();
    HVRemoteConnection* remote = session.connection->remoteConnection();
    for (auto _ : state) {
        const int64_t markers = session.server.markers();
        for (const YIntPoint& p : session.points) remote->sendPointerEvent(0, p.x, p.y, false);
        remote->sendPointerEvent(kViewerPointerBenchMarker, 0, 0, false);
        if (!session.passArrived(markers)) {
            state.SkipWithError("the server did not read the pass");
            return;
        }
    }
}
BENCHMARK(BM_ViewerPointerMovesStraightToTheSession)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(halvane::bench::iterations(3));

} // namespace
