// The window's tabs: joining and leaving a tab group, the selected tab on the screen in the
// group's frame, and the user's work on the tab bar.

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowTabGroup.h"

#include <string>

namespace {

// How far a tab moved into a window of its own stands below and right of its group.
constexpr double kHVUIWindowTabOutOffset = 24;

} // namespace

void HVUIWindow::setTabbingIdentifier(const YString* identifier) { tabbing_.setIdentifier(identifier); }

std::vector<HVUIWindow*> HVUIWindow::tabbedWindows() const { return tabbing_.windows(); }

bool HVUIWindow::isSelectedTab() const { return tabbing_.isSelected(); }

bool HVUIWindow::canShareTabs() const
{
    return isVisible() && !sheetParent() && !isBorderless() && !isFullScreen();
}

bool HVUIWindow::addTabbedWindow(HVUIWindow* window, bool above)
{
    if (!window || window == this || !canShareTabs() || !window->canShareTabs()) return false;
    if (tabbing_.sharesGroupWith(window->tabbing_)) return false;
    // Held for the whole change: leaving the old group drops that group's hold on the window and
    // calls delegates before the new group takes it in.
    YSmartPtr<HVUIWindow> keep(window);
    window->leaveTabGroup();
    window->joinTabGroupOf(this, above);
    // joinTabGroupOf leaves the newcomer off the screen, so it has to be selected afterwards to be
    // seen; the tab shown until now is hidden in its place.
    window->selectTab();
    tabsChanged(tabbedWindows());
    return true;
}

void HVUIWindow::mergeAllWindows()
{
    if (!canShareTabs() || !tabbing_.identifier()) return;
    // A copy: joining a group reorders the application's list.
    const std::vector<HVUIWindow*> shown = HVApplication::shared()->windows();
    // Collected and held before the first join, since each join calls delegates through
    // leaveTabGroup and they may close or release windows.
    std::vector<YSmartPtr<HVUIWindow>> joining;
    for (HVUIWindow* window : shown) {
        if (window == this || tabbing_.sharesGroupWith(window->tabbing_) || !window->canShareTabs()) continue;
        if (!window->tabbing_.joinsMergeOf(tabbing_.identifier())) continue;
        joining.push_back(window);
    }
    if (joining.empty()) return;
    for (const YSmartPtr<HVUIWindow>& window : joining) {
        // Asked again because an earlier round may have brought this window in with its group.
        // With A and B tabbed together and C alone, the round for A moves A and B, the round for B
        // is skipped, and C follows.
        if (tabbing_.sharesGroupWith(window->tabbing_)) continue;
        // The window's own group comes along: its tabs join one after another, in their order.
        const std::vector<HVUIWindow*> group =
            window->tabbing_.group() ? window->tabbedWindows() : std::vector<HVUIWindow*>{window.get()};
        std::vector<YSmartPtr<HVUIWindow>> held(group.begin(), group.end());
        for (const YSmartPtr<HVUIWindow>& tab : held) {
            tab->leaveTabGroup();
            // Read anew for each tab so that it lands behind the one just added: X and Y merging
            // into a lone window give this, X, Y. Until the first join there is no group, and this
            // window is the neighbour.
            HVUIWindow* last = tabbing_.group() ? tabbing_.group()->windows().back() : this;
            tab->joinTabGroupOf(last, true);
        }
    }
    tabsChanged(tabbedWindows());
}

// Puts this window into other's group, making the group if other has none, and leaves it hidden at
// the group's frame until selectTab shows it. Both callers take the window out of its former group
// first.
void HVUIWindow::joinTabGroupOf(HVUIWindow* other, bool above)
{
    HVUIWindow* selected = other->tabbing_.makeGroup()->selectedWindow();
    const YRect groupFrame = selected ? selected->placedFrame() : other->frame();
    tabbing_.join(other->tabbing_, above);
    takeTabFrame(groupFrame);
    hideFromScreen();
}

void HVUIWindow::leaveTabGroup()
{
    // The group is still asked for its windows and selection after this window has left it, so it
    // is held here.
    YSmartPtr<HVWindowTabGroup> group = tabbing_.group();
    if (!group) return;
    // Selection and frame are read before leaving, while the group still counts this window; the
    // next selected tab inherits that frame.
    const bool wasSelected = group->selectedWindow() == this;
    const YRect groupFrame = wasSelected ? placedFrame() : frame();
    tabbing_.leave();
    std::vector<HVUIWindow*> changed = group->windows();
    // With a delegate, this window goes through tabsChanged like the remaining ones, so its
    // delegate hears of the change too. Without one, refreshing its bar is enough.
    if (delegate()) changed.push_back(this);
    else showTabBar();
    if (HVUIWindow* next = group->selectedWindow(); next && wasSelected) {
        next->takeTabFrame(groupFrame);
        next->showOnScreen();
    }
    // A group of one is none.
    if (group->windows().size() == 1) group->windows().front()->tabbing_.leave();
    // Runs after a group of one has been dissolved, so bars and delegates see the final state. The
    // list was copied earlier and still names the window that dissolving set free.
    tabsChanged(changed);
}

void HVUIWindow::selectTab()
{
    if (!tabbing_.group() || tabbing_.isSelected()) return;
    YSmartPtr<HVUIWindow> keep(this);
    HVUIWindow* previous = tabbing_.group()->selectedWindow();
    // The place is taken over before the selection changes and the content is laid out, so the tab
    // appears at its final size.
    if (previous) takeTabFrame(previous->placedFrame());
    tabbing_.select();
    layoutContent();
    refreshKeyViewLoop();
    showOnScreen();
    // Shown first, so the group's place on the screen never stands empty.
    if (previous) previous->hideFromScreen();
    // The members stay the same: the bars show the selection, the delegates hear nothing.
    for (HVUIWindow* tab : tabbedWindows()) tab->showTabBar();
}

void HVUIWindow::moveTabToNewWindow()
{
    if (!tabbing_.group()) return;
    YSmartPtr<HVUIWindow> keep(this);
    HVUIWindow* selected = tabbing_.group()->selectedWindow();
    const YRect at = selected ? selected->placedFrame() : frame();
    leaveTabGroup();
    // Frames have a bottom-left origin, so moving down means a smaller y: a group at (100, 500)
    // puts the new window at (124, 476), with the size unchanged.
    setFrame(YRect{at.x + kHVUIWindowTabOutOffset, at.y - kHVUIWindowTabOutOffset, at.width, at.height});
    fitOnScreen();
    makeKeyAndOrderFront();
}

// Moves the window to the group's frame and tells its delegate, but stays silent when the frame is
// the same already.
void HVUIWindow::takeTabFrame(YRect groupFrame)
{
    const YRect before = frame();
    if (groupFrame.x == before.x && groupFrame.y == before.y && groupFrame.width == before.width &&
        groupFrame.height == before.height)
        return;
    setFrame(groupFrame);
    if (!delegate()) return;
    // Read back after setFrame, so the delegate is told by what the window really has. A change of
    // both place and size is reported as a resize alone.
    const YRect after = frame();
    if (after.width != before.width || after.height != before.height) delegate()->windowDidResize(this);
    else delegate()->windowDidMove(this);
}

// Works in three passes: first all bars, then the fit on the screen, then the delegates. A
// delegate asking about another window of the list thus finds its bar up to date, and the held
// references let it release windows meanwhile.
void HVUIWindow::tabsChanged(const std::vector<HVUIWindow*>& windows)
{
    std::vector<YSmartPtr<HVUIWindow>> held(windows.begin(), windows.end());
    for (const YSmartPtr<HVUIWindow>& window : held) window->showTabBar();
    // A tab bar that came or went changes the height above the content: the window on the
    // screen stays on it.
    for (const YSmartPtr<HVUIWindow>& window : held)
        if (window->visible_ && window->isSelectedTab()) window->fitOnScreen();
    for (const YSmartPtr<HVUIWindow>& window : held)
        if (HVWindowDelegate* delegate = window->delegate()) delegate->windowDidUpdate(window.get());
}

void HVUIWindow::showTabBar()
{
    if (!peer_) return;
    size_t selected = 0;
    const std::vector<std::string> titles = tabbing_.titles(&selected);
    peer_->setTabs(titles, selected);
}

void HVUIWindow::userSelectedTab(size_t index)
{
    const std::vector<HVUIWindow*> tabs = tabbedWindows();
    // The index comes from the tab bar and is checked against the present tabs; one past the end
    // is ignored.
    if (index < tabs.size()) tabs[index]->selectTab();
}

void HVUIWindow::userClosedTab(size_t index)
{
    const std::vector<HVUIWindow*> tabs = tabbedWindows();
    if (index >= tabs.size()) return;
    YSmartPtr<HVUIWindow> tab(tabs[index]);
    tab->performClose();
}

void HVUIWindow::userMovedTab(size_t from, size_t to)
{
    if (!tabbing_.group()) return;
    tabbing_.group()->move(from, to);
    tabsChanged(tabbedWindows());
}

void HVUIWindow::userDraggedTabOut(size_t index, YPoint toolkitTopLeft)
{
    const std::vector<HVUIWindow*> tabs = tabbedWindows();
    if (index >= tabs.size()) return;
    YSmartPtr<HVUIWindow> tab(tabs[index]);
    // Leaving first lets the next tab take the group's frame if this one was selected; after that,
    // this window can be placed without touching the group.
    tab->leaveTabGroup();
    const YPoint top = HVUIBackend::shared()->screens().pointFromToolkit(toolkitTopLeft);
    const YRect size = tab->frame();
    // The drop gives the top-left corner while a frame starts at the bottom left: a top of (200,
    // 900) and a height of 600 give y 300.
    tab->setFrame(YRect{top.x, top.y - size.height, size.width, size.height});
    tab->fitOnScreen();
    tab->makeKeyAndOrderFront();
}
