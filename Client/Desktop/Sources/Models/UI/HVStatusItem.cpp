/*
 * Keeps an icon's image, tool tip and menu on the item and passes them to a toolkit peer that
 * exists only while the item is shown. Setters store first, so what was set without a peer reaches
 * the next one in setShown(). The status bar holds a reference to each item until
 * removeStatusItem() takes it out.
 */
#include "Client/Desktop/Sources/Models/UI/HVStatusItem.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include <algorithm>

const YClassName HVStatusItem::kClassName = "HVStatusItem";

HVStatusItem::HVStatusItem(double length) : length_(length) {}

HVStatusItem::~HVStatusItem() = default;

void* HVStatusItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVStatusItem::setImage(HVImage* image)
{
    image_ = image;
    if (peer_) peer_->setImage(image);
}

void HVStatusItem::setToolTip(const YString* toolTip)
{
    toolTip_ = HVCopyStringOrNull(toolTip);
    if (peer_) peer_->setToolTip(toolTip_.get());
}

void HVStatusItem::setMenu(HVMenu* menu)
{
    menu_ = menu;
    if (peer_) peer_->setMenu(menu);
}

void HVStatusItem::setShown(bool shown)
{
    shown_ = shown;
    if (!shown) {
        peer_.reset();
        return;
    }
    peer_ = HVUIBackend::shared()->makeStatusItemPeer(this);
    peer_->setImage(image_.get());
    peer_->setToolTip(toolTip_.get());
    peer_->setMenu(menu_.get());
}

void HVStatusItem::userClicked(bool rightButton)
{
    if (!shown_ || menu_) return;
    // The action may remove this item from the bar; keep holds the item, and with it the function
    // that is running, until the call returns.
    YSmartPtr<HVStatusItem> keep(this);
    const std::function<void()>& action = rightButton ? rightAction_ : leftAction_;
    if (action) action();
}

HVStatusBar* HVStatusBar::systemStatusBar()
{
    static HVStatusBar bar;
    return &bar;
}

YSmartPtr<HVStatusItem> HVStatusBar::statusItemWithLength(double length)
{
    YSmartPtr<HVStatusItem> item = YMake<HVStatusItem>(length);
    items_.push_back(item);
    item->setShown(true);
    return item;
}

void HVStatusBar::removeStatusItem(HVStatusItem* item)
{
    auto found = std::find_if(items_.begin(), items_.end(), [item](const YSmartPtr<HVStatusItem>& held) { return held.get() == item; });
    if (found == items_.end()) return;
    // The bar's reference may be the last one, so the item is held until setShown(false) has
    // dropped its peer.
    YSmartPtr<HVStatusItem> keep = *found;
    items_.erase(found);
    keep->setShown(false);
}
