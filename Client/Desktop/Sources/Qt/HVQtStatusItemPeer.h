#pragma once
// A status item on Qt: a QSystemTrayIcon with the item's picture and tool tip; its menu is the
// item's menu model rendered into a QMenu that a click opens; without a menu, clicks go to the
// item (the context request as the right click).

#include "Client/Desktop/Sources/Models/UI/HVPeers.h"

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>

class HVStatusItem;

class HVQtStatusItemPeer : public HVStatusItemPeer {
public:
    explicit HVQtStatusItemPeer(HVStatusItem* item);
    ~HVQtStatusItemPeer() override;
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }

    void setImage(HVImage* image) override;
    void setToolTip(const YString* toolTip) override;
    void setMenu(HVMenu* menu) override;

private:
    HVStatusItem* item_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> menu_;
};
