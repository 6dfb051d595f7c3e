#pragma once
// The bridge between the multi-viewer controller and its window: it makes the window controller
// and the OpenGL grid view (there is no Metal here), forwards the controller's
// item updates and prompts to them, and forwards the user's actions, sheet answers and grid
// events back to the controller. It keeps the slideshow's play state and the grid's page count,
// and routes every change of a multi-viewer setting through the controller, which stores it.
//
// A plain object owned by the controller; the window controller and the grid view hold it by
// plain pointer. Main thread only.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class HVMultiViewerController;
class MHVMVRendererView;
class MHVMVWindowController;
class MHVPRenderer;
class YArray;
class YBitmap;
class YClassFactory;
class YDictionary;
class YMutableDictionary;

class HVMVCocoaViewer {
public:
    // Toolbar action codes.
    enum ToolbarAction : int32_t {
        kActionPrevPage = 0,
        kActionPlayPause = 1,
        kActionNextPage = 2,
        kActionObserve = 3,
        kActionControl = 4,
        kActionCurtain = 5,
        kActionRemove = 6,
        kActionShowOptions = 7,
    };

    // The window controller and the grid views are made by the factory given, else by the shared
    // one of the moment.
    explicit HVMVCocoaViewer(HVMultiViewerController* controller, YClassFactory* factory = nullptr);
    ~HVMVCocoaViewer();
    HVMVCocoaViewer(const HVMVCocoaViewer&) = delete;
    HVMVCocoaViewer& operator=(const HVMVCocoaViewer&) = delete;

    // Makes and shows the window with its grid view; false when neither grid view could be made
    // (or no window controller is registered).
    bool activate(YDictionary* properties);
    void close();
    // The controller is going away: what the window reports afterwards reaches nobody.
    void forgetController() { controller_ = nullptr; }

    // From the controller.
    void requestSecurityType(YDictionary* request);
    void requestSessionSelect(YDictionary* request);
    void requestSSHKeyPassphrase(YDictionary* request);
    void requestSSHPassword(YDictionary* request);
    void requestHVPAuthType(YDictionary* request);
    void requestHVPSessionSelect(YDictionary* request);
    void setShowSkipButton(bool show);
    // Passed on only for the selected item, or for -1.
    void setConnectControlsEnabled(bool observe, bool control, bool curtain, int32_t index);
    void setRemoveEnabled(bool enabled);
    void setItemCount(int64_t count, bool tellGrid);
    void setErrorString(const YString* text);
    void zoomSelectedItem();
    void setItemTitle(const YString* title, int32_t index);
    void setItemSubtitle(const YString* subtitle, int32_t index);
    void setItemUserIcon(YBitmap* icon, int32_t index);
    void setItemSpinnerVisible(bool visible, int32_t index);
    void setItemIconVisible(bool visible, int32_t index);
    void startFBReloadForItem(int32_t index);
    MHVPRenderer* rendererForItem(int32_t index);

    // From the window controller.
    void sheetCancelled();
    void sheetCancelledAll();
    void sheetSkipped();
    void sheetSecurityDataReady(YDictionary* answer);
    void sheetSessionSelected(bool virtualSession);
    void sheetSSHKeyPassphraseReady(YDictionary* answer);
    void sheetSSHPasswordReady(YDictionary* answer);
    void sheetHVPAuthDataReady(YDictionary* answer);
    void sheetHVPSessionSelected(YDictionary* answer);
    void windowActivated();
    void windowWillClose();
    void optionsSlideshowPeriodChanged(double period);
    void optionsShowServerInfoChanged(bool show);
    void optionsItemTitleTypeChanged(int32_t type);
    void optionsShowUserIconChanged(bool show);
    void optionsMoveMouseChanged(bool move);

    // From the toolbar.
    void toolbarAction(int32_t code);
    void toolbarItemWidthChanged(double width);
    void toolbarQualityChanged(int32_t quality);

    // From the grid view.
    void rendererInitError(const YString* text);
    void rendererItemScaleChanged(int32_t index, float scale);
    void rendererPageCountChanged(int32_t count);
    void rendererSlideshowCanceled();
    void rendererSelectedItemChanged(int32_t index);
    void rendererItemDoubleClicked(int32_t index);
    void rendererItemRemoved(int32_t index);
    void rendererServersDropped(YArray* uids);

    void setSlideshowPlaying(bool playing);
    bool isSlideshowPlaying() const { return slideshowPlaying_; }
    int32_t pageCount() const { return pageCount_; }
    MHVMVWindowController* windowController() const { return windowController_; }
    MHVMVRendererView* gridView() const { return gridView_; }

private:
    YSmartPtr<YClassFactory> classFactory() const;
    bool makeGridView(YClassName name, YRect frame, YDictionary* properties);
    void dropGridView();
    void setProperty(const char* key, YObject* value);
    YSmartPtr<YMutableDictionary> currentProperties() const;

    HVMultiViewerController* controller_ = nullptr;
    YSmartPtr<YClassFactory> factory_;
    YSmartPtr<YObject> windowObject_;
    MHVMVWindowController* windowController_ = nullptr;
    YSmartPtr<YObject> gridObject_;
    MHVMVRendererView* gridView_ = nullptr;
    YSmartPtr<YString> viewError_;
    int32_t pageCount_ = 0;
    bool slideshowPlaying_ = false;
};
