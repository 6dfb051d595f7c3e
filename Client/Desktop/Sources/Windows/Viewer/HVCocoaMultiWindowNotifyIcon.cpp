/*
 * Mirrors one remote notification icon as a status bar item and turns clicks on it into remote
 * pointer and click messages. updateNotifyIcon runs at construction and again when the viewer
 * reports a change; it makes, repaints or removes the item, depending on whether the remote icon
 * yields a picture. Clicks come back through callbacks that capture this, so the item has to be
 * gone before the object is.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowNotifyIcon.h"

#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowController.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowViewer.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <cmath>

const YClassName HVCocoaMultiWindowNotifyIcon::kClassName = "HVCocoaMultiWindowNotifyIcon";

HVCocoaMultiWindowNotifyIcon::HVCocoaMultiWindowNotifyIcon(HVNotifyIcon* icon, HVCocoaMultiWindowViewer* viewer)
    : notifyIcon_(icon), viewer_(viewer)
{
    updateNotifyIcon();
}

HVCocoaMultiWindowNotifyIcon::~HVCocoaMultiWindowNotifyIcon() { removeStatusItem(); }

void* HVCocoaMultiWindowNotifyIcon::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVCocoaMultiWindowNotifyIcon::removeStatusItem()
{
    if (!statusItem_) return;
    // Another holder may keep the item alive; without its callbacks it can no longer reach this
    // object.
    statusItem_->setAction(nullptr);
    statusItem_->setRightClickAction(nullptr);
    HVStatusBar::systemStatusBar()->removeStatusItem(statusItem_.get());
    statusItem_ = nullptr;
}

void HVCocoaMultiWindowNotifyIcon::updateNotifyIcon()
{
    YSmartPtr<YBitmap> bitmap = notifyIcon_->image();
    YSmartPtr<HVImage> image = bitmap ? convertNotifyIcon(bitmap.get()) : nullptr;
    if (!image) {
        removeStatusItem();
        return;
    }
    // An existing item keeps its callbacks, so a later picture only replaces the image.
    if (!statusItem_) {
        statusItem_ = HVStatusBar::systemStatusBar()->statusItemWithLength(double(kIconSize));
        statusItem_->setAction([this] { leftClick(); });
        statusItem_->setRightClickAction([this] { rightClick(); });
    }
    statusItem_->setImage(image.get());
}

YSmartPtr<HVImage> HVCocoaMultiWindowNotifyIcon::convertNotifyIcon(YBitmap* bitmap)
{
    YSmartPtr<YBitmap> scaled = HVCocoaMultiWindowViewer::scaledBitmap(bitmap, YIntSize{kIconSize, kIconSize});
    return scaled ? HVImage::imageWithBitmap(scaled.get(), YSize{double(kIconSize), double(kIconSize)}) : nullptr;
}

void HVCocoaMultiWindowNotifyIcon::sendPushAction(int32_t action)
{
    if (!viewer_) return;
    // Keeps the viewer alive through the three calls below, should one of them lead to its
    // release.
    YSmartPtr<HVCocoaMultiWindowViewer> viewer(viewer_);
    // Local points: the remote desktop's notification area is not scaled with its windows.
    const YIntPoint point = HVCocoaMultiWindowController::remotePoint(
        HVUIBackend::shared()->mouseLocation(), HVUIBackend::shared()->screens().mainScreenHeight(),
        HVCocoaMultiWindowController::kMenuBarHeight, 1.0f);
    viewer->bringToFront();
    // Mask 0 presses nothing and also resets the viewer's stored button mask. With a 900 point
    // screen and a menu bar height of 0, a pointer at (1200, 890) is sent as (1200, 10).
    viewer->sendPointer(0, point.x, point.y);
    viewer->sendNotifyIconAction(notifyIcon_.get(), action);
}
