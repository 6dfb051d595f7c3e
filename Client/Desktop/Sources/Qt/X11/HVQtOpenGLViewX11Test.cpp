// The OpenGL view on Qt under a real X server (Xvfb with openbox, GLX on Mesa): the view's
// context comes when the window shows, the scene toolkit's host draws on it paced by the
// window's frame swaps, what it drew is on the screen as ImageMagick's import reads the window,
// and clicks that xdotool makes reach the scene in its points.

#include "Client/Desktop/Sources/Models/UI/HVOpenGLTestViews.h"
#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLView.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "ZoduDideruz/Bitmap/YColor.h"

#include "Tests/Support/ExternalTool.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string hexId(QWidget* widget)
{
    std::ostringstream out;
    out << "0x" << std::hex << widget->window()->winId();
    return out.str();
}

// The window as the X server shows it, read by ImageMagick's import into the screenshot folder.
QImage screenImage(QWidget* widget, const std::string& name)
{
    std::string path = halvane::test::screenshotFolder() + "/" + name + ".png";
    std::string out;
    halvane::test::qtX11Display()->run("import -window " + hexId(widget) + " png:'" + path + "'", 10, &out);
    return QImage(QString::fromStdString(path));
}

// The whole screen as the X server shows it.
QImage rootImage(const std::string& name)
{
    std::string path = halvane::test::screenshotFolder() + "/" + name + ".png";
    std::string out;
    halvane::test::qtX11Display()->run("import -window root png:'" + path + "'", 10, &out);
    return QImage(QString::fromStdString(path));
}

bool near(QRgb pixel, int red, int green, int blue)
{
    return std::abs(qRed(pixel) - red) <= 2 && std::abs(qGreen(pixel) - green) <= 2 && std::abs(qBlue(pixel) - blue) <= 2;
}

} // namespace

TEST(QtOpenGLViewX11, TheHostDrawsOnTheWidgetPacedBySwapsAndClicksReachTheScene)
{
    HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("xdotool", "import");
    // Mesa's software renderer without a shader cache on disk.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

    // 300 x 200 at (100, 100): its top 300 points below the top of the 600-high screen.
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 100, 300, 200});
    YSmartPtr<halvane::test::HostingOpenGLView> view = YMake<halvane::test::HostingOpenGLView>(YRect{20, 20, 200, 120});
    window->contentView()->addSubview(view.get());
    std::string error;
    EXPECT_FALSE(view->makeContext(YGLHostPixelFormat(), &error));
    window->makeKeyAndOrderFront();
    QWidget* widget = HVQtBackend::widgetOf(view.get());
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return view->openGLContext() != nullptr; }, 10.0))
        << "Qt made no OpenGL context for the view";
    ASSERT_TRUE(view->hostView) << view->error;
    // Qt may make the widget's context more than once while the window settles (it moves the
    // widget into the window's body, and the window onto OpenGL composition); each new context
    // is prepared again, the old host closed before it went.
    EXPECT_GE(view->prepares, 1);
    EXPECT_EQ(view->hostView->context()->params().contentsScale, 1.0f);
    EXPECT_TRUE(view->framesRunning());

    // A scene of an orange background; the swaps and the timer bring it to the screen.
    YGLRenderManager* manager = view->hostView->renderManager();
    std::vector<std::string> log;
    YSmartPtr<YGLRenderTree> tree = YGLRenderTree::create(manager);
    tree->setFrame(YRect{0, 0, 200, 120});
    tree->setClearColor(YColor::colorWithRGBA(230, 120, 20, 255).get());
    manager->addRenderer(tree.get());
    YSmartPtr<halvane::test::EventBox> box = YMake<halvane::test::EventBox>("B", &log, 100, 30, 60, 40);
    box->setDefaultsFromRenderManager(manager);
    tree->addChild(box.get());
    int ticks = 0;
    view->setFrameCallback([&] { ++ticks; });

    // The view's middle (120, 80 from the window's bottom left) at (120, 120) from its top left.
    QImage shot;
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        shot = screenImage(widget, "qt-opengl-view");
        return !shot.isNull() && near(shot.pixel(120, 120), 230, 120, 20);
    }, 15.0)) << "the window never showed the scene; middle pixel " << std::hex << (shot.isNull() ? 0 : shot.pixel(120, 120));
    EXPECT_FALSE(near(shot.pixel(10, 10), 230, 120, 20)) << "the scene reaches beyond the view";
    EXPECT_GT(view->hostView->presentedFrames(), 0);
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return ticks >= 3; }, 5.0)) << ticks << " frame ticks";

    // A change of the scene shows with the next frames.
    tree->setClearColor(YColor::colorWithRGBA(20, 60, 200, 255).get());
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        shot = screenImage(widget, "qt-opengl-view-changed");
        return !shot.isNull() && near(shot.pixel(120, 120), 20, 60, 200);
    }, 15.0));

    // A click in the box at scene point (130, 50): the view's (130, 70) from its top left, on a
    // content whose top left is (100, 300) on the screen.
    int x = 100 + 20 + 130, y = 300 + (200 - 140) + 70;
    std::string out;
    ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                                                     " click 1",
                                                 10, &out),
              0)
        << out;
    ASSERT_TRUE(halvane::test::processQtUntil(
        [&] { return std::count(log.begin(), log.end(), "B:mouse2") == 1; }, 10.0));
    std::vector<std::string> presses;
    std::copy_if(log.begin(), log.end(), std::back_inserter(presses), [](const std::string& line) {
        return line == "B:mouse1" || line == "B:mouse2";
    });
    EXPECT_EQ(presses, (std::vector<std::string>{"B:mouse1", "B:mouse2"}));
    // The pointer's move onto the box came first, as a move without a button.
    EXPECT_EQ(log.front(), "B:mouse0");

    view->hostView->stopRendering();
    EXPECT_FALSE(view->framesRunning());
    // The scene's box notes into the log, which goes before the window.
    view->hostView->close();
    window->close();
    HVUIBackend::setShared(nullptr);
}

// The view draws in a native window of its own whose back buffer keeps its pixels: a flush of an
// area shows that area alone, an expose of the window is answered from the back buffer without
// a draw of the view, and a new size, a new back buffer, invalidates the target.
TEST(QtOpenGLViewX11, AFlushShowsItsAreaAndAnExposeIsAnsweredFromTheBackBuffer)
{
    HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("import");
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);

    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 100, 300, 200});
    YSmartPtr<halvane::test::HostingOpenGLView> view = YMake<halvane::test::HostingOpenGLView>(YRect{20, 20, 200, 120});
    window->contentView()->addSubview(view.get());
    window->makeKeyAndOrderFront();
    QWidget* widget = HVQtBackend::widgetOf(view.get());
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return view->draws > 0; }, 10.0)) << "the view was never drawn";
    EXPECT_GE(view->targetInvalidations, 1) << "the first draw, on a back buffer just made";
    ASSERT_TRUE(view->hostView) << view->error;
    EXPECT_TRUE(view->keepsTarget());
    EXPECT_TRUE(view->targetIsOpaque());
    // The view's own drawing from here on, with the host's frames stopped.
    view->hostView->stopRendering();
    auto fill = [&](float red, float green, float blue) {
        std::lock_guard<YGLPlatformGLContext> lock(*view->openGLContext());
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        gl->glDisable(GL_SCISSOR_TEST);
        gl->glClearColor(red, green, blue, 1);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    };
    auto shows = [&](const std::string& name, int x, int y, int red, int green, int blue) {
        QImage shot;
        const bool shown = halvane::test::processQtUntil([&] {
            shot = screenImage(widget, name);
            return !shot.isNull() && near(shot.pixel(x, y), red, green, blue);
        }, 15.0);
        if (!shown) ADD_FAILURE() << name << ": " << std::hex << (shot.isNull() ? 0 : shot.pixel(x, y));
        return shown;
    };
    // The window's content is 300 x 200 at the window's top left; the view's pixels 20-220
    // across, its bottom row 20 above the window's bottom.
    fill(230 / 255.f, 120 / 255.f, 20 / 255.f);
    view->flushBuffer();
    ASSERT_TRUE(shows("qt-opengl-view-whole", 120, 120, 230, 120, 20));

    // Blue everywhere in the back buffer, but only the view's left 50 pixels flushed.
    fill(20 / 255.f, 60 / 255.f, 200 / 255.f);
    const YIntRect left{0, 0, 50, 120};
    view->flushBuffer(&left);
    EXPECT_TRUE(shows("qt-opengl-view-area", 30, 120, 20, 60, 200));
    EXPECT_TRUE(shows("qt-opengl-view-area", 200, 120, 230, 120, 20)) << "the flush showed more than its area";

    // A window over the view and gone again: the window system's expose shows the back buffer.
    const int draws = view->draws, invalidations = view->targetInvalidations;
    QWidget cover;
    cover.setWindowFlags(Qt::Window | Qt::X11BypassWindowManagerHint);
    cover.setAutoFillBackground(true);
    cover.setPalette(QPalette(Qt::white));
    cover.setGeometry(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    cover.show();
    // The window's own picture is not kept where another lies over it: the screen's is read.
    const QPoint middle = widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2));
    QImage covered;
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        covered = rootImage("qt-opengl-view-covered");
        return !covered.isNull() && near(covered.pixel(middle), 255, 255, 255);
    }, 15.0)) << "the cover never showed";
    cover.hide();
    EXPECT_TRUE(shows("qt-opengl-view-exposed", 200, 120, 20, 60, 200));
    EXPECT_EQ(view->draws, draws) << "the view was drawn again for an expose";
    EXPECT_EQ(view->targetInvalidations, invalidations);

    view->setFrameSize({160, 100});
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return view->targetInvalidations > invalidations; }, 10.0))
        << "a new size, a new back buffer";

    view->hostView->close();
    window->close();
    HVUIBackend::setShared(nullptr);
}
