/*
 * Settles dark or light from two sources, the portal's last answer and the palette's window
 * colour. Startup, palette changes, portal replies and portal signals all end in decide(), which
 * recomputes from the shared portalScheme, so a late reply simply decides once more.
 */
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

// What the portal said last (nothing until it answers).
HVQtPortalSettings::ColorScheme portalScheme;
// A count and not a flag, since update() can run again before an earlier reply has come.
int portalQuestions = 0;

void decide()
{
    HVAppearance::setDark(HVAppearance::darkFor(portalScheme.answered, portalScheme.value, paletteLightness()));
}

void heard(HVQtPortalSettings::ColorScheme scheme)
{
    portalScheme = scheme;
    decide();
}

// A child of the application, gone with it.
QPointer<HVQtPortalSettings> portal;

HVQtPortalSettings* ensurePortal()
{
    // The pointer clears itself when the application deletes the object. Without an application
    // this returns null and update() stops after deciding by what is known.
    if (!portal && qApp) {
        portal = new HVQtPortalSettings(QDBusConnection::sessionBus());
        portal->setParent(qApp);
        // Subscribed before the first read, so that no change falls between the two.
        portal->listen(heard);
    }
    return portal;
}

class PaletteWatcher : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) HVQtAppearance::update();
        // False passes the event on to its normal handling.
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
    }
    update();
}

void HVQtAppearance::update()
{
    decide();
    HVQtPortalSettings* settings = ensurePortal();
    if (!settings) return;
    ++portalQuestions;
    settings->readColorScheme([](HVQtPortalSettings::ColorScheme scheme) {
        --portalQuestions;
        heard(scheme);
    });
}

bool HVQtAppearance::isAskingPortal() { return portalQuestions > 0; }
