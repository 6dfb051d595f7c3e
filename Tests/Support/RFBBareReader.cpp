/*
 * Speaks the client's half of RFB over a blocking socket and throws the pixel data away after
 * counting its bytes. The constructor connects and shakes hands; readUpdate() then sends one
 * request and reads messages until a framebuffer update is consumed to its last byte. Input passes
 * through readAll(), which counts it, and skip() builds on that. Each message must be read to its
 * exact length, because the stream has no marker by which to find the next one. A failing step
 * records its text through fail() and returns false up the chain.
 */
#include "Tests/Support/RFBBareReader.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace halvane::test {

namespace {

constexpr int kBareReaderSilenceSeconds = 10;
constexpr int32_t kBareReaderRaw = 0;
constexpr int32_t kBareReaderZRLE = 16;
constexpr int32_t kBareReaderDesktopSize = -223;

uint32_t bareReaderBE32(const uint8_t* bytes)
{
    // Each shifted byte is widened first, since a promoted int shifted by 24 could leave the
    // signed range. Bytes 0, 0, 1, 2 give 258.
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

uint16_t bareReaderBE16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] << 8 | bytes[1]);
}

} // namespace

RFBBareReader::RFBBareReader(int port, int bitsPerPixel) : bitsPerPixel_(bitsPerPixel)
{
    descriptor_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor_ < 0) {
        fail(std::string("socket: ") + std::strerror(errno));
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fail("connect to port " + std::to_string(port) + ": " + std::strerror(errno));
        return;
    }
    const int on = 1;
    // Without this, Nagle's algorithm could hold back a small request and distort the measured
    // rate.
    setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const timeval silence{kBareReaderSilenceSeconds, 0};
    // A recv() that waits this long fails with EAGAIN, which readAll() turns into its message
    // about silence. The limit holds for each recv(), so a slow but steady server does not reach
    // it.
    setsockopt(descriptor_, SOL_SOCKET, SO_RCVTIMEO, &silence, sizeof silence);
    ok_ = handshake();
    // The handshake was counted by readAll() too, so the count starts again here.
    bytesRead_ = 0;
}

RFBBareReader::~RFBBareReader()
{
    if (descriptor_ >= 0) close(descriptor_);
}

bool RFBBareReader::fail(const std::string& text)
{
    // The first text stays, so a readUpdate() after a failed connect still reports the connect
    // error and not "no connection".
    if (error_.empty()) error_ = text;
    return false;
}

bool RFBBareReader::readUpdate(bool incremental)
{
    if (!ok_) return fail("no connection");
    // An update request: type 3, the incremental flag, x and y of 0, then width and height in
    // big-endian order. A width of 1920 goes out as 7 and 128.
    const uint8_t request[10] = {3,
                                 uint8_t(incremental),
                                 0,
                                 0,
                                 0,
                                 0,
                                 uint8_t(width_ >> 8),
                                 uint8_t(width_),
                                 uint8_t(height_ >> 8),
                                 uint8_t(height_)};
    if (!sendAll(request, sizeof request)) return false;
    for (;;) {
        uint8_t type = 0;
        if (!readAll(&type, 1)) return false;
        if (type == 0) return readRectangles();
        if (type == 2) continue; // Bell
        if (type != 3) return fail("server message of type " + std::to_string(type));
        // Type 3 is the server's cut text: three bytes of padding and a four-byte length, then the
        // text, which must be passed over to reach the next message.
        uint8_t head[7];
        if (!readAll(head, sizeof head) || !skip(bareReaderBE32(head + 3))) return false;
    }
}

bool RFBBareReader::handshake()
{
    char version[12];
    if (!readAll(version, sizeof version) || !sendAll("RFB 003.008\n", 12)) return false;
    // Any minor version of 3 is let through, but the steps below follow the 3.8 form, where the
    // server lists its security types and sends a result even for None.
    if (std::memcmp(version, "RFB 003.", 8) != 0) return fail("not an RFB server");
    uint8_t count = 0;
    if (!readAll(&count, 1)) return false;
    if (count == 0) return fail("the server refused the connection");
    std::vector<uint8_t> types(count);
    if (!readAll(types.data(), count)) return false;
    if (std::find(types.begin(), types.end(), uint8_t(1)) == types.end())
        return fail("the server asks for security (type None is not offered)");
    const uint8_t none = 1, shared = 1;
    uint8_t result[4];
    if (!sendAll(&none, 1) || !readAll(result, sizeof result)) return false;
    if (bareReaderBE32(result) != 0) return fail("the server refused security type None");
    uint8_t init[24];
    if (!sendAll(&shared, 1) || !readAll(init, sizeof init)) return false;
    width_ = bareReaderBE16(init);
    height_ = bareReaderBE16(init + 2);
    // The 24 bytes hold the size, 16 bytes of pixel format from offset 4, and the desktop name's
    // length at offset 20. The name is passed over here so that the next read starts on a message.
    if (!skip(bareReaderBE32(init + 20))) return false;
    if (bitsPerPixel_ == 16) {
        // Sets the pixel format: type 0 and padding, then 16 bits, depth 16, little-endian, true
        // colour, maxima 31, 63 and 31, and shifts 11, 5 and 0.
        const uint8_t format[20] = {0, 0, 0, 0, 16, 16, 0, 1, 0, 31, 0, 63, 0, 31, 11, 5, 0, 0, 0, 0};
        if (!sendAll(format, sizeof format)) return false;
    } else {
        // Takes over the server's own value, because raw rectangles are measured by it.
        bitsPerPixel_ = init[4];
    }
    if (bitsPerPixel_ != 8 && bitsPerPixel_ != 16 && bitsPerPixel_ != 32)
        return fail("the server's format has " + std::to_string(bitsPerPixel_) + " bits a pixel");
    // Type 2, padding, a count of one, and encoding 16 (ZRLE) as a 32-bit number.
    const uint8_t encodings[8] = {2, 0, 0, 1, 0, 0, 0, 16};
    return sendAll(encodings, sizeof encodings);
}

bool RFBBareReader::readRectangles()
{
    uint8_t head[3];
    if (!readAll(head, sizeof head)) return false;
    const uint16_t rectangles = bareReaderBE16(head + 1);
    for (uint16_t i = 0; i < rectangles; ++i) {
        uint8_t rect[12];
        if (!readAll(rect, sizeof rect)) return false;
        // 64 bits keep the raw size from wrapping: 65535 by 65535 at 4 bytes a pixel is about 17
        // billion bytes.
        const uint64_t w = bareReaderBE16(rect + 4), h = bareReaderBE16(rect + 6);
        const int32_t encoding = int32_t(bareReaderBE32(rect + 8));
        if (encoding == kBareReaderZRLE) {
            uint8_t length[4];
            if (!readAll(length, sizeof length) || !skip(bareReaderBE32(length))) return false;
        } else if (encoding == kBareReaderRaw) {
            // A server may send Raw even when the client did not list it, so it is no error here.
            if (!skip(w * h * uint64_t(bitsPerPixel_ / 8))) return false;
        } else if (encoding != kBareReaderDesktopSize) {
            return fail("rectangle in encoding " + std::to_string(encoding) + ", which was not asked for");
        }
    }
    return true;
}

bool RFBBareReader::sendAll(const void* bytes, size_t length)
{
    for (size_t at = 0; at < length;) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that could end
        // the program.
        const ssize_t sent = send(descriptor_, static_cast<const char*>(bytes) + at, length - at, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return fail(std::string("send: ") + std::strerror(errno));
        at += size_t(sent);
    }
    return true;
}

bool RFBBareReader::readAll(void* bytes, size_t length)
{
    for (size_t at = 0; at < length;) {
        const ssize_t got = recv(descriptor_, static_cast<char*>(bytes) + at, length - at, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) return fail("the server closed the connection");
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return fail("the server sent nothing for " + std::to_string(kBareReaderSilenceSeconds) + " s");
            return fail(std::string("recv: ") + std::strerror(errno));
        }
        at += size_t(got);
        bytesRead_ += uint64_t(got);
    }
    return true;
}

bool RFBBareReader::skip(uint64_t length)
{
    char sink[65536];
    while (length > 0) {
        // The length is the server's word, so it is consumed through a fixed buffer and never
        // allocated: 100000 bytes go as 65536 and 34464.
        const size_t part = size_t(std::min<uint64_t>(length, sizeof sink));
        if (!readAll(sink, part)) return false;
        length -= part;
    }
    return true;
}

} // namespace halvane::test
