#pragma once
// The local window of one remote application window in multi-window mode: a borderless window
// placed where the remote window is (the remote desktop's pixel rectangle turned into screen
// points), following the remote window's frame, show state, title and icon, taking part in
// keeping the local stacking order in step with the remote one, and reporting the user's
// activation of a window and its mouse buttons back to the session through the viewer.
//
// Remote rectangles are in remote desktop pixels, y growing downwards from the desktop's top;
// local ones in screen points, y growing upwards. The frame operations are pure: they take the
// main screen's height and the menu bar's height (0 here, where each window has its own menu bar).
//
// Main thread only; every use of the viewer does nothing once cleanup has let it go.

#include "Client/Desktop/Sources/Models/UI/HVWindowDelegate.h"
#include "Client/Desktop/Sources/Models/Viewer/HVMultiWindowMouseTarget.h"
#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRect.h"

class HVCocoaMultiWindowRendererView;
class HVCocoaMultiWindowViewer;
class HVUIWindow;

class HVCocoaMultiWindowController : public YObject, public HVWindowDelegate, public HVMultiWindowMouseTarget {
    Y_DECLARE_CLASS_NAME()
public:
    // The menu bar's height on the main screen: each window carries its own here.
    static constexpr double kMenuBarHeight = 0;

    // --- The frame operations.
    // The remote frame inside the desktop; unchanged for a window with its own surface or while
    // the desktop's size is unknown (0 by 0).
    static YIntRect clampedMultiWindowFrame(YIntRect frame, YIntSize desktop, bool ownSurface);
    // The frame with the remote window's resize margins around it.
    static YIntRect marginMultiWindowFrame(YIntRect frame, HVWindowInsets margin);
    // Remote pixels to points: each value divided by the scale (below 1 taken as 1), halves
    // rounded away from zero.
    static YIntRect scaleMultiWindowFrame(YIntRect frame, float scale);
    // Top-down to bottom-up: the remote desktop's top lies just under the menu bar.
    static YIntRect flipMultiWindowFrame(YIntRect frame, double screenHeight, double menuBarHeight);
    // Where the window's own pixels start inside the local window, from its bottom-left corner.
    static YIntRect shiftMultiWindowFrame(YIntRect frame, HVWindowInsets margin);
    // A global point (bottom-up points) as a remote desktop pixel.
    static YIntPoint remotePoint(YPoint global, double screenHeight, double menuBarHeight, float scale);
    // A scale as the frames use it: at least 1.
    static float usableScale(float scale);

    HVCocoaMultiWindowController(HVWindow* window, HVCocoaMultiWindowViewer* viewer);
    ~HVCocoaMultiWindowController() override;
    void* cast(YClassName name) const override;

    // Builds the local window the first time (none while the clamped frame is empty).
    HVUIWindow* window();
    HVCocoaMultiWindowRendererView* rendererView() const { return rendererView_.get(); }
    HVWindow* hvWindow() const { return window_.get(); }
    int32_t windowID() const { return window_->windowID(); }
    bool isTopmost() const { return window_->isFloating(); }
    bool clickedOverWindow() const override;
    // The pointer's place in remote desktop pixels.
    YIntPoint mouseLocation() const;

    // --- The session's window events.
    void move();
    void changeShowState();
    void changeTitle();
    void changeIcon();

    // --- Stacking order.
    // Only a shown or maximised window; with makeKey it becomes key and main.
    void bringWindowToFront(bool makeKey);
    void syncZOrder();
    void delayedSyncZOrder();

    // Closes the window and lets the renderer view and the viewer go.
    void cleanup();

    // --- The application's mouse routing.
    int64_t handleMouseEvent(int32_t eventType) override;

    // --- The window's delegate.
    void windowDidDeminiaturize(HVUIWindow* window) override;
    void windowDidBecomeKey(HVUIWindow* window) override;
    void windowDidResignKey(HVUIWindow* window) override;
    // This layer's key window is its main window too: called by windowDidBecomeKey.
    void windowDidBecomeMain();

private:
    // The local frame of a remote frame (clamped first by the caller).
    YIntRect localFrame(YIntRect remote) const;
    YIntRect rendererFrame(YIntRect remote) const;
    YIntRect windowRect(YIntRect remote) const;
    void loadWindow();

    YSmartPtr<HVWindow> window_;
    HVCocoaMultiWindowViewer* viewer_;
    YSmartPtr<HVUIWindow> uiWindow_;
    YSmartPtr<HVCocoaMultiWindowRendererView> rendererView_;
    bool loaded_ = false;
    // The window was made key by a z-order sync: its activation is not the user's.
    bool keyBySync_ = false;
};
