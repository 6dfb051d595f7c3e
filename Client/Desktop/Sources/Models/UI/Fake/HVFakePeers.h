/*
 * Stands in for native widgets: the toolkit pushes titles, values and geometry through the peer
 * interfaces, and the setters keep them in public fields without drawing anything. Actions that
 * leave no value behind, such as a focus request, are counted instead. Null strings are stored as
 * empty ones, so a test cannot tell the two apart. View peers form a tree that hangs from a window
 * peer's content, and news that the window showed enters that tree at the content peer.
 */
#pragma once
// The fake's peers: plain state that tests read.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVComboBox.h"
#include "Client/Desktop/Sources/Models/UI/HVPopUpButton.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVSlider.h"
#include "Client/Desktop/Sources/Models/UI/HVTextView.h"

#include <optional>
#include <string>
#include <vector>

// The base is virtual so that a peer which also takes in a control's interface can share one
// HVViewPeer with it, provided that interface inherits it virtually too. A setter here serves the
// derived peers as well, unless they override it.
class HVFakeViewPeer : public virtual HVViewPeer {
public:
    // In the initializer the argument kind is the parameter, which hides the field of the same
    // name.
    HVFakeViewPeer(HVFakeBackend* backend, std::string kind) : backend_(backend), kind(std::move(kind)) {}

    // Replaces the old rectangle at once, so an override that must spot a size change has to
    // compare with geometry before it calls this.
    void setGeometry(YRect rect) override { geometry = rect; }
    void setHidden(bool value) override { hidden = value; }
    void setNeedsDisplay() override { ++displayRequests; }
    // Goes to the backend and leaves no trace in the peer, unlike display requests, which are
    // counted per peer. It uses backend_ unchecked, so the backend must still be there.
    void setNeedsLayout() override { backend_->noteLayoutRequest(); }
    void addChild(HVViewPeer* child) override;
    void removeFromParent() override;
    void setToolTip(const YString* text) override { toolTip = text ? text->UTF8String() : ""; }
    void setEnabled(bool value) override { enabled = value; }
    void focus() override { ++focusRequests; }
    void setAcceptsDrops(bool value) override { acceptsDrops = value; }
    void beginDrag(HVDragPasteboard* pasteboard, const HVImage* image, uint64_t mask, std::function<void(uint64_t)> ended) override;
    void beginPromisedFilesDrag(HVPromisedFiles* promise, const HVImage* image, uint64_t mask,
                                std::function<void(uint64_t)> ended) override;
    // The view's window showed: the peer and those below it hear it.
    virtual void windowShown();

    HVFakeBackend* backend_;
    std::string kind;
    // The view of this peer.
    HVView* view = nullptr;
    bool acceptsDrops = false;
    YRect geometry;
    bool hidden = false;
    bool enabled = true;
    int displayRequests = 0;
    int focusRequests = 0;
    std::string toolTip;
    // Plain pointers that own nothing: a peer's lifetime is managed outside this tree.
    HVFakeViewPeer* parent = nullptr;
    std::vector<HVFakeViewPeer*> children;
};

class HVFakeTextFieldPeer : public HVFakeViewPeer, public HVTextFieldPeer {
public:
    explicit HVFakeTextFieldPeer(HVFakeBackend* backend) : HVFakeViewPeer(backend, "textField") {}
    void setText(const YString* value) override { text = value ? value->UTF8String() : ""; }
    void setPlaceholder(const YString* value) override { placeholder = value ? value->UTF8String() : ""; }
    void setEditable(bool value) override { editable = value; }
    void setSecure(bool value) override { secure = value; }
    void setBezeled(bool value) override { bezeled = value; }
    void setDrawsBackground(bool value) override { drawsBackground = value; }
    void setTextStyle(const HVTextStyle& value) override { style = value; }
    // This call and the two below change no stored text or selection. A test compares the counter
    // before and after the step it is checking.
    void resignKeyboard() override { ++keyboardResigned; }
    void moveInsertionPointToEnd() override { ++movedToEnd; }
    void selectAllText() override { ++selectedAll; }

    int keyboardResigned = 0;
    int movedToEnd = 0;
    int selectedAll = 0;
    std::string text;
    std::string placeholder;
    // The starting values describe a field nobody has configured: editable, bezeled, with a
    // background and not secure. They hold until the matching setter is called.
    bool editable = true;
    bool secure = false;
    bool bezeled = true;
    bool drawsBackground = true;
    HVTextStyle style;
};

class HVFakeTextViewPeer : public HVFakeViewPeer, public HVTextViewPeer {
public:
    explicit HVFakeTextViewPeer(HVFakeBackend* backend) : HVFakeViewPeer(backend, "textView") {}
    void setText(const YString* value) override { text = value ? value->UTF8String() : ""; }
    void setFont(const std::string& family, double size) override
    {
        // Family and size arrive in one call and are kept as given. Before the first call they are
        // an empty name and 0.
        fontFamily = family;
        fontSize = size;
    }

    std::string text;
    std::string fontFamily;
    double fontSize = 0;
};

class HVFakeButtonPeer : public HVFakeViewPeer, public HVButtonPeer {
public:
    explicit HVFakeButtonPeer(HVFakeBackend* backend) : HVFakeViewPeer(backend, "button") {}
    void setTitle(const YString* value) override { title = value ? value->UTF8String() : ""; }
    void setKeyEquivalent(const YString* value) override { keyEquivalent = value ? value->UTF8String() : ""; }
    void setBordered(bool value) override { bordered = value; }
    void setState(bool value) override { state = value; }

    std::string title;
    bool state = false;
    std::string keyEquivalent;
    bool bordered = true;
};

// The segments as last shown: a test reads labels, tool tips and states from here.
class HVFakeSegmentedControlPeer : public HVFakeViewPeer, public HVSegmentedControlPeer {
public:
    explicit HVFakeSegmentedControlPeer(HVFakeBackend* backend) : HVFakeViewPeer(backend, "segmentedControl") {}
    void setSegments(const std::vector<HVSegment>& value) override
    {
        segments = value;
        // Counts every push, even of an equal list, so a test can notice needless updates as well
        // as missing ones.
        ++segmentRenders;
    }

    std::vector<HVSegment> segments;
    int segmentRenders = 0;
};

class HVFakeSliderPeer : public HVFakeViewPeer, public HVSliderPeer {
public:
    explicit HVFakeSliderPeer(HVFakeBackend* backend) : HVFakeViewPeer(backend, "slider") {}
    void setRange(double minimum, double maximum, int64_t ticks, bool only) override
    {
        minValue = minimum;
        maxValue = maximum;
        tickMarks = ticks;
        tickValuesOnly = only;
    }
    // Kept as given, not clamped to the range or moved to a tick mark: after a range of 0 to 10, a
    // value of 12 stays 12.
    void setValue(double shown) override { value = shown; }

    double minValue = 0, maxValue = 0, value = 0;
    int64_t tickMarks = 0;
    bool tickValuesOnly = false;
};

// The titles and the selection as last shown.
class HVFakePopUpButtonPeer : public HVFakeViewPeer, public HVPopUpButtonPeer {
public:
    explicit HVFakePopUpButtonPeer(HVFakeBackend* backend) : HVFakeViewPeer(backend, "popUpButton") {}
    void setItems(const std::vector<YSmartPtr<YString>>& titles) override
    {
        items.clear();
        // A null title still takes a place, so indexes match the caller's list: "A", null, "C"
        // become "A", "", "C", and index 2 is still "C".
        for (const YSmartPtr<YString>& title : titles) items.push_back(title ? title->UTF8String() : "");
    }
    // Not checked against items, and setItems leaves it alone, so after a new list the old index
    // stays until this is called again. It is -1 before the first call.
    void selectItem(int64_t index) override { selected = index; }

    std::vector<std::string> items;
    int64_t selected = -1;
};

// A text field with the list as last shown.
class HVFakeComboBoxPeer : public HVFakeTextFieldPeer, public HVComboBoxPeer {
public:
    // The text field's constructor has already set kind to "textField", so the body overwrites it.
    explicit HVFakeComboBoxPeer(HVFakeBackend* backend) : HVFakeTextFieldPeer(backend) { kind = "comboBox"; }
    void setItems(const std::vector<YSmartPtr<YString>>& values) override
    {
        items.clear();
        for (const YSmartPtr<YString>& value : values) items.push_back(value ? value->UTF8String() : "");
    }

    std::vector<std::string> items;
};

class HVFakeWindowPeer : public HVWindowPeer {
public:
    explicit HVFakeWindowPeer(HVFakeBackend* backend) : backend_(backend) {}
    void setGeometry(YRect rect) override { geometry = rect; }
    void setTitle(const YString* value) override { title = value ? value->UTF8String() : ""; }
    // A downcast from a virtual base needs dynamic_cast; static_cast would not compile. Null, or a
    // peer that is not one of the fake's, leaves content null.
    void setContent(HVViewPeer* value) override { content = dynamic_cast<HVFakeViewPeer*>(value); }
    void show() override;
    void hide() override;
    void showAsSheetOf(HVWindowPeer* value) override;
    void setFullScreen(bool value) override { fullScreen = value; }
    void setKeyboardGrabbed(bool value) override { keyboardGrabbed = value; }
    void setBorderless(bool value) override { borderless = value; }
    void setOpaque(bool value) override { opaque = value; }
    void orderFront() override;
    void prepareOffscreen() override
    {
        // Tells the views that their window showed without setting visible, so an OpenGL view peer
        // below can make its context while the window still counts as hidden.
        if (content) content->windowShown();
    }
    void miniaturize() override;
    // Keeps the menu bar's lines up to date with the model.
    void setMainMenu(HVMenu* menu) override;
    void setToolbar(HVToolbar* toolbar) override;
    void setToolbarHiddenInFullScreen(bool hidden) override { toolbarHiddenInFullScreen = hidden; }
    void setToolbarRevealedInFullScreen(bool revealed) override { toolbarRevealedInFullScreen = revealed; }
    void setKeyViewLoop(const std::vector<HVViewPeer*>& loop) override
    {
        // The new loop replaces the old one. Null entries and peers of other kinds fail the cast
        // below and are skipped, so the result can be shorter than the list given.
        keyViewLoop.clear();
        for (HVViewPeer* peer : loop)
            if (auto* fake = dynamic_cast<HVFakeViewPeer*>(peer)) keyViewLoop.push_back(fake->view);
        ++keyViewLoopSettings;
    }
    double heightAboveContent() const override { return heightAbove; }
    void setTabs(const std::vector<std::string>& titles, size_t selected) override
    {
        tabs = titles;
        selectedTab = selected;
    }
    bool placedGeometry(YRect* rect) const override
    {
        // With no position set by a test, the result is false and the caller's rectangle stays
        // untouched. Otherwise rect must not be null, and repeated calls report the same place
        // until movedTo changes.
        if (!movedTo) return false;
        *rect = *movedTo;
        return true;
    }
    ~HVFakeWindowPeer() override;

    HVFakeBackend* backend_;
    YRect geometry;
    std::string title;
    HVFakeViewPeer* content = nullptr;
    bool visible = false;
    bool fullScreen = false;
    bool keyboardGrabbed = false;
    bool borderless = false;
    bool opaque = true;
    // The title bar and bars a test has the window take above its content.
    double heightAbove = 0;
    // The tab bar's titles (none: no bar) and its selected tab.
    std::vector<std::string> tabs;
    // Stored as given even when tabs is empty, so it means something only while there are titles.
    size_t selectedTab = 0;
    // Where a test has the window system hold the shown window's content (the user moved it),
    // in the toolkit's top-left coordinates.
    std::optional<YRect> movedTo;
    HVFakeWindowPeer* sheetParent = nullptr;
    std::vector<std::string> menuBar;
    int menuBarRenders = 0;
    YSmartPtr<HVMenu> menu;
    int64_t menuObserver = 0;
    // The toolbar's items as shown (identifiers), empty while it is hidden or absent.
    std::vector<std::string> toolbarItems;
    int toolbarRenders = 0;
    bool toolbarHiddenInFullScreen = false;
    bool toolbarRevealedInFullScreen = false;
    // The views of the key view loop as last given, in Tab's order, and how often it was given.
    std::vector<HVView*> keyViewLoop;
    int keyViewLoopSettings = 0;
};

class HVFakeStatusItemPeer : public HVStatusItemPeer {
public:
    HVFakeStatusItemPeer(HVFakeBackend* backend, HVStatusItem* item) : backend_(backend), item(item) {}
    ~HVFakeStatusItemPeer() override
    {
        // The body runs before the fields are destroyed, so the backend still gets a peer with its
        // image, tool tip and menu in place. A null backend_ skips the call.
        if (backend_) backend_->statusItemGone(this);
    }
    void setImage(HVImage* value) override { image = value; }
    void setToolTip(const YString* value) override { toolTip = value ? value->UTF8String() : ""; }
    void setMenu(HVMenu* value) override { menu = value; }

    HVFakeBackend* backend_;
    HVStatusItem* item;
    YSmartPtr<HVImage> image;
    std::string toolTip;
    YSmartPtr<HVMenu> menu;
};
