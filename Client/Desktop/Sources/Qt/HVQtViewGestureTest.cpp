// The touchpad's gestures on Qt reach a view in AppKit's terms: Qt's pinch and rotation, framed
// by a begin and an end that do not name them, become magnify and rotate events with the phases
// began, changed and ended; a smart zoom and swipes in the four directions come as one event
// each; pans stay with the wheel, and an end with no gesture under way ends nothing. Sent as Qt's native gesture events to a view's widget, on
// both kinds of view widget (the OpenGL view's is built on the same input).

#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One line for each gesture event the view gets: its kind, phase, subtype, the values it carries
// and its place in the window.
std::string qtGestureLine(const char* kind, const HVEvent& event)
{
    char line[160];
    std::snprintf(line, sizeof line, "%s phase %u subtype %d mag %.2f rot %.1f swipe %.0f,%.0f at %.0f,%.0f", kind,
                  unsigned(event.phase), int(event.subtype), event.magnification, event.rotation, event.swipeDeltaX,
                  event.swipeDeltaY, event.locationInWindow.x, event.locationInWindow.y);
    return line;
}

template <class Base> class QtGestureView : public Base {
public:
    explicit QtGestureView(YRect frame) : Base(frame) {}
    void magnifyWithEvent(const HVEvent& event) override { lines.push_back(qtGestureLine("magnify", event)); }
    void rotateWithEvent(const HVEvent& event) override { lines.push_back(qtGestureLine("rotate", event)); }
    void swipeWithEvent(const HVEvent& event) override { lines.push_back(qtGestureLine("swipe", event)); }
    void smartMagnifyWithEvent(const HVEvent& event) override { lines.push_back(qtGestureLine("smartMagnify", event)); }
    void scrollWheel(const HVEvent&) override { lines.push_back("wheel"); }
    std::vector<std::string> lines;
};

// The gesture at (30, 40) from the widget's top-left corner.
void qtSendGesture(QWidget* widget, Qt::NativeGestureType type, double value)
{
    const QPointF local(30, 40);
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, local, local, widget->mapToGlobal(local),
                              value, QPointF());
    QApplication::sendEvent(widget, &event);
}

template <class View> std::vector<std::string> qtGesturesThrough()
{
    // A view of 200 x 100 at the window's bottom-left corner: (30, 40) from its top is (30, 60).
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 100, 200, 100});
    YSmartPtr<View> view = YMake<View>(YRect{0, 0, 200, 100});
    window->contentView()->addSubview(view.get());
    window->makeKeyAndOrderFront();
    QWidget* widget = HVQtBackend::widgetOf(view.get());
    halvane::test::processQtUntil([&] { return widget && widget->isVisible(); });
    for (auto [type, value] : std::vector<std::pair<Qt::NativeGestureType, double>>{
             {Qt::BeginNativeGesture, 0}, {Qt::ZoomNativeGesture, 0.25}, {Qt::ZoomNativeGesture, -0.5},
             {Qt::EndNativeGesture, 0}, {Qt::BeginNativeGesture, 0}, {Qt::RotateNativeGesture, 12.5},
             {Qt::EndNativeGesture, 0}, {Qt::SmartZoomNativeGesture, 1}, {Qt::SwipeNativeGesture, 0},
             {Qt::SwipeNativeGesture, 90}, {Qt::SwipeNativeGesture, 180}, {Qt::SwipeNativeGesture, 270},
             {Qt::PanNativeGesture, 3}, {Qt::EndNativeGesture, 0}})
        qtSendGesture(widget, type, value);
    std::vector<std::string> lines = view->lines;
    window->close();
    return lines;
}

} // namespace

TEST(QtViewGestures, PinchesRotationsSmartZoomsAndSwipesReachTheViewInAppKitsTerms)
{
    halvane::test::ensureQtApplication();
    HVUIBackend::setShared(nullptr);
    const std::vector<std::string> expected = {
        "magnify phase 1 subtype 8 mag 0.00 rot 0.0 swipe 0,0 at 30,60",
        "magnify phase 4 subtype 8 mag 0.25 rot 0.0 swipe 0,0 at 30,60",
        "magnify phase 4 subtype 8 mag -0.50 rot 0.0 swipe 0,0 at 30,60",
        "magnify phase 8 subtype 8 mag 0.00 rot 0.0 swipe 0,0 at 30,60",
        "rotate phase 1 subtype 5 mag 0.00 rot 0.0 swipe 0,0 at 30,60",
        "rotate phase 4 subtype 5 mag 0.00 rot 12.5 swipe 0,0 at 30,60",
        "rotate phase 8 subtype 5 mag 0.00 rot 0.0 swipe 0,0 at 30,60",
        "smartMagnify phase 0 subtype 0 mag 0.00 rot 0.0 swipe 0,0 at 30,60",
        "swipe phase 0 subtype 16 mag 0.00 rot 0.0 swipe -1,0 at 30,60",
        "swipe phase 0 subtype 16 mag 0.00 rot 0.0 swipe 0,1 at 30,60",
        "swipe phase 0 subtype 16 mag 0.00 rot 0.0 swipe 1,0 at 30,60",
        "swipe phase 0 subtype 16 mag 0.00 rot 0.0 swipe 0,-1 at 30,60",
    };
    EXPECT_EQ(qtGesturesThrough<QtGestureView<HVView>>(), expected);
    EXPECT_EQ(qtGesturesThrough<QtGestureView<HVOpenGLView>>(), expected);
    HVUIBackend::setShared(nullptr);
}
