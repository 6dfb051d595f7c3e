#include "Tests/Support/LoopbackPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <string>

namespace halvane::test {

namespace {

// Below the start of the ephemeral range (32768 unless the machine says otherwise) and above the
// ports well-known services sit on.
constexpr int kLowestPort = 20000;
constexpr int kAttempts = 2000;

int ephemeralStart()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    if (range >> low && low > kLowestPort + 1000) return low;
    return 32768;
}

bool binds(int port)
{
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool bound = bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(descriptor);
    return bound;
}

// Claims the port for this program's life: the descriptor stays open (and locked) until it ends.
bool claim(int port)
{
    const char* folder = "/tmp/halvane-ports";
    mkdir(folder, 01777);
    std::string path = std::string(folder) + "/" + std::to_string(port);
    int descriptor = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor < 0) return false;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return false;
    }
    return true;
}

} // namespace

int freeLoopbackPort()
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(kLowestPort, ephemeralStart() - 1);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int port = pick(generator);
        if (claim(port) && binds(port)) return port;
    }
    std::fprintf(stderr, "no free loopback port below the ephemeral range\n");
    return 0;
}

} // namespace halvane::test
