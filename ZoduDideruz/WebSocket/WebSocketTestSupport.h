#pragma once
// Peers of the WebSocket tests, each in a folder of its own on a port it picks: the echo server
// of python3-websockets (plain or TLS with the test CA's certificate) and the scripted socket
// fixture for replies no library sends (both under Tests/WebSocketPeer); in-memory byte
// sequences of frames as a server sends them.

#include "ZoduDideruz/ProxyClients/ProxyTestSupport.h"
#include "ZoduDideruz/SSLStream/OpenSSL/TLSTestSupport.h"
#include "ZoduDideruz/WebSocket/YWebSocketClient.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include <string>
#include <thread>
#include <vector>

namespace halvane::test::websocket {

inline constexpr double kWebSocketBound = 10.0;

inline std::string peerScript(const char* name)
{
    return (halvane::test::sourceFolder(__FILE__) / "../../Tests/WebSocketPeer" / name).string();
}

inline bool haveWebSockets()
{
    int status = -1;
    tls::shell("/usr/bin/python3 -c 'import websockets' 2>/dev/null", &status);
    return status == 0;
}

// The echo server; with TLS it serves the test CA's certificate for localhost and 127.0.0.1.
inline std::string startEchoPeer(TestDaemon& daemon, bool secure)
{
    std::vector<std::string> arguments = {"/usr/bin/python3", peerScript("ws_echo_peer.py")};
    if (secure) {
        arguments.push_back(tls::pki("good.pem"));
        arguments.push_back(tls::pki("leaf.key"));
    }
    return daemon.start(arguments, 0);
}

inline std::string startFixture(TestDaemon& daemon, const std::string& mode, const std::string& hex = "")
{
    std::vector<std::string> arguments = {"/usr/bin/python3", peerScript("ws_socket_fixture.py"), mode};
    if (!hex.empty()) arguments.push_back(hex);
    return daemon.start(arguments, 0);
}

inline YSmartPtr<YURL> urlOf(const std::string& text)
{
    return YURL::URLWithString(YString::stringWithUTF8String(text.c_str()));
}

// A frame as a server sends it: FIN, the opcode, the shortest length code, unmasked unless a
// key is given.
inline std::string serverFrame(int opcode, const std::string& payload, bool fin = true, const uint8_t* key = nullptr)
{
    std::string frame;
    frame += static_cast<char>((fin ? 0x80 : 0) | opcode);
    const uint64_t length = payload.size();
    const char maskBit = key ? static_cast<char>(0x80) : 0;
    if (length <= 125) {
        frame += static_cast<char>(maskBit | static_cast<char>(length));
    } else if (length <= 0xFFFF) {
        frame += static_cast<char>(maskBit | 126);
        frame += static_cast<char>(length >> 8);
        frame += static_cast<char>(length & 0xFF);
    } else {
        frame += static_cast<char>(maskBit | 127);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += static_cast<char>((length >> shift) & 0xFF);
    }
    std::string body = payload;
    if (key) {
        frame.append(reinterpret_cast<const char*>(key), 4);
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(body[i] ^ key[i % 4]);
    }
    return frame + body;
}

// Bytes 0, 1, 2 ... of the given length, wrapping at 251 so no period matches the mask's.
inline std::string patternOf(size_t length, int seed = 0)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i + static_cast<size_t>(seed)) % 251);
    return bytes;
}

// One frame of the bytes at `at` as RFC 6455 lays it out, decoded by the test itself; `at`
// moves past it. Empty `ok` when the bytes do not hold a whole frame.
struct ParsedFrame {
    bool ok = false;
    bool fin = false;
    int opcode = -1;
    bool masked = false;
    int lengthCode = -1;
    std::string key;
    std::string payload;
};

inline ParsedFrame parseFrame(const std::string& bytes, size_t* at)
{
    ParsedFrame frame;
    size_t i = *at;
    auto byte = [&](size_t index) { return static_cast<uint8_t>(bytes[index]); };
    if (bytes.size() < i + 2) return frame;
    frame.fin = byte(i) & 0x80;
    frame.opcode = byte(i) & 0x0F;
    frame.masked = byte(i + 1) & 0x80;
    frame.lengthCode = byte(i + 1) & 0x7F;
    i += 2;
    uint64_t length = static_cast<uint64_t>(frame.lengthCode);
    const size_t extension = frame.lengthCode == 126 ? 2 : frame.lengthCode == 127 ? 8 : 0;
    if (bytes.size() < i + extension) return frame;
    if (extension) length = 0;
    for (size_t k = 0; k < extension; ++k)
        length = (length << 8) | byte(i + k);
    i += extension;
    if (frame.masked) {
        if (bytes.size() < i + 4) return frame;
        frame.key = bytes.substr(i, 4);
        i += 4;
    }
    if (bytes.size() < i + length) return frame;
    frame.payload = bytes.substr(i, length);
    if (frame.masked)
        for (size_t k = 0; k < frame.payload.size(); ++k)
            frame.payload[k] = static_cast<char>(frame.payload[k] ^ frame.key[k % 4]);
    *at = i + length;
    frame.ok = true;
    return frame;
}

inline std::vector<ParsedFrame> parseFrames(const std::string& bytes)
{
    std::vector<ParsedFrame> frames;
    size_t at = 0;
    while (at < bytes.size()) {
        ParsedFrame frame = parseFrame(bytes, &at);
        frames.push_back(frame);
        if (!frame.ok) break;
    }
    return frames;
}

inline std::string stringOf(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : std::string();
}

// Records the completions of asynchronous connects and the thread they ran on.
class ConnectCompletion : public YObject {
public:
    void done(YWebSocketClient*, YResult result)
    {
        ++calls;
        last = result;
        thread = std::this_thread::get_id();
    }
    int calls = 0;
    YResult last = 1;
    std::thread::id thread;
};

// Exactly `count` bytes of the stream, or what came before a failure.
inline std::string readExactly(YInputStream* input, size_t count)
{
    std::string bytes(count, '\0');
    uint64_t got = 0;
    input->setTimeout(kWebSocketBound);
    if (count > 0) input->readFully(bytes.data(), count, &got);
    bytes.resize(got);
    return bytes;
}

} // namespace halvane::test::websocket
