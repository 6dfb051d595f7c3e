#include "bench/main/BenchLoopback.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace halvane::bench {

int listenLoopback(int backlog, int* port)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, backlog);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return listener;
}

void rawTCPPair(int* client, int* server)
{
    int port = 0;
    int listener = listenLoopback(1, &port);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    *client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connect(*client, reinterpret_cast<sockaddr*>(&address), sizeof address);
    *server = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
}

} // namespace halvane::bench
