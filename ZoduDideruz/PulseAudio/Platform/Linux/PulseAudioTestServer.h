#pragma once
// A private PulseAudio server for the tests of this module: "pulseaudio -n" in a temporary
// runtime folder with the native protocol on a socket there and the null sinks asked for
// (each with its monitor source), and any further modules given (a sine source, say). It is ready when its last module, the native protocol on a
// loopback TCP port, accepts: every module before it is loaded by then. While it lives
// PULSE_SERVER points at its socket, so the code under test, pactl, pacat and parec all talk
// to it; it is stopped when the object goes.

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/ToneMeasure.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace halvane::test {

struct PulseNullSink {
    std::string name, description;
    int rate = 48000;
};

class PulseTestServer {
public:
    explicit PulseTestServer(const std::vector<PulseNullSink>& sinks, const std::vector<std::string>& modules = {})
        : daemon_("pulse")
    {
        if (findTool("pulseaudio").empty()) {
            failure_ = "tool missing: pulseaudio";
            return;
        }
        const std::string runtime = daemon_.path("runtime");
        mkdir(runtime.c_str(), 0700);
        socket_ = runtime + "/native";
        const int port = freeLoopbackPort();
        std::vector<std::string> argv = {"env", "XDG_RUNTIME_DIR=" + runtime, "HOME=" + daemon_.dir(), "pulseaudio", "-n",
                                         "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
                                         "--log-target=stderr", "-L",
                                         "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"};
        for (const PulseNullSink& sink : sinks) {
            argv.push_back("-L");
            argv.push_back("module-null-sink sink_name=" + sink.name + " rate=" + std::to_string(sink.rate) +
                           " sink_properties=device.description=" + sink.description);
        }
        for (const std::string& module : modules) {
            argv.push_back("-L");
            argv.push_back(module);
        }
        argv.push_back("-L");
        argv.push_back("module-native-protocol-tcp port=" + std::to_string(port) + " listen=127.0.0.1 auth-anonymous=1");
        const char* previous = std::getenv("PULSE_SERVER");
        hadServer_ = previous != nullptr;
        if (previous) previousServer_ = previous;
        setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        failure_ = daemon_.start(argv, port);
    }
    ~PulseTestServer()
    {
        daemon_.stop();
        if (hadServer_) setenv("PULSE_SERVER", previousServer_.c_str(), 1);
        else unsetenv("PULSE_SERVER");
    }
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    // Empty once the server answers; else why it did not start.
    const std::string& failure() const { return failure_; }
    // Ends the server, as a crash would for its clients.
    void kill() { daemon_.stop(); }

    // Runs a command line (pactl, pacat, parec, ...) against the server and returns its output.
    std::string tool(const std::string& command) const
    {
        std::string output;
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        if (!pipe) return output;
        char chunk[4096];
        size_t count = 0;
        while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, count);
        pclose(pipe);
        return output;
    }
    // A path in the server's folder, for files the tools read or write.
    std::string path(const std::string& name) const { return daemon_.path(name); }

private:
    TestDaemon daemon_;
    std::string socket_;
    std::string failure_;
    std::string previousServer_;
    bool hadServer_ = false;
};

// What reaches a sink of the server, recorded from its monitor (parec, 16-bit stereo at 44100 Hz)
// from start on, until the object goes.
class PulseMonitorRecording {
public:
    explicit PulseMonitorRecording(const std::string& sink) : sink_(sink), daemon_("parec") {}
    // Empty once it records (silence arriving says so); else why not.
    std::string start()
    {
        const std::string started = daemon_.start(
            {"sh", "-c", "echo 0 > port; exec parec -d '" + sink_ + ".monitor' --raw --format=s16le --rate=44100 "
                         "--channels=2 --latency-msec=20 > recorded.raw"},
            0);
        if (!started.empty()) return started;
        return daemon_.waitForContent("recorded.raw", [](const std::string& bytes) { return !bytes.empty(); }, 30)
                   ? ""
                   : "nothing recorded";
    }
    // Waits until a tone at least the threshold loud has had time to be recorded whole: the
    // recording runs half a second past the tone's length from its first loud frame, and a
    // quarter of a second past its last. The samples so far and where the tone is; false when no
    // loud frame came within the bound.
    bool waitForTone(int threshold, double toneSeconds, double seconds, std::vector<int16_t>* samples,
                     LoudSpan* span) const
    {
        daemon_.waitForContent("recorded.raw", [&](const std::string& bytes) {
            *samples = rawSamples(bytes);
            *span = loudSpan(*samples, 2, threshold);
            const size_t frames = samples->size() / 2;
            return !span->empty() && frames > span->first + size_t((toneSeconds + 0.5) * 44100) &&
                   frames > span->last + 44100 / 4;
        }, seconds);
        return !span->empty();
    }

private:
    std::string sink_;
    TestDaemon daemon_;
};

} // namespace halvane::test
