// The main of every benchmark program: registers the linked modules, then runs the benchmarks.

#include <benchmark/benchmark.h>

void halvaneRegisterLinkedModules();

int main(int argc, char** argv)
{
    halvaneRegisterLinkedModules();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
