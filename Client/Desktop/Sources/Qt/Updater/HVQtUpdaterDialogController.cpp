#include "Client/Desktop/Sources/Qt/Updater/HVQtUpdaterDialogController.h"

#include "Client/Desktop/Sources/Qt/HVQtStrings.h"
#include "Client/Desktop/Sources/Qt/Updater/HVQtUpdaterWindows.h"
#include "RizuDuvadudova/YClassFactory.h"

#include <QApplication>
#include <QProcess>
#include <QWidget>

const YClassName HVQtUpdaterDialogController::kClassName = "HVQtUpdaterDialogController";

HVQtUpdaterDialogController::HVQtUpdaterDialogController() = default;

void* HVQtUpdaterDialogController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YUpdaterDialogController::cast(name);
}

YObject* HVQtUpdaterDialogController::create()
{
    return new HVQtUpdaterDialogController;
}

void HVQtUpdaterDialogController::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YUpdaterUIController::kClassName,
                                                           &create, 1);
}

YSmartPtr<YUpdaterStatusWindow> HVQtUpdaterDialogController::makeStatusWindow()
{
    YSmartPtr<HVQtUpdaterStatusWindow> window = YMake<HVQtUpdaterStatusWindow>(this);
    status_ = window.get();
    return window;
}

YSmartPtr<YUpdaterInfoWindow> HVQtUpdaterDialogController::makeInfoWindow()
{
    YSmartPtr<HVQtUpdaterInfoWindow> window = YMake<HVQtUpdaterInfoWindow>(this);
    info_ = window.get();
    return window;
}

void HVQtUpdaterDialogController::activate()
{
    if (QWidget* window = QApplication::activeWindow()) window->raise();
}

void HVQtUpdaterDialogController::openInBrowser(const YString* url)
{
    // The desktop's own opener, the address one argument of it (no shell reads it), detached so
    // that no child is left to reap. Qt's platform services would not open anything on every
    // platform plugin (offscreen has none).
    if (!url) return;
    QProcess::startDetached(QStringLiteral("xdg-open"), {qString(url)});
}
