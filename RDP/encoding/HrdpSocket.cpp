#include "RDP/encoding/HrdpSocket.h"
#include "RDP/portability/WinLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int hrdp_uds_connect(const char* path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (!path || strlen(path) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        wpl_log("hrdp.encoding", kYLogLevelDebug, "%s: %s", "connect", std::strerror(errno));
        return -1;
    }
    strcpy(address.sun_path, path);
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        wpl_log("hrdp.encoding", kYLogLevelDebug, "%s: %s", "socket", std::strerror(errno));
        return -1;
    }
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        wpl_log("hrdp.encoding", kYLogLevelDebug, "%s: %s", "connect", std::strerror(errno));
        close(descriptor);
        return -1;
    }
    return descriptor;
}

int hrdp_tcp_read(int socket, BYTE* buffer, size_t size)
{
    const ssize_t got = recv(socket, buffer, size, MSG_DONTWAIT);
    if (got > 0) return int(got);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    if (got < 0) wpl_log("hrdp.encoding", kYLogLevelDebug, "%s: %s", "recv", std::strerror(errno));
    return -1;
}

int hrdp_tcp_write(int socket, const BYTE* buffer, size_t size)
{
    const ssize_t sent = send(socket, buffer, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent >= 0) return int(sent);
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    wpl_log("hrdp.encoding", kYLogLevelDebug, "%s: %s", "send", std::strerror(errno));
    return -1;
}

BOOL hrdp_tcp_wait_read(int socket)
{
    if (socket <= 0) {
        wpl_log("hrdp.encoding", kYLogLevelDebug, "Invalid socket to watch: %d\n", socket);
        return FALSE;
    }
    pollfd watched = {socket, POLLIN, 0};
    int ready;
    while ((ready = poll(&watched, 1, -1)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

BOOL hrdp_tcp_disconnect(int socket)
{
    if (socket == -1) return FALSE;
    shutdown(socket, SHUT_RDWR);
    return close(socket) == 0;
}

BOOL hrdp_tcp_set_no_delay(int socket, BOOL flag)
{
    const int value = flag ? 1 : 0;
    return setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) == 0;
}

int hrdp_wsa_startup() { return 0; }
int hrdp_wsa_cleanup() { return 0; }
