// The main of every benchmark program: registers the linked modules, then runs the benchmarks.

#include "RizuDuvadudova/YThread.h"

#include <benchmark/benchmark.h>

#include <csignal>

void halvaneRegisterLinkedModules();

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    YThread::initializeMainThread();
    halvaneRegisterLinkedModules();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
