// Logger speed: 100,000 debug lines through the logger to a file output (thread id and tag on, as
// "--ylogfile=debug,..." makes it) against fprintf writing the same line shape to a stdio file.
// Compare the two times (or items per second) as a ratio.

#include "RizuDuvadudova/YLogger.h"
#include "RizuDuvadudova/YLoggerOutputStream.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace {

constexpr int kLines = 100000;

const std::string& benchFile()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/loggerbench-XXXXXX";
        int fd = mkstemp(pattern.data());
        if (fd >= 0) close(fd);
        return pattern;
    }();
    return path;
}

void BM_LoggerFileOutput100kDebugLines(benchmark::State& state)
{
    const std::string& path = benchFile();
    YSmartPtr<YString> pathText = YString::stringWithUTF8String(path.c_str());
    for (auto _ : state) {
        unlink(path.c_str());
        YSmartPtr<YLogger> logger = YMake<YLogger>();
        logger->setConsoleOutput(nullptr);
        logger->setSystemLogLevel(0);
        YSmartPtr<YLoggerOutputStream> output = YLoggerOutputStream::outputWithFile(3, pathText);
        if (!output) {
            state.SkipWithError("cannot open the log file");
            return;
        }
        output->showThreadId = output->showTag = true;
        logger->addOutput(output);
        for (int i = 0; i < kLines; ++i)
            logger->log(3, "YSocketAddressResolver", nullptr, "debug line %d of %s", i, "the benchmark");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    unlink(path.c_str());
}
BENCHMARK(BM_LoggerFileOutput100kDebugLines)->Unit(benchmark::kMillisecond);

// The same line with the C library: local time, thread id, the tag cut or padded to 16, the message.
void BM_FprintfReference100kLines(benchmark::State& state)
{
    const std::string& path = benchFile();
    const unsigned threadId = unsigned(gettid());
    for (auto _ : state) {
        FILE* file = std::fopen(path.c_str(), "w");
        if (!file) {
            state.SkipWithError("cannot open the log file");
            return;
        }
        for (int i = 0; i < kLines; ++i) {
            double now = YCurrentTime();
            time_t seconds = time_t(now);
            struct tm local;
            localtime_r(&seconds, &local);
            std::fprintf(file, "%02d:%02d:%02d.%03d %08x [%-16.16s] debug line %d of %s\n", local.tm_hour,
                         local.tm_min, local.tm_sec, int((now - std::floor(now)) * 1000), threadId,
                         "YSocketAddressResolver", i, "the benchmark");
        }
        std::fclose(file);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    unlink(path.c_str());
}
BENCHMARK(BM_FprintfReference100kLines)->Unit(benchmark::kMillisecond);

} // namespace
