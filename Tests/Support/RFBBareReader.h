#pragma once
// A VNC client that only reads, the measure of what a server can give one client: RFB 3.8 on
// 127.0.0.1, no security, shared, ZRLE alone, one request outstanding; it reads each update whole
// (its rectangles skipped, not decoded) and asks for the next one only then. The benchmarks and
// scripts/measure-viewer.sh set a session's updates beside its count from the same server.
//
// Every length the server sends is only skipped, so a malformed stream ends the reader with an
// error text, never with an overread; a server that stays silent for ten seconds ends it too.

#include <cstdint>
#include <string>

namespace halvane::test {

class RFBBareReader {
public:
    // At 16 bits a pixel (true colour 5-6-5, little-endian, the session's default), or with 0 in
    // the server's own format, which spares the server a translation.
    RFBBareReader(int port, int bitsPerPixel);
    ~RFBBareReader();
    RFBBareReader(const RFBBareReader&) = delete;
    RFBBareReader& operator=(const RFBBareReader&) = delete;

    // Whether the handshake went through.
    bool ok() const { return ok_; }
    // Asks for an update and reads it whole, with the messages before it; false on a broken or
    // malformed stream (error() says what).
    bool readUpdate(bool incremental);
    int bitsPerPixel() const { return bitsPerPixel_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The bytes read since the handshake.
    uint64_t bytesRead() const { return bytesRead_; }
    const std::string& error() const { return error_; }

private:
    bool handshake();
    bool readRectangles();
    bool sendAll(const void* bytes, size_t length);
    bool readAll(void* bytes, size_t length);
    bool skip(uint64_t length);
    bool fail(const std::string& text);

    int descriptor_ = -1;
    bool ok_ = false;
    int bitsPerPixel_ = 0;
    int width_ = 0;
    int height_ = 0;
    uint64_t bytesRead_ = 0;
    std::string error_;
};

} // namespace halvane::test
