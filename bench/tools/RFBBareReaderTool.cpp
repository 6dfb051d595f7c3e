// The bare reader as a program of its own, for scripts/measure-viewer.sh:
//   RFBBareReader PORT SECONDS [BITS]
// connects to the VNC server on 127.0.0.1:PORT (no security), reads the first full update, then
// reads incremental updates one request at a time for the seconds and prints one JSON line: the
// updates read, the seconds they took, their first and last moment on the monotonic clock (as
// Python's time.monotonic gives it), the bits a pixel and the bytes read. BITS is 16 (the
// default, the session's format) or 0 (the server's own). A failure prints its reason on standard
// error and ends with status 1.

#include "Tests/Support/RFBBareReader.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int usage()
{
    std::fprintf(stderr, "usage: RFBBareReader PORT SECONDS [BITS: 16 or 0]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) return usage();
    char* end = nullptr;
    const long port = std::strtol(argv[1], &end, 10);
    if (*end || port <= 0 || port > 65535) return usage();
    const double seconds = std::strtod(argv[2], &end);
    if (*end || !(seconds > 0)) return usage();
    const std::string bits = argc == 4 ? argv[3] : "16";
    if (bits != "16" && bits != "0") return usage();

    halvane::test::RFBBareReader reader(int(port), bits == "16" ? 16 : 0);
    if (!reader.ok() || !reader.readUpdate(false)) {
        std::fprintf(stderr, "RFBBareReader: %s\n", reader.error().c_str());
        return 1;
    }
    const uint64_t bytesBefore = reader.bytesRead();
    const double begin = monotonicSeconds();
    double now = begin;
    long updates = 0;
    while (now - begin < seconds) {
        if (!reader.readUpdate(true)) {
            std::fprintf(stderr, "RFBBareReader: after %ld updates: %s\n", updates, reader.error().c_str());
            return 1;
        }
        ++updates;
        now = monotonicSeconds();
    }
    std::printf("{\"updates\": %ld, \"seconds\": %.3f, \"begin\": %.6f, \"end\": %.6f, \"bits_per_pixel\": %d, "
                "\"bytes\": %llu}\n",
                updates, now - begin, begin, now, reader.bitsPerPixel(),
                static_cast<unsigned long long>(reader.bytesRead() - bytesBefore));
    return 0;
}
