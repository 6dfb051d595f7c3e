// One end of a YUDP connection for the tests, in a process of its own:
//   YUDPPeer listen  BYTES SEND_SEED [KEY]   listens on 127.0.0.1 (the port goes to the file
//                                            "port" of the working folder) and accepts one
//   YUDPPeer connect PORT BYTES SEND_SEED [KEY] connects to 127.0.0.1:PORT
// Then, over socket streams (encrypted with the 16-byte KEY when given), it sends BYTES bytes of
// the tests' pattern from SEND_SEED while it reads BYTES bytes, prints "received <sha-256>",
// sends one byte "D" and waits for the other end's "D", which comes only once the other end has
// read everything; it then keeps the connection until the other end ends it (its own "D" may
// still be on the way) and exits with 0.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"
#include "ZoduDideruz/YUDP/YSocketYUDP.h"
#include "ZoduDideruz/YUDP/YUDPTestBytes.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>

void halvaneRegisterLinkedModules();

namespace {

constexpr double kYUDPPeerWait = 60.0;

YSmartPtr<YSocketEndpoint> yudpPeerLoopback(int32_t port)
{
    return YSocketEndpoint::endpointWithString(YString::stringWithUTF8String("127.0.0.1"), port);
}

YSmartPtr<YSocketYUDP> yudpPeerListen(YSmartPtr<YSocketYUDP>* listener)
{
    *listener = YSocketYUDP::socketBoundTo(yudpPeerLoopback(0));
    if (!*listener || (*listener)->listen(10) != 0) return nullptr;
    FILE* file = std::fopen("port.tmp", "w");
    if (!file) return nullptr;
    std::fprintf(file, "%u\n", unsigned((*listener)->localEndpoint()->port()));
    std::fclose(file);
    std::rename("port.tmp", "port");
    YSmartPtr<YSocket> accepted;
    if ((*listener)->acceptWithTimeout(&accepted, kYUDPPeerWait) != 0) return nullptr;
    return YCast<YSocketYUDP>(accepted.get());
}

YSmartPtr<YSocketYUDP> yudpPeerConnect(int32_t port)
{
    YSmartPtr<YSocketYUDP> socket = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    if (!socket || socket->connectWithTimeout(yudpPeerLoopback(port), kYUDPPeerWait) != 0) return nullptr;
    return socket;
}

int yudpPeerExchange(YSocketYUDP* socket, size_t bytes, uint32_t seed, const char* key)
{
    using namespace halvane::test::yudp;
    if (key) {
        YSmartPtr<YData> data = YData::dataWithBytes(key, std::strlen(key));
        if (socket->enableReadEncryption(data) != 0 || socket->enableWriteEncryption(data) != 0) return 3;
    }
    auto input = YSocketInputStream::streamWithSocket(socket);
    auto output = YSocketOutputStream::streamWithSocket(socket);
    const std::vector<uint8_t> sent = transferBytes(bytes, seed);
    auto writing = std::async(std::launch::async, [&] { return writeAll(output, sent); });
    const std::vector<uint8_t> received = readAll(input, bytes, kYUDPPeerWait);
    std::printf("received %zu %s\n", received.size(), sha256(received.data(), received.size()).c_str());
    std::fflush(stdout);
    if (writing.get() != 0 || output->write("D", 1) != 0) return 4;
    const std::vector<uint8_t> done = readAll(input, 1, kYUDPPeerWait);
    if (done.size() != 1 || done[0] != 'D') return 5;
    // Our own "D" may still be on the way (unacknowledged, to be sent again): the connection is
    // kept until the other end, which has it by then, ends it.
    readAll(input, 1, kYUDPPeerWait);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    YThread::initializeMainThread();
    halvaneRegisterLinkedModules();
    const bool listening = argc >= 4 && std::strcmp(argv[1], "listen") == 0;
    const bool connecting = argc >= 5 && std::strcmp(argv[1], "connect") == 0;
    if (!listening && !connecting) {
        std::fprintf(stderr, "usage: YUDPPeer listen BYTES SEED [KEY] | connect PORT BYTES SEED [KEY]\n");
        return 2;
    }
    const int first = listening ? 2 : 3;
    const size_t bytes = std::strtoull(argv[first], nullptr, 10);
    const auto seed = uint32_t(std::strtoul(argv[first + 1], nullptr, 10));
    const char* key = argc > first + 2 ? argv[first + 2] : nullptr;
    YSmartPtr<YSocketYUDP> listener;
    YSmartPtr<YSocketYUDP> socket =
        listening ? yudpPeerListen(&listener) : yudpPeerConnect(int32_t(std::strtol(argv[2], nullptr, 10)));
    if (!socket) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }
    return yudpPeerExchange(socket, bytes, seed, key);
}
