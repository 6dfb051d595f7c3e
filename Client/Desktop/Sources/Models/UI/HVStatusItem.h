#pragma once
// The status item role: an icon in the desktop's status area (AppKit's status bar on the right of
// the menu bar; a tray icon here) with a tool tip, an optional menu the click opens, and actions
// for a left and a right click when it has no menu. The system status bar makes and removes
// them; an item removed from it is gone from the screen even while someone still holds it.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "RizuDuvadudova/YObject.h"

#include <functional>
#include <memory>
#include <vector>

class HVStatusItemPeer;

class HVStatusItem : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVStatusItem(double length);
    ~HVStatusItem() override;
    void* cast(YClassName name) const override;

    double length() const { return length_; }
    HVImage* image() const { return image_.get(); }
    void setImage(HVImage* image);
    void setToolTip(const YString* toolTip);
    HVMenu* menu() const { return menu_.get(); }
    void setMenu(HVMenu* menu);
    bool highlightMode() const { return highlightMode_; }
    void setHighlightMode(bool on) { highlightMode_ = on; }
    void setAction(std::function<void()> action) { leftAction_ = std::move(action); }
    void setRightClickAction(std::function<void()> action) { rightAction_ = std::move(action); }
    bool isInStatusBar() const { return shown_; }
    // The toolkit's half while the item is in the status bar.
    HVStatusItemPeer* peer() const { return peer_.get(); }

    // From the toolkit: a click on the icon (the menu opens instead when there is one).
    void userClicked(bool rightButton);

private:
    friend class HVStatusBar;
    void setShown(bool shown);

    double length_;
    YSmartPtr<HVImage> image_;
    YSmartPtr<YString> toolTip_;
    YSmartPtr<HVMenu> menu_;
    bool highlightMode_ = false;
    bool shown_ = false;
    std::function<void()> leftAction_;
    std::function<void()> rightAction_;
    std::unique_ptr<HVStatusItemPeer> peer_;
};

class HVStatusBar {
public:
    static HVStatusBar* systemStatusBar();
    YSmartPtr<HVStatusItem> statusItemWithLength(double length);
    void removeStatusItem(HVStatusItem* item);
    const std::vector<YSmartPtr<HVStatusItem>>& items() const { return items_; }

private:
    std::vector<YSmartPtr<HVStatusItem>> items_;
};
