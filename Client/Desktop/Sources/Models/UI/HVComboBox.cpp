#include "Client/Desktop/Sources/Models/UI/HVComboBox.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include <algorithm>

const YClassName HVComboBox::kClassName = "HVComboBox";

namespace {

// Room for the field's frame and the list's button.
constexpr double kHVComboBoxPadding = 32;
constexpr double kHVComboBoxHeight = 26;

} // namespace

void* HVComboBox::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextField::cast(name);
}

std::unique_ptr<HVViewPeer> HVComboBox::makePeer() { return HVUIBackend::shared()->makeComboBoxPeer(this); }

HVComboBoxPeer* HVComboBox::comboPeer() { return hasPeer() ? dynamic_cast<HVComboBoxPeer*>(peer()) : nullptr; }

void HVComboBox::configurePeer()
{
    HVTextField::configurePeer();
    if (HVComboBoxPeer* shown = comboPeer()) shown->setItems(items_);
}

void HVComboBox::addItemWithObjectValue(const YString* text)
{
    items_.push_back(HVCopyString(text));
    if (HVComboBoxPeer* shown = comboPeer()) shown->setItems(items_);
}

void HVComboBox::removeAllItems()
{
    items_.clear();
    if (HVComboBoxPeer* shown = comboPeer()) shown->setItems(items_);
}

YString* HVComboBox::itemObjectValueAtIndex(int64_t index) const
{
    return index >= 0 && index < numberOfItems() ? items_[size_t(index)].get() : nullptr;
}

bool HVComboBox::performSelectItem(int64_t index)
{
    if (!isEnabled() || index < 0 || index >= numberOfItems()) return false;
    YSmartPtr<HVComboBox> keep(this);
    setStringValue(items_[size_t(index)].get());
    sendAction();
    return true;
}

YSize HVComboBox::intrinsicContentSize() const
{
    double widest = 0;
    for (const YSmartPtr<YString>& item : items_)
        widest = std::max(widest, HVUIBackend::shared()->textSize(item.get(), textStyle().fontSize).width);
    return YSize{widest + kHVComboBoxPadding, kHVComboBoxHeight};
}
