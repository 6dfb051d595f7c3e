#pragma once
// The content view of a viewer window: the GL host view that draws the session's viewer scene
// (an HVGLRenderer) on the main thread, once per display refresh while drawing is enabled and
// only with the renderer's context current. It keeps the window's shape and the zoom limits in
// step with the remote framebuffer, shows the scene's notifiers, dimmer, panel and cursor, and
// zooms to fit or one to one.
//
// The renderer is attached when the view's context is first made. Drawing stays disabled until
// activate or restartDrawing; stopDrawing (window closed, screens reconfiguring) disables it.
// Main thread only.

#include "Client/Desktop/Sources/Models/UI/HVDraggingSource.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVRemoteFilesDrag.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGLDragState.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGLPointer.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGLWindowShape.h"
#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YSize.h"

#include <cstdint>
#include <vector>

class HVClipboard;
class HVCursor;
class HVDragPasteboard;
class HVGLRenderer;
class HVViewerWindowController;
class HVViewerWithActions;
class MHVAppleRFBFeatures;
class MHVViewerDelegate;
class YBitmap;
class YDictionary;
class YGLEvent;
class YGLOSXOpenGLContext;
class YNotification;
class YString;

class HVViewerRendererViewOpenGL : public HVOpenGLView, public HVTextFieldDelegate, public HVDraggingSource {
    Y_DECLARE_CLASS_NAME()
public:
    // The view's frame; the viewer that owns it (not retained); the session's renderer.
    HVViewerRendererViewOpenGL(YRect frame, HVViewerWithActions* viewer, HVGLRenderer* renderer);
    ~HVViewerRendererViewOpenGL() override;
    void* cast(YClassName name) const override;

    // --- Set-up and drawing.
    void setConnectionDelegate(MHVViewerDelegate* delegate);
    void activate();
    void restartDrawing();
    void stopDrawing();
    void cleanup();
    bool isDrawingEnabled() const { return drawingEnabled_; }
    bool isActivated() const { return activated_; }
    HVGLRenderer* renderer() const { return renderer_.get(); }
    // Frames drawn and swapped since construction.
    int64_t swappedFrames() const { return swappedFrames_; }
    void prepareOpenGL() override;
    void drawOpenGL() override;
    void viewDidChangeBackingProperties() override;
    void targetInvalidated() override;
    // One step of drawing: the renderer's frame, swapped only when it drew.
    void renderFrame();
    void updateBitmapsWithCurrentBSScale();
    void updateRendererBackground();

    // --- Geometry.
    float optimalScale() const;
    void updateRendererFrame();
    void updateFramebufferParameters();
    void updateWindowAspectRatio();
    bool isAspectResizingActive() const;
    YSize contentSizeWithAspect(YSize proposed, YSize minimum) const;
    void resizeCrutch();
    void setFullscreenMode(bool fullscreen) { shape_.setFullscreen(fullscreen); }
    bool isFullscreenMode() const { return shape_.isFullscreen(); }
    void setWindowTabbed(bool tabbed);
    void setViewAutofitted() { shape_.setAutofitted(); }
    bool isSuperZoomEnabled() const { return shape_.isSuperZoom(); }
    bool isAspectResizeMode() const { return shape_.isAspectResizeMode(); }
    void windowWillStartResize();
    void windowDidEndResize();
    YSmartPtr<YBitmap> captureScreenshot(YIntSize size);

    // --- Notifiers, panel and dimmer.
    void showClipboardSendingNotifier();
    void showClipboardSendErrorNotifier();
    void showClipboardSentNotifier();
    void showClipboardReceivingNotifier();
    void showClipboardReceivingErrorNotifier();
    void showClipboardReceivedNotifier();
    void showObservingNotifier();
    void showRemoteAppUnavailableNotifier();
    void showRecordingCutShortNotifier();
    void showLockStateChangedNotifier(bool locked);
    void showMappedShortcutNotifier(const YString* text);
    void showCombiningStringNotifier(const YString* text);
    void showConnectionInfoPanel(YBitmap* icon, const YString* title, const YString* subtitle, const YString* details);
    void hideConnectionInfoPanel();
    void rendererConnectionInfoCopyPushed();
    // Null hides the dimmer.
    void setReconnectString(const YString* text);
    void showDisplaySleepDimmer();
    void hideDisplaySleepDimmer();
    void setRecordingActive(bool active);

    // --- Cursor.
    void updateCursorBitmap(YBitmap* bitmap, YIntPoint hotspot, double scale);
    void setRendererCursorPosition(YIntPoint point);
    void hideRendererCursor();
    void updateSystemCursor();
    void setShowSystemCursor(bool show);
    void setObserveMode(bool observe);
    void setFocused(bool focused);
    void setAutofocusEnabled(bool enabled);
    void resetCursorRects() override;
    HVCursor* cursor() const { return cursor_.get(); }
    HVCursor* lastRemoteCursor() const { return lastRemoteCursor_.get(); }
    // A cursor image's straight RGBA bytes, rows from the top; empty for a format it cannot read.
    static std::vector<uint8_t> cursorPixels(YBitmap* bitmap);

    // --- Input. Pointer events go to the scene first; what it leaves comes back in framebuffer
    // points and goes to the session with the button mask (1 left, 2 other, 4 right). Wheel and
    // gestures go to the session directly; typing reaches the hidden text field.
    // Makes the hidden text field the window's first responder (the view itself takes no keys:
    // a key the field leaves would otherwise reach the application's routing twice).
    bool becomeFirstResponder();
    void mouseEntered(const HVEvent& event) override;
    void mouseExited(const HVEvent& event) override;
    void mouseMoved(const HVEvent& event) override;
    void mouseDragged(const HVEvent& event) override;
    void rightMouseDragged(const HVEvent& event) override;
    void mouseDown(const HVEvent& event) override;
    void rightMouseDown(const HVEvent& event) override;
    void otherMouseDown(const HVEvent& event) override;
    void mouseUp(const HVEvent& event) override;
    void rightMouseUp(const HVEvent& event) override;
    void otherMouseUp(const HVEvent& event) override;
    void scrollWheel(const HVEvent& event) override;
    void magnifyWithEvent(const HVEvent& event) override;
    void rotateWithEvent(const HVEvent& event) override;
    void swipeWithEvent(const HVEvent& event) override;
    void smartMagnifyWithEvent(const HVEvent& event) override;
    void quickLookWithEvent(const HVEvent& event) override;
    void keyDown(const HVEvent&) override {}
    void keyUp(const HVEvent& event) override;
    void controlTextDidChange(HVTextField* field) override;
    bool controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector) override;
    void doMouseEntered(const HVEvent* event);
    void doMouseExited(const HVEvent* event);
    // A menu opens anywhere in the program: the pointer counts as gone.
    void dropLock();
    void checkIfMouseOutsideAfterResize();
    void requestFocus(YIntPoint point);
    void refocus();
    // The scene's callbacks.
    void rendererCursorMoved(YIntPoint point);
    void rendererMouseButtonLocation(YIntPoint point, int32_t button, bool pressed, bool physical);
    uint8_t currentMouseButtonsState() const { return pointer_.buttons(); }
    bool isMouseIn() const { return pointer_.isIn(); }
    HVTextField* textField() const { return textField_.get(); }
    YString* previousText() const { return previousText_.get(); }

    // --- Drag and drop with an Apple server (a session offering its drag and drop). A drop is
    // refused in observe mode and by sessions without the feature; while one is under way its
    // moves go to the session as a held left button and ordinary moves are ignored.
    uint64_t draggingEntered(const HVDraggingInfo& info) override;
    uint64_t draggingUpdated(const HVDraggingInfo& info) override;
    void draggingExited(const HVDraggingInfo& info) override;
    bool performDragOperation(const HVDraggingInfo& info) override;
    bool isDropActive() const { return drag_.isDropActive(); }
    // Remote content the session fetched for a drag out of the view: written to the drag
    // pasteboard now and dragged from the pointer's place once the queued events have run, under
    // the image (without one, the information icon).
    void setDragClipboard(HVClipboard* clipboard, HVImage* image);
    // Remote files the session reports for a drag out: with the server's file transfer they are
    // dragged as promised files that the drop's folder receives through it (or a private folder,
    // for targets that take only files that are there), else the drag carries nothing and shows
    // the unavailable sign.
    void setRemoteFilePaths(const YArray* paths);
    // The image the pending clipboard drag out will show; null when none is pending.
    HVImage* dragImage() const { return drag_.image(); }
    // The remote files of a pending file drag out, or null.
    const YArray* remoteFilePaths() const { return drag_.remoteFilePaths(); }
    uint64_t draggingSourceOperationMask(bool withinApplication) override;
    void draggingEnded(uint64_t operation) override;
    YSmartPtr<YArray> namesOfPromisedFilesDroppedAtDestination(const YString* folder) override;
    bool promisedFilesSettled() override;
    // The remote files of the last file drag out, kept after it ended; null before one.
    HVRemoteFilesDrag* remoteFilesDrag() const { return drag_.filesDrag(); }
    // Fetches them into the folder (the viewer's Download...).
    void downloadRemoteFilesTo(const YString* folder);

    // --- Zoom and settings.
    void zoomFit();
    void zoomOneToOne();
    void updateToolbarZoomControlStates();
    void rendererScaleChanged(double scale);
    void updateAppSettings(bool initial);
    bool isClipboardNotifierEnabled() const { return clipboardNotifier_; }
    bool isBlackBackground() const { return blackBackground_; }
    // An image of the platform helper's selected set, null when it has none.
    static YSmartPtr<YBitmap> platformImage(const char* name);

    // The session's framebuffer size (the renderer's desktop), zero before the first.
    YIntSize framebufferSize() const;

private:
    HVViewerWindowController* windowController() const;
    // What the set-up, the settings and the pointer hold, as the view's other concerns read it.
    bool isObserveMode() const { return observeMode_; }
    bool isFocused() const { return pointer_.isFocused(); }
    bool isMagnifyGoingToServer() const { return magnifyGoesToServer_; }
    // The last place of the pointer in the view, for focus requests without an event.
    void setLastViewPoint(YPoint point) { pointer_.setLastViewPoint(point); }
    // Cleaning up forgets the cursors and the drags.
    void forgetCursors();
    void forgetDrags();
    // The session's settings say that the server takes the Apple file transfer.
    bool isFileTransferAvailable() const;
    // The event's point in the view, and whether it lies inside.
    YPoint viewPoint(const HVEvent& event) const;
    bool isInside(YPoint point) const;
    void sceneEvent(YGLEvent* event);
    // The framebuffer point of a gesture inside the view while drawing, as 16-bit values.
    bool gesturePoint(const HVEvent& event, uint16_t* x, uint16_t* y) const;
    bool gesturePhase(const HVEvent& event, uint16_t x, uint16_t y);
    void mouseMoveCommon(YPoint point);
    void mouseButtonCommon(YPoint point);
    // The wheel's step to the session, posted after the buttons the scene has handed back.
    void sendScrollWheel(HVEvent event);
    void buttonDown(const HVEvent& event, int32_t kind);
    void buttonUp(const HVEvent& event, int32_t kind);
    void pointerGone();
    void sendKeyPress(uint16_t keysym, bool release);
    void menuDidBeginTracking(YNotification* notification);
    void bindInput();
    void unbindInput();
    HVViewerRendererViewOpenGLWindowShape::Inputs geometryInputs() const;
    // The inputs changed since the geometry was last worked out.
    bool geometryChanged() const;
    void attachRenderer();
    void loadBitmaps();
    void showTextNotifier(const char* log, const char* text, double hold, bool always);
    void showIconNotifier(const char* icon, double hold);
    void registerDraggedTypesForDrops();
    bool isDropRefused() const;
    MHVAppleRFBFeatures* appleFeatures() const;
    // The drag's clipboard from what the drop offers: its local files, else its items; false
    // when it offers files of which none can be used.
    bool fillDropClipboard(HVDragPasteboard* pasteboard, HVClipboard* clipboard);
    void sendDummyDraggingEvent();
    void dragOutFromPointer();
    // Starts the pending drag out; false without one.
    bool startDragOut();

    HVViewerWithActions* viewer_ = nullptr;
    YSmartPtr<YObject> delegateObject_;
    MHVViewerDelegate* delegate_ = nullptr;
    YSmartPtr<HVGLRenderer> renderer_;
    YSmartPtr<YGLOSXOpenGLContext> context_;
    YSmartPtr<HVCursor> cursor_;
    YSmartPtr<HVCursor> lastRemoteCursor_;
    bool drawingEnabled_ = false;
    bool activated_ = false;
    bool observeMode_ = false;
    bool clipboardNotifier_ = true;
    bool magnifyGoesToServer_ = true;
    bool blackBackground_ = false;
    bool showingSystemCursor_ = false;
    YSmartPtr<HVTextField> textField_;
    YSmartPtr<YString> previousText_;
    int64_t swappedFrames_ = 0;
    HVViewerRendererViewOpenGLWindowShape shape_;
    HVViewerRendererViewOpenGLPointer pointer_;
    HVViewerRendererViewOpenGLDragState drag_;
};
