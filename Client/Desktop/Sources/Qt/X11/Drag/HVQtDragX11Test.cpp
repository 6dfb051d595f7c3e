// Drag and drop through Qt's X11 drag on a real X server: xdotool presses the button in a view of
// one window, moves to a view of another registered for "application/hvservers" and lets go; the
// source's payload reaches the destination through the drag pasteboard, the drag shows the
// source's image under the pointer, and the source hears the operation carried out.

#include "Client/Desktop/Sources/Models/UI/HVDragTestViews.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Tests/Support/ExternalTool.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <QDrag>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using halvane::test::ServerDragSourceView;
using halvane::test::ServerDropView;

namespace {

// Says when the source has started its drag: Qt's drag then runs its own loop on the main
// thread, and the pointer moves that follow must come after it began.
class SignallingSourceView : public ServerDragSourceView {
public:
    using ServerDragSourceView::ServerDragSourceView;
    void mouseDragged(const HVEvent& event) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            started = true;
        }
        changed.notify_all();
        ServerDragSourceView::mouseDragged(event);
    }
    bool waitUntilStarted()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return started; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
};

std::string at(QPoint point) { return std::to_string(point.x()) + " " + std::to_string(point.y()); }

// An opaque red square of 24 by 24 points.
YSmartPtr<HVImage> redSquare()
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    if (!bitmap || bitmap->setSize(24, 24) != kYResultOK) return nullptr;
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 24; ++column) {
            uint8_t* pixel = bitmap->pixelsOfRow(row) + column * 4;
            pixel[0] = 0xFF, pixel[1] = 0, pixel[2] = 0, pixel[3] = 0xFF;
        }
    return HVImage::imageWithBitmap(bitmap.get());
}

} // namespace

TEST(QtDragX11, XdotoolDragsServersFromOneWindowOntoAViewOfAnother)
{
    HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("xdotool");

    YSmartPtr<HVUIWindow> from = YMake<HVUIWindow>(YRect{40, 250, 200, 200});
    YSmartPtr<HVUIWindow> to = YMake<HVUIWindow>(YRect{420, 250, 200, 200});
    auto source = YMake<SignallingSourceView>(YRect{0, 0, 200, 200});
    auto target = YMake<ServerDropView>(YRect{50, 50, 100, 100}, kHVDragOperationCopy);
    source->image = redSquare();
    ASSERT_TRUE(source->image);
    from->contentView()->addSubview(source.get());
    to->contentView()->addSubview(target.get());
    from->makeKeyAndOrderFront();
    to->makeKeyAndOrderFront();
    QWidget* sourceWidget = HVQtBackend::widgetOf(source.get());
    QWidget* targetWidget = HVQtBackend::widgetOf(target.get());
    // Two windows mapped through openbox beside the other test programs on two cores: a loaded
    // machine has taken over half a minute here.
    ASSERT_TRUE(halvane::test::processQtUntil([&] {
        return sourceWidget->window()->windowHandle()->isExposed() && targetWidget->window()->windowHandle()->isExposed();
    }, 90.0)) << "source exposed " << sourceWidget->window()->windowHandle()->isExposed() << ", target exposed "
              << targetWidget->window()->windowHandle()->isExposed() << ", source visible "
              << sourceWidget->window()->isVisible() << ", target visible " << targetWidget->window()->isVisible()
              << halvane::test::qtX11WindowManagerReport();

    // Qt's drag runs its own loop; a timer there sees the drag's picture, and the hand waits for
    // that before it moves on (a quick machine ends the whole drag between two ticks).
    QImage dragged;
    std::mutex seenMutex;
    std::condition_variable seenChanged;
    bool seen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* drag = sourceWidget->findChild<QDrag*>();
        if (!drag || !dragged.isNull()) return;
        dragged = drag->pixmap().toImage();
        {
            std::lock_guard<std::mutex> lock(seenMutex);
            seen = true;
        }
        seenChanged.notify_all();
    });
    look.start(5);
    auto waitUntilSeen = [&] {
        std::unique_lock<std::mutex> lock(seenMutex);
        return seenChanged.wait_for(lock, std::chrono::seconds(30), [&] { return seen; });
    };
    QPoint press = sourceWidget->mapToGlobal(QPoint(100, 100));
    QPoint over = targetWidget->mapToGlobal(QPoint(40, 40));
    std::atomic<bool> moved{false};
    std::string failure;
    std::thread user([&] {
        std::string out;
        if (halvane::test::qtX11Display()->run("xdotool mousemove " + at(press) + " mousedown 1 mousemove " +
                                                   at(press + QPoint(12, 12)),
                                               10, &out) != 0)
            failure = "press: " + out;
        else if (!source->waitUntilStarted())
            failure = "the drag did not start";
        else if (!waitUntilSeen())
            failure = "the drag showed no picture";
        // Several moves over the target, as a hand makes them, then the release.
        else if (halvane::test::qtX11Display()->run("xdotool mousemove " + at(over) + " mousemove " +
                                                        at(over + QPoint(5, 5)) + " mousemove " +
                                                        at(over + QPoint(10, 10)) + " mouseup 1",
                                                    10, &out) != 0)
            failure = "drop: " + out;
        moved = true;
    });
    bool ended = halvane::test::processQtUntil([&] { return moved && !source->ended.empty(); }, 90.0);
    user.join();
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(ended) << "the drag did not end";
    EXPECT_EQ(source->ended, (std::vector<uint64_t>{kHVDragOperationCopy}));
    ASSERT_FALSE(dragged.isNull()) << "no picture under the pointer";
    const double ratio = sourceWidget->devicePixelRatioF();
    EXPECT_EQ(dragged.size(), QSize(int(24 * ratio + 0.5), int(24 * ratio + 0.5)));
    EXPECT_EQ(dragged.pixelColor(dragged.width() / 2, dragged.height() / 2), QColor(255, 0, 0));
    ASSERT_FALSE(target->calls.empty());
    EXPECT_EQ(target->calls.front(), "entered from a view");
    EXPECT_EQ(std::vector<std::string>(target->calls.end() - 3, target->calls.end()),
              (std::vector<std::string>{"prepare", "perform G-A", "conclude"}));
    from->close();
    to->close();
}
