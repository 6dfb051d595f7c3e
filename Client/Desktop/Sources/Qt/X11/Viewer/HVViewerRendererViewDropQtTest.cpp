// Files dropped onto the viewer of a session with the Apple server's drag and drop, on Qt under
// Xvfb with openbox: xdotool drags from a view of a second window of the program, which offers
// the files as a URI list, onto the remote screen; the files reach the drag's clipboard as local
// files, the moves go out as a held left button and the drop releases it. Dragged out of the
// view, the content the session reports goes on as Qt's drag under the information icon.

#include "Client/Desktop/Sources/Qt/X11/Viewer/HVViewerWindowQtFixture.h"

#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/UI/HVDraggingSource.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"

#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

using halvane::test::processQtUntil;
using halvane::test::ViewerWindowQt;

namespace {

// On its first drag it offers two files as a URI list and starts the drag; it says when it has.
class FileDragSourceView : public HVView, public HVDraggingSource {
public:
    using HVView::HVView;
    void mouseDragged(const HVEvent&) override
    {
        if (dragging_) return;
        dragging_ = true;
        {
            std::lock_guard<std::mutex> lock(mutex);
            started = true;
        }
        changed.notify_all();
        const std::string list = "file:///tmp/report.pdf\r\nfile:///tmp/caf%C3%A9%20notes.txt\r\n";
        YSmartPtr<YString> type = YString::stringWithUTF8String(HVClipboard::kFileURLType);
        YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
        pasteboard->declareTypes(YArray::arrayWithObject(type.get()).get(), this);
        pasteboard->setData(YData::dataWithBytes(list.data(), list.size()).get(), type.get());
        beginDraggingSession(this);
    }
    uint64_t draggingSourceOperationMask(bool) override { return kHVDragOperationCopy | kHVDragOperationGeneric; }
    void draggingEnded(uint64_t operation) override
    {
        dragging_ = false;
        ended.push_back(operation);
    }
    bool waitUntilStarted()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return started; });
    }

    std::vector<uint64_t> ended;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;

private:
    bool dragging_ = false;
};

std::string at(QPoint point) { return std::to_string(point.x()) + " " + std::to_string(point.y()); }

using ViewerDropQt = ViewerWindowQt;

} // namespace

TEST_F(ViewerDropQt, FilesDroppedFromASecondWindowReachTheDragAsFiles)
{
    ASSERT_NO_FATAL_FAILURE(open(1024, 768));
    delegate->session->offersAppleDrag = true;
    delegate->pointer.clear();

    YSmartPtr<HVUIWindow> other = YMake<HVUIWindow>(YRect{1200, 700, 240, 200});
    auto source = YMake<FileDragSourceView>(YRect{0, 0, 240, 200});
    other->contentView()->addSubview(source.get());
    other->makeKeyAndOrderFront();
    QWidget* sourceWidget = HVQtBackend::widgetOf(source.get());
    ASSERT_TRUE(processQtUntil([&] { return sourceWidget->window()->windowHandle()->isExposed(); }, 30.0));

    const QPoint press = sourceWidget->mapToGlobal(QPoint(120, 100));
    const QPoint over = viewWidget()->mapToGlobal(QPoint(viewWidget()->width() / 2, viewWidget()->height() / 2));
    halvane::test::LogCapture log;
    std::atomic<bool> done{false};
    std::string failure;
    std::thread user([&] {
        std::string out;
        if (halvane::test::qtX11Display()->run("xdotool mousemove " + at(press) + " mousedown 1 mousemove " +
                                                   at(press + QPoint(12, 12)),
                                               20, &out) != 0)
            failure = "press: " + out;
        else if (!source->waitUntilStarted())
            failure = "the drag did not start";
        else if (halvane::test::qtX11Display()->run("xdotool mousemove " + at(over) + " mousemove " + at(over + QPoint(6, 6)) +
                                                        " mousemove " + at(over + QPoint(12, 12)) + " mouseup 1",
                                                    20, &out) != 0)
            failure = "drop: " + out;
        done = true;
    });
    const bool ended = processQtUntil([&] { return done && !source->ended.empty(); }, 60.0);
    user.join();
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(ended) << "the drag did not end";
    std::string lines;
    for (const halvane::test::LogRecord& record : log.records()) lines += record.tag + ": " + record.message + "\n";
    EXPECT_NE(source->ended.front(), kHVDragOperationNone) << lines;

    HVClipboard* clipboard = delegate->session->drag->clipboard();
    YSmartPtr<YMutableArray> paths = clipboard->filePaths();
    ASSERT_EQ(paths->count(), 2u);
    EXPECT_EQ(std::string(YCastPtr<YString>(paths->objectAtIndex(0))->UTF8String()), "/tmp/report.pdf");
    EXPECT_EQ(std::string(YCastPtr<YString>(paths->objectAtIndex(1))->UTF8String()), "/tmp/café notes.txt");
    EXPECT_NE(std::find(delegate->session->calls.begin(), delegate->session->calls.end(), "drop"),
              delegate->session->calls.end());
    // The forced events: the held button at each move, then the release at the last place.
    std::vector<std::string> forced;
    for (const std::string& event : delegate->pointer)
        if (event.size() > 7 && event.compare(event.size() - 7, 7, " forced") == 0) forced.push_back(event);
    ASSERT_GE(forced.size(), 2u);
    const std::string held = forced[forced.size() - 2];
    EXPECT_EQ(held.substr(0, 2), "1 ");
    EXPECT_EQ(forced.back(), "0" + held.substr(1));
    other->close();
}

TEST_F(ViewerDropQt, ContentDraggedOutWithoutAnImageShowsTheInformationIcon)
{
    offersAppleDrag = true;
    ASSERT_NO_FATAL_FAILURE(open(1024, 768));
    delegate->pointer.clear();
    const QPoint press = viewWidget()->mapToGlobal(QPoint(viewWidget()->width() / 2, viewWidget()->height() / 2));
    const QPoint outside = viewWidget()->window()->mapToGlobal(QPoint(viewWidget()->window()->width() + 60, 40));

    // Qt's drag runs its own loop; a timer there sees the drag and its picture.
    std::mutex mutex;
    std::condition_variable changed;
    bool dragging = false;
    QImage dragged;
    QString text;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* drag = viewWidget()->findChild<QDrag*>();
        if (!drag || !dragged.isNull()) return;
        dragged = drag->pixmap().toImage();
        if (drag->mimeData()) text = drag->mimeData()->text();
        {
            std::lock_guard<std::mutex> lock(mutex);
            dragging = true;
        }
        changed.notify_all();
    });
    look.start(20);
    std::atomic<bool> pressed{false}, done{false};
    std::string failure;
    std::thread user([&] {
        std::string out;
        if (halvane::test::qtX11Display()->run("xdotool mousemove " + at(press) + " mousedown 1 mousemove " +
                                                   at(press + QPoint(12, 0)) + " mousemove " + at(outside) +
                                                   " mousemove " + at(outside + QPoint(8, 0)),
                                               20, &out) != 0)
            failure = "press: " + out;
        pressed = true;
        // The content can arrive before the moves outside were handled (the toolkit may also fold
        // them into one, which only marks the pointer as out): the hand goes on moving outside,
        // a pixel a second, as a user's does, until the drag starts.
        for (int second = 0; failure.empty() && second < 30; ++second) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (changed.wait_for(lock, std::chrono::seconds(1), [&] { return dragging; })) break;
            }
            if (second == 29) failure = "the drag did not start";
            else halvane::test::qtX11Display()->run("xdotool mousemove " + at(outside + QPoint(9 + second, 0)), 20, &out);
        }
        if (halvane::test::qtX11Display()->run("xdotool mousemove " + at(outside + QPoint(20, 10)) + " mouseup 1", 20, &out) != 0 &&
            failure.empty())
            failure = "release: " + out;
        done = true;
    });
    ASSERT_TRUE(processQtUntil([&] { return pressed.load(); }, 30.0));
    // The pointer left the view with the button held; now the server's content arrives.
    ASSERT_TRUE(processQtUntil([&] {
        return std::count_if(delegate->pointer.begin(), delegate->pointer.end(),
                             [](const std::string& event) { return event.substr(0, 2) == "1 "; }) > 0;
    }, 30.0));
    halvane::test::LogCapture log;
    delegate->session->drag->clipboard()->setText(YStr("from the Mac").get());
    delegate->session->raiseDragDataReceived();
    const bool ended = processQtUntil([&] { return done && log.contains("ViewerOpenGLView", kYLogLevelDebug,
                                                                          "DRAG OUT: Cocoa dragging session ended."); },
                                      60.0);
    user.join();
    ASSERT_EQ(failure, "");
    ASSERT_TRUE(ended) << "the drag did not end";
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "setting default drag image."));
    EXPECT_EQ(text, QString("from the Mac"));
    ASSERT_FALSE(dragged.isNull()) << "no picture under the pointer";
    const double ratio = viewWidget()->devicePixelRatioF();
    EXPECT_EQ(dragged.size(), QSize(int(32 * ratio + 0.5), int(32 * ratio + 0.5)));
    // The disc's blue below the dot of the "i", left of its stem.
    const QColor blue = dragged.pixelColor(int(8 * ratio), dragged.height() / 2);
    EXPECT_GT(blue.blue(), 200);
    EXPECT_LT(blue.red(), 100);
    ASSERT_FALSE(delegate->pointer.empty());
    EXPECT_EQ(delegate->pointer.back().substr(0, 2), "0 ");
    EXPECT_EQ(delegate->pointer.back().substr(delegate->pointer.back().size() - 7), " forced");
}
