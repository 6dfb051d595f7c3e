#pragma once
// A remote notification-area icon as a tray icon in multi-window mode. A left or a right click
// on it first activates the program, moves the remote pointer to the click's place and then
// clicks the remote icon with the same button, so the remote program reacts as it would on the
// remote desktop. An icon without a picture has no tray icon until a later change brings one.
//
// Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVStatusItem.h"
#include "Engine/RemoteConnection/Windows/HVNotifyIcon.h"
#include "RizuDuvadudova/YObject.h"

class HVCocoaMultiWindowViewer;
class HVImage;
class YBitmap;

class HVCocoaMultiWindowNotifyIcon : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Points of the tray icon's picture, each way.
    static constexpr int64_t kIconSize = 16;
    // Actions of sendPushAction.
    static constexpr int32_t kActionLeft = 0;
    static constexpr int32_t kActionRight = 1;

    // The viewer is not retained.
    HVCocoaMultiWindowNotifyIcon(HVNotifyIcon* icon, HVCocoaMultiWindowViewer* viewer);
    ~HVCocoaMultiWindowNotifyIcon() override;
    void* cast(YClassName name) const override;

    void updateNotifyIcon();
    // The picture at 16 by 16 points, scaled smoothly; null without a readable bitmap.
    static YSmartPtr<HVImage> convertNotifyIcon(YBitmap* bitmap);
    void leftClick() { sendPushAction(kActionLeft); }
    void rightClick() { sendPushAction(kActionRight); }
    void sendPushAction(int32_t action);
    // The viewer went: clicks send nothing any more.
    void detachViewer() { viewer_ = nullptr; }

    HVNotifyIcon* notifyIcon() const { return notifyIcon_.get(); }
    HVStatusItem* statusItem() const { return statusItem_.get(); }

private:
    void removeStatusItem();

    YSmartPtr<HVNotifyIcon> notifyIcon_;
    YSmartPtr<HVStatusItem> statusItem_;
    HVCocoaMultiWindowViewer* viewer_;
};
