/*
 * Turns Qt's screens into the application's own geometry value, relays Qt's screen signals to the
 * shared application object and finds the screen that windows belong on. geometry() asks Qt anew
 * at each call and keeps nothing between calls. watch() needs the application object to exist
 * already. The two window functions share one helper, which yields the main window's widget only
 * while it is visible.
 */
#include "Client/Desktop/Sources/Qt/HVQtScreens.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

YRect yRect(const QRect& rect) { return YRect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())}; }

HVScreen screenOf(const QScreen* screen)
{
    return HVScreen{yRect(screen->geometry()), yRect(screen->availableGeometry()), screen->devicePixelRatio()};
}

void changed() { HVApplication::shared()->screenParametersChanged(); }

void watchScreen(QScreen* screen, QObject* context)
{
    QObject::connect(screen, &QScreen::geometryChanged, context, changed);
    QObject::connect(screen, &QScreen::availableGeometryChanged, context, changed);
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, context, changed);
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, context, changed);
}

} // namespace

HVScreenGeometry HVQtScreens::geometry()
{
    std::vector<HVScreen> list;
    QScreen* primary = QGuiApplication::primaryScreen();
    // The primary screen goes in first and the loop skips it, so it leads the list without
    // appearing twice.
    if (primary) list.push_back(screenOf(primary));
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) list.push_back(screenOf(screen));
    // The list handed on always has at least one screen, even when Qt reports none.
    if (list.empty()) list.push_back(HVScreen{YRect{0, 0, 1440, 900}, YRect{0, 0, 1440, 900}});
    return HVScreenGeometry(std::move(list));
}

void HVQtScreens::watch()
{
    // Owned by the application, so a new application is watched anew.
    static QPointer<QObject> context;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without an application nothing is stored, so a later call can still connect. Once the
    // context exists, further calls return here and no signal is connected twice.
    if (!app || context) return;
    context = new QObject(app);
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen, context);
    QObject* owner = context;
    // A screen added later needs its own connections. The owner is both the captured pointer and
    // the connection's context, so the lambda cannot run after the owner is gone.
    QObject::connect(app, &QGuiApplication::screenAdded, owner, [owner](QScreen* screen) {
        watchScreen(screen, owner);
        changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, owner, changed);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, owner, changed);
}

namespace {

QWidget* shownMainWindowWidget()
{
    HVUIWindow* main = HVApplication::shared()->mainWindow();
    QWidget* widget = main ? HVQtBackend::widgetOf(main) : nullptr;
    return widget && widget->isVisible() ? widget : nullptr;
}

} // namespace

QScreen* HVQtScreens::mainWindowScreen()
{
    QWidget* main = shownMainWindowWidget();
    QScreen* screen = nullptr;
    if (main) {
        // The screen with the largest part of the frame, as the window manager counts it.
        const QRect frame = main->frameGeometry();
        // Starting at 0 with a strict comparison leaves the screen null when the frame touches
        // none, and the first of two equal screens wins. A 1000 x 500 frame with 600 columns on
        // one screen and 400 on the next compares 300000 with 200000, and the first is chosen.
        int best = 0;
        for (QScreen* candidate : QGuiApplication::screens()) {
            const QRect common = candidate->geometry().intersected(frame);
            const int area = common.isEmpty() ? 0 : common.width() * common.height();
            if (area > best) {
                best = area;
                screen = candidate;
            }
        }
    }
    return screen ? screen : QGuiApplication::primaryScreen();
}

void HVQtScreens::placeOverMainWindow(QWidget* dialog)
{
    QWidget* main = shownMainWindowWidget();
    // The main window must not become its own transient parent, and a dialog with a parent widget
    // is left as it is.
    if (!dialog || !main || main == dialog || dialog->parentWidget()) return;
    QWindow* parent = main->windowHandle();
    // Asking for the id makes Qt create the native window; before that, a dialog not yet shown has
    // no window handle.
    dialog->winId();
    QWindow* handle = dialog->windowHandle();
    if (!parent || !handle) return;
    handle->setTransientParent(parent);
    handle->setScreen(parent->screen());
}
