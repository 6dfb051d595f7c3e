/*
 * Builds the multi-viewer's window and grid view through a class factory and passes the
 * controller's calls on to whichever of the two they concern. activate has to come first: until it
 * has made the objects, and after a failure, the forwarding methods find null pointers and do
 * nothing. The smart pointers windowObject_ and gridObject_ own the objects, while
 * windowController_ and gridView_ are typed plain pointers to the same ones, so each pair is set
 * and cleared together.
 */
#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"

#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerController.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVRendererView.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVWindowController.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"

namespace {

const char* const kHVMVCocoaViewerTag = "MVCocoaViewer";

void viewerLog(int32_t level, const char* text)
{
    YLog(kHVMVCocoaViewerTag, nullptr, level, "%s", text);
}

YSmartPtr<YString> viewerText(const char* text)
{
    return YString::stringWithUTF8String(text);
}

// Gives 0 for a null dictionary, a missing key or a value that is not a number, so callers cannot
// tell these from a stored 0.
double numberProperty(const YDictionary* properties, const char* key)
{
    auto* number = properties ? YCastPtr<YNumber>(properties->objectForKey(viewerText(key))) : nullptr;
    return number ? number->doubleValue() : 0;
}

} // namespace

HVMVCocoaViewer::HVMVCocoaViewer(HVMultiViewerController* controller, YClassFactory* factory)
    : controller_(controller), factory_(factory)
{
    viewerLog(kYLogLevelDebug, "constructor.");
}

HVMVCocoaViewer::~HVMVCocoaViewer()
{
    viewerLog(kYLogLevelDebug, "destructor.");
    // Cleanup comes first, while gridObject_ still holds the view: gridView_ itself does not keep
    // it alive.
    if (gridView_) gridView_->cleanup();
    // The window usually reports its closing from one of its own handlers, which is still on the
    // stack here: its objects go on a later turn of the main loop.
    if (YSmartPtr<YClassFactory> factory = classFactory()) {
        // The hand-over has to come before the members below drop their references.
        if (windowObject_) factory->retainObjectForInterval(windowObject_, 0);
        if (gridObject_) factory->retainObjectForInterval(gridObject_, 0);
    }
    viewError_ = nullptr;
    gridView_ = nullptr;
    gridObject_ = nullptr;
    windowController_ = nullptr;
    windowObject_ = nullptr;
}

YSmartPtr<YClassFactory> HVMVCocoaViewer::classFactory() const
{
    // Looked up on each call, so a shared factory replaced in the meantime is picked up; one given
    // to the constructor takes precedence.
    return factory_ ? factory_ : YClassFactory::sharedFactory();
}

bool HVMVCocoaViewer::makeGridView(YClassName name, YRect frame, YDictionary* properties)
{
    YSmartPtr<YObject> object;
    if (YSmartPtr<YClassFactory> factory = classFactory())
        object = factory->createInstance(true, name);
    auto* view = YCastPtr<MHVMVRendererView>(object.get());
    if (!view) {
        rendererInitError(viewerText("no grid view is available"));
        return false;
    }
    // Both members are set before initWithFrame, since the view receives this bridge and can call
    // back into it during the call. A rendererInitError from there fills viewError_, which is how
    // the failure is noticed below.
    gridObject_ = object;
    gridView_ = view;
    view->initWithFrame(frame, properties, this);
    return !viewError_;
}

void HVMVCocoaViewer::dropGridView()
{
    if (gridView_) gridView_->cleanup();
    gridView_ = nullptr;
    gridObject_ = nullptr;
}

// The window controller is made first because its content rectangle sizes the grid view; the
// window is shown last, once the view, item width and quality are in place. Without a window
// controller the grid view is still tried, with an empty frame, but the result is false.
bool HVMVCocoaViewer::activate(YDictionary* properties)
{
    viewerLog(kYLogLevelDebug, "activating.");
    YSmartPtr<YClassFactory> factory = classFactory();
    windowObject_ = factory ? factory->createInstance(true, MHVMVWindowController::kClassName) : nullptr;
    windowController_ = YCastPtr<MHVMVWindowController>(windowObject_.get());
    YRect frame;
    if (windowController_) {
        windowController_->initWithViewer(this);
        // Resets the rectangle so that nothing written by a failed query reaches the grid view.
        if (!windowController_->contentRect(&frame)) frame = YRect{};
    } else {
        viewerLog(kYLogLevelWarn, "no window controller.");
        // Lets go of an object of the wrong type, which would otherwise stay held with no
        // windowController_ to reach it.
        windowObject_ = nullptr;
    }
    // There is no Metal on this platform: the OpenGL grid is the view, with no Metal attempt whose
    // error would be logged at every wall.
    if (!makeGridView(MHVMVRendererView::kOpenGLClassName, frame, properties)) {
        viewerLog(kYLogLevelDebug, "OpenGL renderer init failed too, stopping.");
        dropGridView();
        return false;
    }
    if (!windowController_) return false;
    windowController_->setItemWidth(numberProperty(properties, "multiViewerGridItemWidth"));
    // The conversion drops a fraction, 2.9 becoming 2; a missing setting passes 0.
    windowController_->setQuality(int32_t(numberProperty(properties, "multiViewerImageQuality")));
    gridView_->setAutoresizingMask(MHVMVRendererView::kAutoresizeWidthAndHeight);
    windowController_->setContentView(gridView_);
    windowController_->center();
    windowController_->makeKeyAndOrderFront();
    return true;
}

void HVMVCocoaViewer::close()
{
    if (windowController_) windowController_->performClose();
}

// As with the other prompts below, a request without a window controller is only logged, and no
// answer goes back from here.
void HVMVCocoaViewer::requestSecurityType(YDictionary* request)
{
    viewerLog(kYLogLevelDebug, "requesting security type.");
    if (windowController_) windowController_->requestSecurityType(request);
}

void HVMVCocoaViewer::requestSessionSelect(YDictionary* request)
{
    viewerLog(kYLogLevelDebug, "requesting session select.");
    if (windowController_) windowController_->requestSessionSelect(request);
}

void HVMVCocoaViewer::requestSSHKeyPassphrase(YDictionary* request)
{
    viewerLog(kYLogLevelDebug, "requesting SSH key passphrase.");
    if (windowController_) windowController_->requestSSHKeyPassphrase(request);
}

void HVMVCocoaViewer::requestSSHPassword(YDictionary* request)
{
    viewerLog(kYLogLevelDebug, "requesting SSH password.");
    if (windowController_) windowController_->requestSSHPassword(request);
}

void HVMVCocoaViewer::requestHVPAuthType(YDictionary* request)
{
    viewerLog(kYLogLevelDebug, "requesting HVP security type.");
    if (windowController_) windowController_->requestHVPAuthType(request);
}

void HVMVCocoaViewer::requestHVPSessionSelect(YDictionary* request)
{
    viewerLog(kYLogLevelDebug, "requesting HVP session select.");
    if (windowController_) windowController_->requestHVPSessionSelect(request);
}

void HVMVCocoaViewer::setShowSkipButton(bool show)
{
    if (windowController_) windowController_->setShowSkipButton(show);
}

void HVMVCocoaViewer::setConnectControlsEnabled(bool observe, bool control, bool curtain, int32_t index)
{
    if (!windowController_) return;
    // With item 3 selected, a call for item 5 is dropped, since the toolbar's buttons act on the
    // selected item. An index of -1 goes through whatever the selection, even without a grid view.
    if (index != -1 && (!gridView_ || gridView_->indexOfSelectedItem() != index)) return;
    windowController_->setObserveEnabled(observe, control, curtain);
}

void HVMVCocoaViewer::setRemoveEnabled(bool enabled)
{
    if (windowController_) windowController_->setRemoveEnabled(enabled);
}

void HVMVCocoaViewer::setItemCount(int64_t count, bool tellGrid)
{
    if (windowController_) windowController_->setItemCount(count);
    // The window gets the count in either case; with tellGrid false the grid view keeps the one it
    // has.
    if (tellGrid && gridView_) gridView_->setItemsCount(count);
}

void HVMVCocoaViewer::setErrorString(const YString* text)
{
    if (gridView_) gridView_->setErrorString(text);
}

void HVMVCocoaViewer::zoomSelectedItem()
{
    if (gridView_) gridView_->zoomSelectedItem();
}

void HVMVCocoaViewer::setItemTitle(const YString* title, int32_t index)
{
    if (gridView_) gridView_->setTitle(title, index);
}

void HVMVCocoaViewer::setItemSubtitle(const YString* subtitle, int32_t index)
{
    if (gridView_) gridView_->setSubtitle(subtitle, index);
}

void HVMVCocoaViewer::setItemUserIcon(YBitmap* icon, int32_t index)
{
    if (gridView_) gridView_->setUserIcon(icon, index);
}

void HVMVCocoaViewer::setItemSpinnerVisible(bool visible, int32_t index)
{
    if (gridView_) gridView_->setSpinnerVisibility(visible, index);
}

void HVMVCocoaViewer::setItemIconVisible(bool visible, int32_t index)
{
    if (gridView_) gridView_->setIconVisibility(visible, index);
}

void HVMVCocoaViewer::startFBReloadForItem(int32_t index)
{
    if (gridView_) gridView_->startFBReloadForItem(index);
}

MHVPRenderer* HVMVCocoaViewer::rendererForItem(int32_t index)
{
    // Null without a grid view, so callers have to check the result.
    return gridView_ ? gridView_->rendererForItem(index) : nullptr;
}
