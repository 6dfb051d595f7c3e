/*
 * Keeps a window's state (frame, title, content, focus, sheets, key view loop) and mirrors it to a
 * toolkit peer made on first need. Setters such as setTitle and setFrame store the value and
 * forward it only when a peer exists; peer() replays the stored values into a new one. Showing and
 * hiding go through makeKeyAndOrderFront, showOnScreen and orderOut, which also keep the
 * application informed. What the user does comes back through calls such as userDidMove, which
 * update the state before the delegate hears of it.
 */
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVKeyViewLoop.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

const YClassName HVUIWindow::kClassName = "HVUIWindow";

HVUIWindow::HVUIWindow(YRect frame)
{
    // Counts up for the life of the process: the first window is 1, and a closed window's number
    // is not given again.
    static int64_t lastNumber = 0;
    windowNumber_ = ++lastNumber;
    geometry_.place(frame, HVUIBackend::shared()->screens());
    // place may have moved the frame, so the content is sized from the result and not from the
    // argument.
    const YRect placed = geometry_.frame();
    setContentView(YMake<HVView>(YRect{0, 0, placed.width, placed.height}).get());
}

HVUIWindow::~HVUIWindow()
{
    // Its delegate may be gone: only the group's other windows hear of it.
    delegate_ = nullptr;
    leaveTabGroup();
    toolbar_.windowGone();
    // The toolbar's views and the content view may be held elsewhere and outlive the window, so
    // their links back to it are cut here.
    adoptToolbarViews(toolbar_.toolbar(), false);
    if (contentView_) contentView_->window_ = nullptr;
    HVApplication::shared()->windowGone(this);
}

void* HVUIWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Makes the peer on the first call and fills it with what was stored before. peer_ is set before
// the replay, so a call to peer() from within it finds this peer instead of making a second.
// makeWindowPeer itself runs while peer_ is still null and must not call peer().
HVWindowPeer* HVUIWindow::peer()
{
    if (!peer_) {
        peer_ = HVUIBackend::shared()->makeWindowPeer(this);
        peer_->setGeometry(contentToolkitRect());
        if (title_) peer_->setTitle(title_.get());
        if (contentView_) peer_->setContent(contentView_->peer());
        // beginSheet sets the parent before it asks for the sheet's peer, so a sheet whose peer is
        // first made there gets no main menu.
        if (!sheets_.parent() && showsMainMenu_ && HVApplication::shared()->mainMenu())
            peer_->setMainMenu(HVApplication::shared()->mainMenu());
        if (toolbar_.toolbar()) peer_->setToolbar(toolbar_.toolbar());
        if (!keyViewLoop_.empty()) showKeyViewLoop();
        if (!tabbedWindows().empty()) showTabBar();
    }
    return peer_.get();
}

// Null is never stored: an entry in the map means the window has a menu of its own at that index.
// Setting the same menu again, or null where there is no entry, changes nothing and does not reach
// the peer.
void HVUIWindow::setMenuBarSubmenu(int64_t index, HVMenu* menu)
{
    auto found = menuBarSubmenus_.find(index);
    if (found != menuBarSubmenus_.end() && found->second.get() == menu) return;
    if (menu) menuBarSubmenus_[index] = menu;
    else if (found != menuBarSubmenus_.end()) menuBarSubmenus_.erase(found);
    else return;
    if (peer_) peer_->menuBarSubmenusChanged();
}

HVMenu* HVUIWindow::menuBarSubmenu(int64_t index) const
{
    auto found = menuBarSubmenus_.find(index);
    return found == menuBarSubmenus_.end() ? nullptr : found->second.get();
}

void HVUIWindow::setShowsMainMenu(bool shows)
{
    if (showsMainMenu_ == shows) return;
    showsMainMenu_ = shows;
    if (peer_ && !sheets_.parent()) peer_->setMainMenu(shows ? HVApplication::shared()->mainMenu() : nullptr);
}

double HVUIWindow::backingScaleFactor() const
{
    return geometry_.backingScaleFactor(HVUIBackend::shared()->screens());
}

YRect HVUIWindow::contentToolkitRect() const
{
    return geometry_.toolkitRect(HVUIBackend::shared()->screens());
}

void HVUIWindow::setFrame(YRect frame)
{
    // windowManagerFramed fits only a window whose frame came from the program; userDidMove clears
    // this flag.
    placedByProgram_ = true;
    geometry_.place(frame, HVUIBackend::shared()->screens());
    if (peer_) peer_->setGeometry(contentToolkitRect());
    layoutContent();
}

void HVUIWindow::center()
{
    HVScreenGeometry screens = HVUIBackend::shared()->screens();
    if (screens.screens().empty()) return;
    HVUIWindow* main = HVApplication::shared()->mainWindow();
    // With no other main window the index is -1 and the first screen is taken; a negative answer
    // for the main window's frame ends the same way.
    const int index = main && main != this ? screens.screenIndexForFrame(main->frame()) : -1;
    const YRect visible = screens.screenVisibleFrame(index < 0 ? 0 : size_t(index));
    // The height of the title bar and bars is known only to the peer, so centring makes one if
    // there is none yet.
    setFrame(geometry_.centeredOn(visible, peer()->heightAboveContent()));
}

void HVUIWindow::fitOnScreen()
{
    if (!peer_ || fullScreen_ || sheetParent() || borderless_) return;
    const HVScreenGeometry screens = HVUIBackend::shared()->screens();
    takeTabFrame(screens.fitFrame(geometry_.frame(), peer_->frameInsets(), contentMinSize_));
}

void HVUIWindow::windowManagerFramed()
{
    // The windows of tab groups, which the program fits onto their screens when it shows them.
    if (!visible_ || !isSelectedTab() || !tabbing_.identifier() || !placedByProgram_) return;
    // A window the user moved meanwhile stays where the user put it.
    YRect placed;
    // A place that differs from the stored frame is taken over through placedFrame. Once that
    // reaches userDidMove, placedByProgram_ is false and later calls stop at the first test.
    if (peer_ && peer_->placedGeometry(&placed) &&
        geometry_.isMovedIn(HVUIBackend::shared()->screens().rectFromToolkit(placed))) {
        placedFrame();
        return;
    }
    fitOnScreen();
}

void HVUIWindow::layoutContent()
{
    if (!contentView_) return;
    const YRect frame = geometry_.frame();
    // The content lies in the window's own coordinates: a frame at (300, 200) of 800 by 600 gives
    // it (0, 0, 800, 600).
    contentView_->setFrame(YRect{0, 0, frame.width, frame.height});
    contentView_->layoutSubtreeIfNeeded();
}

void HVUIWindow::setTitle(const YString* title)
{
    title_ = HVCopyStringOrNull(title);
    // A null title is kept as null, but the peer gets an empty string, which lives until the call
    // returns.
    if (peer_) peer_->setTitle(title_ ? title_.get() : YString::string().get());
    // The tab bars name the group's windows by their titles.
    for (HVUIWindow* tab : tabbedWindows()) tab->showTabBar();
}

void HVUIWindow::setContentView(HVView* view)
{
    if (!view) return;
    // The old link is cut before the new one is made. When the same view is set again, the reverse
    // order would leave it without a window.
    if (contentView_) contentView_->window_ = nullptr;
    view->removeFromSuperview();
    contentView_ = view;
    view->window_ = this;
    if (peer_) peer_->setContent(view->peer());
    layoutContent();
}

HVResponder* HVUIWindow::nextResponder() const
{
    // The application ends the chain when no next responder is set or the one set is gone.
    if (HVResponder* next = nextResponder_.get()) return next;
    return HVApplication::shared();
}

bool HVUIWindow::performAction(std::string_view selector, YObject*)
{
    if (selector == "performClose:") performClose();
    else if (selector == "toggleFullScreen:") toggleFullScreen();
    else if (selector == "performMiniaturize:") miniaturize();
    else return false;
    return true;
}

// False means the action is not the window's own, and enabled is then left untouched.
bool HVUIWindow::validateAction(std::string_view selector, bool* enabled) const
{
    if (selector == "performMiniaturize:") {
        // The window manager minimises a shown window; a sheet goes with its window.
        *enabled = visible_ && !sheetParent();
        return true;
    }
    if (selector != "performClose:" && selector != "toggleFullScreen:") return false;
    *enabled = true;
    return true;
}

void HVUIWindow::makeKeyAndOrderFront()
{
    // An unselected tab is already visible in the sense of being open, so it only needs selecting
    // in its group.
    if (visible_ && !isSelectedTab()) {
        selectTab();
        return;
    }
    layoutContent();
    refreshKeyViewLoop();
    // Set before showOnScreen, so whatever is called from there already finds the window shown.
    visible_ = true;
    showOnScreen();
}

void HVUIWindow::showOnScreen()
{
    HVApplication::shared()->windowShown(this);
    // Called for its effect: fitOnScreen does nothing without a peer, and the lines below use
    // peer_ directly.
    peer();
    // A window that takes part in tab groups stands where the program put it (its group's
    // frame, a tab taken out beside it): on its screen.
    if (tabbing_.identifier()) fitOnScreen();
    peer_->show();
    // makeFirstResponder only stores the view while the window is hidden; the toolkit's focus
    // follows here, once the window shows.
    if (firstResponder_) firstResponder_->peer()->focus();
}

void HVUIWindow::hideFromScreen()
{
    if (peer_) peer_->hide();
}

void HVUIWindow::prepareOffscreen()
{
    if (visible_) return;
    layoutContent();
    peer()->prepareOffscreen();
}

void HVUIWindow::orderFront()
{
    if (!visible_) {
        // The key window is read before this one shows, since it is reported as key again
        // afterwards.
        HVUIWindow* key = HVApplication::shared()->keyWindow();
        makeKeyAndOrderFront();
        if (key && key != this) HVApplication::shared()->windowBecameKey(key);
        return;
    }
    peer()->orderFront();
}

void HVUIWindow::miniaturize()
{
    if (visible_) peer()->miniaturize();
}

void HVUIWindow::setBorderless(bool borderless)
{
    // Unlike the title, this flag is not replayed by peer(), so the peer is made now if need be
    // and told at once. The same holds for setOpaque.
    borderless_ = borderless;
    peer()->setBorderless(borderless);
}

void HVUIWindow::setOpaque(bool opaque)
{
    opaque_ = opaque;
    peer()->setOpaque(opaque);
}

void HVUIWindow::orderOut()
{
    if (!visible_) return;
    // The group is left while the window still shows, so its next tab can take over the frame
    // before this one goes.
    leaveTabGroup();
    visible_ = false;
    hideFromScreen();
    HVApplication::shared()->windowHidden(this);
}

void HVUIWindow::performClose()
{
    if (delegate_ && !delegate_->windowShouldClose(this)) return;
    close();
}

void HVUIWindow::close()
{
    // The delegate or the application may drop the last reference during the calls below; this one
    // keeps the window alive to the end. The delegate hears windowWillClose even when the window
    // is already hidden, as only orderOut tests for that.
    YSmartPtr<HVUIWindow> keep(this);
    if (delegate_) delegate_->windowWillClose(this);
    orderOut();
}

// Never null: with no view set, or one that has since left this window, the window itself is the
// first responder.
HVResponder* HVUIWindow::firstResponder() const
{
    if (firstResponder_ && firstResponder_->window() == this) return firstResponder_.get();
    return const_cast<HVUIWindow*>(this);
}

// Null is allowed and makes the window itself the first responder. A view of another window is
// refused and the present one stays.
bool HVUIWindow::makeFirstResponder(HVView* view)
{
    if (view && view->window() != this) return false;
    firstResponder_ = view;
    if (view && visible_) view->peer()->focus();
    return true;
}

void HVUIWindow::fieldDidBeginEditing(HVTextField* field)
{
    editedField_ = field;
}

void HVUIWindow::fieldDidEndEditing(HVTextField* field)
{
    // When the next field begins before the former one reports its end, that late report must not
    // clear the new field.
    if (editedField_.get() == field) editedField_ = nullptr;
}

void HVUIWindow::endEditingFor(HVResponder*)
{
    // Held here because endEditing may come back through fieldDidEndEditing and clear the member.
    // The search then climbs from the field's superview; if no view accepts, next is null and the
    // window takes the keyboard.
    YSmartPtr<HVTextField> field = editedField_;
    if (!field) return;
    field->endEditing();
    editedField_ = nullptr;
    HVView* next = field->superview();
    while (next && !next->acceptsFirstResponder()) next = next->superview();
    makeFirstResponder(next);
}

namespace {

// Searches depth first in subview order, and the first match wins. A hidden view rules out
// everything inside it, while a disabled button with the key is passed over and the search goes
// on.
HVButton* buttonWithKey(HVView* view, std::string_view key)
{
    if (!view || view->isHidden()) return nullptr;
    if (HVButton* button = YCastPtr<HVButton>(view))
        if (button->isEnabled() && button->keyEquivalent() && button->keyEquivalent()->UTF8String() == key) return button;
    for (const YSmartPtr<HVView>& subview : view->subviews())
        if (HVButton* found = buttonWithKey(subview.get(), key)) return found;
    return nullptr;
}

} // namespace

bool HVUIWindow::performKeyEquivalent(std::string_view key)
{
    if (HVButton* button = buttonWithKey(contentView_.get(), key)) return button->performClick();
    // Escape gets here only when no button took it, and an attached sheet keeps the window open.
    // The key counts as handled even if the delegate then refuses to close.
    if (key != "\x1b" || !closesOnEscape_ || !visible_ || sheets_.attached()) return false;
    performClose();
    return true;
}

void HVUIWindow::recalculateKeyViewLoop()
{
    keyViewLoop_ = HVKeyViewLoop::readingOrder(contentView_.get());
    if (peer_) showKeyViewLoop();
}

// Needs peer_ to exist. Views that left the window since the loop was calculated are dropped from
// what the toolkit gets, though keyViewLoop_ still holds them.
void HVUIWindow::showKeyViewLoop()
{
    std::vector<HVViewPeer*> peers;
    for (const YSmartPtr<HVView>& view : keyViewLoop_)
        if (view->window() == this) peers.push_back(view->peer());
    peer_->setKeyViewLoop(peers);
}

void HVUIWindow::refreshKeyViewLoop()
{
    if (autorecalculatesKeyViewLoop_) recalculateKeyViewLoop();
}

HVView* HVUIWindow::validKeyView(const HVView* view, bool forward) const
{
    const size_t count = keyViewLoop_.size();
    // at equal to count means the view is not in the loop.
    size_t at = count;
    for (size_t i = 0; i < count; ++i)
        if (keyViewLoop_[i].get() == view) at = i;
    for (size_t step = 1; step <= count; ++step) {
        size_t index = 0;
        // With 4 views and at = 1, forward tries 2, 3, 0, 1 and backward 0, 3, 2, 1, so the view
        // itself comes last. For a view outside the loop it is 0 to 3 or 3 to 0. Adding count
        // before subtracting step keeps the unsigned index from wrapping below zero.
        if (at == count) index = forward ? step - 1 : count - step;
        else index = forward ? (at + step) % count : (at + count - step) % count;
        HVView* candidate = keyViewLoop_[index].get();
        if (candidate->window() == this && HVKeyViewLoop::isValidKeyView(candidate)) return candidate;
    }
    return nullptr;
}

void HVUIWindow::walkKeyViewLoop(bool forward)
{
    refreshKeyViewLoop();
    // The edited field goes before the first responder. When the window itself is the first
    // responder the cast gives null, and the walk starts at an end of the loop. Both views are
    // held because ending the edit may run other code.
    YSmartPtr<HVView> from = editedField_.get();
    if (!from) from = YCastPtr<HVView>(firstResponder());
    YSmartPtr<HVView> next = forward ? nextValidKeyView(from.get()) : previousValidKeyView(from.get());
    if (!next || next == from) return;
    // The field loses the keyboard: its edit ends, as when the toolkit moves the focus.
    if (YSmartPtr<HVTextField> edited = editedField_) edited->endEditing();
    makeFirstResponder(next.get());
}

bool HVUIWindow::sendAction(std::string_view selector, YObject* sender)
{
    return firstResponder()->tryToPerform(selector, sender);
}

void HVUIWindow::beginSheet(HVUIWindow* sheet, std::function<void(int64_t)> completion)
{
    // When the sheet is not accepted nothing changes, and the completion is not called from here.
    if (!sheets_.attach(sheet, std::move(completion))) return;
    sheet->sheets_.setParent(this);
    sheet->layoutContent();
    sheet->refreshKeyViewLoop();
    sheet->visible_ = true;
    sheet->peer()->showAsSheetOf(peer());
    if (sheet->firstResponder_) sheet->firstResponder_->peer()->focus();
}

void HVUIWindow::endSheet(HVUIWindow* sheet, int64_t returnCode)
{
    if (!sheet || sheet != sheets_.attached()) return;
    // Detaching may let go of the last reference, and the sheet is still needed for the steps
    // below.
    YSmartPtr<HVUIWindow> keep(sheet);
    std::function<void(int64_t)> completion;
    sheets_.detach(sheet, &completion);
    sheet->sheets_.setParent(nullptr);
    sheet->orderOut();
    // Runs last, with the sheet detached and hidden, so the completion may begin another sheet on
    // this window at once.
    if (completion) completion(returnCode);
}

void HVUIWindow::toggleFullScreen()
{
    bool entering = !fullScreen_;
    // The delegate hears "will" while isFullScreen still gives the old state, and "did" once the
    // flag and the toolbar have changed. Whether the toolbar hides is asked on entering only.
    if (delegate_) entering ? delegate_->windowWillEnterFullScreen(this) : delegate_->windowWillExitFullScreen(this);
    fullScreen_ = entering;
    const bool hidesToolbar = entering && delegate_ && delegate_->windowHidesToolbarInFullScreen(this);
    toolbar_.fullScreenChanged(entering, hidesToolbar, *peer());
    if (delegate_) entering ? delegate_->windowDidEnterFullScreen(this) : delegate_->windowDidExitFullScreen(this);
}

YSize HVUIWindow::userWillResize(YSize proposed)
{
    return delegate_ ? delegate_->windowWillResizeToSize(this, proposed) : proposed;
}

void HVUIWindow::userDidResize(YSize size)
{
    // The peer is not told, since the change came from it. The content is laid out first, so the
    // delegate finds the new sizes in place.
    geometry_.resizeKeepingTop(size);
    layoutContent();
    if (delegate_) delegate_->windowDidResize(this);
}

void HVUIWindow::userDidMove(YPoint origin)
{
    placedByProgram_ = false;
    geometry_.moveTo(origin);
    if (delegate_) delegate_->windowDidMove(this);
}

void HVUIWindow::userLiveResize(bool started)
{
    if (!delegate_) return;
    started ? delegate_->windowWillStartLiveResize(this) : delegate_->windowDidEndLiveResize(this);
}

void HVUIWindow::userKeyChanged(bool key)
{
    // The application hears only of a gain; a loss goes to the delegate alone.
    if (key) HVApplication::shared()->windowBecameKey(this);
    if (!delegate_) return;
    key ? delegate_->windowDidBecomeKey(this) : delegate_->windowDidResignKey(this);
}

void HVUIWindow::userMiniaturizeChanged(bool miniaturized)
{
    // A repeated report of the same state is dropped, so the delegate hears each change once.
    if (miniaturized == miniaturized_) return;
    miniaturized_ = miniaturized;
    if (!delegate_) return;
    miniaturized ? delegate_->windowDidMiniaturize(this) : delegate_->windowDidDeminiaturize(this);
}

void HVUIWindow::userMouseMoved(YPoint point)
{
    followPointerInFullScreen(point);
    HVCursor* cursor = contentView_ ? contentView_->cursorAt(point) : nullptr;
    // The toolkit is called only when the cursor changes, not on each move; leaving the last
    // rectangle passes null once.
    if (cursor == rectCursor_.get()) return;
    rectCursor_ = cursor;
    HVUIBackend::shared()->setCursor(cursor);
}

void HVUIWindow::followPointerInFullScreen(YPoint point)
{
    // y counts from the bottom: in a frame 900 high, a pointer at y 890 is 10 below the top edge.
    if (!fullScreen_ || !toolbar_.followPointer(geometry_.frame().height - point.y)) return;
    peer()->setToolbarRevealedInFullScreen(toolbar_.isRevealed());
}

void HVUIWindow::setToolbar(HVToolbar* toolbar)
{
    // Held: setting the new toolbar may let the old one go, whose views are then let go here.
    YSmartPtr<HVToolbar> shown(toolbar_.toolbar());
    if (!toolbar_.set(toolbar)) return;
    adoptToolbarViews(shown.get(), false);
    adoptToolbarViews(toolbar, true);
    if (peer_) peer_->setToolbar(toolbar);
}

// The items' controls stand outside the content view, yet belong to the window: a search field
// there takes the keyboard, becomes the first responder and sends its actions up the window's
// chain like any field of the content.
void HVUIWindow::adoptToolbarViews(HVToolbar* toolbar, bool adopt)
{
    if (!toolbar) return;
    for (const YSmartPtr<HVToolbarItem>& item : toolbar->items()) {
        HVView* view = item->view();
        // A view inside another one is left alone. Adopting does not take a view from another
        // window, and letting go clears only links to this one, so a toolbar view that belongs
        // elsewhere keeps its window.
        if (!view || view->superview()) continue;
        if (adopt && !view->window_) view->window_ = this;
        else if (!adopt && view->window_ == this) view->window_ = nullptr;
    }
}

// More than a getter: when the window system has the window elsewhere, this goes through
// userDidMove, which changes the stored frame, clears placedByProgram_ and calls the delegate.
YRect HVUIWindow::placedFrame()
{
    YRect placed;
    // In full screen the window system holds the screen's frame, not the group's.
    if (!visible_ || fullScreen_ || !peer_ || !isSelectedTab() || !peer_->placedGeometry(&placed))
        return geometry_.frame();
    YPoint origin;
    // Moved by the user through the window manager: the top-left corner is where it stands now.
    if (geometry_.originForPlacement(HVUIBackend::shared()->screens().rectFromToolkit(placed), &origin))
        userDidMove(origin);
    return geometry_.frame();
}
