#pragma once
// The windows that share one frame as the tabs of one window (AppKit's window tab group): each
// keeps its own role, delegate, bars and content; only the selected one is on the screen, with
// the group's tab bar above its bars, and the others take its frame when they are selected.
// The windows hold the group; the group names them without holding them (a window leaves it when
// it is ordered out or goes). A group of one window is no group: that window leaves it too.
// Main thread only.

#include "RizuDuvadudova/YObject.h"

#include <cstddef>
#include <vector>

class HVUIWindow;

class HVWindowTabGroup : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // In tab order.
    const std::vector<HVUIWindow*>& windows() const { return windows_; }
    HVUIWindow* selectedWindow() const { return selected_; }
    // The window's place in the tab order, or the count when it is not in the group.
    size_t indexOf(const HVUIWindow* window) const;

    // Puts the window right after (above) or before the other, which must be in the group; the
    // first window of a new group comes with a null other.
    void insert(HVUIWindow* window, HVUIWindow* other, bool above);
    // Takes the window out; a selected one gives the selection to the tab after it (the one
    // before it when it was last). False when it was not in the group.
    bool remove(HVUIWindow* window);
    void move(size_t from, size_t to);
    void setSelectedWindow(HVUIWindow* window) { selected_ = window; }

private:
    std::vector<HVUIWindow*> windows_;
    HVUIWindow* selected_ = nullptr;
};
