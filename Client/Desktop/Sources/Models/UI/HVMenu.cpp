/*
 * Holds the menu tree, reports its changes and connects items to the responder chain. Menus own
 * their items and items own their submenus, while the pointers back up are plain and must be set
 * and cleared with every insertion, removal and destruction. A change to an item climbs those
 * pointers, so an observer of the top menu hears of changes in nested ones. update validates items
 * against the chain, itemForKeyEquivalent finds the item for a key press, and performItemAction
 * validates once more before it sends the action.
 */
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"

#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"
#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include "RizuDuvadudova/YLocalizedString.h"

#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNull.h"

#include <algorithm>

const YClassName HVMenuItem::kClassName = "HVMenuItem";
const YClassName HVMenu::kClassName = "HVMenu";

namespace {

// Caps Lock is not part of the mask, so it neither enters an item's shortcut nor prevents a match.
constexpr uint32_t kModifierMask = kHVEventModifierShift | kHVEventModifierControl | kHVEventModifierOption |
                                   kHVEventModifierCommand;

} // namespace

HVMenuItem::HVMenuItem(const YString* title, std::string action, std::string keyEquivalent)
    : title_(HVCopyString(title)), action_(std::move(action)), keyEquivalent_(std::move(keyEquivalent))
{
}

// The item has no action, so update passes over it and it stays disabled.
YSmartPtr<HVMenuItem> HVMenuItem::separatorItem()
{
    YSmartPtr<HVMenuItem> item = YMake<HVMenuItem>(nullptr, "", "");
    item->separator_ = true;
    item->enabled_ = false;
    return item;
}

void* HVMenuItem::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// An item outside a menu has nobody to tell, so its changes are silent.
void HVMenuItem::changed()
{
    if (menu_) menu_->changed();
}

void HVMenuItem::setTitle(const YString* title)
{
    title_ = HVCopyString(title);
    changed();
}

void HVMenuItem::setAction(std::string action)
{
    action_ = std::move(action);
    changed();
}

void HVMenuItem::setKeyEquivalent(std::string key)
{
    keyEquivalent_ = std::move(key);
    changed();
}

void HVMenuItem::setKeyEquivalentModifierMask(uint32_t mask)
{
    modifierMask_ = mask & kModifierMask;
    changed();
}

void HVMenuItem::setState(int32_t state)
{
    if (state_ == state) return;
    state_ = state;
    changed();
}

// update calls this for each item it validates; returning early on an equal value keeps repeated
// validation from notifying observers.
void HVMenuItem::setEnabled(bool enabled)
{
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    changed();
}

void HVMenuItem::setHidden(bool hidden)
{
    if (hidden_ == hidden) return;
    hidden_ = hidden;
    changed();
}

void HVMenuItem::setImage(HVImage* image)
{
    image_ = image;
    changed();
}

void HVMenuItem::setSubmenu(HVMenu* menu)
{
    // The old submenu is unlinked while the item still holds it, since the assignment below may
    // release it.
    if (submenu_) submenu_->supermenu_ = nullptr;
    submenu_ = menu;
    // menu_ is null for an item not yet inserted; insertItem then fills in the link.
    if (menu) menu->supermenu_ = menu_;
    changed();
}

HVMenu::HVMenu(const YString* title) : title_(HVCopyString(title)) {}

// Items and submenus may be held elsewhere and outlive this menu, so their plain pointers to it
// are cleared.
HVMenu::~HVMenu()
{
    for (const YSmartPtr<HVMenuItem>& item : items_) {
        item->menu_ = nullptr;
        if (item->submenu_) item->submenu_->supermenu_ = nullptr;
    }
}

void* HVMenu::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVMenu::changed()
{
    // A copy: an observer may add or remove observers.
    std::map<int64_t, Observer> observers = observers_;
    // Iterating over the copy means that an observer removed during this round is still called in
    // it, and one added is first called in the next.
    for (auto& [token, observer] : observers) observer();
    if (supermenu_) supermenu_->changed();
}

void HVMenu::setTitle(const YString* title)
{
    title_ = HVCopyString(title);
    changed();
}

// An item that already belongs to a menu is refused, so it must be removed there first. An index
// past the end appends: index 10 in a menu of three items inserts at 3. The links are set before
// changed, so observers see a complete tree.
void HVMenu::insertItem(HVMenuItem* item, size_t index)
{
    if (!item || item->menu_) return;
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), YSmartPtr<HVMenuItem>(item));
    item->menu_ = this;
    if (item->submenu_) item->submenu_->supermenu_ = this;
    changed();
}

void HVMenu::removeItem(HVMenuItem* item)
{
    auto found = std::find_if(items_.begin(), items_.end(), [item](const YSmartPtr<HVMenuItem>& i) { return i.get() == item; });
    if (found == items_.end()) return;
    // The array may hold the last reference, and the item is still used after the erase.
    YSmartPtr<HVMenuItem> keep = *found;
    items_.erase(found);
    item->menu_ = nullptr;
    if (item->submenu_) item->submenu_->supermenu_ = nullptr;
    changed();
}

void HVMenu::removeAllItems()
{
    while (!items_.empty()) removeItem(items_.back().get());
}

HVMenuItem* HVMenu::itemWithTag(int64_t tag) const
{
    int64_t index = indexOfItemWithTag(tag);
    return index < 0 ? nullptr : items_[static_cast<size_t>(index)].get();
}

// When several items share a tag, the first one is found; submenus are not searched.
int64_t HVMenu::indexOfItemWithTag(int64_t tag) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->tag_ == tag) return static_cast<int64_t>(i);
    return -1;
}

namespace {

// The window's full-screen item says what it will do for the window the chain reaches.
void hvMenuTitleFullScreenItem(HVMenuItem* item, const HVResponder* chain)
{
    for (const HVResponder* responder = chain; responder; responder = responder->nextResponder()) {
        const HVUIWindow* window = YCastPtr<HVUIWindow>(responder);
        if (!window) continue;
        const char* title = window->isFullScreen() ? "Exit Full Screen" : "Enter Full Screen";
        YSmartPtr<YString> text = YLocalizedString(title, "[Mac] Main Menu - view menuitem");
        // Setting the title only when it differs avoids a change notice on each update.
        if (!item->title() || !item->title()->isEqualToString(text.get())) item->setTitle(text.get());
        return;
    }
}

} // namespace

// An item's own target starts the chain, otherwise the first responder does; with neither, the
// item is disabled. Separators, items without an action and menus with automatic enabling off keep
// the state they were given, but submenus are still updated, each by its own setting.
void HVMenu::update(const HVResponder* firstResponder)
{
    for (const YSmartPtr<HVMenuItem>& item : items_) {
        if (item->submenu_) item->submenu_->update(firstResponder);
        if (!autoenables_ || item->separator_ || item->action_.empty()) continue;
        const HVResponder* target = item->target_.get();
        const HVResponder* chain = target ? target : firstResponder;
        item->setEnabled(chain && chain->validateAlongChain(item->action_));
        if (item->action_ == "toggleFullScreen:") hvMenuTitleFullScreenItem(item.get(), chain);
    }
}

// Validation is repeated here because the responders may have changed since the last update; the
// stored enabled flag is not consulted. Returns false when there is no item, action or chain, or
// when validation fails.
bool HVMenu::performItemAction(HVMenuItem* item, HVResponder* firstResponder)
{
    HVResponder* target = item ? item->target_.get() : nullptr;
    HVResponder* chain = target ? target : firstResponder;
    if (!item || item->action_.empty() || !chain) return false;
    // The action may remove the item from its menu or release the responder, so both are held
    // until the call returns.
    YSmartPtr<HVMenuItem> keep(item);
    YSmartPtr<HVResponder> keepChain(chain);
    if (!chain->validateAlongChain(item->action_)) return false;
    return chain->tryToPerform(item->action_, item);
}

// The search goes depth first in item order, and an item's submenu is tried before the item
// itself. The modifiers must match exactly: an item with Command alone is found for Command with
// Caps Lock, but not for Command with Shift. Disabled and hidden items are found too; whether the
// action may run is decided in performItemAction.
HVMenuItem* HVMenu::itemForKeyEquivalent(const std::string& key, uint32_t modifierFlags) const
{
    for (const YSmartPtr<HVMenuItem>& item : items_) {
        if (item->submenu_)
            if (HVMenuItem* found = item->submenu_->itemForKeyEquivalent(key, modifierFlags)) return found;
        if (!item->keyEquivalent_.empty() && item->keyEquivalent_ == key && item->modifierMask_ == (modifierFlags & kModifierMask))
            return item.get();
    }
    return nullptr;
}

void HVMenu::popUpContextMenu(HVMenu* menu, const HVEvent& event, HVView* view)
{
    if (!menu || !view) return;
    // The event's location is in window coordinates, while the backend is given a point in the
    // view's own.
    HVUIBackend::shared()->popUpContextMenu(menu, view, view->convertPointFromWindow(event.locationInWindow));
}

// Tokens count upwards and are not reused after a removal, so an old token cannot remove a newer
// observer.
int64_t HVMenu::addObserver(Observer observer)
{
    int64_t token = nextToken_++;
    observers_[token] = std::move(observer);
    return token;
}

void HVMenu::removeObserver(int64_t token) { observers_.erase(token); }

YSmartPtr<YString> HVMenu::didBeginTrackingNotificationName()
{
    return YString::stringWithUTF8String("NSMenuDidBeginTrackingNotification");
}

void HVMenu::didBeginTracking()
{
    // The notification carries YNull as its object, so it does not tell which menu began tracking.
    YNotificationCenter::defaultCenter()->postNotificationName(didBeginTrackingNotificationName(), YNull::null(), nullptr);
}
