/*
 * Builds a toolbar's items from its delegate on demand and passes changes on through the changed_
 * callback. Items point back at their toolbar without owning it, so the destructor clears that
 * pointer in case an item outlives it.
 */
#include "Client/Desktop/Sources/UI/HVToolbar.h"

#include "Client/Desktop/Sources/UI/HVStringCopy.h"

#include <algorithm>

const YClassName HVToolbarItem::kClassName = "HVToolbarItem";
const YClassName HVToolbar::kClassName = "HVToolbar";

void* HVToolbarItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVToolbarItem::setLabel(const YString* label) { label_ = HVCopyStringOrNull(label); }

void HVToolbarItem::setToolTip(const YString* toolTip)
{
    toolTip_ = HVCopyStringOrNull(toolTip);
    if (view_) view_->setToolTip(toolTip_.get());
}

void HVToolbarItem::setEnabled(bool enabled)
{
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // An item outside a toolbar has nobody to tell.
    if (toolbar_) toolbar_->setNeedsDisplay();
}

HVToolbar::~HVToolbar()
{
    for (const YSmartPtr<HVToolbarItem>& item : items_) item->setToolbar(nullptr);
}

void* HVToolbar::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVToolbar::setVisible(bool visible)
{
    if (visible_ == visible) return;
    visible_ = visible;
    setNeedsDisplay();
}

const std::vector<YSmartPtr<HVToolbarItem>>& HVToolbar::items()
{
    // Without a delegate built_ stays false, so a later call can still build once there is one.
    if (built_ || !delegate_) return items_;
    // Set before the delegate is asked, so a delegate that calls items() from its callbacks gets
    // the list so far instead of starting a second build.
    built_ = true;
    std::vector<std::string> allowed = delegate_->toolbarAllowedItemIdentifiers(this);
    for (const std::string& identifier : delegate_->toolbarDefaultItemIdentifiers(this)) {
        // A default the delegate does not allow is left out, as the toolkit would.
        if (std::find(allowed.begin(), allowed.end(), identifier) == allowed.end()) continue;
        // The flexible space is made here without asking the delegate, but must still be in its
        // allowed list.
        YSmartPtr<HVToolbarItem> item = identifier == kHVToolbarFlexibleSpaceItemIdentifier
                                            ? YMake<HVToolbarItem>(identifier)
                                            : delegate_->toolbarItemForItemIdentifier(this, identifier, true);
        if (!item) continue;
        item->setToolbar(this);
        items_.push_back(item);
    }
    return items_;
}

void HVToolbar::setNeedsDisplay()
{
    if (changed_) changed_();
}
