// The whole VNC session against the protocol reader alone, on one server stream recorded from Xvnc:
// a 1920 x 1080 screen changing picture after picture (gradients, patterns, noise) as ZRLE at the
// session's 16 bits a pixel. The setup starts Xvnc, shows the pictures with ImageMagick's display
// and records every byte the server sends to a reader that asks as a session asks.
//
// BM_SessionReplay: a running session (made by HVRemoteConnection::create for a loopback URL)
// gets the recorded bytes from a loopback TCP peer that plays the server, timed from its start to
// its end when the peer has closed after the last byte.
// BM_SessionReplayReference_ReaderAlone: RFBClient reads the same bytes from memory, handshake and
// every message. The session's cost is the ratio of the two times.

#include "Engine/RFB/Client/MRFBClientDelegate.h"
#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
// The count of pictures that record() shows and requests, one update request for each. n therefore
// runs from 0 to 9 in writePicture.
constexpr int32_t kPictures = 10;
// Seconds: the limit for connecting to Xvnc and the timeout of the recording socket's input.
// EndWatcher waits four times as long, 120 seconds, for a whole replay.
constexpr double kBound = 30.0;

YSmartPtr<YString> str(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}

// Passes reads on and keeps every byte read.
class RecordingInputStream : public YInputStream {
public:
    explicit RecordingInputStream(YInputStream* inner) : inner_(inner) {}
    YClassName className() const override { return "RecordingInputStream"; }
    // Forwarded without recording, since waiting takes no bytes from the stream.
    YResult waitForBytes(double seconds) override { return inner_->waitForBytes(seconds); }
    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        YResult result = inner_->read(buffer, length, count);
        // Only the *count bytes that the inner stream delivered are kept, not the length asked
        // for, so short reads leave no gaps or padding in the recording. A failed read adds
        // nothing.
        if (result >= 0 && *count > 0)
            bytes.insert(bytes.end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + *count);
        return result;
    }
    std::vector<uint8_t> bytes;

private:
    YSmartPtr<YInputStream> inner_;
};

// Picture n: a gradient that moves, a stripe pattern, a few-colour checker and a noise block.
void writePicture(const std::string& path, int32_t n)
{
    std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
    // The seed depends on n alone, so each run writes the same noise for the same picture, while
    // different pictures get different noise.
    uint32_t seed = 0x9E3779B9u * uint32_t(n + 1);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = &rgb[(size_t(y) * kWidth + x) * 3];
            // The screen is cut into three bands of 360 rows: gradient in rows 0 to 359, stripes
            // over the checker in 360 to 719, and below that a flat grey left half beside a noise
            // right half.
            if (y < kHeight / 3) {
                // The casts wrap on purpose of nothing more than modulo 256: in picture 9 at x =
                // 1919 red is 2252 * 255 / 1920 = 299, stored as 43, and green starts again from a
                // low value about every 85 rows.
                p[0] = uint8_t((x + n * 37) * 255 / kWidth), p[1] = uint8_t(y * 3), p[2] = uint8_t(n * 25);
            } else if (y < kHeight * 2 / 3) {
                // Diagonal stripes 8 to 12 pixels wide, depending on n. In picture 0 the pixels
                // with x + y from 0 to 7 are on, 8 to 15 off, and so on; a larger n also shifts
                // them.
                bool on = ((x + y + n * 7) / (8 + n % 5)) % 2 == 0;
                // Squares of 40 pixels take one of six values, 0 to 250 in steps of 50, which
                // keeps the colours few. In picture 0 the square at x = 40, y = 0 gets 50.
                uint8_t c = uint8_t(((x / 40 + y / 40 + n) % 6) * 50);
                p[0] = on ? 255 : c, p[1] = on ? c : 0, p[2] = uint8_t(255 - c);
            } else if (x < kWidth / 2) {
                p[0] = p[1] = p[2] = uint8_t(40 + n * 10);
            } else {
                // The generator advances once for each noise pixel and wraps in 32 bits; the pixel
                // takes its three upper bytes.
                seed = seed * 1664525u + 1013904223u;
                p[0] = uint8_t(seed >> 24), p[1] = uint8_t(seed >> 16), p[2] = uint8_t(seed >> 8);
            }
        }
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    file.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
}

// Binding to port 0 lets the kernel choose an unused loopback port, and getsockname reads back
// which one. The socket is closed before returning so that Xvnc can bind that number itself.
int freePort()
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

// Sent to the server in this order, which RFB takes as the client's order of preference, so ZRLE
// (16) stands first.
const std::vector<int32_t> kEncodings = {16, 5, 2, 0, -239, -232};

struct Recording {
    std::vector<uint8_t> bytes; // everything the server sent, version line first
    // Counts the processServerMessage calls made while recording. The reader benchmark repeats
    // exactly this many, because one more would run past the end of the bytes.
    int64_t messages = 0;       // server messages after ServerInit
    // Empty means the recording is usable; otherwise both benchmarks skip with this text.
    std::string error;
};

// Xvnc on a free port and display, stopped at the end of the recording.
struct Xvnc {
    Xvnc(const std::string& folder, int port)
    {
        // The shell prints its own pid and then execs, so that pid becomes Xvnc's. The single
        // quotes keep the outer shell started by popen from expanding $$ to its own pid. With
        // -displayfd 1 the display number follows on the same pipe, and stderr goes to the log so
        // that it cannot mix with these two lines. -noreset keeps the root window's picture when
        // the last X client leaves.
        std::string command = "sh -c 'echo $$; exec Xvnc -displayfd 1 -geometry " + std::to_string(kWidth) +
                              "x" + std::to_string(kHeight) + " -depth 24 -rfbport " + std::to_string(port) +
                              " -localhost -nolisten tcp -SecurityTypes None -AlwaysShared -noreset 2>" +
                              folder + "/Xvnc.log'";
        pipe = popen(command.c_str(), "r");
        char line[64] = {};
        if (pipe && std::fgets(line, sizeof line, pipe)) pid = std::atoi(line);
        // Blocks until Xvnc has written its display number, or gets end of file if it exits first;
        // display then stays empty. A line "5" gives ":5".
        if (pipe && std::fgets(line, sizeof line, pipe)) {
            char name[32];
            std::snprintf(name, sizeof name, ":%d", std::atoi(line));
            display = name;
        }
    }
    ~Xvnc()
    {
        // The signal must come before pclose, which waits for the process to exit. The test on pid
        // matters because kill with 0 would signal this program's own process group.
        if (pid > 0) kill(pid, SIGTERM);
        if (pipe) pclose(pipe);
    }
    FILE* pipe = nullptr;
    int pid = 0;
    std::string display;
};

Recording record()
{
    Recording out;
    if (std::system("command -v Xvnc >/dev/null && command -v display >/dev/null") != 0) {
        out.error = "Xvnc (tigervnc-standalone-server) and display (imagemagick) are needed";
        return out;
    }
    // A writable array, because mkdtemp replaces the X characters in place.
    char folderTemplate[] = "/tmp/halvane-session-bench-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        out.error = "no temporary folder";
        return out;
    }
    const std::string folder = folderTemplate;
    const int port = freePort();
    // Declared before the socket and the client, so it is destroyed after them, and Xvnc is
    // stopped on each return below.
    Xvnc server(folder, port);
    if (server.display.size() < 2) {
        out.error = "Xvnc did not start";
        return out;
    }
    YSmartPtr<YSocketPosix> socket = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    YSmartPtr<YSocketEndpoint> endpoint = YSocketEndpoint::endpointWithString(str("127.0.0.1").get(), port);
    if (socket->connectWithTimeout(endpoint.get(), kBound) != 0) {
        out.error = "no connection to Xvnc";
        return out;
    }
    YSmartPtr<YSocketInputStream> socketInput = YSocketInputStream::streamWithSocket(socket.get());
    socketInput->setTimeout(kBound);
    // The recorder sits between the socket and the client, so the handshake is kept too and a
    // replay can start from the version line.
    auto input = YMake<RecordingInputStream>(socketInput.get());
    YSmartPtr<YSocketOutputStream> output = YSocketOutputStream::streamWithSocket(socket.get());
    auto framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatRGB565); // as the session keeps 16 bits
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    auto renderer = YMake<HVGLRenderer>();
    auto client =
        YMake<RFBClient>(kYBitmapFormatRGB565, kYBitmapFormatBGRA32, layer.get(), renderer.get(), nullptr);
    client->attachStreams(input.get(), output.get());
    YSmartPtr<YString> version;
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    bool ultra = false, vino = false, veNCrypt = false, select = false, inUse = false;
    YSmartPtr<YString> user;
    // Starts as a failure, so the handshake passes only if securityResultMessage really stores 0.
    YResult mapped = -1;
    // The steps follow the RFB handshake, and the first failure stops the chain. Security type 1
    // is None, matching Xvnc's option. The 16-bit format is set before any update is requested, so
    // the recorded pictures all come in it.
    bool ok = client->protocolVersionMessage(&version) == 0 &&
              client->dest()->sendProtocolVersionMessage(3, 8) == 0 &&
              client->securityMessage(types.get(), &ultra, &vino, &veNCrypt) == 0 &&
              client->dest()->sendSecurityMessage(1) == 0 && client->securityResultMessage(&mapped) == 0 &&
              mapped == 0 && client->dest()->sendClientInitMessage(1) == 0 &&
              client->serverInitMessage(&select, &user, &inUse) == 0 &&
              client->sendSetEncodingsMessage(kEncodings, false) == 0 &&
              client->sendSetPixelFormat(16) == 0 && client->setFramebufferBpp(16) == 0;
    if (!ok) {
        out.error = "handshake with Xvnc failed";
        return out;
    }
    for (int32_t n = 0; n < kPictures && out.error.empty(); ++n) {
        const std::string path = folder + "/picture.ppm";
        writePicture(path, n);
        // display reports failure even when it has set the root window; the updates tell.
        std::system(
            ("DISPLAY=" + server.display + " timeout 20 display -window root " + path + " 2>/dev/null")
                .c_str());
        // One request a picture, as a session keeps one outstanding: the first whole, then the
        // changes (what one update leaves out comes with the next picture's).
        if (client->sendFramebufferUpdateRequest(n > 0, YIntRect{}) != 0) out.error = "request failed";
        bool update = false;
        // Other server messages may come before the update; they are read and counted as well,
        // since a replay meets them in the same places. At most 50 are read for one picture.
        for (int32_t messages = 0; out.error.empty() && !update && messages < 50; ++messages) {
            bool displayInfo = false;
            if (client->processServerMessage(&update, &displayInfo) != 0)
                out.error = "reading from Xvnc failed";
            ++out.messages;
        }
    }
    out.bytes = std::move(input->bytes);
    // Xvnc is still running and holds its log open here, which Linux allows for a deleted file.
    std::filesystem::remove_all(folder);
    return out;
}

const Recording& recording()
{
    // Made on first use and then shared, so both benchmarks, and repeated calls of each by the
    // library, replay the same bytes. A failed recording is kept as well and is not tried again.
    static const Recording made = record();
    return made;
}

// Ends when the session reports its end (the peer closed after the last byte).
class EndWatcher : public YObject {
public:
    YClassName className() const override { return "SessionBenchEndWatcher"; }
    // This handler and the next answer at once with continueWithInit, so no wait for a user enters
    // the measured time. The result code is not looked at.
    void authResult(HVRemoteConnection* session, int32_t) { session->continueWithInit(); }
    void validated(HVRemoteConnection* session) { session->continueWithInit(); }
    void error(HVRemoteConnection*, int32_t)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Taken in the callback, not after waitForEnd returns, so the waking of the benchmark
        // thread is not measured.
        endTime = std::chrono::steady_clock::now();
        ended = true;
        changed.notify_all();
    }
    bool waitForEnd()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers an end reported before the wait began as well as spurious wake-ups.
        // False means the time ran out.
        return changed.wait_for(lock, std::chrono::duration<double>(kBound * 4), [&] { return ended; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    std::chrono::steady_clock::time_point endTime;
};

// The recorded server on a loopback listener: writes every byte and closes; drains the client.
void serveOnce(int listener, const std::vector<uint8_t>& bytes)
{
    // Takes one connection and leaves the listener open for the next iteration.
    int peer = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return;
    // The session's replies and requests are read while the recording is sent. Left unread, they
    // could fill the buffers until both sides block in send, and closing a socket with unread data
    // can reset the connection and lose bytes still on their way.
    std::thread drain([peer] {
        char sink[65536];
        while (recv(peer, sink, sizeof sink, 0) > 0) {
        }
    });
    for (size_t done = 0; done < bytes.size();) {
        // send may take only part of the bytes, so done moves by what it accepted. MSG_NOSIGNAL
        // turns a closed connection into an error return instead of a SIGPIPE that would end the
        // program.
        ssize_t n = send(peer, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += size_t(n);
    }
    // Ends only the sending direction: the session reads the rest and then sees end of stream. The
    // drain runs on until the session closes its side, and the socket is closed after that.
    shutdown(peer, SHUT_WR);
    drain.join();
    close(peer);
}

void BM_SessionReplay(benchmark::State& state)
{
    const Recording& r = recording();
    if (!r.error.empty()) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    // One listener on a port chosen by the kernel serves all iterations, so the URL is built once.
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 4);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string url = "vnc://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    for (auto _ : state) {
        YSmartPtr<YError> error;
        YSmartPtr<RFBServerSettings> settings = HVSettingsFromURL::settingsFromURL(
            YURL::URLWithString(str(url).get()).get(), &error, nullptr, nullptr);
        auto args = YMake<HVRemoteConnectionInitArgs>();
        args->settings = settings;
        YSmartPtr<HVRemoteConnection> session = HVRemoteConnection::create(args.get());
        auto renderer = YMake<HVGLRenderer>();
        auto watcher = YMake<EndWatcher>();
        // Checked before the server thread exists: leaving the loop with a joinable std::thread
        // would terminate the program, and without a session nobody would connect to its accept.
        if (!session) {
            state.SkipWithError("no session");
            break;
        }
        session->setRenderer(renderer.get());
        {
            std::lock_guard<YMutexInline> lock(session->sessionMutex());
            session->onAuthResult.addSynchronous(watcher.get(), &EndWatcher::authResult);
            session->onFramebufferValidated.addSynchronous(watcher.get(), &EndWatcher::validated);
            session->onError.addSynchronous(watcher.get(), &EndWatcher::error);
        }
        // std::cref keeps std::thread from copying the whole recording each time; the recording is
        // static and outlives the thread. If the session connects before accept4 runs, the listen
        // queue holds the connection.
        std::thread server(serveOnce, listener, std::cref(r.bytes));
        // Timed from the start to the session's end after the last byte: making and releasing
        // the session object is not the stream's cost.
        const auto started = std::chrono::steady_clock::now();
        session->start();
        if (!watcher->waitForEnd()) state.SkipWithError("the session did not end");
        state.SetIterationTime(std::chrono::duration<double>(watcher->endTime - started).count());
        // Returns once the drain has seen the session's side close, so no earlier server thread
        // competes for the next iteration's connection.
        server.join();
        session->cancel();
    }
    close(listener);
    // Both benchmarks count the same recorded bytes for an iteration, so their rates compare
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.bytes.size()));
}
BENCHMARK(BM_SessionReplay)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_SessionReplayReference_ReaderAlone(benchmark::State& state)
{
    const Recording& r = recording();
    if (!r.error.empty()) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    for (auto _ : state) {
        // Streams, framebuffer, layer and renderer are made new for each pass but not timed;
        // making the client and its handshake are.
        state.PauseTiming();
        YSmartPtr<YDataInputStream> input =
            YDataInputStream::inputStreamWithBytes(r.bytes.data(), r.bytes.size());
        // What the client sends ends up in this memory and is never read.
        YSmartPtr<YMutableData> written = YMutableData::data();
        auto output = YMake<YDataOutputStream>(written.get());
        auto framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatRGB565); // as the session keeps 16 bits
        YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
        auto renderer = YMake<HVGLRenderer>();
        state.ResumeTiming();
        auto client = YMake<RFBClient>(kYBitmapFormatRGB565, kYBitmapFormatBGRA32, layer.get(),
                                       renderer.get(), nullptr);
        client->attachStreams(input.get(), output.get());
        YSmartPtr<YString> version, user;
        YSmartPtr<YMutableArray> types = YMutableArray::array();
        bool ultra = false, vino = false, veNCrypt = false, select = false, inUse = false;
        YResult mapped = -1;
        // The server messages are read in the order in which record() read them. Replies that only
        // the server needed are left out, but the 16-bit setting is repeated because the recorded
        // pixels have that size.
        bool ok = client->protocolVersionMessage(&version) == 0 &&
                  client->securityMessage(types.get(), &ultra, &vino, &veNCrypt) == 0 &&
                  client->securityResultMessage(&mapped) == 0 &&
                  client->serverInitMessage(&select, &user, &inUse) == 0 &&
                  client->sendSetPixelFormat(16) == 0 && client->setFramebufferBpp(16) == 0;
        for (int64_t i = 0; ok && i < r.messages; ++i) {
            bool update = false, displayInfo = false;
            ok = client->processServerMessage(&update, &displayInfo) == 0;
        }
        if (!ok) state.SkipWithError("the reader failed on the recording");
        // Makes the compiler treat memory as read here, so writes of decoded pixels are not
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * r.bytes.size()));
}
// Wall time, like the manual time of the session benchmark, so the ratio compares the same kind of
// clock.
BENCHMARK(BM_SessionReplayReference_ReaderAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
