#include "bench/main/BenchLoopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace halvane::bench {

void rawTCPPair(int* client, int* server)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    *client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connect(*client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    *server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
}

} // namespace halvane::bench
