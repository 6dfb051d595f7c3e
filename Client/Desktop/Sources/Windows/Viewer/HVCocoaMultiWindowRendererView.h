#pragma once
// The content view of one local window of the multi-window mode: the GL host view that owns the
// viewer scene drawing the remote window's part of the remote screen. It draws a frame when the
// viewer's frame step asks, applies a deferred change of the local window's frame at a moment
// the scene can be drawn at the new size, shows its window only after the first frame has really
// been drawn, sends pointer moves and scrolls in remote desktop pixels, and shows the remote
// cursor while the pointer is over the window. Mouse buttons go through the controller.
//
// Main thread only; after cleanup no pointer event reaches the viewer.

#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"
#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntRect.h"

class HVCocoaMultiWindowViewer;
class HVCursor;
class HVGLRenderer;
class HVUIWindow;
class YGLOSXOpenGLContext;

class HVCocoaMultiWindowRendererView : public HVOpenGLView {
    Y_DECLARE_CLASS_NAME()
public:
    // Becomes the window's content view. The frame in points; the renderer frame where the
    // remote window's own pixels lie inside it; the window's rectangle on the remote desktop.
    HVCocoaMultiWindowRendererView(YRect frame, YIntRect rendererFrame, YIntRect windowRect,
                                   HVCocoaMultiWindowViewer* viewer, HVWindow* window, HVUIWindow* uiWindow);
    ~HVCocoaMultiWindowRendererView() override;
    void* cast(YClassName name) const override;

    void setRendererFrame(YIntRect rendererFrame, YIntRect windowRect, float scale);
    // One frame: nothing before the context is ready or while the scene has no content; the
    // local frame follows a waiting host frame first; the window shows after the first drawn
    // frame; a frame with nothing drawn is not flushed.
    void renderFrame();
    // Cuts the view off from the viewer and releases the scene's resources.
    void cleanup();
    void updateContentScale();
    HVCursor* cursor() const { return cursor_.get(); }
    // Shows the cursor at once when the pointer is inside the window.
    void setCursor(HVCursor* cursor);
    HVGLRenderer* renderer() const { return renderer_.get(); }
    bool isViewOpaque() const { return viewOpaque_; }
    bool isWindowShown() const { return windowShown_; }
    // The toolkit has made the context (the scene is built on it at the next frame step).
    bool isContextReady() const { return contextMade_; }
    int64_t flushedFrames() const { return flushedFrames_; }
    // An event's place (in its window) as a remote desktop pixel.
    YIntPoint convertEventLocation(const HVEvent& event) const;

    // --- The host view.
    void prepareOpenGL() override;
    void drawOpenGL() override;
    void viewDidChangeBackingProperties() override { updateContentScale(); }

    // --- Pointer input: moves and scrolls go to the session; buttons do nothing here.
    void mouseMoved(const HVEvent& event) override;
    void mouseDragged(const HVEvent& event) override { mouseMoved(event); }
    void scrollWheel(const HVEvent& event) override;
    void mouseEntered(const HVEvent& event) override;
    void mouseExited(const HVEvent& event) override;
    void mouseDown(const HVEvent&) override {}
    void mouseUp(const HVEvent&) override {}
    void rightMouseDown(const HVEvent&) override {}
    void rightMouseUp(const HVEvent&) override {}
    void otherMouseDown(const HVEvent&) override {}
    void otherMouseUp(const HVEvent&) override {}

private:
    // Builds the scene on the toolkit's context once it is there; true when the scene is ready.
    bool ensureRenderer();
    void createRenderer();
    void releaseScene();
    void applyRendererFrame();
    void changeHostWindow();
    void showWindow();
    bool isMouseInsideWindow() const;

    HVCocoaMultiWindowViewer* viewer_;
    YSmartPtr<HVWindow> window_;
    HVUIWindow* uiWindow_;
    YSmartPtr<HVGLRenderer> renderer_;
    YSmartPtr<YGLOSXOpenGLContext> context_;
    YSmartPtr<HVCursor> cursor_;
    YIntRect rendererFrame_;
    YIntRect windowRect_;
    float scale_ = 1.0f;
    bool contextMade_ = false;
    bool contextReady_ = false;
    bool windowShown_ = false;
    bool viewOpaque_ = true;
    bool hostChangePosted_ = false;
    bool sceneReleased_ = false;
    int64_t flushedFrames_ = 0;
};
