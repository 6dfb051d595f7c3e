#pragma once
// The multi-viewer window: made in code (content 800 x 600, no smaller than 640 x 480; Linux
// window managers form no tab groups, so it is never tabbed), titled with the product name, the
// number of computers observed and, while a credential request is up, whose it is and what it
// asks for. It reports becoming key and closing to the bridge, hides the toolbar in full screen,
// and holds the grid view the bridge gives it as its content. Each credential request shows the
// credential sheet on the window; the sheet's answer, once the sheet has ended, reaches the
// bridge as the dictionary the bridge reads.
//
// Main thread only.

#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVWindowController.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVOptionsSheetController.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVSheetController.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVSheetDelegate.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVToolbarController.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowDelegate.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"

#include <functional>

class HVMVWindowController : public YObject, public MHVMVWindowController, public HVWindowDelegate, public HVMVSheetDelegate,
                             public HVMVOptionsSheetDelegate {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr double kContentWidth = 800;
    static constexpr double kContentHeight = 600;
    static constexpr double kMinimumWidth = 640;
    static constexpr double kMinimumHeight = 480;

    HVMVWindowController();
    ~HVMVWindowController() override;
    void* cast(YClassName name) const override;
    static YObject* create();

    // --- The bridge's interface.
    void initWithViewer(HVMVCocoaViewer* viewer) override;
    bool contentRect(YRect* rect) const override;
    void setContentView(MHVMVRendererView* view) override;
    void center() override;
    void makeKeyAndOrderFront() override;
    void performClose() override;
    void setItemWidth(double width) override;
    void setQuality(int32_t quality) override;
    void setItemCount(int64_t count) override;
    void setSlideshowEnabled(bool enabled) override { toolbarController_->setSlideshowEnabled(enabled); }
    void setSlideshowPlaying(bool playing) override { toolbarController_->setSlideshowPlaying(playing); }
    void setObserveEnabled(bool observe, bool control, bool curtain) override
    {
        toolbarController_->setObserveEnabled(observe, control, curtain);
    }
    void setRemoveEnabled(bool enabled) override { toolbarController_->setRemoveEnabled(enabled); }
    void showOptionsSheet(YDictionary* properties) override;
    void requestSecurityType(YDictionary* request) override;
    void requestSessionSelect(YDictionary* request) override;
    void requestSSHKeyPassphrase(YDictionary* request) override;
    void requestSSHPassword(YDictionary* request) override;
    void requestHVPAuthType(YDictionary* request) override;
    void requestHVPSessionSelect(YDictionary* request) override;
    void setShowSkipButton(bool show) override;

    // --- The credential sheet's answers: each ends the sheet and clears the title's second part.
    void sheetCancel() override;
    void sheetCancelAll() override;
    void sheetSkip() override;
    void sheetSecurityDataReady(YDictionary* data) override;
    void sheetSessionSelected(bool virtualSession) override;
    void sheetSSHKeyPassphraseReady(YDictionary* data) override;
    void sheetSSHPasswordReady(YDictionary* data) override;
    void sheetHVPAuthDataReady(YDictionary* data) override;
    void sheetHVPSessionSelected(YDictionary* data) override;
    // The sheet ended: a stored answer goes to the bridge, then is cleared.
    void windowDidEndSheet();
    HVMVSheetController* sheetController() const { return sheetController_.get(); }
    HVMVToolbarController* toolbarController() const { return toolbarController_.get(); }
    HVMVOptionsSheetController* optionsSheetController() const { return optionsSheetController_.get(); }

    // --- The options sheet: each change goes to the bridge as it is; closing sends nothing.
    void optionsSheetClose() override;
    void optionsSheetSlideshowPeriod(double seconds) override;
    void optionsSheetShowServerInfo(bool show) override;
    void optionsSheetItemTitleType(int32_t type) override;
    void optionsSheetShowUserIcon(bool show) override;
    void optionsSheetMoveMouse(bool move) override;

    // --- Title.
    // Null or empty clears the second part of the title.
    void setWindowTitle(const YString* extra);
    void updateWindowTitle();
    HVUIWindow* window() const { return window_.get(); }
    double itemWidth() const { return itemWidth_; }
    int32_t quality() const { return quality_; }

    // --- The window's delegate.
    void windowDidBecomeKey(HVUIWindow* window) override;
    void windowWillClose(HVUIWindow* window) override;
    YSize windowWillResizeToSize(HVUIWindow* window, YSize proposed) override;
    bool windowHidesToolbarInFullScreen(HVUIWindow*) override { return true; }

private:
    void loadWindow();
    // The request's "name" and the kind of question as the title's second part; the sheet (made
    // on the first request) is filled by fill and shown.
    void presentRequest(YDictionary* request, const char* kind, const std::function<void(HVMVSheetController*)>& fill);
    void answer(const char* log, const char* action, YDictionary* data = nullptr, const char* key = nullptr,
                YObject* value = nullptr);

    HVMVCocoaViewer* viewer_ = nullptr;
    YSmartPtr<HVUIWindow> window_;
    YSmartPtr<YString> windowTitleExtra_;
    int64_t itemCount_ = 0;
    double itemWidth_ = 0;
    int32_t quality_ = 0;
    bool showSkip_ = false;
    YSmartPtr<HVMVSheetController> sheetController_;
    YSmartPtr<HVMVOptionsSheetController> optionsSheetController_;
    YSmartPtr<HVMVToolbarController> toolbarController_ = YMake<HVMVToolbarController>(nullptr);
    YSmartPtr<YMutableDictionary> sheetResponse_;
};
