#pragma once
// What a window tells its delegate, under AppKit's names. Every callback has a default, so a
// delegate overrides only what it needs.

#include "RizuDuvadudova/YSize.h"

class HVFieldEditor;
class HVTextField;
class HVWindow;

class HVWindowDelegate {
public:
    virtual ~HVWindowDelegate() = default;
    // windowShouldClose: the user (or performClose) asks; false keeps the window open.
    virtual bool windowShouldClose(HVWindow*) { return true; }
    // windowWillClose:
    virtual void windowWillClose(HVWindow*) {}
    // windowWillResize:toSize: the size the window takes instead of the proposed one.
    virtual YSize windowWillResizeToSize(HVWindow*, YSize proposed) { return proposed; }
    virtual void windowDidResize(HVWindow*) {}
    virtual void windowDidMove(HVWindow*) {}
    virtual void windowWillStartLiveResize(HVWindow*) {}
    virtual void windowDidEndLiveResize(HVWindow*) {}
    virtual void windowWillEnterFullScreen(HVWindow*) {}
    virtual void windowDidEnterFullScreen(HVWindow*) {}
    virtual void windowWillExitFullScreen(HVWindow*) {}
    virtual void windowDidExitFullScreen(HVWindow*) {}
    virtual void windowDidBecomeKey(HVWindow*) {}
    virtual void windowDidResignKey(HVWindow*) {}
    // windowDidMiniaturize: and windowDidDeminiaturize:
    virtual void windowDidMiniaturize(HVWindow*) {}
    virtual void windowDidDeminiaturize(HVWindow*) {}
    // windowWillReturnFieldEditor:toObject: the window's own editor for a field, or null for the
    // standard one.
    virtual HVFieldEditor* fieldEditorForField(HVWindow*, HVTextField*) { return nullptr; }
};
