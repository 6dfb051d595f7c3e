#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtPortalSettings.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPalette>
#include <QPointer>

namespace {

double paletteLightness() { return QGuiApplication::palette().color(QPalette::Window).lightnessF(); }

void decide(HVQtPortalSettings::ColorScheme scheme)
{
    HVAppearance::setDark(HVAppearance::darkFor(scheme.answered, scheme.value, paletteLightness()));
}

// A child of the application, gone with it.
QPointer<HVQtPortalSettings> portal;

class PaletteWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) HVQtAppearance::update();
        return false;
    }
};

} // namespace

void HVQtAppearance::start()
{
    static PaletteWatcher* watcher = nullptr;
    if (!watcher && qApp) {
        watcher = new PaletteWatcher;
        watcher->setParent(qApp);
        qApp->installEventFilter(watcher);
        portal = new HVQtPortalSettings(QDBusConnection::sessionBus());
        portal->setParent(qApp);
        // Subscribed before the first read, so that no change falls between the two.
        portal->listen(decide);
    }
    update();
}

void HVQtAppearance::update()
{
    decide(portal ? portal->readColorScheme() : HVQtPortalSettings(QDBusConnection::sessionBus()).readColorScheme());
}
