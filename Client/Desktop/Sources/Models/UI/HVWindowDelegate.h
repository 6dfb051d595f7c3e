#pragma once
// What a window tells its delegate, under AppKit's names. Every callback has a default, so a
// delegate overrides only what it needs.

#include "RizuDuvadudova/YSize.h"

class HVFieldEditor;
class HVTextField;
class HVUIWindow;

class HVWindowDelegate {
public:
    virtual ~HVWindowDelegate() = default;
    // windowShouldClose: the user (or performClose) asks; false keeps the window open.
    virtual bool windowShouldClose(HVUIWindow*) { return true; }
    // windowWillClose:
    virtual void windowWillClose(HVUIWindow*) {}
    // windowWillResize:toSize: the size the window takes instead of the proposed one.
    virtual YSize windowWillResizeToSize(HVUIWindow*, YSize proposed) { return proposed; }
    virtual void windowDidResize(HVUIWindow*) {}
    virtual void windowDidMove(HVUIWindow*) {}
    virtual void windowWillStartLiveResize(HVUIWindow*) {}
    virtual void windowDidEndLiveResize(HVUIWindow*) {}
    virtual void windowWillEnterFullScreen(HVUIWindow*) {}
    // The auto-hide-toolbar option of window:willUseFullScreenPresentationOptions:: true keeps
    // the toolbar out of sight while the window fills the screen.
    virtual bool windowHidesToolbarInFullScreen(HVUIWindow*) { return false; }
    virtual void windowDidEnterFullScreen(HVUIWindow*) {}
    virtual void windowWillExitFullScreen(HVUIWindow*) {}
    virtual void windowDidExitFullScreen(HVUIWindow*) {}
    virtual void windowDidBecomeKey(HVUIWindow*) {}
    virtual void windowDidResignKey(HVUIWindow*) {}
    // windowDidMiniaturize: and windowDidDeminiaturize:
    virtual void windowDidMiniaturize(HVUIWindow*) {}
    virtual void windowDidDeminiaturize(HVUIWindow*) {}
    // windowDidUpdate:, called here when the window's tab group changed (it joined or left one,
    // or another window did).
    virtual void windowDidUpdate(HVUIWindow*) {}
    // windowWillReturnFieldEditor:toObject: the window's own editor for a field, or null for the
    // standard one.
    virtual HVFieldEditor* fieldEditorForField(HVUIWindow*, HVTextField*) { return nullptr; }
};
