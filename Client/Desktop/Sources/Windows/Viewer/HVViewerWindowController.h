#pragma once
// The window of one remote session: made in code around the content rectangle the viewer chose,
// it keeps its size in step with the remote screen (aspect-locked resizing, fitting into the
// screen, or, for sessions whose desktop follows the window, the window's size reported to the
// session), tracks full screen, key state and minimising, asks before closing while a file
// transfer runs, and hands the window state to the viewer when it closes. With the setting
// "isAutoMergingViewerWindows" the window may be one tab of several (HVUIWindow's tabs).
//
// Points are the layer's: bottom-left origin, the frame is the content's (there is no frame
// around it to add). Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowDelegate.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRect.h"

#include <functional>

class HVCommonSettings;
class HVViewerRendererViewOpenGL;
class HVViewerToolbarController;
class HVViewerWithActions;
class YArray;
class YDictionary;
class YMutableDictionary;
class YString;

class HVViewerWindowController : public YObject, public HVWindowDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kMinimumContentWidth = 420;
    static constexpr double kMinimumContentHeight = 300;
    // The tabbing identifier of the windows that may share one tab group.
    static constexpr const char* kTabbingIdentifier = "HVWindow";

    // The viewer is not retained: it owns the controller.
    HVViewerWindowController(HVViewerWithActions* viewer, YRect initialContentRect);
    ~HVViewerWindowController() override;
    void* cast(YClassName name) const override;

    void loadWindow();
    HVUIWindow* window() const { return window_.get(); }
    // --- Toolbar: made from the viewer's model; a model of other items makes a new toolbar, shown
    // or hidden as the one it replaces.
    void setToolbarModel(YDictionary* model);
    void updateRecControl(const YString* text);
    HVViewerToolbarController* toolbarController() const { return toolbarController_.get(); }
    void setWindow(HVUIWindow* window);
    HVViewerRendererViewOpenGL* rendererView() const;

    // --- Title.
    void setWindowTitleForSettings(const HVCommonSettings* settings, const YString* extra);
    void updateWindowTitle();
    YString* windowTitle() const { return windowTitle_.get(); }
    bool isFullscreen() const;

    // --- Size and shape.
    void setContentAspectRatio(float ratio, bool forced = false);
    float contentAspectRatio() const { return aspectRatio_; }
    YSize minContentSize() const { return minContentSize_; }
    // The frame moved and shrunk into the visible frame (all zero without a screen).
    YRect ensureWindowFrame(YRect frame, YRect visibleFrame) const;
    // False when the window could not take the size on its screen (without force fit).
    bool resizeWindowWithContentSize(YSize size, bool forceFit);
    void resizeWindowWithAspect();
    void resizeWindowWithAspectForceFit();
    // A window without a stored size: the first resize to the framebuffer's aspect gives the
    // content the framebuffer's own size, as much of it as the screen shows, where keeping the
    // window's width would show it scaled down; so the remote screen opens at 1:1 wherever it fits.
    void setSizesContentToFirstFramebuffer(bool sizes) { sizesToFramebuffer_ = sizes; }
    bool isSizingContentToFirstFramebuffer() const { return sizesToFramebuffer_; }
    void setViewAutofitted();
    bool isViewAutofitted() const { return autofitted_; }
    bool isResizing() const { return resizing_; }
    void setViewerSize(YSize size);
    void storeCurrentWindowState();
    // The six numbers stored with the entry, the top edge measured down from the top of a main
    // screen of that height.
    YSmartPtr<YMutableDictionary> windowState(double mainScreenHeight) const;
    void setLastString(const YString* text);

    // --- The session's two sheets. The lock message goes to the viewer (an empty one locks
    // without a message; Cancel clears the pending lock); the print sheet's answer goes to the
    // completion as (action, printer index), (-1, -1) when cancelled.
    void requestLockMessage();
    void showPrintDialog(const YArray* printerNames, const YString* documentTitle,
                         std::function<void(int64_t action, int64_t printerIndex)> completion);

    // --- The window's delegate.
    YSize windowWillResizeToSize(HVUIWindow* window, YSize proposed) override;
    void windowDidResize(HVUIWindow* window) override;
    void windowDidMove(HVUIWindow* window) override;
    void windowWillStartLiveResize(HVUIWindow* window) override;
    void windowDidEndLiveResize(HVUIWindow* window) override;
    void windowWillEnterFullScreen(HVUIWindow* window) override;
    // The remote screen takes the whole screen: the toolbar hides meanwhile.
    bool windowHidesToolbarInFullScreen(HVUIWindow*) override { return true; }
    void windowWillExitFullScreen(HVUIWindow* window) override;
    void windowDidExitFullScreen(HVUIWindow* window) override;
    void windowDidBecomeKey(HVUIWindow* window) override;
    void windowDidResignKey(HVUIWindow* window) override;
    void windowDidMiniaturize(HVUIWindow* window) override;
    void windowDidDeminiaturize(HVUIWindow* window) override;
    // The window joined or left a tab group of two or more: the remote screen's aspect no longer
    // (again) sizes it.
    void windowDidUpdate(HVUIWindow* window) override;
    bool isTabbed() const { return tabbed_; }
    bool windowShouldClose(HVUIWindow* window) override;
    void windowWillClose(HVUIWindow* window) override;

private:
    YRect visibleFrameOfScreen() const;
    bool resizeWindowToFramebuffer();

    HVViewerWithActions* viewer_ = nullptr;
    YSmartPtr<HVViewerToolbarController> toolbarController_;
    YRect initialContentRect_;
    YSmartPtr<HVUIWindow> window_;
    float aspectRatio_ = 0;
    YSize minContentSize_{kMinimumContentWidth, kMinimumContentHeight};
    bool tabbed_ = false;
    bool autofitted_ = false;
    bool sizesToFramebuffer_ = false;
    bool resizing_ = false;
    bool fullscreenOrIntermediate_ = false;
    YIntSize currentViewerSize_{0, 0};
    YSmartPtr<YString> windowTitle_;
    YRect currentWindowFrame_{0, 0, 0, 0};
    YSize currentContentSize_{0, 0};
    YSmartPtr<YString> lastString_;
};
