// What the window controller, the toolbar and the grid view report: sheet answers and window
// events go to the controller as they are, toolbar actions and setting changes are turned into
// the controller's item actions and properties, and the slideshow's state lives here.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"

#include "Client/Desktop/Sources/Models/MultiViewer/HVMultiViewerController.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVRendererView.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVWindowController.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"

namespace {

// The same text as the tag in HVMVCocoaViewer.cpp, so the log lines of both halves of the class
// appear under one tag.
const char* const kHVMVCocoaViewerEventsTag = "MVCocoaViewer";

void eventLog(const char* text)
{
    YLog(kHVMVCocoaViewerEventsTag, nullptr, kYLogLevelDebug, "%s", text);
}

// Info level, where eventLog uses debug: toolbar actions stay in the log when debug lines are
// filtered out.
void toolbarLog(const char* text)
{
    YLog(kHVMVCocoaViewerEventsTag, nullptr, kYLogLevelInfo, "%s", text);
}

} // namespace

// The sheet methods share one pattern: log, then forward only while controller_ is set. After
// forgetController the window can still report, and the call then ends with the log line.
void HVMVCocoaViewer::sheetCancelled()
{
    eventLog("sheet: cancelled.");
    if (controller_) controller_->sheetCancel();
}

void HVMVCocoaViewer::sheetCancelledAll()
{
    eventLog("sheet: cancelled all.");
    if (controller_) controller_->sheetCancelAll();
}

void HVMVCocoaViewer::sheetSkipped()
{
    eventLog("sheet: skipped.");
    if (controller_) controller_->sheetSkip();
}

void HVMVCocoaViewer::sheetSecurityDataReady(YDictionary* answer)
{
    eventLog("sheet: security data ready.");
    if (controller_) controller_->sheetSecurityDataReady(answer);
}

void HVMVCocoaViewer::sheetSessionSelected(bool virtualSession)
{
    eventLog("sheet: session selected.");
    if (controller_) controller_->sheetSessionSelected(virtualSession);
}

void HVMVCocoaViewer::sheetSSHKeyPassphraseReady(YDictionary* answer)
{
    eventLog("sheet: SSH key passphrase ready.");
    if (controller_) controller_->sheetSSHKeyPassphraseReady(answer);
}

void HVMVCocoaViewer::sheetSSHPasswordReady(YDictionary* answer)
{
    eventLog("sheet: SSH password ready.");
    if (controller_) controller_->sheetSSHPasswordReady(answer);
}

void HVMVCocoaViewer::sheetHVPAuthDataReady(YDictionary* answer)
{
    eventLog("sheet: HVP auth data ready.");
    if (controller_) controller_->sheetHVPAuthDataReady(answer);
}

void HVMVCocoaViewer::sheetHVPSessionSelected(YDictionary* answer)
{
    eventLog("sheet: HVP session selected.");
    if (controller_) controller_->sheetHVPSessionSelected(answer);
}

void HVMVCocoaViewer::windowActivated()
{
    eventLog("window: activated.");
}

// The log line has to come before the call, and the caller must not use its bridge pointer once
// this returns. The window and grid objects outlast the bridge through the destructor's hand-over
// to the factory.
void HVMVCocoaViewer::windowWillClose()
{
    eventLog("window: will close.");
    // The controller destroys this bridge here: nothing of it may be touched afterwards.
    if (controller_) controller_->viewerWantsToClose();
}

// After forgetController the value is dropped, while the callers below still update the grid view.
void HVMVCocoaViewer::setProperty(const char* key, YObject* value)
{
    if (controller_) controller_->setProperty(YString::stringWithUTF8String(key), value);
}

void HVMVCocoaViewer::optionsSlideshowPeriodChanged(double period)
{
    YLog(kHVMVCocoaViewerEventsTag, nullptr, kYLogLevelDebug, "slideshow period changed to %f.", period);
    setProperty("multiViewerSlideshowPeriod", YNumber::numberWithDouble(period));
    // While stopped, the grid view has to keep period 0, so a new value is only stored. Changing 5
    // to 10 during a pause reaches the grid when setSlideshowPlaying next reads the property.
    if (slideshowPlaying_ && gridView_) gridView_->slideshowSetPeriod(period);
}

void HVMVCocoaViewer::optionsShowServerInfoChanged(bool show)
{
    setProperty("multiViewerShowServerInfo", YNumber::numberWithBool(show));
    if (gridView_) gridView_->setServerInfoVisible(show);
}

// Stored only: nothing goes to the grid view from here, unlike with the server info and user icon
// switches.
void HVMVCocoaViewer::optionsItemTitleTypeChanged(int32_t type)
{
    YLog(kHVMVCocoaViewerEventsTag, nullptr, kYLogLevelDebug, "item title type set to: %d.", type);
    setProperty("multiViewerServerTitleType", YNumber::numberWithInt(type));
}

void HVMVCocoaViewer::optionsShowUserIconChanged(bool show)
{
    setProperty("multiViewerShowUserIcon", YNumber::numberWithBool(show));
    if (gridView_) gridView_->setUserIconVisible(show);
}

void HVMVCocoaViewer::optionsMoveMouseChanged(bool move)
{
    setProperty("multiViewerMoveMouseOnConnect", YNumber::numberWithBool(move));
}

// activate reads the same key to preset the window's item width; the open grid view is told right
// away.
void HVMVCocoaViewer::toolbarItemWidthChanged(double width)
{
    setProperty("multiViewerGridItemWidth", YNumber::numberWithDouble(width));
    if (gridView_) gridView_->setGridItemWidth(width);
}

void HVMVCocoaViewer::toolbarQualityChanged(int32_t quality)
{
    setProperty("multiViewerImageQuality", YNumber::numberWithInt(quality));
}

void HVMVCocoaViewer::toolbarAction(int32_t code)
{
    YLog(kHVMVCocoaViewerEventsTag, nullptr, kYLogLevelInfo, "toolbar: action: %d.", code);
    // Read once for the item actions; without a grid view the controller receives -1.
    const int32_t selected = gridView_ ? gridView_->indexOfSelectedItem() : -1;
    switch (code) {
    case kActionPrevPage:
        toolbarLog("toolbar: prev page.");
        // Paging by hand ends the slideshow first, so the grid view has period 0 before the page
        // step and the window shows the stop.
        setSlideshowPlaying(false);
        if (gridView_) gridView_->slideshowPrevPage();
        break;
    case kActionPlayPause:
        toolbarLog("toolbar: play / pause.");
        setSlideshowPlaying(!slideshowPlaying_);
        break;
    case kActionNextPage:
        toolbarLog("toolbar: next page.");
        setSlideshowPlaying(false);
        if (gridView_) gridView_->slideshowNextPage();
        break;
    case kActionObserve:
        toolbarLog("toolbar: observe.");
        if (controller_) controller_->itemObserve(selected);
        break;
    case kActionControl:
        toolbarLog("toolbar: control.");
        if (controller_) controller_->itemControl(selected);
        break;
    case kActionCurtain:
        toolbarLog("toolbar: curtain.");
        if (controller_) controller_->itemCurtain(selected);
        break;
    case kActionRemove:
        toolbarLog("toolbar: remove.");
        // The grid view removes its own selection; the controller hears of it through
        // rendererItemRemoved, not from here.
        if (gridView_) gridView_->removeSelectedItem();
        break;
    case kActionShowOptions:
        toolbarLog("toolbar: show options.");
        // The sheet is filled from the controller's properties, so it no longer opens after
        // forgetController.
        if (windowController_ && controller_) windowController_->showOptionsSheet(controller_->properties());
        break;
    default:
        break;
    }
}

// Play state changes go through here, which keeps grid view, window and flag in step. With a
// stored period of 5, starting gives the grid 5 and stopping gives it 0. The period is read anew
// on each call, so one changed while stopped counts at the next start; without a controller or a
// numeric value it is 0.
void HVMVCocoaViewer::setSlideshowPlaying(bool playing)
{
    YMutableDictionary* properties = controller_ ? controller_->properties() : nullptr;
    auto* number = properties ? YCastPtr<YNumber>(properties->objectForKey(YString::stringWithUTF8String(
                                    "multiViewerSlideshowPeriod")))
                              : nullptr;
    const double period = number ? number->doubleValue() : 0;
    YLog(kHVMVCocoaViewerEventsTag, nullptr, kYLogLevelDebug, "set slideshow playing: %d, period %f.", int(playing),
         period);
    if (gridView_) gridView_->slideshowSetPeriod(playing ? period : 0);
    if (windowController_) windowController_->setSlideshowPlaying(playing);
    // Set last: a call back into the bridge during the two calls above still sees the former
    // state.
    slideshowPlaying_ = playing;
}

void HVMVCocoaViewer::rendererInitError(const YString* text)
{
    YLog(kHVMVCocoaViewerEventsTag, nullptr, kYLogLevelWarn, "renderer: view init error: %s.",
         text ? text->UTF8String() : "(null)");
    // makeGridView tests only whether viewError_ is set, so an error without text is kept as an
    // empty string instead of null. The const_cast serves the smart pointer's type; the text is
    // not changed here.
    viewError_ = text ? YSmartPtr<YString>(const_cast<YString*>(text)) : YString::string();
}

void HVMVCocoaViewer::rendererItemScaleChanged(int32_t index, float scale)
{
    eventLog("renderer: item scale changed.");
    if (controller_) controller_->itemScaleChanged(index, scale);
}

void HVMVCocoaViewer::rendererPageCountChanged(int32_t count)
{
    YLog(kHVMVCocoaViewerEventsTag, nullptr, kYLogLevelDebug, "renderer: page number changed: %d.", count);
    pageCount_ = count;
    // A slideshow needs at least two pages: a count of 3 enables it, while 1 or 0 disables it and
    // stops one that is running.
    if (windowController_) windowController_->setSlideshowEnabled(count > 1);
    if (count <= 1) setSlideshowPlaying(false);
}

void HVMVCocoaViewer::rendererSlideshowCanceled()
{
    eventLog("renderer: canceled slideshow.");
    // The grid view reported this itself, yet it is given period 0 in turn, and the window's play
    // state follows.
    setSlideshowPlaying(false);
}

void HVMVCocoaViewer::rendererSelectedItemChanged(int32_t index)
{
    YLog(kHVMVCocoaViewerEventsTag, nullptr, kYLogLevelDebug, "renderer: selected item changed: %d.", index);
    if (controller_) controller_->itemSelectionChanged(index);
}

void HVMVCocoaViewer::rendererItemDoubleClicked(int32_t index)
{
    YLog(kHVMVCocoaViewerEventsTag, nullptr, kYLogLevelDebug, "renderer: item double-clicked: %d.", index);
    if (controller_) controller_->itemDoubleClicked(index);
}

void HVMVCocoaViewer::rendererItemRemoved(int32_t index)
{
    YLog(kHVMVCocoaViewerEventsTag, nullptr, kYLogLevelDebug, "renderer: item removed: %d.", index);
    if (controller_) controller_->itemRemoved(index);
}

void HVMVCocoaViewer::rendererServersDropped(YArray* uids)
{
    eventLog("renderer: dropped servers.");
    // The grid view is not changed here; the list goes to the controller unread.
    if (controller_) controller_->serversDropped(uids);
}
