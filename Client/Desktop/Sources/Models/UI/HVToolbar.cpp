/*
 * Builds the row of items lazily: items() asks the delegate for it on first use, and the editing
 * methods call items() first so that they change a built row. Each edit that goes through ends in
 * changed(), which saves the identifiers when autosaving is on and then calls the window's
 * observer. Items point back to their toolbar without owning it; the pointer is set when the
 * toolbar makes them and cleared when they leave or the toolbar is destroyed.
 */
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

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
    // Reaches the view the item has at this moment; one set later is not given the tip by setView.
    if (view_) view_->setToolTip(toolTip_.get());
}

void HVToolbarItem::setEnabled(bool enabled)
{
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (toolbar_) toolbar_->setNeedsDisplay();
}

HVToolbar::~HVToolbar()
{
    // Others may still hold an item after the toolbar is gone, and its setEnabled would then call
    // through a dangling pointer.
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

YSmartPtr<HVToolbarItem> HVToolbar::makeItem(const std::string& identifier, const std::vector<std::string>& allowed)
{
    // An identifier the delegate does not allow is left out, as the toolkit would.
    if (std::find(allowed.begin(), allowed.end(), identifier) == allowed.end()) return nullptr;
    // Both kinds of space are made here; other identifiers go to the delegate, which may return
    // null. Callers make sure there is a delegate.
    YSmartPtr<HVToolbarItem> item =
        identifier == kHVToolbarFlexibleSpaceItemIdentifier || identifier == kHVToolbarSpaceItemIdentifier
            ? YMake<HVToolbarItem>(identifier)
            : delegate_->toolbarItemForItemIdentifier(this, identifier, true);
    if (item) item->setToolbar(this);
    return item;
}

bool HVToolbar::holds(const std::string& identifier) const
{
    // Spaces may repeat; any other item shows its one control once.
    if (identifier == kHVToolbarFlexibleSpaceItemIdentifier || identifier == kHVToolbarSpaceItemIdentifier) return false;
    return std::any_of(items_.begin(), items_.end(),
                       [&](const YSmartPtr<HVToolbarItem>& item) { return item->identifier() == identifier; });
}

// Appends to items_ as it goes, so holds() also sees items added earlier in the same run: with
// eachControlOnce, a list naming one control twice yields it once, while repeated spaces all stay.
void HVToolbar::build(const std::vector<std::string>& identifiers, bool eachControlOnce)
{
    std::vector<std::string> allowed = delegate_->toolbarAllowedItemIdentifiers(this);
    for (const std::string& identifier : identifiers)
        if (!eachControlOnce || !holds(identifier))
            if (YSmartPtr<HVToolbarItem> item = makeItem(identifier, allowed)) items_.push_back(item);
}

const std::vector<YSmartPtr<HVToolbarItem>>& HVToolbar::items()
{
    // Without a delegate the row is not marked as built, so a delegate set later still gets to
    // fill it.
    if (built_ || !delegate_) return items_;
    // Set before the delegate is called: if it asks for the items while making one, it gets the
    // row so far instead of starting a second build.
    built_ = true;
    std::vector<std::string> saved = autosavesConfiguration_ ? savedIdentifiers() : std::vector<std::string>();
    // An empty saved list counts as nothing saved, so a row the user emptied comes back with the
    // defaults.
    if (saved.empty())
        build(delegate_->toolbarDefaultItemIdentifiers(this), false);
    else
        build(saved, true);
    return items_;
}

std::vector<std::string> HVToolbar::itemIdentifiers()
{
    std::vector<std::string> identifiers;
    for (const YSmartPtr<HVToolbarItem>& item : items()) identifiers.push_back(item->identifier());
    return identifiers;
}

void HVToolbar::insertItemWithIdentifier(const std::string& identifier, size_t index)
{
    if (!delegate_) return;
    items();
    if (holds(identifier)) return;
    YSmartPtr<HVToolbarItem> item = makeItem(identifier, delegate_->toolbarAllowedItemIdentifiers(this));
    if (!item) return;
    // The index is clamped to the row's size, since inserting beyond end() is undefined.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), item);
    changed();
}

void HVToolbar::removeItemAtIndex(size_t index)
{
    items();
    if (index >= items_.size()) return;
    // Keeps the item alive past the erase, so the delegate can still be handed it.
    YSmartPtr<HVToolbarItem> item = items_[index];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    item->setToolbar(nullptr);
    if (delegate_) delegate_->toolbarDidRemoveItem(this, item.get());
    changed();
}

void HVToolbar::moveItem(size_t from, size_t to)
{
    items();
    if (from >= items_.size() || from == to) return;
    YSmartPtr<HVToolbarItem> item = items_[from];
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(from));
    // The target index applies to the row after the item was taken out: moving 0 to 2 in A B C
    // gives B C A, and 0 to 1 gives B A C.
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(to, items_.size())), item);
    changed();
}

void HVToolbar::setItemIdentifiers(const std::vector<std::string>& identifiers)
{
    if (!delegate_) return;
    items();
    std::vector<YSmartPtr<HVToolbarItem>> old;
    // Empties the row before the rebuild; otherwise holds() would find the old controls and leave
    // them out. The old items are all reported as removed, even those whose identifiers return,
    // and the delegate is asked for them anew.
    old.swap(items_);
    for (const YSmartPtr<HVToolbarItem>& item : old) {
        item->setToolbar(nullptr);
        delegate_->toolbarDidRemoveItem(this, item.get());
    }
    build(identifiers, true);
    changed();
}

void HVToolbar::resetToDefaultItems()
{
    if (delegate_) setItemIdentifiers(delegate_->toolbarDefaultItemIdentifiers(this));
}

void HVToolbar::runCustomizationPalette()
{
    if (allowsUserCustomization_ && delegate_) delegate_->toolbarRunCustomizationPalette(this);
}

std::vector<std::string> HVToolbar::savedIdentifiers() const
{
    std::vector<std::string> identifiers;
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    YSmartPtr<YString> key = YString::stringWithUTF8String(configurationKey().c_str());
    YSmartPtr<YObject> stored = settings ? settings->objectForKey(key.get()) : nullptr;
    const auto* configuration = YCastPtr<YDictionary>(stored.get());
    YSmartPtr<YString> listKey = YString::stringWithUTF8String(kItemIdentifiersKey);
    YSmartPtr<YArray> list = configuration ? configuration->objectForKeyAs<YArray>(listKey.get()) : nullptr;
    // Entries that are not strings are skipped, so one bad entry does not lose the rest of the
    // list.
    for (uint64_t i = 0; list && i < list->count(); ++i)
        if (const auto* text = YCastPtr<YString>(list->objectAtIndex(i))) identifiers.emplace_back(text->UTF8String());
    return identifiers;
}

// Writes the complete identifier list each time, in row order, under the keys savedIdentifiers()
// reads. Showing, hiding or enabling goes straight to setNeedsDisplay() and saves nothing.
void HVToolbar::changed()
{
    if (autosavesConfiguration_) {
        if (YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings()) {
            YSmartPtr<YMutableArray> list = YMutableArray::array();
            for (const YSmartPtr<HVToolbarItem>& item : items_)
                list->addObject(YString::stringWithUTF8String(item->identifier().c_str()).get());
            YSmartPtr<YMutableDictionary> configuration = YMutableDictionary::dictionary();
            configuration->setObjectForKey(list.get(), YString::stringWithUTF8String(kItemIdentifiersKey).get());
            settings->setObjectForKey(configuration.get(), YString::stringWithUTF8String(configurationKey().c_str()).get());
        }
    }
    setNeedsDisplay();
}

void HVToolbar::setNeedsDisplay()
{
    // No observer is set until a window shows the toolbar, so changes before that are simply kept.
    if (changed_) changed_();
}
