/*
 * Shows a status item as a tray icon and routes its activations. While a menu is set, a plain
 * click pops it up and the item hears nothing; without one, both kinds of click go to the item.
 */
#include "Client/Desktop/Sources/Qt/HVQtStatusItemPeer.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVStatusItem.h"
#include "Client/Desktop/Sources/Qt/HVQtImage.h"
#include "Client/Desktop/Sources/Qt/HVQtMenuRenderer.h"
#include "Client/Desktop/Sources/Qt/HVQtStrings.h"

#include <QCursor>
#include <QIcon>
#include <QPixmap>

HVQtStatusItemPeer::HVQtStatusItemPeer(HVStatusItem* item) : item_(item), tray_(std::make_unique<QSystemTrayIcon>())
{
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (menu_) {
            // The context request needs no handling here, as the tray icon opens its context menu
            // itself.
            if (reason == QSystemTrayIcon::Trigger) menu_->popup(QCursor::pos());
            return;
        }
        if (reason == QSystemTrayIcon::Trigger) item_->userClicked(false);
        if (reason == QSystemTrayIcon::Context) item_->userClicked(true);
    });
    tray_->show();
}

HVQtStatusItemPeer::~HVQtStatusItemPeer()
{
    // Members are destroyed in reverse order, so the menu goes before the tray icon, which must
    // let go of it first.
    tray_->hide();
    tray_->setContextMenu(nullptr);
}

void HVQtStatusItemPeer::setImage(HVImage* image)
{
    QImage pixels = HVQtImage(image);
    tray_->setIcon(pixels.isNull() ? QIcon() : QIcon(QPixmap::fromImage(pixels)));
}

void HVQtStatusItemPeer::setToolTip(const YString* toolTip) { tray_->setToolTip(toolTip ? qString(toolTip) : QString()); }

void HVQtStatusItemPeer::setMenu(HVMenu* menu)
{
    // The tray icon does not own its menu, so it is detached before the old one is deleted. A null
    // menu stops after that, and clicks reach the item again.
    tray_->setContextMenu(nullptr);
    menu_.reset();
    if (!menu) return;
    menu_ = std::make_unique<QMenu>();
    // The renderer is the menu's child and goes with it.
    new HVQtMenuRenderer(menu, menu_.get(), [] { return HVApplication::shared()->firstResponderOfKeyWindow(); });
    tray_->setContextMenu(menu_.get());
}
