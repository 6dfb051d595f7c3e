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

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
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
    RdpGdiXrdpPicture loginScreen(uint32_t depth, uint32_t flags, bool compression)
    {
        TearDown();
        GdiTest::SetUp();
        xrdp = std::make_unique<halvane::test::XrdpServer>();
        EXPECT_EQ(xrdp->start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
                              "\nsecurity_layer=tls\nbitmap_cache=false\nmax_bpp=32\nuse_fastpath=both\n" +
                              "bitmap_compression=" + (compression ? "true" : "false") +
                              "\n\n[Xvnc]\nname=Xvnc\nlib=libvnc.so\nusername=ask\npassword=ask\nip=127.0.0.1\nport=-1"),
                  "");
        aimAt(xrdp->port());
        settings->negotiateSecurity = true;
        settings->allowTlsSecurity = true;
        settings->allowRdpSecurity = false;
        settings->allowNlaSecurity = false;
        settings->ignoreCert = true;
        settings->bitmapCacheOn = false;
        settings->fastPathOutputOn = true;
        settings->colorDepth = depth;
        std::memset(settings->drawingOrderSupport, 0, kRdpOrderSupportSize);
        std::free(settings->password);
        settings->password = nullptr;
        context = instance->context;
        cacheSet = rdpCacheSet::create(context);
        context->cache = cacheSet;
        pointers = YMake<RdpGdiXrdpPointers>();
        context->graphics->pointerCallbacks = pointers.get();

        RdpGdiXrdpPicture picture;
        if (rdp_run_connection(core, nullptr, kRdpGdiXrdpTimeout) != 0) {
            ADD_FAILURE() << xrdp->daemon().readFile("xrdp.log");
            return picture;
        }
        update = core->update;
        gdi = rdpGdi::create(context, flags);
        pointer_cache_register_callbacks(update);
        EXPECT_EQ(gdi->width, 1024);
        EXPECT_EQ(gdi->height, 768);
        const size_t bytes = size_t(gdi->width) * gdi->height * size_t(gdi->surfaceBytesPerPixel);
        std::vector<uint8_t> before(bytes);
        std::vector<uint8_t> covered(size_t(gdi->width) * gdi->height);
        // As the session's handlers do: the area starts empty at each begin and is read at the end.
        update->onPaintBegin.add([&] {
            std::memcpy(before.data(), gdi->primaryPixels, bytes);
            resetInvalid();
        });
        update->onPaintEnd.add([&] { checkPaint(before, covered); });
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
        picture.pixels.assign(gdi->primaryPixels, gdi->primaryPixels + bytes);
        rdp_core_disconnect(core);
        return picture;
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
    long unclaimed = 0;
};

int rdpGdiXrdpDifferences(const RdpGdiXrdpPicture& a, const RdpGdiXrdpPicture& b, bool swapRedBlue)
{
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return -1;
    int differ = 0;
    for (size_t p = 0; p < a.pixels.size(); p += size_t(a.bytesPerPixel)) {
        const uint8_t* x = &a.pixels[p];
        const uint8_t* y = &b.pixels[p];
        const bool same = swapRedBlue ? (x[0] == y[2] && x[1] == y[1] && x[2] == y[0] && x[3] == y[3])
                                      : std::memcmp(x, y, size_t(a.bytesPerPixel)) == 0;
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

} // namespace
