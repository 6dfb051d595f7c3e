#pragma once
// Test support: an RDP session made by HVRemoteConnection::create for a loopback rdp:// URL (and
// an RD gateway, when given) with a headless renderer, and a recorder of its events that notes the thread each fired on.

#include "RDP/client/RDPConnection.h"
#include "RDP/core/RdpTestPki.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ServerList/RDPSettings.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YURL.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace halvane::test::rdp {

// xrdp's configuration for its own login window over TLS with the test certificate.
inline std::string xrdpLoginWindowConfig()
{
    return "certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
           "\nsecurity_layer=tls\nmax_bpp=32\n\n[Xvnc]\nname=Xvnc\nlib=libvnc.so\n"
           "username=ask\npassword=ask\nip=127.0.0.1\nport=-1";
}

// Starts the tests' RDP session server (Tests/RDPPeer/rdp_session_peer.py) on a free port with the
// test certificate, each client connection taking the next action; empty once it listens, else
// why not.
inline std::string startSessionPeer(halvane::test::TestDaemon& peer, const std::vector<std::string>& actions)
{
    std::vector<std::string> argv = {"python3", halvane::test::sourcePath("Tests/RDPPeer/rdp_session_peer.py").string(),
                                     "0", rdpPki("server.pem"), rdpPki("server.key")};
    argv.insert(argv.end(), actions.begin(), actions.end());
    return peer.start(argv, 0);
}

inline constexpr double kRDPConnectionBound = 30.0;

class RDPConnectionRecorder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void error(HVRemoteConnection*, int32_t code) { note("error " + std::to_string(code)); }
    void auth(HVRemoteConnection*, int32_t code) { note("auth " + std::to_string(code)); }
    void progress(HVRemoteConnection*, int32_t percent) { note("progress " + std::to_string(percent)); }
    void validated(HVRemoteConnection*) { note("validated"); }
    void sized(HVRemoteConnection*, int64_t w, int64_t h) { note("size " + std::to_string(w) + "x" + std::to_string(h)); }
    void starting(HVRemoteConnection*) { note("reconnect starting"); }
    void finished(HVRemoteConnection*) { note("reconnect finished"); }
    void certificate(HVRemoteConnection*, YString* host, YObject*, bool changed)
    {
        note(std::string("certificate ") + YUTF8OrEmpty(host) + (changed ? " changed" : " new"));
    }
    void credentials(HVRemoteConnection*, YString*, YString*, YString*) { note("credentials"); }
    void gatewayCredentials(HVRemoteConnection*, YString*, YString*, YString*) { note("gateway credentials"); }
    void settingsChanged(HVRemoteConnection*) { note("settings changed"); }
    // Answers as a viewer window of the answer size on a screen of the given retina scale.
    void currentSize(HVRemoteConnection* session)
    {
        note("current size");
        if (RDPConnection* rdp = YCastPtr<RDPConnection>(session))
            rdp->setDesktopSize(answerWidth, answerHeight, 1.0, retinaScale);
    }
    void fullscreenSize(HVRemoteConnection*, bool landscape) { note(landscape ? "fullscreen landscape" : "fullscreen portrait"); }

    void note(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
        threads_.push_back(YThread::currentThreadName());
        changed_.notify_all();
    }
    bool waitFor(const std::string& event, double seconds = kRDPConnectionBound)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return indexOf(event) >= 0; });
    }
    bool seen(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return indexOf(event) >= 0;
    }
    std::string threadOf(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const int i = indexOf(event);
        return i >= 0 ? threads_[size_t(i)] : "";
    }
    std::string all()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        for (const std::string& e : events_) out += "[" + e + "]";
        return out;
    }
    size_t countOf(const std::string& prefix)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (const std::string& e : events_) n += e.rfind(prefix, 0) == 0;
        return n;
    }

    int indexOf(const std::string& event) const
    {
        for (size_t i = 0; i < events_.size(); ++i)
            if (events_[i] == event) return int(i);
        return -1;
    }
    int32_t answerWidth = 1024;
    int32_t answerHeight = 768;
    double retinaScale = 1.0;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::vector<std::string> threads_;
};
inline const YClassName RDPConnectionRecorder::kClassName = "RDPConnectionTestRecorder";

// The session for the URL, the entry adjusted by the test, every list recorded synchronously (on
// the session thread). Cancelled when it goes.
struct RDPTestSession {
    RDPTestSession(const std::string& url, const std::function<void(RDPSettings*)>& adjust = {}, uint32_t flags = 0,
                   HVGatewaySettings* gateway = nullptr)
    {
        YSmartPtr<YError> error;
        settings = HVSettingsFromURL::settingsFromURL(YURL::URLWithString(YStr(url.c_str()).get()).get(), &error,
                                                      nullptr, nullptr);
        entry = YCastPtr<RDPSettings>(settings.get());
        if (entry && adjust) adjust(entry);
        YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
        args->settings = settings;
        args->flags = flags;
        args->rdGateway = gateway;
        connection = HVRemoteConnection::create(args.get());
        rdp = YCastPtr<RDPConnection>(connection.get());
        renderer = YMake<HVGLRenderer>();
        recorder = YMake<RDPConnectionRecorder>();
        if (!rdp) return;
        connection->setRenderer(renderer.get());
        std::lock_guard<YMutexInline> lock(connection->sessionMutex());
        RDPConnectionRecorder* r = recorder.get();
        connection->onError.addSynchronous(r, &RDPConnectionRecorder::error);
        connection->onAuthResult.addSynchronous(r, &RDPConnectionRecorder::auth);
        connection->onFramebufferProgress.addSynchronous(r, &RDPConnectionRecorder::progress);
        connection->onFramebufferValidated.addSynchronous(r, &RDPConnectionRecorder::validated);
        connection->onSizeChanged.addSynchronous(r, &RDPConnectionRecorder::sized);
        connection->onAutoreconnectStarting.addSynchronous(r, &RDPConnectionRecorder::starting);
        connection->onAutoreconnectFinished.addSynchronous(r, &RDPConnectionRecorder::finished);
        connection->onSettingsChanged.addSynchronous(r, &RDPConnectionRecorder::settingsChanged);
        rdp->onCertificateCheck.addSynchronous(r, &RDPConnectionRecorder::certificate);
        rdp->onCredentialsRequest.addSynchronous(r, &RDPConnectionRecorder::credentials);
        rdp->onGatewayCredentialsRequest.addSynchronous(r, &RDPConnectionRecorder::gatewayCredentials);
        rdp->onCurrentSizeRequest.addSynchronous(r, &RDPConnectionRecorder::currentSize);
        rdp->onFullscreenSizeRequest.addSynchronous(r, &RDPConnectionRecorder::fullscreenSize);
    }
    // As a closed viewer does, the renderer drops its scene: the transactions its layers left
    // with the render manager would otherwise keep both, once a later test serves the main loop.
    ~RDPTestSession()
    {
        if (connection) connection->cancel();
        if (YSmartPtr<YThread> thread = rdp ? rdp->thread() : nullptr) thread->join();
        if (renderer) renderer->cleanup();
    }

    YSmartPtr<RFBServerSettings> settings;
    RDPSettings* entry = nullptr;
    YSmartPtr<HVRemoteConnection> connection;
    RDPConnection* rdp = nullptr;
    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<RDPConnectionRecorder> recorder;
};

// The session peer's test picture at (x, y) as 0xRRGGBB (see rdp_session_peer.py): at 8 bits a
// pixel the colour of its palette entry.
inline uint32_t peerTestPicture(int x, int y, int bpp)
{
    if (bpp == 8) {
        const uint32_t i = uint32_t(x + 3 * y) % 256;
        return i << 16 | (255 - i) << 8 | (7 * i) % 256;
    }
    return uint32_t(4 * x) % 256 << 16 | uint32_t(5 * y) % 256 << 8 | uint32_t(2 * (x + y)) % 256;
}

// The whole test picture of that size.
inline halvane::test::RGBImage peerTestImage(int width, int height, int bpp)
{
    halvane::test::RGBImage image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = peerTestPicture(x, y, bpp);
            image.rgb.insert(image.rgb.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
        }
    return image;
}

// Pixels of the session's framebuffer that differ from the picture, or -1 when the sizes or the
// pixel size do not fit: 32-bit pixels hold 0xRRGGBB in their low bytes, 16-bit ones 5-6-5, to
// which the picture is reduced; a picture sent at 15 bits a pixel keeps five bits of green, which
// the 5-6-5 surface widens by repeating its top bit.
inline long framebufferDifferences(RDPTestSession& session, const halvane::test::RGBImage& truth, int wireDepth = 0)
{
    std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
    YSmartPtr<RFBFramebuffer> framebuffer = session.rdp->framebuffer();
    YBitmap* bitmap = framebuffer ? framebuffer->bitmap() : nullptr;
    if (!bitmap || bitmap->size().width != truth.width || bitmap->size().height != truth.height) return -1;
    const int64_t bytes = bitmap->bytesPerPixel();
    if (bytes != 2 && bytes != 4) return -1;
    long count = 0;
    for (int64_t y = 0; y < truth.height; ++y) {
        const uint8_t* row = bitmap->pixelsOfRow(y);
        for (int64_t x = 0; x < truth.width; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, row + x * bytes, size_t(bytes));
            uint32_t rgb = truth.at(x, y);
            const uint32_t green = wireDepth == 15 ? ((rgb >> 11) & 0x1F) << 1 | ((rgb >> 15) & 1) : (rgb >> 10) & 0x3F;
            if (bytes == 2) rgb = ((rgb >> 19) & 0x1F) << 11 | green << 5 | ((rgb >> 3) & 0x1F);
            count += (bytes == 2 ? v & 0xFFFF : v & 0xFFFFFF) != rgb;
        }
    }
    return count;
}

// Whether the test comes true before the bound passes, asked again every 50 ms (the session
// thread paints on its own).
inline bool becomesTrue(double seconds, const std::function<bool()>& done)
{
    std::mutex mutex;
    std::condition_variable unused;
    const std::chrono::steady_clock::time_point deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    std::unique_lock<std::mutex> lock(mutex);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        const std::chrono::steady_clock::time_point soon = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        unused.wait_until(lock, std::min(deadline, soon));
    }
    return true;
}

// The comparison repeated until the framebuffer equals the picture or the bound passes. The last
// count of differences goes to `differ`.
inline bool framebufferBecomes(RDPTestSession& session, const halvane::test::RGBImage& truth, double seconds,
                               long* differ, int wireDepth = 0)
{
    return becomesTrue(seconds, [&] { return (*differ = framebufferDifferences(session, truth, wireDepth)) == 0; });
}

// The peak signal-to-noise ratio in dB of the session's 32-bit framebuffer against the picture,
// over the three colours of every pixel (infinite when they are equal), or -1 when the sizes or
// the pixel size do not fit.
inline double framebufferPSNR(RDPTestSession& session, const halvane::test::RGBImage& truth)
{
    std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
    YSmartPtr<RFBFramebuffer> framebuffer = session.rdp->framebuffer();
    YBitmap* bitmap = framebuffer ? framebuffer->bitmap() : nullptr;
    if (!bitmap || bitmap->size().width != truth.width || bitmap->size().height != truth.height ||
        bitmap->bytesPerPixel() != 4)
        return -1;
    double squares = 0;
    for (int64_t y = 0; y < truth.height; ++y) {
        const uint8_t* row = bitmap->pixelsOfRow(y);
        for (int64_t x = 0; x < truth.width; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, row + x * 4, 4);
            const uint32_t rgb = truth.at(x, y);
            for (int shift = 0; shift <= 16; shift += 8) {
                const double d = double((v >> shift) & 0xFF) - double((rgb >> shift) & 0xFF);
                squares += d * d;
            }
        }
    }
    const double mean = squares / double(truth.width * truth.height * 3);
    return mean == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mean);
}

// The automatic reconnect of a session on a test clock, read from the session's log: the waits it
// began, and the clock moved on until an event of the session comes.
class RDPReconnectWaits {
public:
    RDPReconnectWaits(const LogCapture& logs, FakeClock& clock) : logs_(logs), clock_(clock) {}

    // Whether the session has begun its n-th wait before an attempt (counted since the start).
    bool begun(size_t count) const
    {
        return logs_.waitForCount(kTag, "SEC BEFORE RECONNECT", count, kRDPConnectionBound);
    }
    // The seconds of each wait begun, as the log prints them ("2.00 ", "16.00").
    std::vector<std::string> logged() const
    {
        std::vector<std::string> waits;
        for (const LogRecord& record : logs_.records())
            if (record.tag == kTag && record.message.find("WAITING") != std::string::npos)
                waits.push_back(record.message.substr(record.message.find("WAITING") + 8, 5));
        return waits;
    }
    // Moves the clock on by the step until the event comes. The session logs a wait just before
    // it reads the clock for that wait's deadline, so a step made in between would be lost: the
    // clock moves again as long as the event is missing.
    bool advanceUntil(RDPConnectionRecorder& recorder, const std::string& event, double step) const
    {
        return advanceUntil([&] { return recorder.waitFor(event, 0.2); }, step);
    }
    // The same until the test, which waits a fifth of a second for what it looks for, holds.
    bool advanceUntil(const std::function<bool()>& cameWithinAFifth, double step) const
    {
        for (int tries = 0; tries < 400; ++tries) {
            clock_.advanceSeconds(step);
            if (cameWithinAFifth()) return true;
        }
        return false;
    }

private:
    static constexpr const char* kTag = "RDPConnection";
    const LogCapture& logs_;
    FakeClock& clock_;
};

} // namespace halvane::test::rdp
