// The compressed encodings against real servers: x11vnc (Zlib, Tight, ZRLE) and Xvnc (Tight, ZRLE)
// asked for one encoding at a time at every pixel size, over a picture with solid areas, two-colour
// and few-colour patterns, smooth gradients and noise that changes several times within each
// session, so that every later update is decoded on zlib streams that have run since the first.
// After each change the framebuffer must equal an xwd screenshot of the display exactly; Tight
// with a JPEG quality level must come close (PSNR). Counting decoders, put first in the factory
// for their encodings, show which encodings the server really sent.

#include "Engine/RFB/Client/RFBClientLiveTestSupport.h"
#include "Engine/RFB/Decoders/RFBDecoderRaw.h"
#include "Engine/RFB/Decoders/RFBDecoderTight.h"
#include "Engine/RFB/Decoders/RFBDecoderZRLE.h"
#include "Engine/RFB/Decoders/RFBDecoderZlib.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace halvane::test;

namespace {

constexpr int32_t kWidth = 320, kHeight = 200;
constexpr int32_t kEncodingRaw = 0, kEncodingZlib = 6, kEncodingTight = 7, kEncodingZRLE = 16;
// Pictures drawn after the first one in each session: at least one group of them (see picture).
constexpr int32_t kChanges = 6;

using Server = VNCTestDisplay::Server;

// Rectangles decoded per encoding number, counted by the decoders below.
std::atomic<int64_t> gDecoded[17];

// A decoder of the library that counts the rectangles it decodes before decoding them itself.
template <typename Base, int32_t kEncoding> class CountingDecoder : public Base {
public:
    static constexpr const char* kName = kEncoding == kEncodingRaw     ? "CountingRawDecoder"
                                         : kEncoding == kEncodingZlib  ? "CountingZlibDecoder"
                                         : kEncoding == kEncodingTight ? "CountingTightDecoder"
                                                                       : "CountingZRLEDecoder";
    static YObject* create() { return new CountingDecoder(); }
    // First in the factory's chain of the library class, so the reader makes this one.
    static void install()
    {
        YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
        if (factory->indexOfClass(true, kName) == YNotFound)
            factory->registerImplementation(kName, Base::kClassName, &create, 0);
    }
    YClassName className() const override { return kName; }
    YResult decode(const RFBPixelFormat& format, YIntRect rect) override
    {
        ++gDecoded[kEncoding];
        return Base::decode(format, rect);
    }
};

void installCountingDecoders()
{
    CountingDecoder<RFBDecoderRaw, kEncodingRaw>::install();
    CountingDecoder<RFBDecoderZlib, kEncodingZlib>::install();
    CountingDecoder<RFBDecoderTight, kEncodingTight>::install();
    CountingDecoder<RFBDecoderZRLE, kEncodingZRLE>::install();
    for (auto& count : gDecoded)
        count = 0;
}

// Channel values whose reduction to 5, 6, 3 and 2 bits is the same by cutting low bits, by
// rounding v × max / 255 and by rounding v × (max + 1) / 256 (servers differ in the rule), so a
// server's reduction of the screen to 16 or 8 bits per pixel is known exactly.
std::vector<uint8_t> exactlyReducible()
{
    std::vector<uint8_t> values;
    for (uint32_t v = 0; v < 256; ++v) {
        bool same = true;
        for (uint32_t bits : {5u, 6u, 3u, 2u}) {
            uint32_t max = (1u << bits) - 1, cut = v >> (8 - bits);
            same = same && cut == (v * max + 127) / 255 && cut == std::min(max, (v * (max + 1) + 128) / 256);
        }
        if (same) values.push_back(uint8_t(v));
    }
    return values;
}

// A picture of the variant: a solid background, a two-colour pattern, a few-colour pattern, a
// smooth gradient and noise. Variants come in groups of four: the first of a group places and
// colours everything anew, the next three change only the two-colour pattern, then only the
// few-colour pattern, then only the noise, so that the server also sends small rectangles of few
// colours. With `reducible` every channel is one of the exactly reducible values.
RGBImage picture(int32_t variant, bool reducible)
{
    static const std::vector<uint8_t> table = exactlyReducible();
    auto channel = [&](uint32_t v) {
        v &= 255;
        if (!reducible) return uint8_t(v);
        return table[v * table.size() / 256];
    };
    const int32_t group = variant / 4, step = variant % 4;
    const int32_t mono = group * 4 + (step >= 1), few = group * 4 + (step >= 2),
                  noise = group * 4 + (step >= 3);
    RGBImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.rgb.resize(size_t(kWidth * kHeight * 3));
    uint32_t seed = 0x9E3779B9u * uint32_t(noise + 1);
    int32_t shift = group * 13 % 40;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint32_t r = 40u + 30u * uint32_t(group), g = 200u - 20u * uint32_t(group), b = 120;
            int32_t px = x - shift, py = y - shift / 2;
            if (px >= 10 && px < 110 && py >= 10 && py < 70) {
                bool on = ((px * 7 + py * 3 + mono) % 11) < 4;
                r = on ? 255 : 0, g = on ? 255 : 0, b = on ? 0 : 255;
            } else if (px >= 130 && px < 230 && py >= 10 && py < 70) {
                uint32_t index = uint32_t((px / 6 + py / 5 + few) % 12);
                r = index * 23, g = 255 - index * 19, b = index * 61;
            } else if (py >= 90 && py < 180 && px >= 10 && px < 150) {
                r = uint32_t(px * 255 / 150), g = uint32_t(py * 2), b = uint32_t((px + py + group * 20) / 2);
            } else if (py >= 90 && py < 170 && px >= 170 && px < 260) {
                seed = seed * 1664525u + 1013904223u;
                r = seed >> 24, g = seed >> 16, b = seed >> 8;
            }
            uint8_t* p = &image.rgb[size_t((y * kWidth + x) * 3)];
            p[0] = channel(r), p[1] = channel(g), p[2] = channel(b);
        }
    return image;
}

// Puts the picture on the root window of the display. ImageMagick's display reports failure even
// when it has set the root window, so its status is not asked; the caller compares the screen.
bool showPicture(VNCTestDisplay& display, const RGBImage& image, int32_t variant)
{
    std::string path = display.folder() + "/picture" + std::to_string(variant) + ".ppm";
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << image.width << " " << image.height << "\n255\n";
    file.write(reinterpret_cast<const char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    file.close();
    if (!file) return false;
    display.run("display -window root " + path);
    return true;
}

// A client connection asking for cursor shapes, with the closeness of its framebuffer to a screen.
struct CompressedSession : LiveSession {
    using LiveSession::LiveSession;

    YResult start(int32_t bitsPerPixel, std::vector<int32_t> encodings)
    {
        return LiveSession::start(bitsPerPixel, std::move(encodings), true);
    }
    // Peak signal to noise ratio in dB of the 32-bit framebuffer against the screen over all
    // channels; infinity when they are equal, 0 when the sizes differ.
    double psnr(const RGBImage& screen) const
    {
        if (!sameSize(screen)) return 0;
        double squares = 0;
        for (int64_t y = 0; y < screen.height; ++y)
            for (int64_t x = 0; x < screen.width; ++x) {
                uint32_t mine = reducedFramebuffer(32, x, y), theirs = screen.at(x, y);
                for (int32_t shift : {0, 8, 16}) {
                    double d = double((mine >> shift) & 0xFF) - double((theirs >> shift) & 0xFF);
                    squares += d * d;
                }
            }
        double mse = squares / double(screen.width * screen.height * 3);
        return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
    }
    // Pumps until the framebuffer comes within the PSNR of the screen.
    bool closeToScreen(const RGBImage& screen, double decibels, std::string* why)
    {
        bool close = pumpUntil([&] { return client->isComplete() && psnr(screen) >= decibels; });
        if (!close)
            *why = "PSNR " + std::to_string(psnr(screen)) + " dB, last result " + std::to_string(lastResult);
        return close;
    }
};

struct Display {
    explicit Display(Server server)
    {
        VNCTestDisplay::Options options;
        options.server = server;
        options.width = kWidth;
        options.height = kHeight;
        // x11vnc polls the screen; without naps and with short waits each change arrives quickly.
        if (server == Server::X11vnc) options.extraArguments = {"-nonap", "-wait", "5", "-defer", "5"};
        started = display.start(options);
        // Also hides the root cursor, so a server drawing the cursor into its picture draws nothing.
        started = started && display.drawPattern(0);
    }
    VNCTestDisplay display;
    bool started = false;
    int32_t variant = 0;
};

// The screen after the next picture, read back with xwd (the truth the framebuffer is held to);
// empty when the screen does not show the picture within the bound.
RGBImage nextScreen(Display& d, bool reducible, std::string* why)
{
    ++d.variant;
    RGBImage wanted = picture(d.variant, reducible);
    if (!showPicture(d.display, wanted, d.variant)) {
        *why = "the picture could not be written";
        return {};
    }
    double end = now() + kLiveBound;
    do {
        RGBImage screen = d.display.screenshot();
        if (!screen.empty() && screen.rgb == wanted.rgb) return screen;
    } while (now() < end);
    *why = "the screen does not show the picture";
    return {};
}

// Rectangles came in the asked encoding and in no other compressed one (Raw, which every
// server may send, is not held against it).
void expectOnly(int32_t encoding)
{
    EXPECT_GT(gDecoded[encoding].load(), 0) << "no rectangle in the asked encoding";
    for (int32_t other : {kEncodingZlib, kEncodingTight, kEncodingZRLE}) {
        if (other != encoding) {
            EXPECT_EQ(gDecoded[other].load(), 0) << "encoding " << other << " was not asked";
        }
    }
}

// Each pixel size with the encoding alone: the first picture and each change must arrive exactly,
// decoded by the encoding's decoder; besides it the server may only fall back to Raw.
void checkEncoding(Server server, int32_t encoding, std::vector<int32_t> sizes)
{
    HALVANE_REQUIRE_TOOL("display");
    Display d(server);
    ASSERT_TRUE(d.started) << d.display.error();
    installCountingDecoders();
    for (int32_t bits : sizes) {
        SCOPED_TRACE("bits " + std::to_string(bits));
        for (auto& count : gDecoded)
            count = 0;
        std::string why;
        RGBImage screen = nextScreen(d, bits != 32, &why);
        ASSERT_FALSE(screen.empty()) << why;
        CompressedSession session(d.display.port());
        ASSERT_EQ(session.handshake(), 0);
        ASSERT_EQ(session.start(bits, {encoding}), 0);
        ASSERT_TRUE(session.matchesScreen(screen, bits, &why)) << why;
        for (int32_t change = 1; change <= kChanges; ++change) {
            SCOPED_TRACE("change " + std::to_string(change));
            screen = nextScreen(d, bits != 32, &why);
            ASSERT_FALSE(screen.empty()) << why;
            ASSERT_TRUE(session.matchesScreen(screen, bits, &why)) << why;
        }
        EXPECT_GT(session.updates, kChanges);
        expectOnly(encoding);
    }
}

} // namespace

TEST(RFBCompressedLive, X11vncZlib)
{
    REQUIRE_SERVER(Server::X11vnc);
    checkEncoding(Server::X11vnc, kEncodingZlib, {32, 16, 8});
}

TEST(RFBCompressedLive, X11vncTight)
{
    REQUIRE_SERVER(Server::X11vnc);
    checkEncoding(Server::X11vnc, kEncodingTight, {32, 16, 8});
}

TEST(RFBCompressedLive, X11vncZRLE)
{
    REQUIRE_SERVER(Server::X11vnc);
    checkEncoding(Server::X11vnc, kEncodingZRLE, {32, 16, 8});
}

TEST(RFBCompressedLive, XvncTight)
{
    REQUIRE_SERVER(Server::Xvnc);
    checkEncoding(Server::Xvnc, kEncodingTight, {32, 16, 8});
}

TEST(RFBCompressedLive, XvncZRLE)
{
    REQUIRE_SERVER(Server::Xvnc);
    checkEncoding(Server::Xvnc, kEncodingZRLE, {32, 16, 8});
}

// Tight with JPEG quality level 8 (pseudo-encoding -24): lossy where the picture is photographic,
// so the framebuffer only comes close to the screen, and not exactly equal, as JPEG was used.
TEST(RFBCompressedLive, TightJpegComesClose)
{
    HALVANE_REQUIRE_TOOL("display");
    for (Server server : {Server::X11vnc, Server::Xvnc}) {
        SCOPED_TRACE(server == Server::X11vnc ? "x11vnc" : "Xvnc");
        REQUIRE_SERVER(server);
        Display d(server);
        ASSERT_TRUE(d.started) << d.display.error();
        installCountingDecoders();
        std::string why;
        RGBImage screen = nextScreen(d, false, &why);
        ASSERT_FALSE(screen.empty()) << why;
        CompressedSession session(d.display.port());
        ASSERT_EQ(session.handshake(), 0);
        ASSERT_EQ(session.start(32, {kEncodingTight, -24}), 0);
        ASSERT_TRUE(session.closeToScreen(screen, 30.0, &why)) << why;
        for (int32_t change = 1; change <= kChanges; ++change) {
            SCOPED_TRACE("change " + std::to_string(change));
            screen = nextScreen(d, false, &why);
            ASSERT_FALSE(screen.empty()) << why;
            ASSERT_TRUE(session.closeToScreen(screen, 30.0, &why)) << why;
        }
        expectOnly(kEncodingTight);
        EXPECT_GT(session.differences(32, screen), 0) << "no lossy rectangle: JPEG was not used";
    }
}
