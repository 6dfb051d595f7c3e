#pragma once
// What a role asks of the toolkit below it. Each view, control and window has one peer, made by
// the current back end (HVUIBackend): the Qt half turns the calls into widgets, the recording
// fake keeps them. Geometry reaches a peer in the toolkit's terms: top-left origin within the
// parent, already converted by the role.

#include "Client/Desktop/Sources/Models/UI/HVEdgeInsets.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/GLToolkit/OpenGL/MGLHostSurface.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HVDragPasteboard;
class HVPromisedFiles;
class HVFormatter;
class HVMenu;
class HVImage;
class HVToolbar;

class HVViewPeer {
public:
    virtual ~HVViewPeer() = default;
    virtual void setGeometry(YRect topLeftRect) = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual void setNeedsDisplay() = 0;
    // Asks for one layout pass of the role soon (several requests give one pass).
    virtual void setNeedsLayout() = 0;
    // Makes the child's toolkit object a child of this one (above the others), or detaches it.
    virtual void addChild(HVViewPeer* child) = 0;
    virtual void removeFromParent() = 0;
    virtual void setToolTip(const YString* text) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void focus() = 0;
    // Drags over the view reach its role (HVView::userDragEntered and the rest).
    virtual void setAcceptsDrops(bool accepts) = 0;
    // Starts dragging what the drag pasteboard holds, allowing the operations of the mask, under
    // the pointer the image (null: the toolkit's own picture); `ended` gets the operation the drop
    // carried out (none when nobody took it), possibly only later.
    virtual void beginDrag(HVDragPasteboard* pasteboard, const HVImage* image, uint64_t operationMask,
                           std::function<void(uint64_t operation)> ended) = 0;
    // Starts a drag of promised files: a drop target gets them through the promise (put into its
    // folder, or fetched first and listed), the rest as beginDrag.
    virtual void beginPromisedFilesDrag(HVPromisedFiles* promise, const HVImage* image, uint64_t operationMask,
                                        std::function<void(uint64_t operation)> ended) = 0;
};

class HVTextFieldPeer : public virtual HVViewPeer {
public:
    virtual void setText(const YString* text) = 0;
    virtual void setPlaceholder(const YString* text) = 0;
    virtual void setEditable(bool editable) = 0;
    virtual void setSecure(bool secure) = 0;
    virtual void setBezeled(bool bezeled) = 0;
    virtual void setDrawsBackground(bool draws) = 0;
    virtual void setTextStyle(const HVTextStyle& style) = 0;
    // The field gives up the keyboard (its edit ended).
    virtual void resignKeyboard() {}
    virtual void moveInsertionPointToEnd() {}
    virtual void selectAllText() {}
};

class HVButtonPeer : public virtual HVViewPeer {
public:
    virtual void setTitle(const YString* title) = 0;
    virtual void setKeyEquivalent(const YString* key) = 0;
    virtual void setBordered(bool bordered) = 0;
    // Switch and radio buttons: shown on or off.
    virtual void setState(bool on) = 0;
};

// An OpenGL view: a toolkit widget with an OpenGL context of the view's pixel format, which
// reports its draws, frame swaps and context changes to the view (HVOpenGLView::user...).
class HVOpenGLViewPeer : public virtual HVViewPeer {
public:
    // The context once the toolkit has made it (when the view's window first shows); none
    // before, with the reason in *error.
    virtual YSmartPtr<YGLPlatformGLContext> openGLContext(std::string* error) = 0;
    virtual void setSwapInterval(int32_t interval) = 0;
    // Shows what was drawn into the context's target since the last time: the area it drew, in
    // pixels from the target's bottom-left corner, or all of it.
    virtual void flushBuffer(const YIntRect* area) = 0;
    // Whether the context's target keeps its pixels from one frame to the next, so that a frame
    // may draw only what changed.
    virtual bool keepsTarget() const { return false; }
    // Whether the target shows no alpha (an opaque window), so what a frame writes into its
    // alpha goes nowhere.
    virtual bool targetIsOpaque() const { return false; }
};

class HVWindowPeer {
public:
    virtual ~HVWindowPeer() = default;
    // The content rectangle in the toolkit's global top-left coordinates.
    virtual void setGeometry(YRect topLeftRect) = 0;
    virtual void setTitle(const YString* title) = 0;
    virtual void setContent(HVViewPeer* content) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    // A sheet: shown modal for its parent window only, over it.
    virtual void showAsSheetOf(HVWindowPeer* parent) = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    // The application's menu, rendered into this window's own menu bar (null: none).
    virtual void setMainMenu(HVMenu* menu) = 0;
    // The window's own menus in place of the main menu's changed (HVUIWindow::menuBarSubmenu).
    virtual void menuBarSubmenusChanged() {}
    // The toolbar above the content (null: none); shown again when the toolbar says it changed.
    virtual void setToolbar(HVToolbar* toolbar) = 0;
    // A full-screen window that hides its toolbar: the content takes the toolbar's place too.
    virtual void setToolbarHiddenInFullScreen(bool hidden) { (void)hidden; }
    // That hidden toolbar shown over the content's top (the pointer is at the screen's top edge),
    // the content keeping its size; or hidden again.
    virtual void setToolbarRevealedInFullScreen(bool revealed) { (void)revealed; }
    // While grabbed, every key of the desktop goes to this window (its shortcuts included).
    virtual void setKeyboardGrabbed(bool grabbed) { (void)grabbed; }
    // No title bar and no border; a window that is not opaque shows what lies behind it where
    // its content is transparent. Set before the window first shows.
    virtual void setBorderless(bool borderless) { (void)borderless; }
    virtual void setOpaque(bool opaque) { (void)opaque; }
    // In front of the other windows without taking the keyboard.
    virtual void orderFront() {}
    // The window's views get what they draw with (their OpenGL contexts) while the window stays
    // off the screen; show puts it on the screen later.
    virtual void prepareOffscreen() {}
    virtual void miniaturize() {}
    // The window's key view loop, the views' peers in the order Tab and Shift+Tab walk them (the
    // window recalculated it); the toolkit's own Tab follows it.
    virtual void setKeyViewLoop(const std::vector<HVViewPeer*>& loop) { (void)loop; }
    // What the window takes above its content on the screen, in points: the title bar the
    // window manager draws and the menu bar and toolbar the toolkit puts over the content.
    virtual double heightAboveContent() const { return 0; }
    // What the window takes around its content on each side: above, the height above the
    // content; beside and below, the window manager's borders.
    virtual HVEdgeInsets frameInsets() const
    {
        HVEdgeInsets insets;
        insets.top = heightAboveContent();
        return insets;
    }
    // The tab bar above the window's bars: one title a tab and the selected one's index; no
    // titles, no bar. The bar reports the user's clicks and drags to the window's user...Tab calls.
    virtual void setTabs(const std::vector<std::string>& titles, size_t selected)
    {
        (void)titles;
        (void)selected;
    }
    // Where the window system has the content of the shown window now, in the toolkit's global
    // top-left coordinates; false when it cannot tell.
    virtual bool placedGeometry(YRect* topLeftRect) const
    {
        (void)topLeftRect;
        return false;
    }
};

class HVStatusItemPeer {
public:
    virtual ~HVStatusItemPeer() = default;
    virtual void setImage(HVImage* image) = 0;
    virtual void setToolTip(const YString* toolTip) = 0;
    virtual void setMenu(HVMenu* menu) = 0;
};
