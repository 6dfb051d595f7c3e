#pragma once
// Peers and recorders of the hub tests: the fake hub and the UDP reflectors under
// Tests/CloudService (each in a folder of its own, on ports it picks), the lines they log,
// recorders for the callback lists of the hub classes, and the answering side of a session
// through the hub (this system's own hub connection relaying its streams to a server's port).

#include "Engine/Hub/HVHyperConnection.h"
#include "Engine/Hub/HVHyperP2P.h"
#include "Engine/Hub/HVHyperProto.h"
#include "Engine/Hub/HVHyperUDP.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace halvane::test::hub {

inline constexpr double kHubBound = 15.0;

inline std::string hubScript(const char* name)
{
    return (halvane::test::sourceFolder(__FILE__) / "../../Tests/CloudService" / name).string();
}

// The lines of a file of a peer's folder (none when it is not there yet).
inline std::vector<std::string> hubLines(const TestDaemon& daemon, const std::string& name)
{
    std::vector<std::string> lines;
    std::istringstream text(daemon.readFile(name));
    for (std::string line; std::getline(text, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

inline std::vector<int> hubPorts(const TestDaemon& daemon, const std::string& name)
{
    std::vector<int> ports;
    for (const std::string& line : hubLines(daemon, name)) ports.push_back(std::stoi(line));
    return ports;
}

// The fake hub with the options of fake_hub.py; the script (JSON) is written first.
inline std::string startFakeHub(TestDaemon& daemon, const std::vector<std::string>& options,
                                const std::string& script = "{}")
{
    daemon.writeFile("script.json", script);
    std::vector<std::string> argv = {"/usr/bin/python3", hubScript("fake_hub.py")};
    argv.insert(argv.end(), options.begin(), options.end());
    return daemon.start(argv, 0);
}

// Reflectors, one per mode of udp_reflector.py.
inline std::string startReflectors(TestDaemon& daemon, const std::vector<std::string>& modes,
                                   const std::string& bind = "")
{
    std::vector<std::string> argv = {"/usr/bin/python3", hubScript("udp_reflector.py")};
    if (!bind.empty()) {
        argv.push_back("--bind");
        argv.push_back(bind);
    }
    argv.insert(argv.end(), modes.begin(), modes.end());
    return daemon.start(argv, 0);
}

// The lines of a log that hold every one of the texts.
inline std::vector<std::string> hubLinesWith(const TestDaemon& daemon, const std::string& name,
                                             const std::vector<std::string>& texts)
{
    std::vector<std::string> found;
    for (const std::string& line : hubLines(daemon, name)) {
        bool all = true;
        for (const std::string& text : texts) all = all && line.find(text) != std::string::npos;
        if (all) found.push_back(line);
    }
    return found;
}

// The number a JSON line of a peer's log holds under the key, -1 without one.
inline long hubNumber(const std::string& line, const std::string& key)
{
    std::smatch match;
    if (!std::regex_search(line, match, std::regex("\"" + key + "\":([0-9]+)"))) return -1;
    return std::stol(match[1].str());
}

inline YSmartPtr<YArray> hubTunnels(const std::vector<std::string>& entries)
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    for (const std::string& entry : entries) list->addObject(YStr(entry.c_str()));
    YSmartPtr<YMutableDictionary> tunnel = YMutableDictionary::dictionary();
    tunnel->setObjectForKey(list, YStr("entries"));
    return YArray::arrayWithObject(tunnel);
}

inline std::string hubText(const YObject* object)
{
    YString* text = YCastPtr<YString>(object);
    if (text && text->UTF8String()) return text->UTF8String();
    return object ? YDescriptionText(object) : "";
}

// Whether a run of bytes is one byte repeated, but for one byte at most (a row of zeros, or zeros
// beside a length or flag byte): it tells nothing of the session, and the transport's own headers
// and control packets carry such rows, more of them on a slow machine, so the counts below leave
// such runs out.
inline bool hubUniformRun(std::string_view piece)
{
    size_t counts[256] = {};
    size_t most = 0;
    for (unsigned char byte : piece) most = std::max(most, ++counts[byte]);
    return most + 1 >= piece.size();
}

// The runs of 16 bytes of `secret` that tell something (not one byte repeated, nor nearly).
inline size_t hubInformativeRuns(const std::string& secret)
{
    size_t count = 0;
    for (size_t i = 0; i + 16 <= secret.size(); ++i) count += !hubUniformRun(std::string_view(secret).substr(i, 16));
    return count;
}

// Where the informative runs of 16 bytes of `secret` start that are found in `wire` and not in
// `known` (bytes that legitimately crossed in the clear before).
inline std::vector<size_t> hubSharedRunOffsets(const std::string& secret, const std::string& wire, const std::string& known)
{
    constexpr size_t run = 16;
    auto runsOf = [](const std::string& bytes) {
        std::unordered_set<std::string_view> runs;
        for (size_t i = 0; i + run <= bytes.size(); ++i) runs.insert(std::string_view(bytes).substr(i, run));
        return runs;
    };
    const std::unordered_set<std::string_view> onWire = runsOf(wire), before = runsOf(known);
    std::vector<size_t> offsets;
    for (size_t i = 0; i + run <= secret.size(); ++i) {
        const std::string_view piece = std::string_view(secret).substr(i, run);
        if (!hubUniformRun(piece) && onWire.count(piece) && !before.count(piece)) offsets.push_back(i);
    }
    return offsets;
}

// How many such runs there are: what a capture gives away of a session.
inline size_t hubSharedRuns(const std::string& secret, const std::string& wire, const std::string& known)
{
    return hubSharedRunOffsets(secret, wire, known).size();
}

// The shared runs themselves, in hex, a line each: what a failed check found.
inline std::string hubSharedRunsText(const std::string& secret, const std::string& wire, const std::string& known)
{
    std::string text;
    for (size_t at : hubSharedRunOffsets(secret, wire, known)) {
        char line[96];
        int used = std::snprintf(line, sizeof line, "at %zu:", at);
        for (size_t i = 0; i < 16; ++i)
            used += std::snprintf(line + used, sizeof line - size_t(used), " %02x", static_cast<unsigned char>(secret[at + i]));
        text += std::string(line) + "\n";
    }
    return text;
}

// Waits until the UDP capture peer (udp_capture.py, in this namespace) has written out every
// datagram sent before the call: a marker datagram goes over the loopback after them, and the
// capture, which reads its socket in order, writes it last. False after the bound.
inline bool hubCaptureCaughtUp(const TestDaemon& capture, double seconds = 60.0)
{
    static std::atomic<int> markers{0};
    const std::string marker = "halvane-capture-marker-" + std::to_string(getpid()) + "-" + std::to_string(++markers);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in discard{};
    discard.sin_family = AF_INET;
    discard.sin_port = htons(9);
    discard.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool sent = sendto(fd, marker.data(), marker.size(), 0, reinterpret_cast<const sockaddr*>(&discard),
                             sizeof discard) == ssize_t(marker.size());
    close(fd);
    return sent && capture.waitForContent("udp.bin", [&](const std::string& bytes) {
        return bytes.find(marker) != std::string::npos;
    }, seconds);
}

// A shell in one namespace: this one (halvane::test::sh) or a peer's.
using HubShell = std::function<bool(const std::string&)>;
inline HubShell hubShell(PeerNamespace& space)
{
    return [&space](const std::string& command) { return space.sh(command); };
}
inline HubShell hubHostShell()
{
    return [](const std::string& command) { return halvane::test::sh(command); };
}

// A veth pair from the near namespace to the far one (by its thread's id), each end with its
// address in a /24, both ends and both loopbacks up.
inline bool hubLink(const HubShell& near, const std::string& nearName, const std::string& nearAddress, pid_t farTid,
                    const HubShell& far, const std::string& farName, const std::string& farAddress)
{
    return near("ip link set lo up && ip link add " + nearName + " type veth peer name " + farName + " netns " +
                std::to_string(farTid) + " && ip addr add " + nearAddress + "/24 dev " + nearName + " && ip link set " +
                nearName + " up") &&
           far("ip link set lo up && ip addr add " + farAddress + "/24 dev " + farName + " && ip link set " + farName +
               " up");
}

// A router as at home: forwarding on, the rule ("masquerade", "masquerade fully-random") for
// what leaves by the outer interface, and nothing unasked-for let in there. Dropping the other
// side's first datagrams before their flow is recorded keeps the port free for this side's own
// way out.
inline bool hubRouter(const HubShell& router, const std::string& outer, const std::string& rule)
{
    const std::string forward = "echo 1 > /proc/sys/net/ipv4/ip_forward";
    if (rule.empty()) return router(forward);
    return router(forward + " && nft add table ip hvnat && "
                            "nft add chain ip hvnat post '{ type nat hook postrouting priority 100; }' && "
                            "nft add rule ip hvnat post oifname " +
                  outer + " " + rule +
                  " && nft add chain ip hvnat in '{ type filter hook input priority 0; }' && "
                  "nft add rule ip hvnat in iifname " +
                  outer + " ct state new drop");
}

// What the hub transport reported.
class ProtoRecorder : public YObject {
public:
    struct Event {
        YSmartPtr<HVHyperMessage> message;
        YSmartPtr<YIOPlistStream> stream;
    };

    void attach(HVHyperProto* proto)
    {
        proto->didRead.addSynchronous(this, &ProtoRecorder::read);
        proto->didWrite.addSynchronous(this, &ProtoRecorder::write);
        proto->didFail.addSynchronous(this, &ProtoRecorder::fail);
    }
    void read(HVHyperProto*, HVHyperMessage* message, YIOPlistStream* stream)
    {
        reads.push_back({message, stream});
        if (onRead) onRead(message, stream);
    }
    void write(HVHyperProto*, HVHyperMessage* message, YIOPlistStream* stream) { writes.push_back({message, stream}); }
    void fail(HVHyperProto*, YResult result) { failures.push_back(result); }

    std::vector<Event> reads, writes;
    std::vector<YResult> failures;
    std::function<void(HVHyperMessage*, YIOPlistStream*)> onRead;
};

// What probing reported.
class ProbeRecorder : public YObject {
public:
    void attach(HVHyperUDP* prober)
    {
        prober->didFinish.addSynchronous(this, &ProbeRecorder::finish);
        prober->didFail.addSynchronous(this, &ProbeRecorder::fail);
    }
    void finish(HVHyperUDP*, int32_t natCase, YArray* list)
    {
        ++finishes;
        lastCase = natCase;
        candidates.clear();
        for (uint64_t i = 0; list && i < list->count(); ++i) candidates.push_back(hubText(list->objectAtIndex(i)));
    }
    void fail(HVHyperUDP*) { ++failures; }
    bool done() const { return finishes + failures > 0; }

    int finishes = 0, failures = 0;
    int32_t lastCase = -1;
    std::vector<std::string> candidates;
};

// What a peer-to-peer stage reported.
class P2PRecorder : public YObject {
public:
    void attach(HVHyperP2P* stage)
    {
        stage->didConnect.addSynchronous(this, &P2PRecorder::connect);
        stage->didFail.addSynchronous(this, &P2PRecorder::fail);
    }
    void connect(HVHyperP2P*, YSocketEndpoint* endpoint)
    {
        ++connects;
        last = endpoint;
    }
    void fail(HVHyperP2P*) { ++failures; }

    int connects = 0, failures = 0;
    YSmartPtr<YSocketEndpoint> last;
};

// Copies bytes from one stream to the other until either ends or the relay stops.
inline void hubRelayCopy(YInputStream* from, YOutputStream* to, const std::atomic<bool>& stopping)
{
    char buffer[16384];
    while (!stopping) {
        YResult waited = from->waitForBytes(0.2);
        if (waited == -102) continue;
        if (waited < 0) return;
        uint64_t count = 0;
        YResult read = from->read(buffer, sizeof buffer, &count);
        if (count > 0 && to->write(buffer, count) < 0) return;
        if (read < 0 && read != -102) return;
    }
}

// The answering side: this system's hub connection on a run loop of its own thread, greeting
// the hub with the token; once connected, its streams are relayed to the server's port.
class HubAnsweringSide : public YObject {
public:
    HubAnsweringSide(const YArray* tunnels, int32_t serverPort, const std::string& token)
        : serverPort_(serverPort), token_(token)
    {
        thread_ =
            std::thread([this, tunnels = YSmartPtr<YArray>(const_cast<YArray*>(tunnels))] { run(tunnels); });
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return loop_ != nullptr; });
    }
    ~HubAnsweringSide() override { stop(); }

    void stop()
    {
        stopping_ = true;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (loop_) loop_->stop();
        }
        if (thread_.joinable()) thread_.join();
        for (std::thread& relay : relays_)
            if (relay.joinable()) relay.join();
        relays_.clear();
        if (server_) server_->close();
    }
    int32_t mode()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return connection_ ? connection_->mode() : -1;
    }
    std::vector<YResult> failures()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return failures_;
    }

    void connected(HVHyperConnection*, YInputStream* input, YOutputStream* output)
    {
        server_ = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
        if (!server_ || server_->connectWithTimeout(
                         YSocketEndpoint::endpointWithString(YStr("127.0.0.1"), serverPort_), 5.0) < 0)
            return;
        relay(input, output, YSocketInputStream::streamWithSocket(server_), YSocketOutputStream::streamWithSocket(server_));
    }
    void failed(HVHyperConnection*, YResult code)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failures_.push_back(code);
    }

protected:
    // Starts the threads that carry the hub streams' bytes to the server and back (run on the
    // hub connection's thread once it connected); stop() joins whatever is in relays_. A side
    // that overrides it calls stop() from its own destructor.
    virtual void relay(YSmartPtr<YInputStream> in, YSmartPtr<YOutputStream> out, YSmartPtr<YInputStream> serverIn,
                       YSmartPtr<YOutputStream> serverOut)
    {
        relays_.emplace_back([this, in, serverOut] { hubRelayCopy(in, serverOut, stopping_); });
        relays_.emplace_back([this, serverIn, out] { hubRelayCopy(serverIn, out, stopping_); });
    }

    std::atomic<bool> stopping_{false};
    std::vector<std::thread> relays_;

private:
    void run(YSmartPtr<YArray> tunnels)
    {
        YSmartPtr<YRunLoop> loop = YRunLoop::create();
        YSmartPtr<HVHyperConnection> connection = YMake<HVHyperConnection>(
            YStr(token_.c_str()), tunnels, YStr("agent-session"), YStr("agent-uid"), nullptr, nullptr);
        connection->connected.addSynchronous(this, &HubAnsweringSide::connected);
        connection->failed.addSynchronous(this, &HubAnsweringSide::failed);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            loop_ = loop;
            connection_ = connection;
        }
        changed_.notify_all();
        connection->start(loop);
        while (!stopping_ && !loop->isStopped())
            loop->runWithTimeout(0.2);
        connection->stop();
    }

    int32_t serverPort_;
    std::string token_;
    std::mutex mutex_;
    std::condition_variable changed_;
    YSmartPtr<YRunLoop> loop_;
    YSmartPtr<HVHyperConnection> connection_;
    std::vector<YResult> failures_;
    std::thread thread_;
    YSmartPtr<YSocketPosix> server_;
};

} // namespace halvane::test::hub
