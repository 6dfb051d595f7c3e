#pragma once
// A window's toolbar and its place in full screen: a window whose delegate hides the toolbar
// there gives the toolbar's room to the content, and brings the toolbar down over the content
// while the pointer touches the screen's top edge. The window hands in its peer for the calls
// that show it.

#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"

class HVWindowPeer;

class HVUIWindowToolbar {
public:
    HVToolbar* toolbar() const { return toolbar_.get(); }
    // The window shows another toolbar (null: none); the one it showed stops telling the window
    // of its changes. False when it is the one shown already.
    bool set(HVToolbar* toolbar);
    // The window goes: its toolbar stops telling it of its changes.
    void windowGone();

    // The window enters (leaves) full screen, hiding the toolbar there or not: the toolbar hides
    // before the window takes the screen and comes back once it has left it.
    void fullScreenChanged(bool entering, bool hidesToolbar, HVWindowPeer& peer);
    bool isHiddenInFullScreen() const { return hiddenInFullScreen_; }
    bool isRevealed() const { return revealed_; }
    // In full screen, the pointer fromTop points below the window's top edge: the hidden toolbar
    // comes down at the edge and goes once the pointer has left it well below the bar (and the
    // menu bar above it). True when it came or went (isRevealed tells which).
    bool followPointer(double fromTop);

private:
    YSmartPtr<HVToolbar> toolbar_;
    bool hiddenInFullScreen_ = false;
    // Shown over the content while the pointer is near the screen's top.
    bool revealed_ = false;
};
