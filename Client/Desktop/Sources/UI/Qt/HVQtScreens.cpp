/*
 * Builds the list of screens from Qt on request and reports later changes to the application. The
 * list is read anew at each call, so the change report carries no data.
 */
#include "Client/Desktop/Sources/UI/Qt/HVQtScreens.h"

#include "Client/Desktop/Sources/UI/HVApplication.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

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
    if (primary) list.push_back(screenOf(primary));
    // The primary screen is already first in the list, so it is skipped here.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) list.push_back(screenOf(screen));
    // With no screen at all the list still gets one entry, so it is never empty.
    if (list.empty()) list.push_back(HVScreen{YRect{0, 0, 1440, 900}, YRect{0, 0, 1440, 900}});
    return HVScreenGeometry(std::move(list));
}

void HVQtScreens::watch()
{
    // Owned by the application, so a new application is watched anew.
    static QPointer<QObject> context;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without an application nothing is connected, and a later call can still do it. A live
    // context means the signals are connected already.
    if (!app || context) return;
    // The application deletes this child, which drops the connections bound to it and resets the
    // QPointer to null.
    context = new QObject(app);
    for (QScreen* screen : QGuiApplication::screens()) watchScreen(screen, context);
    QObject* owner = context;
    QObject::connect(app, &QGuiApplication::screenAdded, owner, [owner](QScreen* screen) {
        watchScreen(screen, owner);
        changed();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, owner, changed);
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, owner, changed);
}
