// Drag and drop with the remote computer of a VNC session that has the Apple extension's drag
// and drop: text, URLs and files dropped onto the view go to the session as the drag's clipboard,
// and the drag's moves and release as a held left button, so that the remote side drops where
// the pointer is; remote content the session fetched is dragged out as a pasteboard drag, remote
// files as promised files that the Apple file transfer fetches into the drop's folder (a drag of
// nothing under the unavailable sign when the server has no file transfer).

#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/Viewer/MHVViewerDelegate.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVDroppedFiles.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerDragImages.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"
#include "Engine/RFB/Session/HVAppleDrag.h"
#include "Engine/RFB/Session/MHVAppleRFBFeatures.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/Clipboard/HVPasteboardHelper.h"
#include "Engine/Clipboard/HVPasteboardManager.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"

#include <string>

namespace {

const char* const kHVViewerRendererViewOpenGLDragTag = "ViewerOpenGLView";

std::string describe(const YObject* object)
{
    YSmartPtr<YString> text = object ? object->description() : nullptr;
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 ? utf8 : "NULL";
}

} // namespace

void HVViewerRendererViewOpenGL::registerDraggedTypesForDrops()
{
    registerForDraggedTypes(YArray::arrayWithObjects({YStr(HVClipboard::kUTF8TextType).get(),
                                                      YStr(HVClipboard::kURLType).get(),
                                                      YStr(HVClipboard::kFileURLType).get()})
                                .get());
}

bool HVViewerRendererViewOpenGL::isDropRefused() const
{
    return isObserveMode() || (delegate_ && (delegate_->isObserving() || delegate_->isObserveOnly()));
}

MHVAppleRFBFeatures* HVViewerRendererViewOpenGL::appleFeatures() const
{
    return delegate_ ? YCastPtr<MHVAppleRFBFeatures>(delegate_->remoteConnection()) : nullptr;
}

// --- Drop in.

bool HVViewerRendererViewOpenGL::fillDropClipboard(HVDragPasteboard* pasteboard, HVClipboard* clipboard)
{
    YSmartPtr<YArray> types = pasteboard->types();
    YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "DROP IN: pboard types: %s.", describe(types.get()).c_str());
    YSmartPtr<YString> fileType = YStr(HVClipboard::kFileURLType);
    if (pasteboard->hasType(fileType.get())) {
        YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "DROP IN: have files in pasteboard.");
        YSmartPtr<YData> list = pasteboard->dataForType(fileType.get());
        HVDroppedFiles::Result files = HVDroppedFiles::pathsFromURIList(list.get());
        if (files.refused > 0)
            YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "DROP IN: %d file names left out.",
                 int(files.refused));
        if (files.paths->count() > 0) {
            clipboard->setFilePaths(files.paths.get());
            return true;
        }
        // Files offered, none of them usable: nothing of the drop is sent in their place.
        if (files.refused > 0) return false;
    }
    YSmartPtr<YMutableDictionary> items =
        YMake<HVPasteboardHelper>()->readPasteboard(YStr(HVPasteboardManager::kDragPboardName).get(), true);
    clipboard->setItems(items.get());
    return true;
}

uint64_t HVViewerRendererViewOpenGL::draggingEntered(const HVDraggingInfo& info)
{
    YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "DROP IN: enter.");
    MHVAppleRFBFeatures* features = appleFeatures();
    if (isDropRefused() || !features) return kHVDragOperationNone;
    HVAppleDrag* drag = features->dragObject();
    HVDragPasteboard* pasteboard = info.draggingPasteboard();
    if (!drag || !drag->clipboard() || !pasteboard || !fillDropClipboard(pasteboard, drag->clipboard()))
        return kHVDragOperationNone;
    const YResult result = features->drop();
    if (result != kYResultOK) {
        YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "DROP IN: startDrop returns %d.", int(result));
        return kHVDragOperationNone;
    }
    YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "DROP IN: started.");
    drag_.setDropActive(true);
    return kHVDragOperationGeneric;
}

uint64_t HVViewerRendererViewOpenGL::draggingUpdated(const HVDraggingInfo& info)
{
    if (isDropRefused() || !drag_.isDropActive()) return kHVDragOperationNone;
    const YPoint inView = convertPointFromWindow(info.draggingLocation());
    const YIntPoint p = renderer_ ? renderer_->viewPointToFramebuffer(inView.x, inView.y) : YIntPoint{0, 0};
    drag_.setDropPoint(p);
    // The pointer is here when the drop makes it enter the view again.
    setLastViewPoint(inView);
    if (delegate_) delegate_->sendPointerEvent(1, p.x, p.y, true);
    setRendererCursorPosition(p);
    return kHVDragOperationGeneric;
}

void HVViewerRendererViewOpenGL::draggingExited(const HVDraggingInfo&)
{
    YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "DROP IN: exit.");
    if (isDropRefused() || !drag_.isDropActive()) return;
    if (MHVAppleRFBFeatures* features = appleFeatures()) features->dropWithoutData();
    if (delegate_) delegate_->sendPointerEvent(0, drag_.dropPoint().x, drag_.dropPoint().y, true);
    drag_.setDropActive(false);
}

bool HVViewerRendererViewOpenGL::performDragOperation(const HVDraggingInfo&)
{
    YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "DROP IN: perform.");
    drag_.setDropActive(false);
    doMouseEntered(nullptr);
    // The release drops the content on the remote side.
    if (delegate_) delegate_->sendPointerEvent(0, drag_.dropPoint().x, drag_.dropPoint().y, true);
    return true;
}

// --- Drag out.

// A left-button drag moves the pointer in the view like a move; out of it, it starts the drag
// of the remote content.
void HVViewerRendererViewOpenGL::mouseDragged(const HVEvent& event)
{
    if (!isDrawingEnabled()) return;
    const YPoint p = viewPoint(event);
    if (isInside(p)) {
        drag_.draggedInView();
        setLastViewPoint(p);
        mouseMoveCommon(p);
        sceneEvent(YGLMouseEvent::createMove(p.x, p.y).get());
        return;
    }
    // Dragged out of the view: the first event outside only clears the mark; later ones start
    // the drag of the remote content once the session has fetched it.
    if (drag_.draggedOutside(p)) startDragOut();
}

void HVViewerRendererViewOpenGL::setDragClipboard(HVClipboard* clipboard, HVImage* image)
{
    if (!clipboard) return;
    YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "setting drag pboard and image.");
    YMake<HVPasteboardHelper>()->fillPasteboard(YStr(HVPasteboardManager::kDragPboardName).get(), clipboard);
    YSmartPtr<HVImage> shown = image;
    if (!shown) {
        YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "setting default drag image.");
        shown = HVViewerDragImages::informationImage();
    }
    drag_.setClipboardDrag(shown.get());
    sendDummyDraggingEvent();
}

void HVViewerRendererViewOpenGL::setRemoteFilePaths(const YArray* paths)
{
    if (!paths) return;
    YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "setting remote file paths to %s.", describe(paths).c_str());
    // The files are kept after the drag, for a download into a folder the user picks.
    drag_.setFileDrag(paths);
    sendDummyDraggingEvent();
}

void HVViewerRendererViewOpenGL::sendDummyDraggingEvent()
{
    // The drag starts from a dragged event outside the view, after the events queued now.
    YPerformOnMainThread(YMakeSelector(this, &HVViewerRendererViewOpenGL::dragOutFromPointer), false);
}

void HVViewerRendererViewOpenGL::dragOutFromPointer()
{
    HVEvent event;
    event.type = kHVEventLeftMouseDragged;
    event.locationInWindow = convertPointToWindow(drag_.lastOutsidePoint());
    mouseDragged(event);
}

bool HVViewerRendererViewOpenGL::isFileTransferAvailable() const
{
    // The session's own settings: the session marks there what the server offers.
    HVRemoteConnection* session = delegate_ ? delegate_->remoteConnection() : nullptr;
    YSmartPtr<RFBServerSettings> settings = session ? session->settingsCopy() : nullptr;
    return settings && settings->boolForKey(YStr("fileTransfer.isFileTransferAvailable").get());
}

bool HVViewerRendererViewOpenGL::startDragOut()
{
    if (drag_.remoteFilePaths()) {
        YSmartPtr<YArray> paths = drag_.takeRemoteFilePaths();
        YSmartPtr<HVImage> image = drag_.takeImage();
        YSmartPtr<HVRemoteFilesDrag> files = drag_.filesDrag() ? YSmartPtr<HVRemoteFilesDrag>(drag_.filesDrag())
                                                                : YMake<HVRemoteFilesDrag>(paths.get());
        if (isFileTransferAvailable() && files->suggestedName()) {
            YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "starting Cocoa file drag session.");
            YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "promised types: %s.",
                 describe(files->types().get()).c_str());
            drag_.setFilesDrag(files.get());
            if (!image) image = HVViewerDragImages::documentImage();
            return beginPromisedFilesDrag(this, files->suggestedName(), image.get());
        }
        YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "FT not supported by server, inform user.");
        HVDragPasteboard::dragPasteboard()->declareTypes(YArray::array().get(), this);
        return beginDraggingSession(this, HVViewerDragImages::unavailableImage().get());
    }
    if (!drag_.image()) return false;
    YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "starting Cocoa clipboard drag session.");
    YSmartPtr<HVImage> image = drag_.takeImage();
    return beginDraggingSession(this, image.get());
}

YSmartPtr<YArray> HVViewerRendererViewOpenGL::namesOfPromisedFilesDroppedAtDestination(const YString* folder)
{
    if (!drag_.filesDrag()) return nullptr;
    return drag_.filesDrag()->deliverTo(appleFeatures(), folder, window());
}

void HVViewerRendererViewOpenGL::downloadRemoteFilesTo(const YString* folder)
{
    if (drag_.filesDrag()) drag_.filesDrag()->deliverTo(appleFeatures(), folder, window());
}

bool HVViewerRendererViewOpenGL::promisedFilesSettled() { return !drag_.filesDrag() || drag_.filesDrag()->settled(); }

void HVViewerRendererViewOpenGL::forgetDrags() { drag_.clear(); }

uint64_t HVViewerRendererViewOpenGL::draggingSourceOperationMask(bool) { return kHVDragOperationCopy; }

void HVViewerRendererViewOpenGL::draggingEnded(uint64_t)
{
    YLog(kHVViewerRendererViewOpenGLDragTag, this, kYLogLevelDebug, "DRAG OUT: Cocoa dragging session ended.");
    drag_.setDropActive(false);
    // The remote button is released where the pointer was last sent.
    if (delegate_) delegate_->sendPointerEvent(0, drag_.dropPoint().x, drag_.dropPoint().y, true);
}
