#pragma once
// What the reader's live tests share: one client connection to a real server on loopback driven
// as a session would drive it (handshake, pumping messages with incremental update requests),
// and the comparison of its framebuffer with a screenshot reduced to the pixel size.

#include "Engine/RFB/Client/RFBClientTestSupport.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace halvane::test {

inline constexpr double kLiveBound = 15.0;
inline constexpr int32_t kEncodingRichCursor = -239;

#define REQUIRE_SERVER(server)                                                                               \
    do {                                                                                                     \
        for (const std::string& tool : VNCTestDisplay::missingTools(server))                                 \
            HALVANE_REQUIRE_TOOL(tool);                                                                      \
    } while (0)

inline double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One client connection driven as a session would drive it.
struct LiveSession {
    explicit LiveSession(int32_t port)
    {
        socket = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
        YSmartPtr<YSocketEndpoint> endpoint =
            YSocketEndpoint::endpointWithString(YString::stringWithUTF8String("127.0.0.1"), port);
        connected = socket->connectWithTimeout(endpoint.get(), kLiveBound) == 0;
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        renderer = YMake<HVGLRenderer>();
        settings = YMake<MemorySettings>();
        delegate = YMake<RecordingDelegate>();
        client = YMake<RFBClient>(kYBitmapFormatRGB565, kYBitmapFormatBGRA32, layer.get(), renderer.get(),
                                  settings.get());
        YSmartPtr<YSocketInputStream> input = YSocketInputStream::streamWithSocket(socket.get());
        YSmartPtr<YSocketOutputStream> output = YSocketOutputStream::streamWithSocket(socket.get());
        input->setTimeout(kLiveBound);
        client->attachStreams(input.get(), output.get());
        client->setDelegate(delegate.get());
    }

    // Version, security (VNC authentication when a password is given, else None), SecurityResult
    // and ServerInit. The result of the first failing step, or the mapped SecurityResult.
    YResult handshake(const char* password = nullptr)
    {
        if (!connected) return kYResultFail;
        YSmartPtr<YString> version;
        if (YResult r = client->protocolVersionMessage(&version); r < 0) return r;
        bool old = client->isOldProtocol();
        if (YResult r = client->dest()->sendProtocolVersionMessage(3, old ? 3 : 8); r < 0) return r;
        YSmartPtr<YMutableArray> types = YMutableArray::array();
        bool ultra = false, vino = false, vencrypt = false;
        if (YResult r = client->securityMessage(types.get(), &ultra, &vino, &vencrypt); r < 0) return r;
        int32_t chosen = password ? 2 : 1;
        bool offered = false;
        for (uint64_t i = 0; i < types->count(); ++i)
            offered = offered || YCastPtr<YNumber>(types->objectAtIndex(i))->intValue() == chosen;
        if (!offered) return -9999;
        if (!old)
            if (YResult r = client->dest()->sendSecurityMessage(uint8_t(chosen)); r < 0) return r;
        if (chosen == 2)
            if (YResult r = client->performVncAuthentication(YString::stringWithUTF8String(password).get());
                r < 0)
                return r;
        // Before 3.8 no SecurityResult follows "None".
        if (chosen == 2 || !old) {
            YResult mapped = 0;
            if (YResult r = client->securityResultMessage(&mapped); r < 0) return r;
            if (mapped < 0) return mapped;
        }
        if (YResult r = client->dest()->sendClientInitMessage(1); r < 0) return r;
        bool select = false, inUse = false;
        YSmartPtr<YString> user;
        return client->serverInitMessage(&select, &user, &inUse);
    }

    // The pixel format and the encodings, then a full update request. With cursor shapes, also the
    // cursor shape pseudo-encoding and a pointer event (after which the server sends the cursor as
    // a shape instead of drawing it into the picture, where it would differ from the screenshot).
    YResult start(int32_t bitsPerPixel, std::vector<int32_t> encodings, bool cursorShapes = false)
    {
        client->setFramebufferBpp(bitsPerPixel);
        if (YResult r = client->sendSetPixelFormat(bitsPerPixel); r < 0) return r;
        if (cursorShapes) encodings.push_back(kEncodingRichCursor);
        if (YResult r = client->sendSetEncodingsMessage(encodings, false); r < 0) return r;
        if (cursorShapes)
            if (YResult r = client->dest()->sendPointerEventMessage(0, 0, 0); r < 0) return r;
        client->resetIncrementalState(false);
        return client->sendFramebufferUpdateRequest(false, YIntRect{});
    }

    // Processes messages, asking for the next incremental update after each update, until the
    // condition holds (true) or the time is up or a message fails (false).
    bool pumpUntil(const std::function<bool()>& done, double seconds = kLiveBound)
    {
        double end = now() + seconds;
        while (!done()) {
            double left = end - now();
            if (left <= 0) return false;
            YResult waited = client->waitForServerData(left);
            if (waited == kYResultSocketEmpty || waited == kYResultTimeout) continue;
            if (waited < 0) return false;
            bool update = false, displayInfo = false;
            lastResult = client->processServerMessage(&update, &displayInfo);
            if (lastResult < 0) return false;
            if (update) {
                ++updates;
                if (client->sendFramebufferUpdateRequest(true, YIntRect{}) < 0) return false;
            }
        }
        return true;
    }

    // The framebuffer pixel as 0xRRGGBB of the server's colour at the pixel size; the screen's
    // colour reduced the same way.
    uint32_t reducedFramebuffer(int32_t bits, int64_t x, int64_t y) const
    {
        const uint8_t* row = framebuffer->pixelData() + y * framebuffer->rowBytes();
        if (bits == 16) {
            uint16_t p = uint16_t(row[x * 2] | (row[x * 2 + 1] << 8));
            return (uint32_t(p >> 11) << 16) | (uint32_t((p >> 5) & 63) << 8) | (p & 31);
        }
        const uint8_t* p = row + x * 4; // B, G, R, A
        if (bits == 8) return (uint32_t(p[2] >> 5) << 16) | (uint32_t(p[1] >> 5) << 8) | (p[0] >> 6);
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    static uint32_t reducedScreen(int32_t bits, uint32_t rgb)
    {
        uint32_t r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        if (bits == 16) return ((r >> 3) << 16) | ((g >> 2) << 8) | (b >> 3);
        if (bits == 8) return ((r >> 5) << 16) | ((g >> 5) << 8) | (b >> 6);
        return rgb;
    }
    bool sameSize(const RGBImage& screen) const
    {
        YIntSize size = framebuffer->size();
        return screen.width == size.width && screen.height == size.height;
    }
    // How many pixels differ from the screen (all of them when the sizes differ).
    int64_t differences(int32_t bits, const RGBImage& screen, std::string* first = nullptr) const
    {
        if (!sameSize(screen)) return screen.width * screen.height + 1;
        int64_t count = 0;
        for (int64_t y = 0; y < screen.height; ++y)
            for (int64_t x = 0; x < screen.width; ++x) {
                uint32_t mine = reducedFramebuffer(bits, x, y), theirs = reducedScreen(bits, screen.at(x, y));
                if (mine != theirs && count++ == 0 && first)
                    *first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(mine) +
                             " vs " + std::to_string(theirs);
            }
        return count;
    }
    // Pumps until the framebuffer equals the screen.
    bool matchesScreen(const RGBImage& screen, int32_t bits, std::string* why)
    {
        bool same = pumpUntil([&] { return client->isComplete() && differences(bits, screen) == 0; });
        if (!same) {
            std::string first;
            *why = std::to_string(differences(bits, screen, &first)) + " pixels differ, first " + first +
                   ", last result " + std::to_string(lastResult);
        }
        return same;
    }
    // Pumps until the framebuffer equals the screen of the display as it is now.
    bool matchesScreen(VNCTestDisplay& display, int32_t bits, std::string* why)
    {
        RGBImage screen = display.screenshot();
        if (screen.empty()) {
            *why = "no screenshot";
            return false;
        }
        return matchesScreen(screen, bits, why);
    }

    YSmartPtr<YSocketPosix> socket;
    bool connected = false;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<MemorySettings> settings;
    YSmartPtr<RecordingDelegate> delegate;
    YSmartPtr<RFBClient> client;
    YResult lastResult = 0;
    int64_t updates = 0;
};

} // namespace halvane::test
