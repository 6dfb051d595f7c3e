#include "bench/main/BenchRdpTls.h"

#include "bench/main/BenchTls.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YFileOutputStream.h"

#include <openssl/ssl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace halvane::bench {

namespace {

void rdpTlsPeer(int descriptor, std::vector<char> sends, std::atomic<bool>* stop)
{
    SSL* ssl = SSL_new(selfSignedServerContext());
    SSL_set_fd(ssl, descriptor);
    if (SSL_accept(ssl) == 1) {
        if (!sends.empty()) {
            while (!stop->load() && SSL_write(ssl, sends.data(), int(sends.size())) > 0) {
            }
        } else {
            std::vector<char> buffer(64 * 1024);
            while (SSL_read(ssl, buffer.data(), int(buffer.size())) > 0) {
            }
        }
    }
    SSL_free(ssl);
    close(descriptor);
}

} // namespace

RdpTlsPeerConnection::RdpTlsPeerConnection(std::vector<char> peerSends)
{
    std::signal(SIGPIPE, SIG_IGN);
    settings_ = rdp_settings_new(nullptr);
    settings_->ignoreCert = true;
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair_);
    thread_ = std::thread(rdpTlsPeer, pair_[1], std::move(peerSends), &stop_);
    auto handle = YFileHandlePosix::fileHandleWithFileDescriptor(pair_[0], true);
    tls = rdp_tls_create(settings_, 1, 0);
    rdp_tls_set_streams(tls.get(), YFileInputStream::inputStreamWithFileHandle(handle).get(),
                        YFileOutputStream::outputStreamWithFileHandle(handle).get(), nullptr);
    connected = tls_connect(tls.get()) >= 0;
}

RdpTlsPeerConnection::~RdpTlsPeerConnection()
{
    stop_ = true;
    shutdown(pair_[0], SHUT_RDWR);
    thread_.join();
    tls = nullptr;
    rdp_settings_free(settings_);
}

YResult readWaiting(YInputStream* input, void* buffer, uint64_t length, uint64_t* count)
{
    YResult result = input->read(buffer, length, count);
    while (result == kYResultSocketEmpty) {
        input->waitForBytes(1.0);
        result = input->read(buffer, length, count);
    }
    return result;
}

} // namespace halvane::bench
