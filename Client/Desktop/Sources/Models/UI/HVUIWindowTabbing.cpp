#include "Client/Desktop/Sources/Models/UI/HVUIWindowTabbing.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowTabGroup.h"

HVUIWindowTabbing::HVUIWindowTabbing(HVUIWindow* window) : window_(window) {}

HVUIWindowTabbing::~HVUIWindowTabbing() = default;

void HVUIWindowTabbing::setIdentifier(const YString* identifier)
{
    identifier_ = HVCopyStringOrNull(identifier);
}

bool HVUIWindowTabbing::joinsMergeOf(const YString* identifier) const
{
    if (mode_ == Mode::Disallowed || !identifier_ || !identifier) return false;
    return identifier_->isEqualToString(identifier);
}

std::vector<HVUIWindow*> HVUIWindowTabbing::windows() const
{
    return group_ ? group_->windows() : std::vector<HVUIWindow*>();
}

bool HVUIWindowTabbing::isSelected() const
{
    return !group_ || group_->selectedWindow() == window_;
}

void HVUIWindowTabbing::select()
{
    if (group_) group_->setSelectedWindow(window_);
}

HVWindowTabGroup* HVUIWindowTabbing::makeGroup()
{
    if (!group_) {
        group_ = YMake<HVWindowTabGroup>();
        group_->insert(window_, nullptr, true);
        group_->setSelectedWindow(window_);
    }
    return group_.get();
}

void HVUIWindowTabbing::join(const HVUIWindowTabbing& other, bool above)
{
    group_ = other.group_;
    if (group_) group_->insert(window_, other.window_, above);
}

void HVUIWindowTabbing::leave()
{
    if (!group_) return;
    group_->remove(window_);
    group_ = nullptr;
}

std::vector<std::string> HVUIWindowTabbing::titles(size_t* selected) const
{
    std::vector<std::string> titles;
    *selected = 0;
    if (!group_) return titles;
    for (HVUIWindow* tab : group_->windows()) {
        if (tab == group_->selectedWindow()) *selected = titles.size();
        titles.emplace_back(tab->title() ? tab->title()->UTF8String() : "");
    }
    return titles;
}
