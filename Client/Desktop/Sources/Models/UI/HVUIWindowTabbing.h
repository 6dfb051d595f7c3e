#pragma once
// A window's place among tabs (AppKit's window tabbing): the tab group it is in, if any, whether
// it allows being merged into one, and the tabbing identifier that names the windows it merges
// with. The group holds its windows in tab order and knows the selected one; this window joins
// and leaves it, and reads the tab bar's titles from it.

#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstddef>
#include <string>
#include <vector>

class HVUIWindow;
class HVWindowTabGroup;

class HVUIWindowTabbing {
public:
    // Preferred and Automatic allow merging a window; Disallowed keeps it out of merges (windows
    // already merged stay so). AppKit's values.
    enum class Mode { Automatic = 0, Preferred = 1, Disallowed = 2 };

    // The window whose place this is (not held).
    explicit HVUIWindowTabbing(HVUIWindow* window);
    ~HVUIWindowTabbing();
    HVUIWindowTabbing(const HVUIWindowTabbing&) = delete;
    HVUIWindowTabbing& operator=(const HVUIWindowTabbing&) = delete;

    void setMode(Mode mode) { mode_ = mode; }
    Mode mode() const { return mode_; }
    // A copy of the identifier (null: none).
    void setIdentifier(const YString* identifier);
    YString* identifier() const { return identifier_.get(); }
    // Whether merging the windows of that identifier takes this window in: it allows merging and
    // has the same identifier.
    bool joinsMergeOf(const YString* identifier) const;

    // The group it is in (null: none); the group's windows in tab order, empty when none.
    HVWindowTabGroup* group() const { return group_.get(); }
    std::vector<HVUIWindow*> windows() const;
    bool sharesGroupWith(const HVUIWindowTabbing& other) const { return group_ && other.group_ == group_; }
    // Whether the window is the selected one of its group (a window in no group is).
    bool isSelected() const;
    // The window becomes the selected one of its group.
    void select();
    // The group, made now with the window as its one tab, selected, when it is in none.
    HVWindowTabGroup* makeGroup();
    // Into the group of the other window, right after (above) or before it.
    void join(const HVUIWindowTabbing& other, bool above);
    // Out of its group (none when it was in none).
    void leave();
    // The tab bar of the group: the windows' titles in tab order (empty for a window without
    // one) and the selected one's index; no titles outside a group.
    std::vector<std::string> titles(size_t* selected) const;

private:
    HVUIWindow* window_;
    YSmartPtr<HVWindowTabGroup> group_;
    Mode mode_ = Mode::Automatic;
    YSmartPtr<YString> identifier_;
};
