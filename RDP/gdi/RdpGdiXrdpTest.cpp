// xrdp's login screen painted into the software GDI at 16 and 32 bits per pixel, with xrdp's
// bitmap compression on (interleaved at 16, planar at 32) and off: the pictures must agree pixel
// for pixel, every pixel a paint changed must lie in the rectangles the screen context recorded
// between its begin and end, and xrdp's pointers reach the session's callbacks whole.

#include "RDP/cache/MRDPPointerCallbacks.h"
#include "RDP/cache/RdpOffscreenCache.h"
#include "RDP/cache/RdpPointerCache.h"
#include "RDP/cache/RdpPointerShape.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/gdi/RdpGdiTestSupport.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScreenshotFolder.h"
#include "Tests/Support/XrdpServer.h"
#include "Tests/Support/XrdpSessionServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::rdpPki;

constexpr double kRdpGdiXrdpTimeout = 20.0;

class RdpGdiXrdpPointers : public YObject, public MRDPPointerCallbacks {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void pointerSet(const rdpPointerShape* shape) override
    {
        ++shown;
        if (!shape->masksFit() || shape->width == 0 || shape->height == 0) ++misfits;
    }
    void pointerSetNull() override {}
    void pointerSetDefault() override {}
    int shown = 0;
    int misfits = 0;
};
const YClassName RdpGdiXrdpPointers::kClassName = "RdpGdiXrdpPointers";

struct RdpGdiXrdpPicture {
    int32_t width = 0, height = 0, bytesPerPixel = 0;
    std::vector<uint8_t> pixels;
};

class RdpGdiXrdpTest : public halvane::test::rdp::GdiTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("xrdp");
        HALVANE_REQUIRE_TOOL("openssl");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        GdiTest::SetUp();
    }

    // Connects without credentials (xrdp then shows its login window) and paints until the whole
    // desktop has been drawn and xrdp has gone quiet.
    // With orders, the connection announces the default order support and the bitmap cache, and
    // xrdp may draw with them; the extra lines go to xrdp's [Globals].
    RdpGdiXrdpPicture loginScreen(uint32_t depth, uint32_t flags, bool compression, bool orders = false,
                                  const std::string& globals = "")
    {
        TearDown();
        GdiTest::SetUp();
        xrdp = std::make_unique<halvane::test::XrdpServer>();
        EXPECT_EQ(xrdp->start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
                              "\nsecurity_layer=tls\nmax_bpp=32\nuse_fastpath=both\n" + globals +
                              "\nbitmap_cache=" + (orders ? "true" : "false") +
                              "\nbitmap_compression=" + (compression ? "true" : "false") +
                              "\n\n[Xvnc]\nname=Xvnc\nlib=libvnc.so\nusername=ask\npassword=ask\nip=127.0.0.1\nport=-1"),
                  "");
        aimAt(xrdp->port());
        std::free(settings->password);
        settings->password = nullptr;
        RdpGdiXrdpPicture picture;
        if (!connectGdi(depth, flags, orders)) {
            ADD_FAILURE() << xrdp->daemon().readFile("xrdp.log");
            return picture;
        }
        EXPECT_EQ(gdi->width, 1024);
        EXPECT_EQ(gdi->height, 768);
        auto coveredAll = [&] { return std::count(covered.begin(), covered.end(), 1) == long(covered.size()); };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool quiet = false;
        while (!quiet && std::chrono::steady_clock::now() < deadline) {
            bool arrived = false;
            if (rdp_instance_check_fds(core, &arrived) < 0) break;
            if (!arrived && rdp_transport_wait(core->transport, 1.0) != 0) quiet = coveredAll();
        }
        EXPECT_TRUE(coveredAll()) << std::count(covered.begin(), covered.end(), 1) << " pixels drawn";
        RecordProperty("offscreenPeakBytes", std::to_string(cacheSet->offscreenCache->peakBytes));
        picture.width = gdi->width;
        picture.height = gdi->height;
        picture.bytesPerPixel = gdi->surfaceBytesPerPixel;
        const size_t bytes = size_t(gdi->width) * gdi->height * size_t(gdi->surfaceBytesPerPixel);
        picture.pixels.assign(gdi->primaryPixels, gdi->primaryPixels + bytes);
        rdp_core_disconnect(core);
        return picture;
    }

    // Connects over TLS with every order off and paints into a GDI of the flags; as the
    // session's handlers do, the invalid area starts empty at each begin paint and is checked
    // against the changed pixels at the end. False when the connection failed.
    bool connectGdi(uint32_t depth, uint32_t flags, bool orders = false)
    {
        settings->negotiateSecurity = true;
        settings->allowTlsSecurity = true;
        settings->allowRdpSecurity = false;
        settings->allowNlaSecurity = false;
        settings->ignoreCert = true;
        settings->bitmapCacheOn = orders;
        settings->fastPathOutputOn = true;
        settings->colorDepth = depth;
        if (!orders) std::memset(settings->drawingOrderSupport, 0, kRdpOrderSupportSize);
        context = instance->context;
        cacheSet = rdpCacheSet::create(context);
        context->cache = cacheSet;
        pointers = YMake<RdpGdiXrdpPointers>();
        context->graphics->pointerCallbacks = pointers.get();
        unclaimed = 0;
        if (rdp_run_connection(core, nullptr, kRdpGdiXrdpTimeout) != 0) return false;
        update = core->update;
        gdi = rdpGdi::create(context, flags);
        ordersDrawn = 0;
        rdpUpdatePrimary& primary = update->primary;
        primary.onOpaqueRect.add([this](void*, rdpOpaqueRectOrder*) { ++ordersDrawn; });
        primary.onMultiOpaqueRect.add([this](void*, rdpMultiOpaqueRectOrder*) { ++ordersDrawn; });
        primary.onScrBlt.add([this](void*, rdpScrBltOrder*) { ++ordersDrawn; });
        primary.onLineTo.add([this](void*, rdpLineToOrder*) { ++ordersDrawn; });
        primary.onMemBlt.add([this](void*, rdpMemBltOrder*) { ++ordersDrawn; });
        primary.onGlyphIndex.add([this](void*, rdpGlyphIndexOrder*) { ++glyphRunsDrawn; });
        primary.onFastIndex.add([this](void*, rdpFastIndexOrder*) { ++glyphRunsDrawn; });
        primary.onFastGlyph.add([this](void*, rdpFastGlyphOrder*) { ++glyphRunsDrawn; });
        pointer_cache_register_callbacks(update);
        const size_t bytes = size_t(gdi->width) * gdi->height * size_t(gdi->surfaceBytesPerPixel);
        before.assign(bytes, 0);
        covered.assign(size_t(gdi->width) * gdi->height, 0);
        update->onPaintBegin.add([this, bytes] {
            std::memcpy(before.data(), gdi->primaryPixels, bytes);
            resetInvalid();
        });
        update->onPaintEnd.add([this] { checkPaint(before, covered); });
        return true;
    }

    void checkPaint(const std::vector<uint8_t>& before, std::vector<uint8_t>& covered)
    {
        const GDI_INVALID_AREA* area = invalid();
        std::vector<uint8_t> claimed(covered.size());
        for (int i = 0; i < area->used; ++i) {
            const GDI_RGN& r = area->rect_list[i];
            for (int y = std::max(r.top, 0); y < std::min(r.top + r.height, gdi->height); ++y)
                for (int x = std::max(r.left, 0); x < std::min(r.left + r.width, gdi->width); ++x)
                    claimed[size_t(y) * gdi->width + x] = covered[size_t(y) * gdi->width + x] = 1;
        }
        const size_t bpp = size_t(gdi->surfaceBytesPerPixel), row = size_t(gdi->width) * bpp;
        for (int32_t y = 0; y < gdi->height; ++y) {
            const uint8_t* was = &before[y * row];
            const uint8_t* now = gdi->primaryPixels + y * row;
            if (std::memcmp(was, now, row) == 0) continue;
            for (int32_t x = 0; x < gdi->width; ++x)
                if (!claimed[size_t(y) * gdi->width + x] && std::memcmp(was + x * bpp, now + x * bpp, bpp) != 0)
                    ++unclaimed;
        }
    }

    std::unique_ptr<halvane::test::XrdpServer> xrdp;
    YSmartPtr<RdpGdiXrdpPointers> pointers;
    std::vector<uint8_t> before, covered;
    long unclaimed = 0;
    int ordersDrawn = 0, glyphRunsDrawn = 0;
};

// Pixels that differ in their first `compared` bytes (all of them by default).
int rdpGdiXrdpDifferences(const RdpGdiXrdpPicture& a, const RdpGdiXrdpPicture& b, bool swapRedBlue, size_t compared = 0)
{
    if (compared == 0) compared = size_t(a.bytesPerPixel);
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return -1;
    int differ = 0;
    for (size_t p = 0; p < a.pixels.size(); p += size_t(a.bytesPerPixel)) {
        const uint8_t* x = &a.pixels[p];
        const uint8_t* y = &b.pixels[p];
        const bool same = swapRedBlue ? (x[0] == y[2] && x[1] == y[1] && x[2] == y[0] && x[3] == y[3])
                                      : std::memcmp(x, y, compared) == 0;
        if (!same) ++differ;
    }
    return differ;
}

TEST_F(RdpGdiXrdpTest, TheLoginScreenIsTheSameWithAndWithoutBitmapCompression)
{
    struct Case {
        uint32_t depth, flags;
    } cases[] = {{16, 0x09}, {32, 0x23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, flags " << c.flags);
        const RdpGdiXrdpPicture raw = loginScreen(c.depth, c.flags, false);
        const int shownRaw = pointers ? pointers->shown : 0;
        const RdpGdiXrdpPicture compressed = loginScreen(c.depth, c.flags, true);
        EXPECT_EQ(raw.bytesPerPixel, c.depth / 8);
        EXPECT_EQ(rdpGdiXrdpDifferences(raw, compressed, false), 0);
        EXPECT_EQ(unclaimed, 0) << "pixels changed outside the recorded rectangles";
        EXPECT_GT(shownRaw, 0);
        EXPECT_GT(pointers->shown, 0);
        EXPECT_EQ(pointers->misfits, 0);
        // Not one black screen: the login window has more than one colour.
        EXPECT_NE(std::count(raw.pixels.begin(), raw.pixels.end(), raw.pixels[0]), long(raw.pixels.size()));
    }
}

TEST_F(RdpGdiXrdpTest, TheSwapFlagOnlyExchangesRedAndBlue)
{
    const RdpGdiXrdpPicture swapped = loginScreen(32, 0x23, true);
    const RdpGdiXrdpPicture plain = loginScreen(32, 0x21, true);
    EXPECT_EQ(rdpGdiXrdpDifferences(swapped, plain, true), 0);
    EXPECT_EQ(unclaimed, 0);
}

// xrdp's own login window in colours of the test's choosing: drawn with orders (boxes, lines,
// cached bitmaps, glyph runs) it equals the window drawn from bitmap updates; the colours sit where
// xrdp paints the desktop and the login box, and tesseract reads the window's texts from a PNG of
// the surface, kept beside the test program for review.
TEST_F(RdpGdiXrdpTest, TheLoginWindowDrawnWithOrdersIsTheSameAndReadable)
{
    HALVANE_REQUIRE_TOOL("tesseract");
    HALVANE_REQUIRE_TOOL("pnmtopng");
    HALVANE_REQUIRE_TOOL("convert");
    const std::string colours = "ls_top_window_bg_color=1c3f6e\nls_bg_color=e8d8b0\nblue=7a1f5c\ngrey=e8d8b0\n"
                                "ls_title=Halvane Order Check\nls_width=350\nls_height=350";
    const RdpGdiXrdpPicture withBitmaps = loginScreen(32, 0x21, true, false, colours);
    EXPECT_EQ(ordersDrawn + glyphRunsDrawn, 0);
    const RdpGdiXrdpPicture withOrders = loginScreen(32, 0x21, true, true, colours);
    EXPECT_GT(ordersDrawn, 0);
    EXPECT_GT(glyphRunsDrawn, 0);
    EXPECT_EQ(unclaimed, 0) << "pixels changed outside the recorded rectangles";
    // The caret, drawn by inverting, leaves the fourth byte (padding of the 32-bit surface)
    // inverted too; the colours are what must agree.
    ASSERT_EQ(rdpGdiXrdpDifferences(withOrders, withBitmaps, false, 3), 0);

    auto rgbAt = [&](int x, int y) {
        const uint8_t* p = &withOrders.pixels[(size_t(y) * withOrders.width + x) * 4];
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(rgbAt(4, 4), 0x1c3f6eu) << "the desktop";
    EXPECT_EQ(rgbAt(1019, 763), 0x1c3f6eu);
    // The login box (350 x 350, centred) is mostly its own background, its title bar the title
    // colour.
    long boxBackground = 0;
    for (int y = 209; y < 209 + 350; ++y)
        for (int x = 337; x < 337 + 350; ++x)
            boxBackground += rgbAt(x, y) == 0xe8d8b0u;
    EXPECT_GT(boxBackground, 350L * 350 / 2);
    EXPECT_EQ(rgbAt(680, 215), 0x7a1f5cu) << "the title bar";

    const std::string folder = halvane::test::screenshotFolder();
    const std::string ppm = folder + "/rdp-login-window-orders.ppm", png = folder + "/rdp-login-window-orders.png";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << withOrders.width << " " << withOrders.height << "\n255\n";
        for (int y = 0; y < withOrders.height; ++y)
            for (int x = 0; x < withOrders.width; ++x) {
                const uint32_t rgb = rgbAt(x, y);
                const char bytes[3] = {char(rgb >> 16), char(rgb >> 8), char(rgb)};
                out.write(bytes, 3);
            }
    }
    ASSERT_EQ(std::system(("pnmtopng '" + ppm + "' > '" + png + "' 2>/dev/null").c_str()), 0);
    std::remove(ppm.c_str());
    // tesseract reads the small bitmap font once the box is cut out, grey and three times as large.
    const std::string box = folder + "/rdp-login-window-orders-box.png";
    ASSERT_EQ(std::system(("convert '" + png + "' -crop 350x350+337+209 +repage -colorspace Gray -scale 300% '" + box +
                           "' 2>/dev/null")
                              .c_str()),
              0);
    const std::string text = halvane::test::commandOutput("tesseract '" + box + "' - --psm 11 2>/dev/null");
    std::remove(box.c_str());
    for (const char* word : {"Halvane Order Check", "Session", "username", "password", "OK", "Cancel"})
        EXPECT_NE(text.find(word), std::string::npos) << word << " not read in:\n" << text;
}

// A user's X desktop (Xorg with xorgxrdp, started by xrdp-sesman for a test account): the start
// script shows a picture, then a second one when the test asks; each time the screen must come to
// equal xwd of the session's display.
class RdpGdiXorgTest : public RdpGdiXrdpTest {
protected:
    void SetUp() override
    {
        const std::vector<std::string> missing = halvane::test::XrdpSessionServer::missing();
        HALVANE_REQUIRE(missing.empty(), missing.front());
        RdpGdiXrdpTest::SetUp();
    }

    void startSession(bool compression, bool orders)
    {
        server = std::make_unique<halvane::test::XrdpSessionServer>();
        // Its errors go to the session log, which failures show.
        const std::string script = "exec 2>> '" + server->sessionLog() + "'\n" + server->picturesScript();
        ASSERT_EQ(server->start("security_layer=tls\ncertificate=" + rdpPki("server.pem") + "\nkey_file=" +
                                    rdpPki("server.key") + "\nbitmap_cache=" + (orders ? "true" : "false") +
                                    "\nmax_bpp=32\nuse_fastpath=both\n" +
                                    "bitmap_compression=" + (compression ? "true" : "false"),
                                script),
                  "");
        aimAt(server->port());
        std::free(settings->username);
        settings->username = strdup(halvane::test::XrdpSessionServer::kUser);
        std::free(settings->password);
        settings->password = strdup(halvane::test::XrdpSessionServer::kPassword);
        settings->desktopWidth = halvane::test::XrdpSessionServer::kPictureWidth;
        settings->desktopHeight = halvane::test::XrdpSessionServer::kPictureHeight;
    }

    // The screen's pixel at (x, y) as 0xRRGGBB, reduced to 5-6-5 bits at 16 bits, as is the
    // truth's.
    uint32_t screenKey(int x, int y, uint32_t flags) const
    {
        const uint32_t v = pixel(x, y);
        if (gdi->surfaceBytesPerPixel == 2) return v & 0xFFFF;
        const uint32_t rgb = v & 0xFFFFFF;
        if (!(flags & kRdpGdiSwapRedBlue)) return rgb;
        return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16;
    }
    uint32_t truthKey(uint32_t rgb) const
    {
        if (gdi->surfaceBytesPerPixel != 2) return rgb;
        return ((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 | ((rgb >> 3) & 0x1F);
    }

    long differences(const halvane::test::RGBImage& truth, uint32_t flags) const
    {
        if (truth.width != gdi->width || truth.height != gdi->height) return -1;
        long count = 0;
        for (int y = 0; y < gdi->height; ++y)
            for (int x = 0; x < gdi->width; ++x)
                count += screenKey(x, y, flags) != truthKey(truth.at(x, y));
        return count;
    }

    std::unique_ptr<halvane::test::XrdpSessionServer> server;
};

TEST_F(RdpGdiXorgTest, TheScreenEqualsTheSessionsDisplay)
{
    struct Case {
        uint32_t depth, flags;
        bool compression, orders;
    } cases[] = {{16, 0x09, false, false}, {16, 0x09, true, false}, {32, 0x21, false, false},
                 {32, 0x23, true, false},  {32, 0x21, true, true},   {16, 0x09, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, flags " << c.flags << ", compression " << c.compression
                                        << ", orders " << c.orders);
        TearDown();
        GdiTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startSession(c.compression, c.orders));
        ASSERT_TRUE(connectGdi(c.depth, c.flags, c.orders)) << server->daemon().readFile("xrdp.log");
        ASSERT_EQ(gdi->width, halvane::test::XrdpSessionServer::kPictureWidth);
        for (int picture = 1; picture <= 2; ++picture) {
            SCOPED_TRACE(picture);
            if (picture == 2) server->showSecondPicture();
            const std::string shown = "shown " + std::to_string(picture);
            ASSERT_TRUE(pumpUntil([&] { return server->daemon().readFile("session.log").find(shown) != std::string::npos; }))
                << server->report();
            const halvane::test::RGBImage truth = server->screenshot();
            EXPECT_TRUE(pumpUntil([&] { return differences(truth, c.flags) == 0; }))
                << differences(truth, c.flags) << " pixels differ";
        }
        EXPECT_EQ(unclaimed, 0) << "pixels changed outside the recorded rectangles";
        EXPECT_GT(pointers->shown, 0);
        EXPECT_EQ(pointers->misfits, 0);
        rdp_core_disconnect(core);
        server.reset();
    }
}

} // namespace
