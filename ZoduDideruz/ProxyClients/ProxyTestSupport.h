#pragma once
// Peers of the proxy tests: a destination that speaks first (a banner at once, then echo), a
// scripted fixture proxy in Python for replies that real proxies never give (malformed, split,
// joined with the destination's first bytes), and a lookup table behind the resolver's seam.

#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestDaemon.h"

#include "ZoduDideruz/ProxyClients/YSocketConnector.h"

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketAddressResolverPosix.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace halvane::test::proxy {

// The real proxies, each in its own folder on a free loopback port, started as whoever runs the
// test: dante for SOCKS (no authentication), tinyproxy for CONNECT (BasicAuth on request).
inline std::string currentUserName()
{
    const passwd* entry = getpwuid(geteuid());
    return entry ? entry->pw_name : "root";
}

inline std::string startDante(TestDaemon& daemon)
{
    const int port = freeLoopbackPort();
    // Runs as whoever runs the test, in the foreground, with its files in the test's folder.
    const std::string user = currentUserName();
    daemon.writeFile("danted.conf", "logoutput: " + daemon.path("danted.log") +
                                        "\ninternal: 127.0.0.1 port = " + std::to_string(port) +
                                        "\nexternal: 127.0.0.1\nclientmethod: none\nsocksmethod: none\n"
                                        "user.privileged: " +
                                        user + "\nuser.unprivileged: " + user +
                                        "\nclient pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                        "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 protocol: tcp }\n");
    return daemon.start({"danted", "-f", daemon.path("danted.conf"), "-p", daemon.path("danted.pid")}, port);
}

inline std::string startTinyproxy(TestDaemon& daemon, bool basicAuth)
{
    const int port = freeLoopbackPort();
    daemon.writeFile("tinyproxy.conf",
                     "Port " + std::to_string(port) + "\nListen 127.0.0.1\nTimeout 30\nLogFile \"" +
                         daemon.path("tinyproxy.log") + "\"\nLogLevel Connect\nPidFile \"" +
                         daemon.path("tinyproxy.pid") + "\"\nMaxClients 16\nAllow 127.0.0.1\n" +
                         (basicAuth ? "BasicAuth tester secret\n" : ""));
    return daemon.start({"tinyproxy", "-d", "-c", daemon.path("tinyproxy.conf")}, port);
}

inline constexpr const char* kBanner = "BANNER-220 ready\r\n";

// Sends the banner to every connection at once, then echoes what it reads.
class BannerServer {
public:
    BannerServer()
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~BannerServer()
    {
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
        for (std::thread& connection : connections_)
            connection.join();
    }
    int port() const { return port_; }

private:
    void serve()
    {
        for (;;) {
            int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            connections_.emplace_back([client] {
                if (send(client, kBanner, std::strlen(kBanner), MSG_NOSIGNAL) < 0) {
                }
                char buffer[4096];
                ssize_t count;
                while ((count = recv(client, buffer, sizeof buffer, 0)) > 0) {
                    if (send(client, buffer, static_cast<size_t>(count), MSG_NOSIGNAL) < 0) break;
                }
                close(client);
            });
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<std::thread> connections_;
};

// A proxy that plays a script on each connection: "r N" reads exactly N bytes, "l" reads up to an
// empty line (an HTTP head), "s HEX" sends the bytes in one write, "p HEX" sends them one byte at
// a time with pauses, "f COUNT SIZE" answers 200 and floods COUNT header lines of SIZE bytes
// (sent.txt gets how many bytes went out before the peer stopped taking them), "h" reads until the
// peer closes, "c" closes. Everything read is recorded in received.bin; log.txt gets one line per
// connection when it is over (the start-up probe is the first).
inline const char* const kFixtureScript = R"PY(
import socket, sys, time
port = int(sys.argv[1]); steps = sys.argv[2].split(';')
server = socket.socket(); server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', port)); server.listen(8)
def record(data):
    with open('received.bin', 'ab') as f: f.write(data)
def readn(c, n):
    data = b''
    while len(data) < n:
        part = c.recv(n - len(data))
        if not part: return None
        data += part
    return data
def play(c):
    for step in steps:
        kind, _, arg = step.strip().partition(' ')
        if kind == 'r':
            data = readn(c, int(arg))
            if data is None: return
            record(data)
        elif kind == 'l':
            head = b''
            while not head.endswith(b'\r\n\r\n'):
                part = c.recv(1)
                if not part: return
                head += part
            record(head)
        elif kind == 's': c.sendall(bytes.fromhex(arg))
        elif kind == 'p':
            for b in bytes.fromhex(arg):
                c.sendall(bytes([b])); time.sleep(0.02)
        elif kind == 'f':
            count, size = (int(v) for v in arg.split())
            sent = 0
            try:
                c.sendall(b'HTTP/1.1 200 Connection established\r\n')
                for i in range(count):
                    name = b'X-Flood-%d: ' % i
                    c.sendall(name + b'v' * (size - len(name) - 2) + b'\r\n')
                    sent += size
            finally:
                with open('sent.txt', 'w') as f: f.write('%d\n' % sent)
        elif kind == 'h':
            while True:
                data = c.recv(4096)
                if not data: return
                record(data)
        elif kind == 'c': return
while True:
    c, _ = server.accept()
    try: play(c)
    except OSError: pass
    c.close()
    with open('log.txt', 'a') as f: f.write('end\n')
)PY";

class FixtureProxy {
public:
    // Empty when it runs.
    std::string start(const std::string& script)
    {
        daemon_.writeFile("fixture.py", kFixtureScript);
        port_ = freeLoopbackPort();
        return daemon_.start({"/usr/bin/python3", daemon_.path("fixture.py"), std::to_string(port_), script},
                             port_);
    }
    int port() const { return port_; }
    std::string received() const { return daemon_.readFile("received.bin"); }
    // The header bytes a flood got out, once it is over (-1 before).
    long long floodSent() const
    {
        if (!daemon_.waitForText("sent.txt", "\n")) return -1;
        return std::stoll(daemon_.readFile("sent.txt"));
    }
    // Waits until the first connection after the probe is over: what it read is recorded then.
    bool waitForEnd() const { return daemon_.waitForText("log.txt", "end\nend\n"); }
    // Waits until that many bytes arrived.
    bool waitForReceived(size_t count) const
    {
        return daemon_.waitForContent("received.bin",
                                      [count](const std::string& bytes) { return bytes.size() >= count; });
    }

private:
    TestDaemon daemon_{"fixture-proxy"};
    int port_ = 0;
};

// Names the resolver answers from a table while installed: "dual.test" gives ::1 then
// 127.0.0.1, "two.test" 127.0.0.2 then 127.0.0.1, "v6only.test" ::1, "block.test" waits until released; other
// names that are numeric addresses go to getaddrinfo, every other name does not resolve.
class LookupTable {
public:
    LookupTable()
    {
        instance() = this;
        YSocketAddressResolverPosix::setLookupFunction(&LookupTable::lookup, &LookupTable::release);
    }
    // A lookup still blocked in the table is let go and waited for: it wakes on the table's
    // mutex, which must outlive it.
    ~LookupTable()
    {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            released_ = true;
            changed_.notify_all();
            changed_.wait(lock, [this] { return inside_ == 0; });
        }
        YSocketAddressResolverPosix::setLookupFunction(nullptr, nullptr);
        instance() = nullptr;
    }
    void releaseBlocked()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    bool waitUntilBlocked(double seconds)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return blocked_; });
    }

private:
    static LookupTable*& instance()
    {
        static LookupTable* table = nullptr;
        return table;
    }
    static addrinfo* entry(int family, const char* text, addrinfo* next)
    {
        addrinfo* info = new addrinfo{};
        info->ai_family = family;
        info->ai_socktype = SOCK_STREAM;
        info->ai_protocol = IPPROTO_TCP;
        if (family == AF_INET6) {
            auto* address = new sockaddr_in6{};
            address->sin6_family = AF_INET6;
            inet_pton(AF_INET6, text, &address->sin6_addr);
            info->ai_addr = reinterpret_cast<sockaddr*>(address);
            info->ai_addrlen = sizeof *address;
        } else {
            auto* address = new sockaddr_in{};
            address->sin_family = AF_INET;
            inet_pton(AF_INET, text, &address->sin_addr);
            info->ai_addr = reinterpret_cast<sockaddr*>(address);
            info->ai_addrlen = sizeof *address;
        }
        info->ai_next = next;
        return info;
    }
    static int lookup(const char* node, const char*, const addrinfo*, addrinfo** result)
    {
        std::string name = node ? node : "";
        if (name == "dual.test") {
            *result = entry(AF_INET6, "::1", entry(AF_INET, "127.0.0.1", nullptr));
            return 0;
        }
        if (name == "two.test") {
            *result = entry(AF_INET, "127.0.0.2", entry(AF_INET, "127.0.0.1", nullptr));
            return 0;
        }
        if (name == "v6only.test") {
            *result = entry(AF_INET6, "::1", nullptr);
            return 0;
        }
        if (name == "block.test") {
            LookupTable* table = instance();
            if (!table) return EAI_NONAME; // a lookup that began as the table went
            std::unique_lock<std::mutex> lock(table->mutex_);
            table->blocked_ = true;
            ++table->inside_;
            table->changed_.notify_all();
            table->changed_.wait(lock, [table] { return table->released_; });
            --table->inside_;
            table->changed_.notify_all();
            return EAI_NONAME;
        }
        in6_addr v6;
        in_addr v4;
        if (inet_pton(AF_INET, node, &v4) == 1) {
            *result = entry(AF_INET, node, nullptr);
            return 0;
        }
        if (inet_pton(AF_INET6, node, &v6) == 1) {
            *result = entry(AF_INET6, node, nullptr);
            return 0;
        }
        return EAI_NONAME;
    }
    static void release(addrinfo* info)
    {
        while (info) {
            addrinfo* next = info->ai_next;
            if (info->ai_family == AF_INET6)
                delete reinterpret_cast<sockaddr_in6*>(info->ai_addr);
            else
                delete reinterpret_cast<sockaddr_in*>(info->ai_addr);
            delete info;
            info = next;
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool blocked_ = false;
    bool released_ = false;
    int inside_ = 0; // lookups waiting in the table
};

// Counts the completions of asynchronous connects.
class ConnectRecorder : public YObject {
public:
    void done(YSocketConnector*, YResult result)
    {
        ++calls;
        last = result;
    }
    int calls = 0;
    YResult last = 1;
};

// One connect through a proxy (or directly for a null type), blocking or on a run loop.
struct Connection {
    YResult result = 1;
    YSmartPtr<YSocketConnector> connector = YSocketConnector::connector();
    YSmartPtr<YRunLoop> loop;
    YSmartPtr<ConnectRecorder> recorder = YMake<ConnectRecorder>();

    void setProxy(const char* type, int proxyPort, const char* user = nullptr, const char* password = nullptr)
    {
        auto text = [](const char* value) { return value ? YString::stringWithUTF8String(value) : nullptr; };
        connector->setProxySettings(
            YProxyInfo::proxyInfo(text(type), text("127.0.0.1"), proxyPort, text(user), text(password)));
    }
    YResult run(bool async, const std::string& host, int port, double timeout = 5.0)
    {
        YSmartPtr<YString> name = YString::stringWithUTF8String(host.c_str());
        if (!async)
            return result = connector->connect(YHostEndpoint::endpointWithHost(name, port), nullptr, timeout);
        loop = YRunLoop::create();
        YResult started = connector->connectAsync(
            loop, name, port, YMakeSelectorMethod(recorder.get(), &ConnectRecorder::done), nullptr);
        if (started < 0) return result = started;
        pumpUntil([this] { return recorder->calls > 0; }, 10.0, loop);
        return result = recorder->calls > 0 ? recorder->last : 1;
    }
    // Exactly that many bytes from the connection's input stream, or what came before a failure.
    std::string read(size_t count)
    {
        std::string bytes(count, '\0');
        uint64_t got = 0;
        YSmartPtr<YInputStream> input = connector->inputStream();
        if (!input) return {};
        input->setTimeout(5.0);
        input->readFully(bytes.data(), count, &got);
        bytes.resize(got);
        return bytes;
    }
    YResult write(const std::string& bytes)
    {
        YSmartPtr<YOutputStream> output = connector->outputStream();
        return output ? output->write(bytes.data(), bytes.size()) : -1;
    }
};

inline std::string hexOf(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

} // namespace halvane::test::proxy
