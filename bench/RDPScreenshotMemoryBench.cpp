// The screenshot command's peak memory for a large RDP desktop: the optimized program against the
// tests' RDP server (Tests/RDPPeer/rdp_session_peer.py) at 8192 x 8192 and 7680 x 4320, 32 bits a
// pixel, the desktop painted whole; its peak resident size, as the kernel counts it for a
// waited-for child, against the surface's 256 or 133 MB   target: <= 1.6x the surface, and the
// PNG written as it is encoded: at most the surface + 40 MB (over_surface_MB)
// The program is the optimized tree's (scripts/bench.sh builds it with this one).

#include "RDP/core/RdpTestPki.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"
#include "bench/main/BenchSmoke.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using halvane::test::rdp::rdpPki;

std::string optimizedProgram()
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, size_t(n));
    path = path.substr(0, path.rfind('/'));
    return path.substr(0, path.rfind('/')) + "/Client/halvane";
}

// Runs the program once as a child and answers its exit status and peak resident kilobytes.
bool runScreenshot(const std::string& program, const std::string& url, const std::string& out,
                   const std::string& home, int* status, long* peakKilobytes)
{
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("SSL_CERT_FILE", rdpPki("ca.pem").c_str(), 1);
        if (!freopen("/dev/null", "r", stdin) || !freopen((out + ".log").c_str(), "w", stderr)) _exit(126);
        execl(program.c_str(), program.c_str(), url.c_str(), out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    rusage usage{};
    if (wait4(child, status, 0, &usage) != child) return false;
    *peakKilobytes = usage.ru_maxrss;
    return true;
}

void BM_ScreenshotPeakMemory(benchmark::State& state)
{
    const std::string program = optimizedProgram();
    if (access(program.c_str(), X_OK) != 0) return state.SkipWithError(("no program at " + program).c_str());
    const auto width = int(state.range(0)), height = int(state.range(1));
    const double surface = double(width) * height * 4;
    long peak = 0;
    for (auto _ : state) {
        halvane::test::TestDaemon peer("rdp-screenshot-memory");
        const std::vector<std::string> argv = {
            "python3", halvane::test::sourcePath("Tests/RDPPeer/rdp_session_peer.py").string(), "0",
            rdpPki("server.pem"), rdpPki("server.key"),
            "session,bpp=32,size=" + std::to_string(width) + "x" + std::to_string(height) + ",fill"};
        const std::string started = peer.start(argv, 0);
        if (!started.empty()) return state.SkipWithError(("the peer did not start: " + started).c_str());
        int status = -1;
        if (!runScreenshot(program, "rdp://127.0.0.1:" + std::to_string(peer.port()), peer.path("screen.png"),
                           peer.path(""), &status, &peak) ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            std::string said;
            if (FILE* log = std::fopen(peer.path("screen.png.log").c_str(), "r")) {
                char line[512];
                while (std::fgets(line, sizeof line, log)) said += line;
                std::fclose(log);
            }
            return state.SkipWithError(("the screenshot failed: " + said).c_str());
        }
    }
    state.counters["peak_MB"] = double(peak) * 1024 / 1e6;
    state.counters["peak_over_surface"] = double(peak) * 1024 / surface;
    state.counters["over_surface_MB"] = (double(peak) * 1024 - surface) / 1e6;
}

// The two large desktops; a smoke run, which only sees that the job runs, takes a small one.
void desktopSizes(benchmark::internal::Benchmark* benchmark)
{
    if (halvane::bench::smokeRun())
        benchmark->Args({640, 480});
    else
        benchmark->Args({8192, 8192})->Args({7680, 4320});
}

} // namespace

BENCHMARK(BM_ScreenshotPeakMemory)->Apply(desktopSizes)->Iterations(1)->Unit(benchmark::kSecond);
