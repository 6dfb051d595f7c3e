/*
 * Keeps an ordered list of window pointers and the selected one. The edits find their place
 * through indexOf, whose answer of windows_.size() means "not in the list", so they compare with
 * the count before using it. insert and move leave the selection alone; remove repairs it.
 */
#include "Client/Desktop/Sources/Models/UI/HVWindowTabGroup.h"

#include <algorithm>

const YClassName HVWindowTabGroup::kClassName = "HVWindowTabGroup";

void* HVWindowTabGroup::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

size_t HVWindowTabGroup::indexOf(const HVUIWindow* window) const
{
    return size_t(std::find(windows_.begin(), windows_.end(), window) - windows_.begin());
}

void HVWindowTabGroup::insert(HVUIWindow* window, HVUIWindow* other, bool above)
{
    if (!window || indexOf(window) < windows_.size()) return;
    const size_t at = indexOf(other);
    if (at == windows_.size()) windows_.push_back(window);
    else windows_.insert(windows_.begin() + std::ptrdiff_t(above ? at + 1 : at), window);
}

bool HVWindowTabGroup::remove(HVUIWindow* window)
{
    const size_t at = indexOf(window);
    if (at == windows_.size()) return false;
    windows_.erase(windows_.begin() + std::ptrdiff_t(at));
    if (selected_ == window)
        selected_ = windows_.empty() ? nullptr : windows_[std::min(at, windows_.size() - 1)];
    return true;
}

void HVWindowTabGroup::move(size_t from, size_t to)
{
    if (from >= windows_.size() || to >= windows_.size() || from == to) return;
    HVUIWindow* window = windows_[from];
    windows_.erase(windows_.begin() + std::ptrdiff_t(from));
    // The place counts after the erase: moving 0 to 2 in A B C gives B C A.
    windows_.insert(windows_.begin() + std::ptrdiff_t(to), window);
}
