// Frames of a 640 by 480 YVS picture into a running HVP session, over loopback TCP, against the
// same frames given to the YVS decoder alone.
//
// The peer is not the agent itself (a Python program cannot send fast enough to measure the
// session) but a replay of it: once, at set-up, the agent (Tests/HVPAgent/hvp_agent.py) serves a
// session through a relay here that keeps what the agent sent, each piece with the kinds of the
// client's messages that had come before it: for the login all of them, for a channel's pieces
// those on that channel. The replaying peer then answers a new session as the agent did: the
// login in order, each channel by the name the client opens it with (its channels open in no
// fixed order, so their numbers differ from the recorded ones), each piece once the client sent
// those kinds; afterwards it sends the recorded frame messages again and again while the
// session runs.
//
// The encrypted variant runs the same session with the stream key a cloud hub hands out: the
// cloud road's gateway is a stand-in here that connects to the replaying peer by loopback TCP and
// gives the session a hub connection holding the key, so the session asks for encryption after
// the login as it does through the hub; the peer agrees as the agent does and enciphers both
// directions from its answer on (AES-128-CBC, the stream format of the agent's encrypted stream).
// Its ratio to the plain one is the cost of the encryption to the session.

#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder.h"
#include "Engine/HVP/HVPTestFraming.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/HVP/Session/HVRemoteDisplay.h"
#include "Engine/Connectors/HVConnectorGS.h"
#include "Engine/Hub/HVHyperConnection.h"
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
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "bench/main/BenchLoopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kHVPSessionBenchFrames = 8;
// Frame messages are the agent's large ones: everything else it sends is a few hundred bytes.
constexpr size_t kHVPSessionBenchFrameMessage = 4096;
// Every wait's bound, reached only on a failure: the agent, in Python, takes about 15 s of a
// processor to make its frames, and the recording twice that where it gets half of one.
constexpr double kHVPSessionBenchBound = 120.0;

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

// The bytes after their varint length.
void HVPSessionBenchPutCounted(std::vector<uint8_t>* out, const std::vector<uint8_t>& bytes)
{
    HVPTestPutVarint(out, int64_t(bytes.size()));
    out->insert(out->end(), bytes.begin(), bytes.end());
}

// A data packet of the channel: type 0, the channel, the payload's length and the payload.
std::vector<uint8_t> HVPSessionBenchDataPacket(int64_t channel, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> packet{0};
    HVPTestPutVarint(&packet, channel);
    HVPSessionBenchPutCounted(&packet, payload);
    return packet;
}

// One channel message in a data packet of its channel (the message after its length).
std::vector<uint8_t> HVPSessionBenchChannelPacket(int64_t channel, const std::vector<uint8_t>& message)
{
    std::vector<uint8_t> payload;
    HVPSessionBenchPutCounted(&payload, message);
    return HVPSessionBenchDataPacket(channel, payload);
}

// One control message of the varint framing in a channel-0 data packet.
std::vector<uint8_t> HVPSessionBenchControlPacket(int64_t type, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> frame, payload;
    HVPTestPutVarint(&frame, type);
    frame.insert(frame.end(), body.begin(), body.end());
    HVPSessionBenchPutCounted(&payload, frame);
    return HVPSessionBenchDataPacket(0, payload);
}

// A channel message's type: the binary coder writes tag 0 first, its key (0), then the value.
int64_t HVPSessionBenchMessageType(const std::vector<uint8_t>& message)
{
    size_t at = 1;
    int64_t type = -1;
    if (message.empty() || message[0] != 0 || !HVPTestTakeVarint(message, &at, &type)) return -1;
    return type;
}

constexpr int64_t kHVPSessionBenchChannelOpen = 50;
constexpr int64_t kHVPSessionBenchOpenConfirm = 51;
constexpr int64_t kHVPSessionBenchFrameAck = 8;
// An opening the recording has no answer for is refused, as the agent refuses a name it does
// not serve.
constexpr int64_t kHVPSessionBenchRefused = -9;
const std::string kHVPSessionBenchVideo = "VIDEO";

// One direction of the connection cut into what it carries: frames (the first with the 4-byte
// header, then of varint framing) until the frame of `lastFrameType`, then transport packets,
// whose channel-0 bytes are control messages of the varint framing and whose other channels'
// bytes are channel messages, each after its varint length.
class HVPSessionBenchStream {
public:
    struct Item {
        enum Kind { kFrame, kControl, kChannelMessage, kOtherPacket };
        Kind kind = kFrame;
        // The type of the frame, control message, channel message or packet.
        int64_t type = 0;
        // The channel of a channel message; the channel a ChannelOpen opens.
        int64_t channel = 0;
        // A frame as it came, framing and all; a control message's body; a channel message
        // without its length; a packet other than channel data whole.
        std::vector<uint8_t> bytes;
    };
    // What went by, each kind once: "frame T" and "control T" by type, channel messages as
    // the channel's name and the message's type.
    using Kinds = std::set<std::string>;

    explicit HVPSessionBenchStream(int64_t lastFrameType) : lastFrameType_(lastFrameType) {}

    // Takes bytes; answers what they completed.
    std::vector<Item> feed(const uint8_t* bytes, size_t length)
    {
        pending_.insert(pending_.end(), bytes, bytes + length);
        std::vector<Item> out;
        while (mode_ < 2 ? cutFrame(&out) : cutPacket(&out)) {
        }
        return out;
    }
    // The name a ChannelOpen of this direction gave the channel, or "".
    std::string nameOf(int64_t channel) const
    {
        const auto name = names_.find(channel);
        return name == names_.end() ? "" : name->second;
    }
    const Kinds& kinds() const { return kinds_; }
    // The kinds that begin with the word: those of one channel, or "control".
    Kinds kinds(const std::string& word) const
    {
        Kinds out;
        for (const std::string& kind : kinds_)
            if (kind.compare(0, word.size() + 1, word + " ") == 0) out.insert(kind);
        return out;
    }
    bool covers(const Kinds& wanted) const
    {
        return std::includes(kinds_.begin(), kinds_.end(), wanted.begin(), wanted.end());
    }

private:
    bool cutFrame(std::vector<Item>* out)
    {
        size_t end = 0;
        int64_t type = 0;
        if (!HVPTestFrameAt(pending_, mode_ == 0, &type, &end)) return false;
        Item frame{Item::kFrame, type, 0, std::vector<uint8_t>(pending_.begin(), pending_.begin() + ptrdiff_t(end))};
        pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(end));
        if (mode_ == 0) mode_ = 1;
        else if (type == lastFrameType_) mode_ = 2;
        kinds_.insert("frame " + std::to_string(type));
        out->push_back(std::move(frame));
        return true;
    }
    bool cutPacket(std::vector<Item>* out)
    {
        size_t at = 1;
        int64_t channel = 0, length = 0;
        if (pending_.empty() || !HVPTestTakeVarint(pending_, &at, &channel) || !HVPTestTakeVarint(pending_, &at, &length) ||
            length < 0 || pending_.size() - at < size_t(length))
            return false;
        const size_t end = at + size_t(length);
        const uint8_t type = pending_[0];
        if (type == 0) {
            std::vector<uint8_t>& buffer = buffers_[channel];
            buffer.insert(buffer.end(), pending_.begin() + ptrdiff_t(at), pending_.begin() + ptrdiff_t(end));
        } else {
            // Control packets (the client's acknowledgements come on timers) are no cue.
            out->push_back({Item::kOtherPacket, type, channel, std::vector<uint8_t>(pending_.begin(), pending_.begin() + ptrdiff_t(end))});
        }
        pending_.erase(pending_.begin(), pending_.begin() + ptrdiff_t(end));
        if (type == 0 && channel == 0) cutControlMessages(out);
        else if (type == 0) cutChannelMessages(channel, out);
        return true;
    }
    void cutControlMessages(std::vector<Item>* out)
    {
        std::vector<uint8_t>& buffer = buffers_[0];
        for (;;) {
            size_t at = 0;
            int64_t length = 0, type = 0;
            if (!HVPTestTakeVarint(buffer, &at, &length) || length < 0 || buffer.size() - at < size_t(length)) return;
            const size_t end = at + size_t(length);
            if (!HVPTestTakeVarint(buffer, &at, &type) || at > end) return;
            Item control{Item::kControl, type, 0, std::vector<uint8_t>(buffer.begin() + ptrdiff_t(at), buffer.begin() + ptrdiff_t(end))};
            buffer.erase(buffer.begin(), buffer.begin() + ptrdiff_t(end));
            if (type == kHVPSessionBenchChannelOpen) control.channel = nameChannel(control.bytes);
            kinds_.insert("control " + std::to_string(type));
            out->push_back(std::move(control));
        }
    }
    // A ChannelOpen's body: the channel, then its parameters (the name) after their count.
    int64_t nameChannel(const std::vector<uint8_t>& body)
    {
        size_t at = 0;
        int64_t channel = 0, count = 0;
        if (!HVPTestTakeVarint(body, &at, &channel) || !HVPTestTakeVarint(body, &at, &count) || count < 0 ||
            body.size() - at < size_t(count))
            return -1;
        names_[channel].assign(body.begin() + ptrdiff_t(at), body.begin() + ptrdiff_t(at + size_t(count)));
        return channel;
    }
    void cutChannelMessages(int64_t channel, std::vector<Item>* out)
    {
        std::vector<uint8_t>& buffer = buffers_[channel];
        size_t done = 0;
        for (;;) {
            size_t at = done;
            int64_t length = 0;
            if (!HVPTestTakeVarint(buffer, &at, &length) || length < 0 || buffer.size() - at < size_t(length)) break;
            Item message{Item::kChannelMessage, 0, channel,
                         std::vector<uint8_t>(buffer.begin() + ptrdiff_t(at), buffer.begin() + ptrdiff_t(at + size_t(length)))};
            message.type = HVPSessionBenchMessageType(message.bytes);
            done = at + size_t(length);
            kinds_.insert(nameOf(channel) + " " + std::to_string(message.type));
            out->push_back(std::move(message));
        }
        buffer.erase(buffer.begin(), buffer.begin() + ptrdiff_t(done));
    }

    const int64_t lastFrameType_;
    int mode_ = 0;
    std::vector<uint8_t> pending_;
    std::map<int64_t, std::vector<uint8_t>> buffers_;
    std::map<int64_t, std::string> names_;
    Kinds kinds_;
};

// What the agent sent, each piece with what the client had sent before it that the agent
// answers: the frames of the login, in order, with the client's frames; per channel, by the
// name the client opened it with, the agent's answer to the opening and the channel's messages
// with the client's messages on that channel (the client opens its channels in no fixed order,
// so they get other numbers in another session); the transport's other control messages and
// packets with the client's control messages; and the frame messages of the video channel.
struct HVPSessionBenchRecording {
    struct Piece {
        HVPSessionBenchStream::Kinds clientMessages;
        std::vector<uint8_t> bytes;
        // A control message's type (its body in bytes); -1 for a whole packet.
        int64_t type = -1;
    };
    std::vector<Piece> login;
    std::map<std::string, int64_t> openResults;
    std::map<std::string, std::vector<Piece>> channels;
    std::vector<Piece> transport;
    std::vector<std::vector<uint8_t>> frameMessages;
    // The frame messages so far, read by the set-up while the relay runs.
    std::atomic<size_t> framesSeen{0};

    // Keeps one piece of what the agent sent.
    void keep(const HVPSessionBenchStream& client, HVPSessionBenchStream::Item item)
    {
        using Item = HVPSessionBenchStream::Item;
        if (item.kind == Item::kFrame) {
            login.push_back({client.kinds(), std::move(item.bytes)});
        } else if (item.kind == Item::kChannelMessage) {
            const std::string name = client.nameOf(item.channel);
            if (name == kHVPSessionBenchVideo && item.bytes.size() > kHVPSessionBenchFrameMessage) {
                frameMessages.push_back(item.bytes);
                ++framesSeen;
            }
            channels[name].push_back({client.kinds(name), std::move(item.bytes)});
        } else if (item.kind == Item::kControl && item.type == kHVPSessionBenchOpenConfirm) {
            // OpenConfirm: the channel, then the result.
            size_t at = 0;
            int64_t channel = 0, result = 0;
            if (HVPTestTakeVarint(item.bytes, &at, &channel) && HVPTestTakeVarint(item.bytes, &at, &result))
                openResults[client.nameOf(channel)] = result;
        } else {
            transport.push_back({client.kinds("control"), std::move(item.bytes), item.kind == Item::kControl ? item.type : -1});
        }
    }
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

bool HVPSessionBenchSendAll(int fd, const uint8_t* bytes, size_t length)
{
    for (size_t done = 0; done < length;) {
        const ssize_t n = send(fd, bytes + done, length - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool HVPSessionBenchSendAll(int fd, const std::vector<uint8_t>& bytes)
{
    return HVPSessionBenchSendAll(fd, bytes.data(), bytes.size());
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
        // The client's bytes first: what the agent sent after them may answer them.
        const bool fromTheClient = both[0].revents != 0;
        const int in = fromTheClient ? client : agent, out = fromTheClient ? agent : client;
        const ssize_t n = recv(in, buffer.data(), buffer.size(), 0);
        if (n <= 0 || !HVPSessionBenchSendAll(out, buffer.data(), size_t(n))) break;
        if (fromTheClient) {
            fromClient.feed(buffer.data(), size_t(n));
            continue;
        }
        for (HVPSessionBenchStream::Item& item : fromAgent.feed(buffer.data(), size_t(n))) recording->keep(fromClient, std::move(item));
    }
    close(client);
    close(agent);
}

// The key the stand-in gateway's hub connection holds, as the cloud service hands one out.
constexpr uint8_t kHVPSessionBenchKey[16] = {0x8f, 0x1e, 0x2d, 0x3c, 0x4b, 0x5a, 0x69, 0x78,
                                             0x87, 0x96, 0xa5, 0xb4, 0xc3, 0xd2, 0xe1, 0xf0};
// The agent's EncryptionStarted (19) in the varint framing: result 0, flag 0.
const std::vector<uint8_t> kHVPSessionBenchEncryptionStarted = {0x0C, 0x26, 0, 0, 0, 0, 0};

// Both directions of the encrypted stream under one key, as the agent keeps them: AES-128 in CBC
// mode from a zero vector, one chain each way; first a block of anything, then each piece of at
// most 32766 bytes as its 2-byte big-endian length, the bytes and padding to the block.
class HVPSessionBenchCipher {
public:
    explicit HVPSessionBenchCipher(const uint8_t* key)
    {
        const uint8_t vector[16] = {};
        EVP_EncryptInit_ex(seal_, EVP_aes_128_cbc(), nullptr, key, vector);
        EVP_DecryptInit_ex(open_, EVP_aes_128_cbc(), nullptr, key, vector);
        EVP_CIPHER_CTX_set_padding(seal_, 0);
        EVP_CIPHER_CTX_set_padding(open_, 0);
    }
    ~HVPSessionBenchCipher()
    {
        EVP_CIPHER_CTX_free(seal_);
        EVP_CIPHER_CTX_free(open_);
    }
    HVPSessionBenchCipher(const HVPSessionBenchCipher&) = delete;
    HVPSessionBenchCipher& operator=(const HVPSessionBenchCipher&) = delete;

    std::vector<uint8_t> seal(const std::vector<uint8_t>& data)
    {
        std::vector<uint8_t> plain;
        plain.reserve(data.size() + data.size() / 2048 + 64);
        if (!sentFirst_) plain.assign(16, 0x5A);
        sentFirst_ = true;
        for (size_t at = 0; at < data.size(); at += kPiece) {
            const size_t length = std::min(kPiece, data.size() - at);
            plain.push_back(uint8_t(length >> 8));
            plain.push_back(uint8_t(length));
            plain.insert(plain.end(), data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + length));
            plain.resize((plain.size() + 15) / 16 * 16, 0);
        }
        std::vector<uint8_t> out(plain.size());
        int written = 0;
        EVP_EncryptUpdate(seal_, out.data(), &written, plain.data(), int(plain.size()));
        out.resize(size_t(written));
        return out;
    }
    // The bytes of the pieces that the ciphertext so far completes.
    std::vector<uint8_t> open(const uint8_t* data, size_t length)
    {
        cipherIn_.insert(cipherIn_.end(), data, data + length);
        const size_t whole = cipherIn_.size() / 16 * 16;
        const size_t had = plainIn_.size();
        plainIn_.resize(had + whole);
        int written = 0;
        EVP_DecryptUpdate(open_, plainIn_.data() + had, &written, cipherIn_.data(), int(whole));
        plainIn_.resize(had + size_t(written));
        cipherIn_.erase(cipherIn_.begin(), cipherIn_.begin() + ptrdiff_t(whole));
        std::vector<uint8_t> out;
        size_t at = 0;
        if (!readFirst_) {
            if (plainIn_.size() < 16) return out;
            at = 16;
            readFirst_ = true;
        }
        while (plainIn_.size() - at >= 2) {
            const size_t piece = size_t(plainIn_[at]) << 8 | plainIn_[at + 1];
            const size_t size = (piece + 2 + 15) / 16 * 16;
            if (plainIn_.size() - at < size) break;
            out.insert(out.end(), plainIn_.begin() + ptrdiff_t(at + 2), plainIn_.begin() + ptrdiff_t(at + 2 + piece));
            at += size;
        }
        plainIn_.erase(plainIn_.begin(), plainIn_.begin() + ptrdiff_t(at));
        return out;
    }

private:
    static constexpr size_t kPiece = 32766;
    EVP_CIPHER_CTX* seal_ = EVP_CIPHER_CTX_new();
    EVP_CIPHER_CTX* open_ = EVP_CIPHER_CTX_new();
    bool sentFirst_ = false, readFirst_ = false;
    std::vector<uint8_t> cipherIn_, plainIn_;
};

// The cloud road's gateway without the cloud: it connects to the replaying peer by loopback TCP
// and hands out a hub connection that holds only the stream key, as the hub's answer gives one.
class HVPSessionBenchGateway : public HVConnectorGS {
public:
    static inline const YClassName kClassName = "HVPSessionBenchGateway";
    YClassName className() const override { return kClassName; }
    void* cast(YClassName name) const override { return name == kClassName ? self() : HVConnectorGS::cast(name); }

    // Ahead of the real gateway (priority 1), once per program; the sessions of cloud entries
    // reach the peer on this port from then on.
    static void registerFor(int port)
    {
        peerPort = port;
        static std::once_flag once;
        std::call_once(once, [] {
            YClassFactory::sharedFactory()->registerImplementation(
                kClassName, HVConnectorGS::kClassName, [] { return static_cast<YObject*>(new HVPSessionBenchGateway()); }, 0);
        });
    }

    void connect(const YString*, const YString*, bool) override
    {
        hub_ = YMake<HVHyperConnection>(YStr("bench-token"), YArray::array(), YStr("bench-session"), YStr("bench-client"),
                                        YStr("bench-agent"), nullptr);
        hub_->setStreamKey(YData::dataWithBytes(kHVPSessionBenchKey, sizeof kHVPSessionBenchKey).get());
        socket_ = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
        if (!socket_ || socket_->connectWithTimeout(YSocketEndpoint::endpointWithString(YStr("127.0.0.1"), peerPort).get(),
                                                    kHVPSessionBenchBound) < 0)
            return failed.call(this, kYResultFail);
        connected.call(this, YSocketInputStream::streamWithSocket(socket_).get(), YSocketOutputStream::streamWithSocket(socket_).get());
    }
    void removeAllCallbacks() override
    {
        connected.clear();
        failed.clear();
    }
    void cancel() override {}
    YSmartPtr<HVHyperConnection> hyperConnection() override { return hub_; }
    void sendClientConnect() override {}

private:
    static inline std::atomic<int> peerPort{0};
    YSmartPtr<HVHyperConnection> hub_;
    YSmartPtr<YSocketPosix> socket_;
};

// The agent's replay: answers one session as the agent did (the login in order, each channel
// the client opens as the agent answered the opening of that name, then its messages on the
// number this client gave it), then sends the frame messages once for every byte written to its
// cue pipe, and reads what the client sends until it closes, firing `acknowledged` with the
// count so far at each of the client's frame acknowledgements. Encrypting, it answers the
// client's EncryptionStart (18) as the agent does and enciphers both ways from then on.
class HVPSessionBenchPeer {
public:
    HVPSessionBenchPeer(const HVPSessionBenchRecording& recording, bool encrypting) : recording_(recording)
    {
        if (encrypting) cipher_ = std::make_unique<HVPSessionBenchCipher>(kHVPSessionBenchKey);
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
    bool enciphering() const { return enciphering_; }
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
        if (replayLogin(client)) serveChannels(client);
        close(client);
    }
    bool replayLogin(int client)
    {
        for (const HVPSessionBenchRecording::Piece& piece : recording_.login) {
            while (!fromClient_.covers(piece.clientMessages)) {
                pollfd wait{client, POLLIN, 0};
                if (poll(&wait, 1, int(kHVPSessionBenchBound * 1000)) != 1 || !receive(client)) return false;
            }
            if (!send(client, piece.bytes)) return false;
        }
        return true;
    }
    void serveChannels(int client)
    {
        for (;;) {
            if (!answer(client)) return;
            pollfd both[2] = {{client, POLLIN, 0}, {cue_[0], POLLIN, 0}};
            if (poll(both, 2, -1) <= 0) return;
            if (both[0].revents && !receive(client)) return;
            if (both[1].revents) {
                char cue = 0;
                if (read(cue_[0], &cue, 1) != 1 || !send(client, frameBatch())) return;
            }
        }
    }
    bool send(int client, const std::vector<uint8_t>& bytes)
    {
        return HVPSessionBenchSendAll(client, enciphering_ ? cipher_->seal(bytes) : bytes);
    }
    bool receive(int client)
    {
        const ssize_t n = recv(client, buffer_.data(), buffer_.size(), 0);
        if (n <= 0) return false;
        std::vector<uint8_t> plain;
        if (enciphering_) plain = cipher_->open(buffer_.data(), size_t(n));
        else plain.assign(buffer_.begin(), buffer_.begin() + n);
        const std::vector<HVPSessionBenchStream::Item> items = fromClient_.feed(plain.data(), plain.size());
        // The client asks for encryption once logged in and sends nothing more until the answer,
        // which goes in the clear.
        if (cipher_ && !enciphering_ && fromClient_.kinds().count("frame 18")) {
            if (!HVPSessionBenchSendAll(client, kHVPSessionBenchEncryptionStarted)) return false;
            enciphering_ = true;
        }
        for (const HVPSessionBenchStream::Item& item : items) {
            if (item.kind == HVPSessionBenchStream::Item::kControl && item.type == kHVPSessionBenchChannelOpen && item.channel >= 0) {
                opened_[fromClient_.nameOf(item.channel)] = item.channel;
                unconfirmed_.push_back(item.channel);
            } else if (item.kind == HVPSessionBenchStream::Item::kChannelMessage && item.type == kHVPSessionBenchFrameAck &&
                       fromClient_.nameOf(item.channel) == kHVPSessionBenchVideo) {
                acknowledged.call(++acknowledgements_);
            }
        }
        return true;
    }
    // Sends what the client's messages so far call for: the answers to new openings, then on
    // each open channel its next messages, then the transport's.
    bool answer(int client)
    {
        std::vector<uint8_t> out;
        const auto append = [&](const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); };
        for (const int64_t channel : unconfirmed_) {
            const auto result = recording_.openResults.find(fromClient_.nameOf(channel));
            std::vector<uint8_t> body;
            HVPTestPutVarint(&body, channel);
            HVPTestPutVarint(&body, result == recording_.openResults.end() ? kHVPSessionBenchRefused : result->second);
            append(HVPSessionBenchControlPacket(kHVPSessionBenchOpenConfirm, body));
        }
        unconfirmed_.clear();
        for (const auto& [name, channel] : opened_) {
            const auto messages = recording_.channels.find(name);
            if (messages == recording_.channels.end()) continue;
            for (size_t& next = sent_[name]; next < messages->second.size() && fromClient_.covers(messages->second[next].clientMessages);)
                append(HVPSessionBenchChannelPacket(channel, messages->second[next++].bytes));
        }
        for (; transportSent_ < recording_.transport.size() && fromClient_.covers(recording_.transport[transportSent_].clientMessages);
             ++transportSent_) {
            const HVPSessionBenchRecording::Piece& piece = recording_.transport[transportSent_];
            append(piece.type < 0 ? piece.bytes : HVPSessionBenchControlPacket(piece.type, piece.bytes));
        }
        return out.empty() || send(client, out);
    }
    // The frame messages on the video channel's number, made once.
    const std::vector<uint8_t>& frameBatch()
    {
        if (batch_.empty() && opened_.count(kHVPSessionBenchVideo))
            for (const std::vector<uint8_t>& message : recording_.frameMessages) {
                const std::vector<uint8_t> packet = HVPSessionBenchChannelPacket(opened_[kHVPSessionBenchVideo], message);
                batch_.insert(batch_.end(), packet.begin(), packet.end());
            }
        return batch_;
    }

    const HVPSessionBenchRecording& recording_;
    std::unique_ptr<HVPSessionBenchCipher> cipher_;
    // Written by the peer's thread, read by the benchmark's.
    std::atomic<bool> enciphering_{false};
    int listener_ = -1;
    int port_ = 0;
    int cue_[2] = {-1, -1};
    HVPSessionBenchStream fromClient_{kHVPSessionBenchClientLastFrame};
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(1 << 16);
    // The channels the client opened, by name, and the openings not answered yet.
    std::map<std::string, int64_t> opened_;
    std::vector<int64_t> unconfirmed_;
    // How many of each channel's recorded messages, and of the transport's, went out.
    std::map<std::string, size_t> sent_;
    size_t transportSent_ = 0;
    std::vector<uint8_t> batch_;
    int64_t acknowledgements_ = 0;
    std::thread thread_;
};

// Answers the session's two waits on the main thread and keeps the peer's count of the frames
// the client acknowledged.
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
    // On the peer's thread: the main thread, which waits for the count, is woken.
    void acknowledged(int64_t count)
    {
        frames = count;
        YPerformOnMainThread(YMakeSelector(this, &HVPSessionBenchWatcher::wake).get(), false);
    }
    void wake() {}
    // The frames the client acknowledged, as the peer (on its thread) last told.
    std::atomic<int64_t> frames{0};
    bool failed = false;
};
const YClassName HVPSessionBenchWatcher::kClassName = "HVPSessionBenchWatcher";

// A session for 127.0.0.1:port, watched and started, with an unattached renderer; through the
// cloud, an entry of a cloud machine (whose gateway, the stand-in, reaches the port).
struct HVPSessionBenchSession {
    explicit HVPSessionBenchSession(int port, bool throughCloud = false)
    {
        YSmartPtr<YError> error;
        const std::string url = "halvane://127.0.0.1:" + std::to_string(port) + "?type=hvp";
        YSmartPtr<HVRemoteConnectionInitArgs> args = YMake<HVRemoteConnectionInitArgs>();
        YSmartPtr<RFBServerSettings> entry =
            HVSettingsFromURL::settingsFromURL(YURL::URLWithString(YStr(url.c_str()).get()).get(), &error, nullptr, nullptr);
        if (throughCloud && entry) {
            HVPSessionBenchGateway::registerFor(port);
            entry->setAgentKind(YStr("agent.useCloud").get());
            entry->setAgentMachineUID(YStr("bench-agent").get());
        }
        args->settings = entry;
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
        if (out->frameMessages.size() != size_t(kHVPSessionBenchFrames)) out->login.clear();
        return out;
    }();
    return *recording;
}

bool HVPSessionBenchHaveRecording() { return !HVPSessionBenchRecorded().login.empty(); }

void HVPSessionBenchFrames(benchmark::State& state, bool encrypted)
{
    if (!HVPSessionBenchHaveRecording()) return state.SkipWithError("no session recorded from the agent");
    std::unique_ptr<HVPSessionBenchPeer> peer = std::make_unique<HVPSessionBenchPeer>(HVPSessionBenchRecorded(), encrypted);
    std::unique_ptr<HVPSessionBenchSession> session = std::make_unique<HVPSessionBenchSession>(peer->port(), encrypted);
    HVPSessionBenchWatcher* watcher = session->watcher.get();
    peer->acknowledged.add(watcher, &HVPSessionBenchWatcher::acknowledged);
    const auto acknowledgedAll = [&](int64_t target) {
        return halvane::test::pumpUntil([&] { return watcher->frames >= target || watcher->failed; }, kHVPSessionBenchBound) &&
               !watcher->failed;
    };
    // Running, and every frame of the replayed start acknowledged.
    if (!session->run() || !acknowledgedAll(kHVPSessionBenchFrames))
        return state.SkipWithError("the session did not run against the replayed agent");
    if (peer->enciphering() != encrypted) return state.SkipWithError("the session's encryption is not what was asked");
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

void BM_HVPSessionYVSFrames(benchmark::State& state)
{
    HVPSessionBenchFrames(state, false);
}
BENCHMARK(BM_HVPSessionYVSFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same session with the hub's stream key: both directions enciphered after the login.
void BM_HVPSessionYVSFramesEncrypted(benchmark::State& state)
{
    HVPSessionBenchFrames(state, true);
}
BENCHMARK(BM_HVPSessionYVSFramesEncrypted)->Unit(benchmark::kMillisecond)->UseRealTime();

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
