#pragma once
// The window role: a content view in a frame of global bottom-left points (kept on a screen as
// AppKit keeps it), a title, a delegate with AppKit's callbacks, the first responder, and sheets
// that end with a return code. The toolkit half reports what the user does through the
// "user..." calls, which ask the delegate as AppKit would.
// (HVWindow is the record of a remote application window, Engine/RemoteConnection/Windows.)

#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindowGeometry.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindowSheets.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindowTabbing.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindowToolbar.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class HVTextField;

class HVUIWindow : public HVResponder {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVUIWindow(YRect frame);
    ~HVUIWindow() override;
    void* cast(YClassName name) const override;

    YRect frame() const { return geometry_.frame(); }
    // The frame where the window system has the window now (the user may have moved it through
    // the window manager, which the frame above learns only from this).
    YRect placedFrame();
    // The window's number among the program's windows, from 1 (AppKit's windowNumber).
    int64_t windowNumber() const { return windowNumber_; }
    // Moves a frame that meets no screen onto the main screen's visible frame.
    void setFrame(YRect frame);
    // Places the window wholly on the visible frame of the screen that holds the application's
    // main window (the first screen without one), centred across and a little above the middle,
    // its title bar included; a window larger than that frame shrinks to it.
    void center();
    // The smallest content the window keeps when the program fits it onto a screen.
    void setContentMinSize(YSize size) { contentMinSize_ = size; }
    YSize contentMinSize() const { return contentMinSize_; }
    // Pixels per point of the screen that holds most of the window (the main screen's when it
    // meets none).
    double backingScaleFactor() const;
    YString* title() const { return title_.get(); }
    void setTitle(const YString* title);
    HVView* contentView() const { return contentView_.get(); }
    HVToolbar* toolbar() const { return toolbar_.toolbar(); }
    void setToolbar(HVToolbar* toolbar);
    void setContentView(HVView* view);

    // Not retained.
    HVWindowDelegate* delegate() const { return delegate_; }
    void setDelegate(HVWindowDelegate* delegate) { delegate_ = delegate; }
    // The responder after the window (its controller); not retained, and read as none once it
    // is gone (the window may outlive its controller).
    void setNextResponder(HVResponder* responder) { nextResponder_ = responder; }
    HVResponder* nextResponder() const override;
    // The window's own actions: "performClose:", "toggleFullScreen:" and "performMiniaturize:".
    bool performAction(std::string_view selector, YObject* sender) override;
    bool validateAction(std::string_view selector, bool* enabled) const override;

    void makeKeyAndOrderFront();
    // The views get their OpenGL contexts now while the window stays off the screen: a window
    // that shows only once its first frame is drawn.
    void prepareOffscreen();
    // Shown in front of the other windows; the key window stays key.
    void orderFront();
    void orderOut();
    // Minimised as the user would (the delegate hears it from the toolkit).
    void miniaturize();
    // Style: without title bar and border (AppKit's borderless style mask), and whether the
    // content's transparent parts show what lies behind the window. Before the window shows.
    void setBorderless(bool borderless);
    bool isBorderless() const { return borderless_; }
    void setOpaque(bool opaque);
    bool isOpaque() const { return opaque_; }
    bool isVisible() const { return visible_; }
    // The height the window takes above its frame, which is its content's (title bar and bars).
    double heightAboveContent() { return peer()->heightAboveContent(); }
    // What the window takes around its content on each side (the above height on top).
    HVEdgeInsets frameInsets() { return peer()->frameInsets(); }
    // Asks the delegate, then closes.
    void performClose();
    // Closes without asking: windowWillClose: and the window goes.
    void close();

    // Has the view rebuild its cursor rectangles now.
    void invalidateCursorRectsForView(HVView* view)
    {
        if (view) view->rebuildCursorRects();
    }

    HVResponder* firstResponder() const;
    bool makeFirstResponder(HVView* view);
    // Clicks the enabled, visible button of the window whose key equivalent this is ("\r" the
    // default button, "\x1b" the cancel button); true when there was one.
    // A window of its own kind may take the keys first.
    virtual bool performKeyEquivalent(std::string_view key);
    // A window without a cancel button that Escape closes as its close button does (a settings
    // window); Escape is the cancel button's where there is one.
    void setClosesOnEscape(bool closes) { closesOnEscape_ = closes; }
    bool closesOnEscape() const { return closesOnEscape_; }
    // A window of its own kind may take a key pressed in one of its fields before the field (or
    // its delegate, or the window's buttons) sees it, as an AppKit window that overrides
    // sendEvent: does; true when it took the key.
    virtual bool takeFieldKeyDown(HVTextField* field, const HVEvent& event)
    {
        (void)field;
        (void)event;
        return false;
    }
    // The key view loop: the views Tab gives the keyboard to, in reading order (HVKeyViewLoop),
    // as they stood when it was last recalculated; the toolkit's Tab follows it.
    void recalculateKeyViewLoop();
    const std::vector<YSmartPtr<HVView>>& keyViewLoop() const { return keyViewLoop_; }
    // A window that recalculates its loop by itself does so when it shows and before each walk,
    // so the views added, moved, hidden or disabled meanwhile stand where they are now.
    void setAutorecalculatesKeyViewLoop(bool recalculates) { autorecalculatesKeyViewLoop_ = recalculates; }
    bool autorecalculatesKeyViewLoop() const { return autorecalculatesKeyViewLoop_; }
    // The view of the loop after (before) the given one that can take the keyboard now, going
    // round; from the first (last) one when the view is not in the loop. Null when none can.
    HVView* nextValidKeyView(const HVView* view) const { return validKeyView(view, true); }
    HVView* previousValidKeyView(const HVView* view) const { return validKeyView(view, false); }
    // Tab and Shift+Tab: the keyboard goes to the next (previous) valid key view of the view
    // that has it (the field being edited, or the first responder); the edit under way ends.
    void selectNextKeyView() { walkKeyViewLoop(true); }
    void selectPreviousKeyView() { walkKeyViewLoop(false); }
    // From the toolkit: its Tab is about to walk the loop.
    void userWillWalkKeyViewLoop() { refreshKeyViewLoop(); }

    // Sends the action along the chain from the first responder.
    bool sendAction(std::string_view selector, YObject* sender);
    // The field being edited in the window (null when none), as its begin and end tell it.
    HVTextField* editedField() const { return editedField_.get(); }
    void fieldDidBeginEditing(HVTextField* field);
    void fieldDidEndEditing(HVTextField* field);
    // AppKit's endEditingFor: the edit under way ends (its text stands), and the keyboard goes to
    // the nearest view around the field that takes it (a table gets it back from its cell), or
    // to the window.
    void endEditingFor(HVResponder* object);

    // Sheets: the sheet shows over this window until endSheet; the completion gets the code.
    void beginSheet(HVUIWindow* sheet, std::function<void(int64_t returnCode)> completion);
    void endSheet(HVUIWindow* sheet, int64_t returnCode);
    HVUIWindow* attachedSheet() const { return sheets_.attached(); }
    HVUIWindow* sheetParent() const { return sheets_.parent(); }

    bool isFullScreen() const { return fullScreen_; }
    // Entering full screen asks the delegate whether the toolbar hides meanwhile.
    void toggleFullScreen();

    // From the toolkit: the close box; a resize the user drags (the delegate may change the
    // size, which is answered); live resize; a move; the key state.
    void userRequestedClose() { performClose(); }
    YSize userWillResize(YSize proposed);
    void userDidResize(YSize size);
    void userDidMove(YPoint origin);
    void userLiveResize(bool started);
    void userKeyChanged(bool key);
    // The window was minimised (true) or restored from it (false).
    void userMiniaturizeChanged(bool miniaturized);
    // The window manager framed the shown window, or framed it anew (its title bar and borders
    // are known now): a window of tab groups that the program placed before, and the user has not
    // moved since, comes wholly onto its screen with them.
    void windowManagerFramed();
    bool isMiniaturized() const { return miniaturized_; }
    // The pointer moved to a point of the window: the cursor of the cursor rectangle under it
    // shows, and the toolkit's own cursor where there is none. In full screen a toolbar hidden
    // there comes down at the screen's top edge.
    void userMouseMoved(YPoint point);

    // The window's own menus in its menu bar, by the index of the main menu's top-level item
    // each stands in for (a viewer's View and Actions): every window's bar shows its own, and
    // the main menu's where it has none. Null gives the main menu's back.
    void setMenuBarSubmenu(int64_t index, HVMenu* menu);
    HVMenu* menuBarSubmenu(int64_t index) const;
    // Whether the window's bar shows the main menu at all: a dialog's shows none.
    void setShowsMainMenu(bool shows);
    bool showsMainMenu() const { return showsMainMenu_; }

    // --- Tabs (AppKit's window tabbing): windows of one tabbing identifier merged into the tabs
    // of one window (HVWindowTabGroup). A window in a group stays open (visible, in the
    // application's list) while another tab is selected; only the selected one is on the screen.
    // Preferred and Automatic allow merging a window; Disallowed keeps it out of merges (windows
    // already merged stay so). AppKit's values.
    using TabbingMode = HVUIWindowTabbing::Mode;
    void setTabbingMode(TabbingMode mode) { tabbing_.setMode(mode); }
    TabbingMode tabbingMode() const { return tabbing_.mode(); }
    void setTabbingIdentifier(const YString* identifier);
    YString* tabbingIdentifier() const { return tabbing_.identifier(); }
    // The windows of its tab group in tab order; empty when it is in none.
    std::vector<HVUIWindow*> tabbedWindows() const;
    // Whether it is the window of its group on the screen (a window in no group is).
    bool isSelectedTab() const;
    // Makes a shown window a tab of this one's group, right after (above) or before this one, and
    // selects it. False, changing nothing, for itself, a tab of this group already, or when either
    // is a sheet, borderless, in full screen or not shown.
    bool addTabbedWindow(HVUIWindow* window, bool above);
    // Every other shown window of the same tabbing identifier that allows tabs (with the rest of
    // its group) joins this one's group at its end, in the order they were shown; the selected tab
    // stays selected.
    void mergeAllWindows();
    // Out of its group into a window of its own, shown a little below and right of the group.
    void moveTabToNewWindow();
    // Shows this tab in the group's frame; the tab shown before leaves the screen.
    void selectTab();
    // From the toolkit's tab bar: the user selected, closed (asked as the close box asks), moved
    // along the bar, or dragged out of the bar the tab at an index, dropped with its content's
    // top-left corner at a point of the toolkit's global coordinates.
    void userSelectedTab(size_t index);
    void userClosedTab(size_t index);
    void userMovedTab(size_t from, size_t to);
    void userDraggedTabOut(size_t index, YPoint toolkitTopLeft);

    HVWindowPeer* peer();
    // Every key of the desktop comes to this window while grabbed.
    void setKeyboardGrabbed(bool grabbed) { peer()->setKeyboardGrabbed(grabbed); }

private:
    YRect contentToolkitRect() const;
    void layoutContent();
    void followPointerInFullScreen(YPoint point);
    // On the screen as the window of its place there (shown, or the tab selected): the
    // application hears of it and the first responder gets the keyboard back.
    void showOnScreen();
    // Off the screen, staying open (a tab another one's selection hides).
    void hideFromScreen();
    HVView* validKeyView(const HVView* view, bool forward) const;
    void walkKeyViewLoop(bool forward);
    void showKeyViewLoop();
    void adoptToolbarViews(HVToolbar* toolbar, bool adopt);
    // Recalculates the loop when the window does so by itself.
    void refreshKeyViewLoop();
    bool canShareTabs() const;
    // Joins the group of the other window (made for it when it has none), next to it, off the
    // screen unless it is selected later.
    void joinTabGroupOf(HVUIWindow* other, bool above);
    // Out of its group; the group's next tab shows in its frame when it was the selected one, and a
    // group left with one window ends.
    void leaveTabGroup();
    void takeTabFrame(YRect frame);
    // A shown window the program placed comes wholly onto its screen's visible frame, its title
    // bar, bars and borders included (its delegate hears of a move or resize).
    void fitOnScreen();
    // Every tab's bar shows the group as it is now, and each delegate hears of it.
    static void tabsChanged(const std::vector<HVUIWindow*>& windows);
    void showTabBar();

    HVUIWindowGeometry geometry_;
    YSize contentMinSize_;
    YSmartPtr<YString> title_;
    YSmartPtr<HVView> contentView_;
    HVWindowDelegate* delegate_ = nullptr;
    HVResponder::Weak nextResponder_;
    YSmartPtr<HVView> firstResponder_;
    YSmartPtr<HVTextField> editedField_;
    HVUIWindowSheets sheets_;
    bool visible_ = false;
    bool fullScreen_ = false;
    bool miniaturized_ = false;
    bool borderless_ = false;
    int64_t windowNumber_;
    bool opaque_ = true;
    std::unique_ptr<HVWindowPeer> peer_;
    YSmartPtr<HVCursor> rectCursor_;
    HVUIWindowToolbar toolbar_;
    std::map<int64_t, YSmartPtr<HVMenu>> menuBarSubmenus_;
    bool showsMainMenu_ = true;
    std::vector<YSmartPtr<HVView>> keyViewLoop_;
    bool autorecalculatesKeyViewLoop_ = false;
    bool closesOnEscape_ = false;
    // Whether the frame is where the program put it: false once the user moved the window.
    bool placedByProgram_ = true;
    HVUIWindowTabbing tabbing_{this};
};
