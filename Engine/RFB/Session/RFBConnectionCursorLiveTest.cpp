// The remote cursor against Xvnc and x11vnc: a cursor set on Xvnc's display with xsetroot (a
// bitmap of the test's own, so its size, hot spot and colours are known) arrives as the session's
// cursor image with its hot spot, through onCursorImage and the base's cursor; x11vnc's own
// cursor shape arrives the same way.

#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::vncsession;

namespace {

// TestData/cursor_shape.xbm: 12 by 10, hot spot (3, 5); a pixel is foreground where (x + y) % 3
// is not 0. Its mask covers every pixel.
constexpr int64_t kWidth = 12, kHeight = 10, kHotX = 3, kHotY = 5;

struct CursorShape {
    int64_t width = 0, height = 0, hotX = 0, hotY = 0;
    // 0xRRGGBBAA of each pixel, rows top down.
    std::vector<uint32_t> pixels;
};

class CursorRecorder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    void image(HVRemoteConnection*, YBitmap* bitmap, int64_t x, int64_t y, double scale)
    {
        CursorShape shape;
        shape.width = bitmap->size().width;
        shape.height = bitmap->size().height;
        shape.hotX = x;
        shape.hotY = y;
        // Both 32-bit formats are little-endian words with alpha on top; BGRA32 has blue below.
        const bool bgra = bitmap->pixelFormat() == kYBitmapFormatBGRA32;
        for (int64_t row = 0; row < shape.height; ++row) {
            const uint8_t* p = bitmap->pixelsOfRow(row);
            for (int64_t column = 0; column < shape.width; ++column, p += 4) {
                const uint8_t red = bgra ? p[2] : p[0], blue = bgra ? p[0] : p[2];
                shape.pixels.push_back(uint32_t(red) << 24 | uint32_t(p[1]) << 16 | uint32_t(blue) << 8 | p[3]);
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        scales_.push_back(scale);
        shapes_.push_back(shape);
        changed_.notify_all();
    }
    // Waits for a shape of the size (bounded); false when none came.
    bool waitForShape(int64_t width, int64_t height, CursorShape* out)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(kBound), [&] {
            for (const CursorShape& shape : shapes_)
                if (shape.width == width && shape.height == height) return *out = shape, true;
            return false;
        });
    }
    // Waits for the first shape (bounded).
    bool waitForAny(CursorShape* out)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!changed_.wait_for(lock, std::chrono::duration<double>(kBound), [&] { return !shapes_.empty(); }))
            return false;
        *out = shapes_.back();
        return true;
    }
    std::string all()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        for (const CursorShape& shape : shapes_)
            out += "[" + std::to_string(shape.width) + "x" + std::to_string(shape.height) + " at " +
                   std::to_string(shape.hotX) + "," + std::to_string(shape.hotY) + "]";
        return out;
    }
    std::vector<double> scales()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return scales_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<CursorShape> shapes_;
    std::vector<double> scales_;
};
const YClassName CursorRecorder::kClassName = "RFBConnectionCursorLiveTestRecorder";

// A session to the display's server up to its first frame, with the cursor recorder subscribed.
struct CursorSession {
    explicit CursorSession(int32_t port) : session(port, withSecurityNone({})) {}

    void run()
    {
        ASSERT_TRUE(session.rfb);
        // Before any shape from the server the session shows the built-in arrow.
        YSmartPtr<YBitmap> initial = session.connection->cursorImage();
        ASSERT_TRUE(initial);
        EXPECT_GT(initial->size().width, 0);
        {
            std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
            session.connection->onCursorImage.addSynchronous(cursors.get(), &CursorRecorder::image);
        }
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
        session.connection->continueWithInit();
        ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
        session.connection->continueWithInit();
    }
    // The base keeps the last shape, with its hot spot, for whoever draws the cursor later.
    void expectKept(const CursorShape& shape)
    {
        YSmartPtr<YBitmap> kept = session.connection->cursorImage();
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->size().width, shape.width);
        EXPECT_EQ(kept->size().height, shape.height);
        EXPECT_EQ(session.connection->cursorHotspot().x, shape.hotX);
        EXPECT_EQ(session.connection->cursorHotspot().y, shape.hotY);
        for (double scale : cursors->scales())
            EXPECT_EQ(scale, 1.0);
    }

    YSmartPtr<CursorRecorder> cursors = YMake<CursorRecorder>();
    Session session;
};

std::string setRootCursor(VNCTestDisplay& display)
{
    const std::string data = (sourceFolder(__FILE__) / "TestData").string();
    return std::to_string(display.run("xsetroot -fg red -bg lime -cursor '" + data + "/cursor_shape.xbm' '" +
                                      data + "/cursor_mask.xbm'"));
}

TEST(RFBConnectionCursorLive, XvncSendsTheRootCursorSetWithXsetroot)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_TOOL("xsetroot");
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.server = VNCTestDisplay::Server::Xvnc;
    ASSERT_TRUE(display.start(options)) << display.error();
    CursorSession cursor(display.port());
    ASSERT_NO_FATAL_FAILURE(cursor.run());
    ASSERT_EQ(setRootCursor(display), "0");
    // The server sends shapes once the client moves the pointer itself (until then it draws the
    // cursor into the picture).
    ASSERT_EQ(cursor.session.connection->sendPointerEvent(0, 100, 80, false), 0);
    CursorShape shape;
    ASSERT_TRUE(cursor.cursors->waitForShape(kWidth, kHeight, &shape)) << cursor.cursors->all();
    EXPECT_EQ(shape.hotX, kHotX);
    EXPECT_EQ(shape.hotY, kHotY);
    // Foreground red, background green, all opaque: the picture as rows of letters.
    std::string want, got;
    for (int64_t y = 0; y < kHeight; ++y) {
        for (int64_t x = 0; x < kWidth; ++x) {
            want += (x + y) % 3 ? 'r' : 'g';
            const uint32_t pixel = shape.pixels[static_cast<size_t>(y * kWidth + x)];
            got += pixel == 0xFF0000FF ? 'r' : pixel == 0x00FF00FF ? 'g' : '?';
        }
        want += '\n';
        got += '\n';
    }
    EXPECT_EQ(got, want);
    cursor.expectKept(shape);
}

// Xvfb's cursor tracking (XFixes) does not follow the root window's cursor, so x11vnc cannot see
// what xsetroot sets; asked for cursor shapes it sends its own arrow, which must become the
// session's cursor as it came.
TEST(RFBConnectionCursorLive, X11vncSendsItsCursorShape)
{
    REQUIRE_X11VNC();
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.extraArguments = {"-cursor", "arrow"};
    ASSERT_TRUE(display.start(options)) << display.error();
    CursorSession cursor(display.port());
    ASSERT_NO_FATAL_FAILURE(cursor.run());
    ASSERT_EQ(cursor.session.connection->sendPointerEvent(0, 100, 80, false), 0);
    CursorShape shape;
    ASSERT_TRUE(cursor.cursors->waitForAny(&shape));
    ASSERT_GT(shape.width, 0);
    EXPECT_GE(shape.hotX, 0);
    EXPECT_LT(shape.hotX, shape.width);
    EXPECT_GE(shape.hotY, 0);
    EXPECT_LT(shape.hotY, shape.height);
    // Some pixels are opaque and some are not: a shape, not a filled box or nothing.
    size_t opaque = 0;
    for (uint32_t pixel : shape.pixels)
        opaque += (pixel & 0xFF) == 0xFF;
    EXPECT_GT(opaque, 0u);
    EXPECT_LT(opaque, shape.pixels.size());
    cursor.expectKept(shape);
}

} // namespace
