#pragma once
// What the viewer window's tests on Qt share: Qt on Xvfb under openbox with Mesa's GLX, the
// viewer of a stand-in session (ViewerWindowTestSupport.h) whose renderer shows a known desktop
// picture, the test clock
// driving the frames (each step moves it one display refresh on), and the window as the X server
// shows it, read by ImageMagick's import into the screenshot folder.

#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaViewer.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"
#include "Client/Desktop/Sources/Windows/Viewer/ViewerWindowTestSupport.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace halvane::test {

// The remote desktop the stand-in session shows: a sky gradient, a light window with its dark
// title bar and a checkerboard of single pixels in it, a red and a green square and a yellow bar
// along the bottom. Colours are 0xRRGGBB.
struct ViewerQtDesktop {
    struct Box {
        int64_t x, y, width, height;
        uint32_t colour;
        bool contains(int64_t px, int64_t py) const { return px >= x && py >= y && px < x + width && py < y + height; }
        int64_t midX() const { return x + width / 2; }
        int64_t midY() const { return y + height / 2; }
    };

    int64_t width, height;

    Box window() const { return {width / 10, height / 8, width / 2, height / 2, 0xECECEC}; }
    Box titleBar() const { return {window().x, window().y, window().width, 28, 0x40424A}; }
    Box checkerboard() const { return {window().x + 24, window().y + 52, 96, 96, 0}; }
    Box red() const { return {width * 7 / 10, height / 6, width / 8, width / 8, 0xD63030}; }
    Box green() const { return {width * 7 / 10, height / 2, width / 8, width / 8, 0x34A853}; }
    Box bar() const { return {0, height - 36, width, 36, 0xFAC828}; }

    uint32_t sky(int64_t y) const
    {
        auto mix = [&](int top, int bottom) { return uint32_t(top + (bottom - top) * y / (height - 1)); };
        return mix(36, 18) << 16 | mix(86, 40) << 8 | mix(150, 84);
    }
    uint32_t colourAt(int64_t x, int64_t y) const
    {
        if (checkerboard().contains(x, y)) return (x + y) % 2 ? 0x000000 : 0xFFFFFF;
        for (const Box& box : {bar(), green(), red(), titleBar(), window()})
            if (box.contains(x, y)) return box.colour;
        return sky(y);
    }
    // The framebuffer's packing of a colour: red in the lowest byte.
    static uint32_t packed(uint32_t rgb)
    {
        return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    }
    void draw(RFBFramebuffer* framebuffer) const
    {
        for (int64_t y = 0; y < height; ++y) framebuffer->fillRectRGBA(packed(sky(y)), {0, y, width, 1});
        for (const Box& box : {window(), titleBar(), red(), green(), bar()})
            framebuffer->fillRectRGBA(packed(box.colour), {box.x, box.y, box.width, box.height});
        const Box board = checkerboard();
        for (int64_t y = board.y; y < board.y + board.height; ++y)
            for (int64_t x = board.x; x < board.x + board.width; ++x)
                framebuffer->fillRectRGBA(packed(colourAt(x, y)), {x, y, 1, 1});
    }
};

// A window's picture as the X server shows it.
inline QImage viewerQtImport(uint64_t window, const std::string& name)
{
    std::ostringstream id;
    id << "0x" << std::hex << window;
    const std::string path = screenshotFolder() + "/" + name + ".png";
    std::string out;
    qtX11Display()->run("import -window " + id.str() + " png:'" + path + "'", 20, &out);
    return QImage(QString::fromStdString(path));
}

// Within a few steps of each channel (filtering, the window's composition).
inline bool viewerQtNear(QRgb pixel, uint32_t rgb, int tolerance = 3)
{
    return std::abs(qRed(pixel) - int(rgb >> 16 & 0xFF)) <= tolerance &&
           std::abs(qGreen(pixel) - int(rgb >> 8 & 0xFF)) <= tolerance && std::abs(qBlue(pixel) - int(rgb & 0xFF)) <= tolerance;
}

inline std::string viewerQtHex(QRgb pixel)
{
    std::ostringstream out;
    out << std::hex << (pixel & 0xFFFFFF);
    return out.str();
}

class ViewerWindowQt : public testing::Test {
protected:
    // The framebuffer's size; the X screen's in pixels.
    void open(int64_t framebufferWidth, int64_t framebufferHeight)
    {
        qtX11Display(kScreenWidth, kScreenHeight);
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("import", "xdotool");
        // Mesa's software renderer without a shader cache on disk.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        testHome();
        clock = std::make_unique<FakeClock>();
        desktop = {framebufferWidth, framebufferHeight};
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(framebufferFormat);
        ASSERT_EQ(framebuffer->setPhysicalSize(framebufferWidth, framebufferHeight), 0);
        desktop.draw(framebuffer.get());
        framebuffer->setComplete(true);
        renderer = YMake<HVGLRenderer>();
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        layer->setContentRect({0, 0, framebufferWidth, framebufferHeight});
        layer->setFrameRect({0, 0, framebufferWidth, framebufferHeight});
        renderer->addLayer(layer.get());
        renderer->setDesktopRect({0, 0, framebufferWidth, framebufferHeight});

        delegate->entry = RFBServerSettings::settingsWithType(YStr("connectionTypeVNC"), YStr("Studio Mac"),
                                                              YStr("192.0.2.10"));
        if (entryAppSettings) delegate->entry->setAppSpecificSettings(entryAppSettings.get());
        delegate->session = YMake<ViewerWindowFakeSession>();
        delegate->session->setRenderer(renderer.get());
        delegate->session->entry = delegate->entry;
        delegate->session->offersAppleDrag = offersAppleDrag;
        delegate->info = YMake<HVRemoteConnectionInfo>(delegate->session.get(), [this] {
            return double(clock->nowMicroseconds()) / 1e6;
        });
        delegate->info->markStarted();

        if (beforeViewer) ASSERT_NO_FATAL_FAILURE(beforeViewer());
        viewer = HVCocoaViewer::create(delegate.get());
        viewer->initViewer(false);
        ASSERT_TRUE(viewer->rendererView()) << "the viewer made no renderer view";
        viewer->activate();
        ASSERT_TRUE(processQtUntil([&] { return renderer->isAttached(); }, 30.0))
            << "Qt made no OpenGL context for the viewer";
        ASSERT_TRUE(untilShown([&](const QImage& shot) { return shows(shot, desktop.red()); }, "viewer-first-frame"))
            << "the window never showed the remote screen";
    }
    void TearDown() override
    {
        if (viewer) {
            if (HVViewerWindowController* controller = viewer->windowController())
                if (HVUIWindow* window = controller->window()) window->close();
            viewer->cleanup();
        }
        viewer = nullptr;
        processQtPending();
        if (layer) layer->setHolder(nullptr);
        for (const char* key : {"viewer.blackBackground", "pauseViewerOnHide"})
            YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), false, YStr(key).get());
        clock = nullptr;
        HVUIBackend::setShared(nullptr);
    }

    // The framebuffer's pixel format; set before open.
    YBitmapPixelFormat framebufferFormat = kYBitmapFormatRGBA32;
    HVViewerRendererViewOpenGL* view() const { return viewer->rendererView(); }
    HVViewerWindowController* controller() const { return viewer->windowController(); }
    HVUIWindow* window() const { return controller()->window(); }
    QWidget* viewWidget() const { return HVQtBackend::widgetOf(view()); }
    uint64_t windowId() const { return uint64_t(viewWidget()->window()->winId()); }
    double pixelRatio() const { return viewWidget()->devicePixelRatioF(); }
    // The view's place in the window's picture, in pixels.
    QRect viewRect() const
    {
        const QPoint at = viewWidget()->mapTo(viewWidget()->window(), QPoint(0, 0));
        const double r = pixelRatio();
        return QRect(int(at.x() * r), int(at.y() * r), int(viewWidget()->width() * r), int(viewWidget()->height() * r));
    }

    // One display refresh of the test clock, and Qt's events for a little while.
    void frameStep()
    {
        clock->advanceSeconds(HVOpenGLView::kRefreshInterval);
        processQtUntil([] { return false; }, 0.02);
    }
    // Takes the window's picture after a few frames until it passes the check or the bound
    // passes; the last one stays in the screenshot folder under the name.
    bool untilShown(const std::function<bool(const QImage&)>& check, const std::string& name, double seconds = 90)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            for (int i = 0; i < 3; ++i) frameStep();
            last = viewerQtImport(windowId(), name);
            if (!last.isNull() && check(last)) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
    }
    // The picture's pixel at a framebuffer point of a screen shown whole in the view (fitted or
    // one to one, without scrolling), in pixels of the window's picture.
    QRgb fitted(const QImage& shot, int64_t x, int64_t y) const
    {
        const QRect rect = viewRect();
        const double scale = std::min(double(rect.width()) / double(desktop.width), double(rect.height()) / double(desktop.height));
        const double left = (rect.width() - desktop.width * scale) / 2, top = (rect.height() - desktop.height * scale) / 2;
        return shot.pixel(rect.x() + int(left + (double(x) + 0.5) * scale), rect.y() + int(top + (double(y) + 0.5) * scale));
    }
    bool shows(const QImage& shot, const ViewerQtDesktop::Box& box) const
    {
        return shot.rect().contains(viewRect()) && viewerQtNear(fitted(shot, box.midX(), box.midY()), box.colour);
    }
    // The window's inner part shows the desktop picture at the big boxes' middles.
    void expectPicture(const QImage& shot) const
    {
        for (const ViewerQtDesktop::Box& box : {desktop.red(), desktop.green(), desktop.bar(), desktop.titleBar()}) {
            const QRgb pixel = fitted(shot, box.midX(), box.midY());
            EXPECT_TRUE(viewerQtNear(pixel, box.colour)) << std::hex << box.colour << " shown as " << viewerQtHex(pixel);
        }
    }

    static constexpr int kScreenWidth = 1600;
    static constexpr int kScreenHeight = 1200;

    std::unique_ptr<FakeClock> clock;
    ViewerQtDesktop desktop{0, 0};
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<ViewerWindowFakeDelegate> delegate = YMake<ViewerWindowFakeDelegate>();
    YSmartPtr<HVCocoaViewer> viewer;
    // The entry's stored application-specific settings (its window state), when a test sets them.
    YSmartPtr<YMutableDictionary> entryAppSettings;
    // Whether the session offers the Apple server's drag and drop from the start.
    bool offersAppleDrag = false;
    // Run on the display before the viewer is made, when a test sets it.
    std::function<void()> beforeViewer;
    QImage last;
};

} // namespace halvane::test
