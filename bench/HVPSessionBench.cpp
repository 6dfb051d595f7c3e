// Frames of a 640 by 480 YVS picture into a running HVP session, over loopback TCP, against the
// same frames given to the YVS decoder alone.
//
// The peer is not the agent itself (a Python program cannot send fast enough to measure the
// session) but a replay of it: once, at set-up, the agent (Tests/HVPAgent/hvp_agent.py) serves a
// session through a relay here that keeps what the agent sent, each piece with the client's
// messages that had come before it, counted by kind. The replaying peer then answers a new
// session as the agent did, each piece once the client sent at least those messages (in any
// order: the client's channels do not wait for each other), and afterwards sends the recorded
// frame packets again and again while the session runs.

#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteDisplay.h"
#include "Engine/RemoteConnection/HVRemoteConnectionFlags.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <benchmark/benchmark.h>

#include "bench/main/BenchLoopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kHVPSessionBenchFrames = 8;
// Frame packets are the agent's large ones: everything else it sends is a few hundred bytes.
constexpr size_t kHVPSessionBenchFramePacket = 4096;
constexpr double kHVPSessionBenchBound = 30.0;

// The agent's session: no authentication, one 640 by 480 display, video with eight frames of one
// picture (the first with the tables and a quantisation factor), each asking for an
// acknowledgement, which the client sends once it has decoded the frame; input and clipboard.
std::string HVPSessionBenchScenario()
{
    std::string frames;
    for (int n = 0; n < kHVPSessionBenchFrames; ++n)
        frames += std::string(n ? "," : "") + R"({"ack":true,"yvs":{)" + (n ? "" : R"("tables":"default","factor":4,)") +
                  R"("rects":[{"x":0,"y":0,"w":640,"h":480}]}})";
    const std::string size = "[0,0,640,480]";
    const std::string display = R"({"type":"DisplayInfo","main":1,"physical":)" + size + R"(,"logical":)" + size +
                                R"(,"custom":false,"displays":[{"id":1,"physical":)" + size + R"(,"logical":)" + size +
                                R"(,"mode":1,"modes":[{"id":1,"physical":[640,480],"logical":[640,480],"scale":1.0,"rate":60.0}]}]})";
    return R"({"steps":[{"await_frame":0},{"frame":1,"fields":{"version":[1,3,0]},"framing":"legacy"},)"
           R"({"await_frame":11,"framing":"varint"},{"frame":12,"fields":{"types":"00"}},{"await_frame":13},)"
           R"({"frame":16,"fields":{"result":0}},{"await_frame":40},)"
           R"({"frame":41,"fields":{"systemName":"agentOS","systemVersion":"1","features":[],"messageTypes":[]}},)"
           R"({"await_frame":10},{"serve":{"channels":{"VIDEO":{"result":0,"replies":{)"
           R"("ClientHello":[{"type":"ServerInfo","value":1,"formats":[2,1],"features":[1]}],"ClientInfo":[)" +
           display + R"(],"StartVideo":[{"video_stream":{"codec":"yvs","width":640,"height":480,"seed":5,"frames":[)" + frames +
           R"(]}}]}},"INPUT":{"result":0,"replies":{"ClientCaps":[{"type":"ServerCaps","flag":true}]}},"CLIPBOARD":{"result":0}}}}]})";
}

// A zigzag varint at *at; false while it is cut off (or longer than ten bytes).
bool HVPSessionBenchVarint(const std::vector<uint8_t>& data, size_t* at, int64_t* value)
{
    uint64_t n = 0;
    for (int count = 0; count < 10; ++count) {
        if (*at >= data.size()) return false;
        const uint8_t byte = data[(*at)++];
        n |= uint64_t(byte & 0x7F) << (7 * count);
        if (!(byte & 0x80)) {
            *value = int64_t(n >> 1) ^ -int64_t(n & 1);
            return true;
        }
    }
    return false;
}

// One direction of the connection cut into its messages: first a frame with the 4-byte header,
// then frames of varint framing, and transport packets once the frame of `lastFrameType` went by.
class HVPSessionBenchStream {
public:
    struct Message {
        int64_t type = 0;
        bool packet = false;
        std::vector<uint8_t> bytes;
        size_t payloadStart = 0;
    };
    explicit HVPSessionBenchStream(int64_t lastFrameType) : lastFrameType_(lastFrameType) {}

    // Takes bytes; answers the messages they completed.
    std::vector<Message> feed(const uint8_t* bytes, size_t length)
    {
        pending_.insert(pending_.end(), bytes, bytes + length);
        std::vector<Message> out;
        for (Message message; cut(&message);) out.push_back(std::move(message));
        return out;
    }
    // How many messages of each kind went by: frames by type, data packets by channel and the
    // type of the message they hold. Control packets, which the client also sends on timers,
    // are left out.
    using Kinds = std::map<std::string, size_t>;
    const Kinds& kinds() const { return kinds_; }
    // A frame packet begun and not ended.
    bool hasPartialPacket() const { return mode_ == 2 && pending_.size() > kHVPSessionBenchFramePacket; }
    // Every kind at least as often as in `wanted`.
    bool covers(const Kinds& wanted) const
    {
        for (const auto& [kind, n] : wanted)
            if (auto seen = kinds_.find(kind); seen == kinds_.end() || seen->second < n) return false;
        return true;
    }

private:
    bool cut(Message* message)
    {
        size_t at = 0, end = 0;
        int64_t length = 0;
        if (mode_ == 0) {
            if (pending_.size() < 4) return false;
            message->type = pending_[0] | pending_[1] << 8;
            end = 4 + size_t(pending_[2] | pending_[3] << 8);
            message->payloadStart = 4;
        } else if (mode_ == 1) {
            if (!HVPSessionBenchVarint(pending_, &at, &length) || length < 0) return false;
            end = at + size_t(length);
            if (!HVPSessionBenchVarint(pending_, &at, &message->type)) return false;
            message->payloadStart = at;
        } else {
            int64_t channel = 0;
            if (pending_.empty()) return false;
            message->type = pending_[0];
            at = 1;
            if (!HVPSessionBenchVarint(pending_, &at, &channel) || !HVPSessionBenchVarint(pending_, &at, &length) || length < 0)
                return false;
            end = at + size_t(length);
            message->payloadStart = at;
        }
        if (pending_.size() < end) return false;
        message->packet = mode_ == 2;
        message->bytes.assign(pending_.begin(), pending_.begin() + ptrdiff_t(end));
        pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(end));
        if (mode_ == 0) mode_ = 1;
        else if (mode_ == 1 && message->type == lastFrameType_) mode_ = 2;
        countKind(*message);
        return true;
    }
    void countKind(const Message& message)
    {
        if (!message.packet) {
            ++kinds_["frame" + std::to_string(message.type)];
            return;
        }
        size_t at = 1, start = message.payloadStart;
        int64_t channel = 0, length = 0;
        if (message.type != 0 || !HVPSessionBenchVarint(message.bytes, &at, &channel) ||
            !HVPSessionBenchVarint(message.bytes, &start, &length))
            return;
        // The message's first byte: its type for the control channel (after its length), the
        // coder's key for the others.
        std::string kind = "packet ";
        kind += std::to_string(channel);
        if (start < message.bytes.size()) {
            kind += ' ';
            kind += std::to_string(message.bytes[start]);
        }
        ++kinds_[kind];
    }

    const int64_t lastFrameType_;
    int mode_ = 0;
    std::vector<uint8_t> pending_;
    Kinds kinds_;
};

// What the agent sent: the pieces in order, each with the client's messages before it, and the
// frame packets among them.
struct HVPSessionBenchRecording {
    struct Piece {
        HVPSessionBenchStream::Kinds clientMessages;
        std::vector<uint8_t> bytes;
    };
    std::vector<Piece> pieces;
    std::vector<std::vector<uint8_t>> framePackets;
    std::vector<std::vector<uint8_t>> frameMessages;
    int64_t videoChannel = -1;
    // The frame packets so far, read by the set-up while the relay runs.
    std::atomic<size_t> framesSeen{0};
};

// The client ends the frames with StartTransport (10), the agent with its server information (41).
constexpr int64_t kHVPSessionBenchClientLastFrame = 10;
constexpr int64_t kHVPSessionBenchAgentLastFrame = 41;

sockaddr_in HVPSessionBenchAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    return address;
}

bool HVPSessionBenchSendAll(int fd, const std::vector<uint8_t>& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Passes one client's connection to the agent and back, keeping what the agent sent, until one
// side closes.
void HVPSessionBenchRelay(int listener, int agentPort, HVPSessionBenchRecording* recording)
{
    pollfd wait{listener, POLLIN, 0};
    if (poll(&wait, 1, int(kHVPSessionBenchBound * 1000)) != 1) return;
    const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int agent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = HVPSessionBenchAddress(agentPort);
    if (client < 0 || connect(agent, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (client >= 0) close(client);
        close(agent);
        return;
    }
    HVPSessionBenchStream fromClient(kHVPSessionBenchClientLastFrame), fromAgent(kHVPSessionBenchAgentLastFrame);
    std::vector<uint8_t> buffer(1 << 16);
    for (;;) {
        pollfd both[2] = {{client, POLLIN, 0}, {agent, POLLIN, 0}};
        if (poll(both, 2, int(kHVPSessionBenchBound * 1000)) <= 0) break;
        const bool fromTheClient = both[0].revents != 0;
        const int in = fromTheClient ? client : agent, out = fromTheClient ? agent : client;
        const ssize_t n = recv(in, buffer.data(), buffer.size(), 0);
        if (n <= 0 || !HVPSessionBenchSendAll(out, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n))) break;
        if (fromTheClient) {
            fromClient.feed(buffer.data(), size_t(n));
            continue;
        }
        // The agent sends the frames in one go once video was asked for: what the client sends
        // meanwhile (its acknowledgements) is no cue for the rest of them.
        const bool streaming = recording->framesSeen > 0 || fromAgent.hasPartialPacket();
        recording->pieces.push_back({streaming ? recording->pieces.back().clientMessages : fromClient.kinds(),
                                     std::vector<uint8_t>(buffer.begin(), buffer.begin() + n)});
        for (HVPSessionBenchStream::Message& message : fromAgent.feed(buffer.data(), size_t(n)))
            if (message.packet && message.type == 0 && message.bytes.size() > kHVPSessionBenchFramePacket) {
                // A channel's packet holds the message after its varint length.
                size_t at = message.payloadStart;
                int64_t length = 0;
                size_t channelAt = 1;
                if (!HVPSessionBenchVarint(message.bytes, &channelAt, &recording->videoChannel) ||
                    !HVPSessionBenchVarint(message.bytes, &at, &length))
                    continue;
                recording->frameMessages.emplace_back(message.bytes.begin() + ptrdiff_t(at), message.bytes.end());
                recording->framePackets.push_back(std::move(message.bytes));
                ++recording->framesSeen;
            }
    }
    close(client);
    close(agent);
}

// The agent's replay: answers one session as the agent did, then sends the frame packets once
// for every byte written to its cue pipe, and reads what the client sends until it closes,
// firing `acknowledged` with the count so far at each of the client's frame acknowledgements.
class HVPSessionBenchPeer {
public:
    explicit HVPSessionBenchPeer(const HVPSessionBenchRecording& recording) : recording_(recording)
    {
        listener_ = halvane::bench::listenLoopback(1, &port_);
        if (pipe2(cue_, O_CLOEXEC) != 0) cue_[0] = cue_[1] = -1;
        thread_ = std::thread([this] { serve(); });
    }
    ~HVPSessionBenchPeer()
    {
        if (cue_[1] >= 0) close(cue_[1]);
        thread_.join();
        if (cue_[0] >= 0) close(cue_[0]);
        close(listener_);
    }
    int port() const { return port_; }
    YCallback<int64_t> acknowledged;
    void sendFrames()
    {
        const char cue = 'f';
        [[maybe_unused]] const ssize_t n = write(cue_[1], &cue, 1);
    }

private:
    void serve()
    {
        pollfd wait{listener_, POLLIN, 0};
        if (poll(&wait, 1, int(kHVPSessionBenchBound * 1000)) != 1) return;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        if (replayLogin(client)) serveFrames(client);
        close(client);
    }
    bool replayLogin(int client)
    {
        for (const HVPSessionBenchRecording::Piece& piece : recording_.pieces) {
            while (!fromClient_.covers(piece.clientMessages)) {
                pollfd wait{client, POLLIN, 0};
                if (poll(&wait, 1, int(kHVPSessionBenchBound * 1000)) != 1 || !receive(client)) return false;
            }
            if (!HVPSessionBenchSendAll(client, piece.bytes)) return false;
        }
        return true;
    }
    bool receive(int client)
    {
        const ssize_t n = recv(client, buffer_.data(), buffer_.size(), 0);
        if (n <= 0) return false;
        for (const HVPSessionBenchStream::Message& message : fromClient_.feed(buffer_.data(), size_t(n)))
            if (isAcknowledgement(message)) acknowledged.call(++acknowledgements_);
        return true;
    }
    // A FrameAck (8) in a data packet of the video channel: the message's length, then its type
    // as the binary coder writes it (key 0, then the value).
    bool isAcknowledgement(const HVPSessionBenchStream::Message& message) const
    {
        size_t at = 1;
        int64_t channel = -1, length = 0, type = -1;
        if (!message.packet || message.type != 0 || !HVPSessionBenchVarint(message.bytes, &at, &channel) ||
            channel != recording_.videoChannel)
            return false;
        at = message.payloadStart;
        if (!HVPSessionBenchVarint(message.bytes, &at, &length) || at >= message.bytes.size() || message.bytes[at] != 0) return false;
        ++at;
        return HVPSessionBenchVarint(message.bytes, &at, &type) && type == 8;
    }
    void serveFrames(int client)
    {
        std::vector<uint8_t> batch;
        for (const std::vector<uint8_t>& packet : recording_.framePackets) batch.insert(batch.end(), packet.begin(), packet.end());
        for (;;) {
            pollfd both[2] = {{client, POLLIN, 0}, {cue_[0], POLLIN, 0}};
            if (poll(both, 2, -1) <= 0) return;
            if (both[0].revents && !receive(client)) return;
            if (both[1].revents) {
                char cue = 0;
                if (read(cue_[0], &cue, 1) != 1 || !HVPSessionBenchSendAll(client, batch)) return;
            }
        }
    }

    const HVPSessionBenchRecording& recording_;
    int listener_ = -1;
    int port_ = 0;
    int cue_[2] = {-1, -1};
    HVPSessionBenchStream fromClient_{kHVPSessionBenchClientLastFrame};
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(1 << 16);
    int64_t acknowledgements_ = 0;
    std::thread thread_;
};

// Counts the main display's frames on the main thread and answers the session's two waits.
class HVPSessionBenchWatcher : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void authenticated(HVRemoteConnection* session, int32_t code)
    {
        if (code == 0) session->continueWithInit();
        else failed = true;
    }
    void validated(HVRemoteConnection* session) { session->continueWithInit(); }
    void error(HVRemoteConnection*, int32_t) { failed = true; }
    void acknowledged(int64_t count) { frames = count; }
    // The frames the client acknowledged, as the peer last told.
    int64_t frames = 0;
    bool failed = false;
};
const YClassName HVPSessionBenchWatcher::kClassName = "HVPSessionBenchWatcher";

// A session for 127.0.0.1:port, watched and started, with an unattached renderer.
struct HVPSessionBenchSession {
    explicit HVPSessionBenchSession(int port)
    {
        YSmartPtr<YError> error;
        const std::string url = "halvane://127.0.0.1:" + std::to_string(port) + "?type=hvp";
        YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
        args->settings = HVSettingsFromURL::settingsFromURL(YURL::URLWithString(YStr(url.c_str()).get()).get(), &error, nullptr, nullptr);
        args->flags = kHVInitFlagNoConnectionInfoUpload;
        connection = HVRemoteConnection::create(args.get());
        hvp = YCastPtr<HVRemoteConnectionHVP>(connection.get());
        if (!hvp) return;
        connection->setRenderer(renderer.get());
        {
            std::lock_guard<YMutexInline> lock(hvp->sessionMutex());
            hvp->onAuthResult.add(watcher.get(), &HVPSessionBenchWatcher::authenticated);
            hvp->onFramebufferValidated.add(watcher.get(), &HVPSessionBenchWatcher::validated);
            hvp->onError.add(watcher.get(), &HVPSessionBenchWatcher::error);
        }
        if (connection->start() < 0) hvp = nullptr;
    }
    ~HVPSessionBenchSession()
    {
        if (connection) connection->cancel();
        halvane::test::pumpPending();
    }
    // Pumps the main thread until the session runs, with the first frame shown.
    bool run()
    {
        return hvp && halvane::test::pumpUntil(
                          [&] { return watcher->failed || hvp->state() == HVRemoteConnectionHVP::kHVPStatePlaying; },
                          kHVPSessionBenchBound) &&
               !watcher->failed;
    }
    YSmartPtr<HVRemoteConnection> connection;
    HVRemoteConnectionHVP* hvp = nullptr;
    YSmartPtr<HVGLRenderer> renderer = YMake<HVGLRenderer>();
    YSmartPtr<HVPSessionBenchWatcher> watcher = YMake<HVPSessionBenchWatcher>();
};

// The agent's session through the relay, once for the program; empty when it failed.
const HVPSessionBenchRecording& HVPSessionBenchRecorded()
{
    static const std::unique_ptr<HVPSessionBenchRecording> recording = [] {
        auto out = std::make_unique<HVPSessionBenchRecording>();
        halvane::test::TestDaemon agent("hvp-session-bench");
        agent.writeFile("scenario.json", HVPSessionBenchScenario());
        const std::string agentPath = halvane::test::sourcePath("Tests/HVPAgent/hvp_agent.py").string();
        if (!agent.start({"/usr/bin/python3", agentPath, "scenario.json"}, 0).empty()) return out;
        int relayPort = 0;
        const int listener = halvane::bench::listenLoopback(1, &relayPort);
        std::thread relay([&] { HVPSessionBenchRelay(listener, agent.port(), out.get()); });
        {
            HVPSessionBenchSession session(relayPort);
            // Done once the agent has sent every frame: nothing more of it matters. The main
            // loop is served while the relay waits, as the session needs it; the time-out is only
            // reached on failure.
            if (session.run())
                halvane::test::pumpUntil([&] { return out->framesSeen >= size_t(kHVPSessionBenchFrames); }, kHVPSessionBenchBound);
        }
        relay.join();
        close(listener);
        if (out->framePackets.size() != size_t(kHVPSessionBenchFrames)) out->pieces.clear();
        return out;
    }();
    return *recording;
}

bool HVPSessionBenchHaveRecording() { return !HVPSessionBenchRecorded().pieces.empty(); }

void BM_HVPSessionYVSFrames(benchmark::State& state)
{
    if (!HVPSessionBenchHaveRecording()) return state.SkipWithError("no session recorded from the agent");
    std::unique_ptr<HVPSessionBenchPeer> peer = std::make_unique<HVPSessionBenchPeer>(HVPSessionBenchRecorded());
    std::unique_ptr<HVPSessionBenchSession> session = std::make_unique<HVPSessionBenchSession>(peer->port());
    HVPSessionBenchWatcher* watcher = session->watcher.get();
    peer->acknowledged.add(watcher, &HVPSessionBenchWatcher::acknowledged);
    const auto acknowledgedAll = [&](int64_t target) {
        return halvane::test::pumpUntil([&] { return watcher->frames >= target || watcher->failed; }, kHVPSessionBenchBound) &&
               !watcher->failed;
    };
    // Running, and every frame of the replayed start acknowledged.
    if (!session->run() || !acknowledgedAll(kHVPSessionBenchFrames))
        return state.SkipWithError("the session did not run against the replayed agent");
    int64_t target = kHVPSessionBenchFrames;
    for (auto _ : state) {
        peer->sendFrames();
        target += kHVPSessionBenchFrames;
        if (!acknowledgedAll(target)) return state.SkipWithError("the session stopped acknowledging frames");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kHVPSessionBenchFrames);
    // The peer first, so that nothing it fires outlives the session.
    peer.reset();
    session.reset();
}
BENCHMARK(BM_HVPSessionYVSFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HVPSessionDecoderAlone(benchmark::State& state)
{
    if (!HVPSessionBenchHaveRecording()) return state.SkipWithError("no session recorded from the agent");
    std::vector<YSmartPtr<YMediaSample>> samples;
    for (const std::vector<uint8_t>& bytes : HVPSessionBenchRecorded().frameMessages) {
        YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
        uint8_t type = 0;
        YSmartPtr<HVPVideoMessageFrameData> frame = YMake<HVPVideoMessageFrameData>();
        if (decoder->setData(bytes.data(), bytes.size()) < 0 || decoder->decodeUInt8(&type, 0, 0) < 0 ||
            frame->decodeWithDecoder(decoder.get()) < 0 || !frame->sample())
            return state.SkipWithError("a recorded frame does not decode");
        samples.push_back(frame->sample());
    }
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    YSmartPtr<HVPYVSDecoder> decoder = YMake<HVPYVSDecoder>();
    decoder->setFrameBufferLayer(layer.get());
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatYVS);
    type->setIntAttribute(kYMediaAttributeWidth, 640);
    type->setIntAttribute(kYMediaAttributeHeight, 480);
    decoder->setInputType(type.get());
    for (auto _ : state)
        for (const YSmartPtr<YMediaSample>& recorded : samples) {
            YSmartPtr<YMediaSample> sample = YMediaSample::sampleWithBytes(type.get(), recorded->bytes(), recorded->length(), 0, nullptr, 0.0);
            decoder->putSample(sample.get());
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * kHVPSessionBenchFrames);
}
BENCHMARK(BM_HVPSessionDecoderAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
