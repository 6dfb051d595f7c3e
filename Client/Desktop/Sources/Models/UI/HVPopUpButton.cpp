/*
 * Keeps a list of titles, the rows among them that are separators and the selected row, and
 * mirrors them to a toolkit peer when there is one. Changes go into the role's own fields first,
 * so those made before the peer exists are shown once configurePeer runs. A user's choice comes in
 * through userSelectedItem, and performSelectItem decides whether it stands and sends the action.
 */
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include <algorithm>

const YClassName HVPopUpButton::kClassName = "HVPopUpButton";

namespace {

// Room for the bezel's ends and the arrow beside the title.
constexpr double kHVPopUpButtonPadding = 36;
constexpr double kHVPopUpButtonHeight = 26;

} // namespace

void* HVPopUpButton::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVControl::cast(name);
}

std::unique_ptr<HVViewPeer> HVPopUpButton::makePeer() { return HVUIBackend::shared()->makePopUpButtonPeer(this); }

HVPopUpButtonPeer* HVPopUpButton::popUpPeer() { return hasPeer() ? dynamic_cast<HVPopUpButtonPeer*>(peer()) : nullptr; }

void HVPopUpButton::configurePeer()
{
    HVControl::configurePeer();
    showItems();
}

void HVPopUpButton::showItems()
{
    // The titles go first because the separator rows and the selected index refer to them.
    if (HVPopUpButtonPeer* shown = popUpPeer()) {
        shown->setItems(titles_);
        shown->setSeparators(separators_);
        shown->selectItem(selected_);
    }
}

void HVPopUpButton::addItemWithTitle(const YString* title)
{
    titles_.push_back(title ? HVCopyString(title) : YString::string());
    // The first title added to an empty list becomes the selection, with no action sent.
    if (selected_ < 0) selected_ = 0;
    showItems();
}

void HVPopUpButton::addSeparatorItem()
{
    // Taken before the push, the count is the new row's index: after two titles it is 2.
    separators_.push_back(numberOfItems());
    titles_.push_back(YString::string());
    showItems();
}

bool HVPopUpButton::isSeparatorItemAtIndex(int64_t index) const
{
    return std::find(separators_.begin(), separators_.end(), index) != separators_.end();
}

void HVPopUpButton::removeAllItems()
{
    titles_.clear();
    separators_.clear();
    selected_ = -1;
    showItems();
}

YString* HVPopUpButton::itemTitleAtIndex(int64_t index) const
{
    return index >= 0 && index < numberOfItems() ? titles_[size_t(index)].get() : nullptr;
}

void HVPopUpButton::selectItemAtIndex(int64_t index)
{
    // Selecting from code sends no action; that is left to performSelectItem.
    selected_ = index >= 0 && index < numberOfItems() ? index : -1;
    if (HVPopUpButtonPeer* shown = popUpPeer()) shown->selectItem(selected_);
}

bool HVPopUpButton::performSelectItem(int64_t index)
{
    // Choosing the row already selected passes this check and sends the action again.
    if (!isEnabled() || index < 0 || index >= numberOfItems() || isSeparatorItemAtIndex(index)) return false;
    // The action may drop the last outside reference to this button, so it is held until the call
    // returns.
    YSmartPtr<HVPopUpButton> keep(this);
    selectItemAtIndex(index);
    sendAction();
    return true;
}

void HVPopUpButton::userSelectedItem(int64_t index)
{
    // A choice the role refuses has the toolkit show the role's selection again.
    if (!performSelectItem(index))
        if (HVPopUpButtonPeer* shown = popUpPeer()) shown->selectItem(selected_);
}

YSize HVPopUpButton::intrinsicContentSize() const
{
    // An empty list measures 36 by 26, the padding and height alone.
    double widest = 0;
    for (const YSmartPtr<YString>& title : titles_)
        widest = std::max(widest, HVUIBackend::shared()->textSize(title.get(), 13).width);
    return YSize{widest + kHVPopUpButtonPadding, kHVPopUpButtonHeight};
}
