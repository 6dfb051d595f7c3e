/*
 * Decides whether the application looks dark. update() gathers the portal's answer and the
 * lightness of the palette's window colour and leaves the choice to HVAppearance::darkFor; start()
 * adds an event filter that runs update() again on a palette change.
 */
#include "Client/Desktop/Sources/UI/Qt/HVQtAppearance.h"

#include "Client/Desktop/Sources/UI/HVAppearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QObject>
#include <QPalette>

namespace {

// The longest the calling thread is held up waiting for the portal's reply.
constexpr int kPortalTimeoutMilliseconds = 500;

// The portal's answer: whether it answered, and the scheme when it was a number.
bool readPortal(std::optional<uint32_t>* scheme)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                       "org.freedesktop.portal.Settings", "Read");
    call << QString("org.freedesktop.appearance") << QString("color-scheme");
    QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMilliseconds);
    // An error, a timeout and an empty reply all count as no answer.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // The value comes wrapped in one or two variants.
    QVariant value = reply.arguments().first();
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    uint number = value.toUInt(&ok);
    // A value that is not a number still returns true with the scheme left unset, so the caller
    // can tell it from silence.
    if (ok) *scheme = number;
    return true;
}

class PaletteWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application sees events for other objects too, hence the test of
        // watched.
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) HVQtAppearance::update();
        return false;
    }
};

} // namespace

void HVQtAppearance::start()
{
    static PaletteWatcher* watcher = nullptr;
    // A call before the application exists installs nothing, and a later one still can.
    if (!watcher && qApp) {
        watcher = new PaletteWatcher;
        watcher->setParent(qApp);
        qApp->installEventFilter(watcher);
    }
    update();
}

void HVQtAppearance::update()
{
    std::optional<uint32_t> scheme;
    bool answered = readPortal(&scheme);
    double lightness = QGuiApplication::palette().color(QPalette::Window).lightnessF();
    HVAppearance::setDark(HVAppearance::darkFor(answered, scheme, lightness));
}
