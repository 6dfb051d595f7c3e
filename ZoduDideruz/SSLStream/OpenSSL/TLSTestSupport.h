#pragma once
// Helpers of the TLS tests: a test PKI minted once per test program with the openssl tool, peers
// (openssl s_server, Python scripts) started on loopback ports they choose themselves and
// stopped by the test, and socket stream pairs to them.

#include "Tests/Support/SourcePath.h"
#include "ZoduDideruz/SSLStream/OpenSSL/Platform/Linux/YSSLSystemTrustOpenSSL.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace halvane::test::tls {

inline constexpr double kBound = 30.0; // bound of every wait that should succeed

inline std::string sourceFolder()
{
    return halvane::test::sourceFolder(__FILE__).string();
}

// Output and exit status of a shell command.
inline std::string shell(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    int result = pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

inline std::string readFile(const std::string& path)
{
    std::string text;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t count;
        while ((count = fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, count);
        fclose(file);
    }
    return text;
}

inline YSmartPtr<YData> dataOf(const std::string& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

inline YSmartPtr<YString> text(const char* utf8)
{
    return utf8 ? YString::stringWithUTF8String(utf8) : nullptr;
}

// The PKI of the whole test program, minted on first use and removed at exit. Empty when the
// openssl tool is missing or minting failed.
inline const std::string& pkiFolder()
{
    static std::string folder = [] {
        char name[] = "/tmp/halvane-tls-XXXXXX";
        if (!mkdtemp(name)) return std::string();
        std::string made = name;
        int status = -1;
        shell("sh '" + sourceFolder() + "/TestData/mint.sh' '" + made + "' 2>&1", &status);
        if (status != 0) return std::string();
        static std::string removeAtExit = made;
        atexit([] { shell("rm -rf '" + removeAtExit + "'"); });
        return made;
    }();
    return folder;
}

inline std::string pki(const std::string& file)
{
    return pkiFolder() + "/" + file;
}

// Points the system trust at the test CA for the life of the object.
class TrustTestCA {
public:
    TrustTestCA() { YSSLSystemTrustOpenSSL::setTrustLocations(pki("ca.pem"), ""); }
    ~TrustTestCA() { YSSLSystemTrustOpenSSL::setTrustLocations("", ""); }
};

// A child process whose standard output is read until a line with a marker, which carries the
// port after its last ":" or space (no marker: no wait). Command-line clients buffer a pipe's
// output, so they run under `stdbuf -oL`. A peer that never prints its marker (it could not start)
// fails the test with what it printed, its errors included: those go to a file of their own
// unless asked for in the output, so that a peer's chatter on its error output never fills a pipe.
class Peer {
public:
    Peer(const std::vector<std::string>& arguments, const std::string& marker, bool quietErrors = true)
    {
        int out[2];
        int in[2];
        if (pipe(out) != 0 || pipe(in) != 0) return;
        if (quietErrors) errors_ = tmpfile();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            if (quietErrors) {
                dup2(errors_ ? fileno(errors_) : open("/dev/null", O_WRONLY), 2);
            } else {
                dup2(out[1], 2);
            }
            dup2(in[0], 0);
            close(out[0]);
            close(in[1]);
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        close(in[0]);
        output_ = out[0];
        input_ = in[1];
        if (!marker.empty()) port_ = waitForMarker(marker);
        if (!marker.empty() && port_ == 0)
            ADD_FAILURE() << "the peer (" << commandLine(arguments) << ") did not print \"" << marker
                          << "\" with its port: " << report();
    }
    ~Peer()
    {
        if (errors_) fclose(errors_);
        if (input_ >= 0) close(input_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) close(output_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    int32_t port() const { return port_; }
    const std::string& output() const { return seen_; }
    // What the peer wrote to its error output so far (with quiet errors).
    std::string errors() const
    {
        std::string text;
        if (!errors_) return text;
        char buffer[4096];
        ssize_t count;
        for (off_t at = 0; (count = pread(fileno(errors_), buffer, sizeof buffer, at)) > 0 && text.size() < 65536;
             at += count)
            text.append(buffer, static_cast<size_t>(count));
        return text;
    }
    std::string report() const { return "output \"" + seen_ + "\", errors \"" + errors() + "\""; }
    // Everything the peer prints until the text appears or the time passes.
    bool waitFor(const std::string& wanted, double seconds = kBound)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (seen_.find(wanted) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return false;
        }
        return true;
    }
    void send(const std::string& bytes)
    {
        if (input_ >= 0 && write(input_, bytes.data(), bytes.size()) < 0) ADD_FAILURE() << "peer input";
    }

private:
    static std::string commandLine(const std::vector<std::string>& arguments)
    {
        std::string line;
        for (const std::string& argument : arguments)
            line += (line.empty() ? "" : " ") + argument;
        return line.size() > 200 ? line.substr(0, 200) + "..." : line;
    }
    bool readSome(int milliseconds)
    {
        pollfd entry{output_, POLLIN, 0};
        if (poll(&entry, 1, milliseconds) <= 0) return false;
        char buffer[4096];
        ssize_t count = read(output_, buffer, sizeof buffer);
        if (count <= 0) return false;
        seen_.append(buffer, static_cast<size_t>(count));
        return true;
    }
    int32_t waitForMarker(const std::string& marker)
    {
        if (!waitFor(marker)) return 0;
        size_t at = seen_.find(marker);
        size_t end = seen_.find('\n', at);
        if (end == std::string::npos && !waitFor("\n")) return 0;
        end = seen_.find('\n', at);
        std::string line = seen_.substr(at, end - at);
        size_t separator = line.find_last_of(": ");
        return separator == std::string::npos ? 0 : atoi(line.c_str() + separator + 1);
    }

    pid_t pid_ = -1;
    int output_ = -1;
    int input_ = -1;
    int32_t port_ = 0;
    std::string seen_;
    FILE* errors_ = nullptr;
};

// `openssl s_server` on 127.0.0.1 with the given extra arguments.
inline std::vector<std::string> sServer(const std::vector<std::string>& extra)
{
    std::vector<std::string> arguments = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-ign_eof"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

// A Python peer: the script prints "READY <port>" once it listens.
inline std::vector<std::string> python(const std::string& script)
{
    return {"timeout", "30", "/usr/bin/python3", "-c", script};
}

struct SocketStreams {
    YSmartPtr<YSocketPosix> socket;
    YSmartPtr<YSocketInputStream> input;
    YSmartPtr<YSocketOutputStream> output;
};

inline SocketStreams connectTo(int32_t port, double timeout = kBound)
{
    SocketStreams streams;
    streams.socket = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    YSmartPtr<YSocketEndpoint> endpoint = YSocketEndpoint::endpointWithString(text("127.0.0.1"), port);
    if (!streams.socket || streams.socket->connectWithTimeout(endpoint, kBound) != 0) return streams;
    streams.input = YSocketInputStream::streamWithSocket(streams.socket);
    streams.output = YSocketOutputStream::streamWithSocket(streams.socket);
    streams.input->setTimeout(timeout);
    streams.output->setTimeout(timeout);
    return streams;
}

} // namespace halvane::test::tls

#define HALVANE_REQUIRE_PKI()                                                                                \
    do {                                                                                                     \
        HALVANE_REQUIRE_TOOL("openssl");                                                                     \
        ASSERT_FALSE(::halvane::test::tls::pkiFolder().empty()) << "minting the test PKI failed";            \
    } while (0)
