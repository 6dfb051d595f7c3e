// VNC framebuffer writes and rectangle decoding at 1920 x 1080, each next to its reference in
// this program: copyPixels32 against memcpy of the same bytes, fillRect16 against memset, Raw
// through the network source from a socket pair against read() plus memcpy, and Hextile of a
// synthetic desktop from memory against Raw of the same picture from memory. Compare the
// reported times pairwise.

#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YFileInputStream.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Each benchmark handles one full frame per iteration and does its setup before the timed loop, so
// allocation and picture making stay out of the times. For the socket pair benchmarks a FramePeer
// thread supplies the bytes without pause. In the decoding benchmarks an RFBNetworkSource feeds a
// decoder that is set up with a layer over an RFBFramebuffer. The two memory benchmarks share
// decodeFromMemory, which rewinds one prepared stream before each decode.
constexpr int64_t kWidth = 1920;
constexpr int64_t kHeight = 1080;
// 1920 * 1080 * 4 = 8,294,400 bytes, for pixels of four bytes. The 16-bit benchmarks cover the
// same area in half of that and work out their own size.
constexpr size_t kFrameBytes = kWidth * kHeight * 4;
const YIntRect kFrame{0, 0, kWidth, kHeight};

YSmartPtr<RFBFramebuffer> framebuffer(YBitmapPixelFormat format)
{
    auto made = YMake<RFBFramebuffer>(0);
    made->setInternalFormat(format);
    made->setPhysicalSize(kWidth, kHeight);
    return made;
}

// The i >> 12 term keeps 4 KiB blocks from being identical. i * 7 alone repeats every 256 bytes,
// so bytes 0 and 4096 would both be 0; with the term, byte 4096 is 28672 + 1, which is cut to 1.
std::vector<uint8_t> noise(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 12));
    return bytes;
}

// Framebuffer writes -----------------------------------------------------------------------------

void BM_CopyPixels32(benchmark::State& state)
{
    YSmartPtr<RFBFramebuffer> target = framebuffer(kYBitmapFormatRGBA32);
    std::vector<uint8_t> source = noise(kFrameBytes);
    for (auto _ : state) {
        target->copyPixels32(source.data(), kFrame);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_CopyPixels32);

void BM_CopyPixels32Reference_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> source = noise(kFrameBytes);
    std::vector<uint8_t> target(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kFrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_CopyPixels32Reference_Memcpy);

void BM_FillRect16(benchmark::State& state)
{
    YSmartPtr<RFBFramebuffer> target = framebuffer(kYBitmapFormatRGB565);
    uint16_t pixel = 0;
    for (auto _ : state) {
        // The fill value changes with each iteration and wraps from 65535 to 0, so no two
        // successive fills write the same pixel.
        target->fillRect16(++pixel, kFrame);
        benchmark::ClobberMemory();
    }
    // Two bytes per pixel give 4,147,200 bytes per iteration, the same as target.size() in the
    // memset reference, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWidth * kHeight * 2));
}
BENCHMARK(BM_FillRect16);

void BM_FillRect16Reference_Memset(benchmark::State& state)
{
    std::vector<uint8_t> target(kWidth * kHeight * 2);
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(target.data(), ++value, target.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * target.size()));
}
BENCHMARK(BM_FillRect16Reference_Memset);

// Raw from a socket pair ---------------------------------------------------------------------------

// A peer that keeps sending frames into one end of a socket pair until stopped.
struct FramePeer {
    FramePeer()
    {
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
        int size = 4 * 1024 * 1024;
        // Asks for about half a frame of buffering in each direction, so that the two threads hand
        // over less often. The kernel may grant less than the 4 MiB requested.
        setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        // Started last in the constructor: the thread uses fds, which must hold the socket pair by
        // then, and stop, which its initializer has already set.
        writer = std::thread([this] {
            std::vector<uint8_t> frame = noise(kFrameBytes);
            // The flag is read only between frames. A writer blocked in send() on a full buffer
            // does not see it, so the destructor also has to shut the socket down.
            while (!stop.load()) {
                size_t at = 0;
                while (at < frame.size()) {
                    // MSG_NOSIGNAL turns a closed or shut down reader into an error return, which
                    // ends the thread; without it SIGPIPE would end the whole process.
                    ssize_t sent = send(fds[1], frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
                    if (sent <= 0) return;
                    at += static_cast<size_t>(sent);
                }
            }
        });
    }
    ~FramePeer()
    {
        // The order matters: the flag stops a writer that is between frames, the shutdown wakes
        // one blocked in send(), and only then can join() return. fds[1] is closed after the join
        // because the thread uses it until it ends.
        stop.store(true);
        shutdown(fds[0], SHUT_RDWR);
        writer.join();
        close(fds[1]);
    }
    // fds[0] is the end the benchmarks read from, fds[1] the end the writer thread sends into.
    int fds[2] = {-1, -1};
    std::atomic<bool> stop{false};
    std::thread writer;
};

void BM_RawFromSocket(benchmark::State& state)
{
    FramePeer peer;
    auto handle = YFileHandlePosix::fileHandleWithFileDescriptor(peer.fds[0], true);
    YSmartPtr<YFileInputStream> stream = YFileInputStream::inputStreamWithFileHandle(handle.get());
    auto source = YMake<RFBNetworkSource>(stream.get());
    YSmartPtr<RFBFramebuffer> target = framebuffer(kYBitmapFormatRGBA32);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(target.get());
    YSmartPtr<RFBDecoder> decoder = RFBDecoder::decoderForEncoding(0);
    decoder->setup(source.get(), layer.get());
    RFBPixelFormat format;
    for (auto _ : state)
        if (decoder->decode(format, kFrame) != kYResultOK) state.SkipWithError("decode failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
// Wall time, because the reading thread may sleep while it waits for the writer, and its CPU time
// would leave that out.
BENCHMARK(BM_RawFromSocket)->UseRealTime();

void BM_RawFromSocketReference_ReadMemcpy(benchmark::State& state)
{
    FramePeer peer;
    std::vector<uint8_t> buffer(256 * 1024);
    std::vector<uint8_t> target(kFrameBytes);
    for (auto _ : state) {
        size_t at = 0;
        while (at < kFrameBytes) {
            // A read returns whatever has arrived, so a frame takes at least 32 reads of up to 256
            // KiB. The limit kFrameBytes - at keeps the last one from taking bytes of the next
            // frame and from overrunning target.
            ssize_t got = read(peer.fds[0], buffer.data(), std::min(buffer.size(), kFrameBytes - at));
            if (got <= 0) {
                state.SkipWithError("read failed");
                return;
            }
            std::memcpy(target.data() + at, buffer.data(), static_cast<size_t>(got));
            at += static_cast<size_t>(got);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_RawFromSocketReference_ReadMemcpy)->UseRealTime();

// Hextile and Raw of one synthetic desktop from memory -----------------------------------------------

void putPixel(std::vector<uint8_t>& out, uint32_t pixel)
{
    // Least significant byte first: 0xFF3060A0 becomes A0 60 30 FF. That is also how a
    // little-endian machine stores the uint32_t, so these pixels match the ones copied whole into
    // the Raw picture.
    for (int b = 0; b < 4; ++b)
        out.push_back(static_cast<uint8_t>(pixel >> (8 * b)));
}

// Mostly solid areas (windows on a background), every seventh tile text-like: black strokes on
// white as plain sub-rectangles. Returns the Hextile stream and the same picture as Raw.
void syntheticDesktop(std::vector<uint8_t>* hextile, std::vector<uint8_t>* raw)
{
    std::vector<uint32_t> picture(kWidth * kHeight);
    uint32_t background = 0xFF3060A0;
    bool started = false;
    // Tiles run left to right, then top to bottom, as Hextile requires: 120 across and 68 down.
    // The last row is only 8 pixels high, since 1080 = 67 * 16 + 8.
    for (int64_t ty = 0; ty < kHeight; ty += 16)
        for (int64_t tx = 0; tx < kWidth; tx += 16) {
            int64_t w = std::min<int64_t>(16, kWidth - tx), h = std::min<int64_t>(16, kHeight - ty);
            // The factor 3 staggers the text tiles from row to row: tile row 0 has them in columns
            // 0, 7, 14 and so on, row 1 in columns 2, 9, 16.
            bool text = ((tx / 16) * 3 + ty / 16) % 7 == 0;
            uint32_t solid = text ? 0xFFFFFFFF : (tx < kWidth / 2 ? 0xFF3060A0 : 0xFFD0D0D0);
            for (int64_t y = 0; y < h; ++y)
                for (int64_t x = 0; x < w; ++x)
                    picture[(ty + y) * kWidth + tx + x] = solid;
            uint8_t subencoding = 0;
            std::vector<uint8_t> body;
            // A Hextile background carries over to the following tiles, so it is sent only when it
            // changes, and for the first tile in any case. A plain tile in the same colour as the
            // one before is then a single 0 byte.
            if (!started || solid != background) {
                subencoding |= 2;
                putPixel(body, solid);
                background = solid;
                started = true;
            }
            if (text) {
                // Bit 8 announces sub-rectangles and bit 4 their common foreground colour. The
                // body must keep the order background, foreground, count, rectangles. The first
                // tile has all of them: 1 + 4 + 4 + 1 + 12 * 2 = 34 bytes.
                subencoding |= 8 | 4;
                putPixel(body, 0xFF000000);
                std::vector<std::pair<int, int>> strokes;
                for (int i = 0; i < 12; ++i)
                    strokes.push_back({(i * 5 + 1) % 15, (i * 3 + 2) % 14});
                body.push_back(static_cast<uint8_t>(strokes.size()));
                for (auto [x, y] : strokes) {
                    // Both coordinates have to fit in four bits; the remainders above keep x below
                    // 15 and y below 14. The stroke at (6, 5) becomes 0x65.
                    body.push_back(static_cast<uint8_t>(x << 4 | y));
                    body.push_back(0x01); // 1 wide, 2 high
                    for (int dy = 0; dy < 2 && y + dy < h; ++dy)
                        if (x < w) picture[(ty + y + dy) * kWidth + tx + x] = 0xFF000000;
                }
            }
            // The subencoding byte goes before the body but is complete only once the body has
            // been built, hence the separate vector.
            hextile->push_back(subencoding);
            hextile->insert(hextile->end(), body.begin(), body.end());
        }
    raw->resize(kFrameBytes);
    std::memcpy(raw->data(), picture.data(), kFrameBytes);
}

// encoding and wantHextile must agree, as nothing here checks that the decoder fits the stream: 5
// goes with true, 0 with false.
void decodeFromMemory(benchmark::State& state, int32_t encoding, bool wantHextile)
{
    std::vector<uint8_t> hextile, raw;
    syntheticDesktop(&hextile, &raw);
    const std::vector<uint8_t>& stream = wantHextile ? hextile : raw;
    YSmartPtr<RFBFramebuffer> target = framebuffer(kYBitmapFormatRGBA32);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(target.get());
    YSmartPtr<YDataInputStream> inner = YDataInputStream::inputStreamWithBytes(stream.data(), stream.size());
    auto source = YMake<RFBNetworkSource>(inner.get());
    YSmartPtr<RFBDecoder> decoder = RFBDecoder::decoderForEncoding(encoding);
    decoder->setup(source.get(), layer.get());
    RFBPixelFormat format;
    for (auto _ : state) {
        // Without the rewind the second iteration would start where the first one stopped reading.
        inner->seek(0);
        if (decoder->decode(format, kFrame) != kYResultOK) state.SkipWithError("decode failed");
    }
    // Counts the bytes of the decoded picture, not of the stream, so Hextile and Raw report rates
    // for the same work although their streams differ greatly in length.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}

void BM_HextileDesktopFromMemory(benchmark::State& state)
{
    decodeFromMemory(state, 5, true);
}
BENCHMARK(BM_HextileDesktopFromMemory);

void BM_HextileDesktopReference_RawFromMemory(benchmark::State& state)
{
    decodeFromMemory(state, 0, false);
}
BENCHMARK(BM_HextileDesktopReference_RawFromMemory);

} // namespace
