// The window's tabs: joining and leaving a tab group, the selected tab on the screen in the
// group's frame, and the user's work on the tab bar.

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowTabGroup.h"

#include <string>

namespace {

// How far a tab moved into a window of its own stands below and right of its group.
constexpr double kHVUIWindowTabOutOffset = 24;

} // namespace

void HVUIWindow::setTabbingIdentifier(const YString* identifier) { tabbingIdentifier_ = HVCopyStringOrNull(identifier); }

std::vector<HVUIWindow*> HVUIWindow::tabbedWindows() const
{
    return tabGroup_ ? tabGroup_->windows() : std::vector<HVUIWindow*>();
}

bool HVUIWindow::isSelectedTab() const { return !tabGroup_ || tabGroup_->selectedWindow() == this; }

bool HVUIWindow::canShareTabs() const { return visible_ && !sheetParent_ && !borderless_ && !fullScreen_; }

bool HVUIWindow::addTabbedWindow(HVUIWindow* window, bool above)
{
    if (!window || window == this || !canShareTabs() || !window->canShareTabs()) return false;
    if (tabGroup_ && window->tabGroup_ == tabGroup_) return false;
    YSmartPtr<HVUIWindow> keep(window);
    window->leaveTabGroup();
    window->joinTabGroupOf(this, above);
    window->selectTab();
    tabsChanged(tabbedWindows());
    return true;
}

void HVUIWindow::mergeAllWindows()
{
    if (!canShareTabs() || !tabbingIdentifier_) return;
    // A copy: joining a group reorders the application's list.
    const std::vector<HVUIWindow*> shown = HVApplication::shared()->windows();
    std::vector<YSmartPtr<HVUIWindow>> joining;
    for (HVUIWindow* window : shown) {
        if (window == this || (tabGroup_ && window->tabGroup_ == tabGroup_) || !window->canShareTabs()) continue;
        if (window->tabbingMode_ == TabbingMode::Disallowed || !window->tabbingIdentifier_) continue;
        if (!window->tabbingIdentifier_->isEqualToString(tabbingIdentifier_.get())) continue;
        joining.push_back(window);
    }
    if (joining.empty()) return;
    for (const YSmartPtr<HVUIWindow>& window : joining) {
        if (tabGroup_ && window->tabGroup_ == tabGroup_) continue;
        // The window's own group comes along: its tabs join one after another, in their order.
        const std::vector<HVUIWindow*> group = window->tabGroup_ ? window->tabbedWindows()
                                                                 : std::vector<HVUIWindow*>{window.get()};
        std::vector<YSmartPtr<HVUIWindow>> held(group.begin(), group.end());
        for (const YSmartPtr<HVUIWindow>& tab : held) {
            tab->leaveTabGroup();
            HVUIWindow* last = tabGroup_ ? tabGroup_->windows().back() : this;
            tab->joinTabGroupOf(last, true);
        }
    }
    tabsChanged(tabbedWindows());
}

void HVUIWindow::joinTabGroupOf(HVUIWindow* other, bool above)
{
    if (!other->tabGroup_) {
        other->tabGroup_ = YMake<HVWindowTabGroup>();
        other->tabGroup_->insert(other, nullptr, true);
        other->tabGroup_->setSelectedWindow(other);
    }
    HVUIWindow* selected = other->tabGroup_->selectedWindow();
    const YRect frame = selected ? selected->placedFrame() : other->frame_;
    tabGroup_ = other->tabGroup_;
    tabGroup_->insert(this, other, above);
    takeTabFrame(frame);
    if (peer_) peer_->hide();
}

void HVUIWindow::leaveTabGroup()
{
    YSmartPtr<HVWindowTabGroup> group = tabGroup_;
    if (!group) return;
    const bool wasSelected = group->selectedWindow() == this;
    const YRect frame = wasSelected ? placedFrame() : frame_;
    group->remove(this);
    tabGroup_ = nullptr;
    std::vector<HVUIWindow*> changed = group->windows();
    if (delegate_) changed.push_back(this);
    else showTabBar();
    if (HVUIWindow* next = group->selectedWindow(); next && wasSelected) {
        next->takeTabFrame(frame);
        HVApplication::shared()->windowShown(next);
        next->peer()->show();
        if (next->firstResponder_) next->firstResponder_->peer()->focus();
    }
    // A group of one is none.
    if (group->windows().size() == 1) {
        HVUIWindow* last = group->windows().front();
        group->remove(last);
        last->tabGroup_ = nullptr;
    }
    tabsChanged(changed);
}

void HVUIWindow::selectTab()
{
    if (!tabGroup_ || tabGroup_->selectedWindow() == this) return;
    YSmartPtr<HVUIWindow> keep(this);
    HVUIWindow* previous = tabGroup_->selectedWindow();
    if (previous) takeTabFrame(previous->placedFrame());
    tabGroup_->setSelectedWindow(this);
    layoutContent();
    refreshKeyViewLoop();
    HVApplication::shared()->windowShown(this);
    peer()->show();
    if (firstResponder_) firstResponder_->peer()->focus();
    // Shown first, so the group's place on the screen never stands empty.
    if (previous && previous->peer_) previous->peer_->hide();
    // The members stay the same: the bars show the selection, the delegates hear nothing.
    for (HVUIWindow* tab : tabbedWindows()) tab->showTabBar();
}

void HVUIWindow::moveTabToNewWindow()
{
    if (!tabGroup_) return;
    YSmartPtr<HVUIWindow> keep(this);
    HVUIWindow* selected = tabGroup_->selectedWindow();
    const YRect frame = selected ? selected->placedFrame() : frame_;
    leaveTabGroup();
    setFrame(YRect{frame.x + kHVUIWindowTabOutOffset, frame.y - kHVUIWindowTabOutOffset, frame.width, frame.height});
    makeKeyAndOrderFront();
}

YRect HVUIWindow::placedFrame()
{
    YRect placed;
    // In full screen the window system holds the screen's frame, not the group's.
    if (!visible_ || fullScreen_ || !peer_ || !isSelectedTab() || !peer_->placedGeometry(&placed)) return frame_;
    const YRect at = HVUIBackend::shared()->screens().rectFromToolkit(placed);
    if (at.x == frame_.x && at.y + at.height == frame_.y + frame_.height) return frame_;
    // Moved by the user through the window manager: the top-left corner is where it stands now.
    userDidMove(YPoint{at.x, at.y + at.height - frame_.height});
    return frame_;
}

void HVUIWindow::takeTabFrame(YRect frame)
{
    const YRect before = frame_;
    if (frame.x == before.x && frame.y == before.y && frame.width == before.width && frame.height == before.height)
        return;
    setFrame(frame);
    if (!delegate_) return;
    if (frame_.width != before.width || frame_.height != before.height) delegate_->windowDidResize(this);
    else delegate_->windowDidMove(this);
}

void HVUIWindow::tabsChanged(const std::vector<HVUIWindow*>& windows)
{
    std::vector<YSmartPtr<HVUIWindow>> held(windows.begin(), windows.end());
    for (const YSmartPtr<HVUIWindow>& window : held) window->showTabBar();
    for (const YSmartPtr<HVUIWindow>& window : held)
        if (window->delegate_) window->delegate_->windowDidUpdate(window.get());
}

void HVUIWindow::showTabBar()
{
    if (!peer_) return;
    std::vector<std::string> titles;
    size_t selected = 0;
    if (tabGroup_)
        for (HVUIWindow* tab : tabGroup_->windows()) {
            if (tab == tabGroup_->selectedWindow()) selected = titles.size();
            titles.emplace_back(tab->title_ ? tab->title_->UTF8String() : "");
        }
    peer_->setTabs(titles, selected);
}

void HVUIWindow::userSelectedTab(size_t index)
{
    if (tabGroup_ && index < tabGroup_->windows().size()) tabGroup_->windows()[index]->selectTab();
}

void HVUIWindow::userClosedTab(size_t index)
{
    if (!tabGroup_ || index >= tabGroup_->windows().size()) return;
    YSmartPtr<HVUIWindow> tab(tabGroup_->windows()[index]);
    tab->performClose();
}

void HVUIWindow::userMovedTab(size_t from, size_t to)
{
    if (!tabGroup_) return;
    tabGroup_->move(from, to);
    tabsChanged(tabbedWindows());
}

void HVUIWindow::userDraggedTabOut(size_t index, YPoint toolkitTopLeft)
{
    if (!tabGroup_ || index >= tabGroup_->windows().size()) return;
    YSmartPtr<HVUIWindow> tab(tabGroup_->windows()[index]);
    tab->leaveTabGroup();
    const YPoint top = HVUIBackend::shared()->screens().pointFromToolkit(toolkitTopLeft);
    tab->setFrame(YRect{top.x, top.y - tab->frame_.height, tab->frame_.width, tab->frame_.height});
    tab->makeKeyAndOrderFront();
}
