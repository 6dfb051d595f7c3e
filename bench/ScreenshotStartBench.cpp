// The headless screenshot job's fixed cost: the optimized program `halvane` run whole against a
// loopback port where nothing listens (a refused connection), its wall time from the start to its
// end, against the same job run by the window program `halvane-desktop`, which loads every
// library of the application (the toolkit, print and PDF libraries, media codecs)
//   target: the job under 80 ms wall
// Both are the optimized tree's (scripts/bench.sh builds them with this one); cpu_ms is the
// child's user and system time per run.

#include "bench/main/BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

std::string screenshotStartProgram(const char* name)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, size_t(n));
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/Client/" + name;
}

// A loopback port bound but not listening: a connection to it is refused.
class RefusingPort {
public:
    RefusingPort()
    {
        descriptor_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (descriptor_ >= 0 && bind(descriptor_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~RefusingPort()
    {
        if (descriptor_ >= 0) close(descriptor_);
    }
    int port() const { return port_; }

private:
    int descriptor_ = -1;
    int port_ = 0;
};

void runRefusedScreenshot(benchmark::State& state, const char* name)
{
    const std::string program = screenshotStartProgram(name);
    if (access(program.c_str(), X_OK) != 0) return state.SkipWithError(("no program at " + program).c_str());
    RefusingPort port;
    if (!port.port()) return state.SkipWithError("no loopback port");
    const std::string url = "vnc://127.0.0.1:" + std::to_string(port.port());
    char folder[] = "/tmp/halvane-screenshot-start-XXXXXX";
    if (!mkdtemp(folder)) return state.SkipWithError("no temporary folder");
    const std::string out = std::string(folder) + "/screen.png";
    double cpuSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child < 0) return state.SkipWithError("fork failed");
        if (child == 0) {
            if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stderr)) _exit(126);
            execl(program.c_str(), program.c_str(), url.c_str(), out.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child) return state.SkipWithError("wait failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The job fails with status 1 and its line about the refused connection.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 1)
            return state.SkipWithError(("unexpected end of " + program).c_str());
        cpuSeconds += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    rmdir(folder);
    state.counters["cpu_ms"] = cpuSeconds * 1e3 / double(state.iterations());
}

void BM_ScreenshotRefusedConnection(benchmark::State& state)
{
    runRefusedScreenshot(state, "halvane");
}

void BM_ScreenshotRefusedConnectionByTheWindowProgram(benchmark::State& state)
{
    runRefusedScreenshot(state, "halvane-desktop");
}

} // namespace

BENCHMARK(BM_ScreenshotRefusedConnection)->UseManualTime()->Iterations(halvane::bench::iterations(40))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenshotRefusedConnectionByTheWindowProgram)->UseManualTime()->Iterations(halvane::bench::iterations(40))->Unit(benchmark::kMillisecond);
