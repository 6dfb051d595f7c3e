#pragma once
// The content view of the multi-viewer window: the GL host view that owns the multi-viewer scene
// (the paged grid of live thumbnails), feeds it the images of the resource folder and the
// theme's colours, draws its frames once per display refresh while drawing is enabled (shown
// only when the scene drew), turns pointer, wheel and keys into scene events, takes servers
// dragged from the server list, and reports what happens in the scene to the bridge.
//
// The scene is made when the view's context is first made (prepareOpenGL), which also enables
// drawing; every call into it runs with that context current. The scene's callbacks arrive on a later turn of the main loop; after cleanup they
// report nothing. Main thread only.

#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVRendererView.h"
#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YPoint.h"

#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLContext.h"

#include <cstdint>
#include <mutex>
#include <string>

class HVGLMultiViewerRenderer;
class YGLEvent;

class HVMVRendererViewOpenGL : public HVOpenGLView, public MHVMVRendererView {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int32_t kImageCount = 23;
    static const char* const kImageNames[kImageCount];

    HVMVRendererViewOpenGL();
    ~HVMVRendererViewOpenGL() override;
    void* cast(YClassName name) const override;
    static YObject* create();

    // --- The bridge's interface.
    void initWithFrame(YRect frame, YDictionary* properties, HVMVCocoaViewer* viewer) override;
    void cleanup() override;
    void setAutoresizingMask(uint32_t mask) override { autoresizingMask_ = mask; }
    void setItemsCount(int64_t count) override;
    void setErrorString(const YString* text) override;
    void zoomSelectedItem() override;
    void removeSelectedItem() override;
    int32_t indexOfSelectedItem() const override;
    MHVPRenderer* rendererForItem(int32_t index) override;
    void setTitle(const YString* title, int32_t index) override;
    void setSubtitle(const YString* subtitle, int32_t index) override;
    void setUserIcon(YBitmap* icon, int32_t index) override;
    void setSpinnerVisibility(bool visible, int32_t index) override;
    void setIconVisibility(bool visible, int32_t index) override;
    void startFBReloadForItem(int32_t index) override;
    void slideshowPrevPage() override;
    void slideshowNextPage() override;
    void slideshowSetPeriod(double seconds) override;
    void setGridItemWidth(double width) override;
    void setServerInfoVisible(bool visible) override;
    void setUserIconVisible(bool visible) override;

    // --- Drawing.
    void restartDrawing();
    void stopDrawing();
    bool isDrawingEnabled() const { return drawingEnabled_; }
    void prepareOpenGL() override;
    void drawOpenGL() override;
    // The window system's pixels of the view are not the last frame's: the next frame is whole.
    void targetInvalidated() override;
    void viewDidChangeBackingProperties() override;
    // Screens came, went or changed: drawing stops and starts again, with the image set of the
    // window's scale now.
    void screensChanged();
    void renderFrame();
    void updateRendererFrame();
    // Hands the scene the image set of the window's backing scale when it is not the current one.
    void updateBitmapsWithCurrentBSScale();
    void updateAppearance();
    HVGLMultiViewerRenderer* renderer() const { return renderer_.get(); }
    bool usesHiDPIBitmaps() const { return currentBitmaps_ && currentBitmaps_.get() == hidpiBitmaps_.get(); }
    int64_t swappedFrames() const { return swappedFrames_; }

    // --- Input.
    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const HVEvent& event) override;
    void mouseDragged(const HVEvent& event) override;
    void mouseUp(const HVEvent& event) override;
    void mouseMoved(const HVEvent& event) override;
    void mouseExited(const HVEvent& event) override;
    void scrollWheel(const HVEvent& event) override;
    void keyDown(const HVEvent& event) override;
    void keyUp(const HVEvent& event) override;
    uint64_t draggingEntered(const HVDraggingInfo& info) override;
    bool performDragOperation(const HVDraggingInfo& info) override;

    // --- The scene's callbacks.
    void itemScaleChanged(int32_t index, float scale);
    void pageNumberChanged(int32_t count);
    void slideshowStopped();
    void selectedItemChanged(int32_t index);
    void itemDoubleClicked(int32_t index);
    void itemRemoved(int32_t index);

private:
    // Runs the call on the scene with the view's context current: the scene makes and frees GL
    // objects in many of its calls, and on Qt another context may be current between frames.
    template <class F> void withScene(F&& call)
    {
        if (!renderer_ || !context_) return;
        std::lock_guard<YGLOSXOpenGLContext> lock(*context_);
        call(renderer_.get());
    }
    void createRenderer();
    void loadBitmaps();
    bool loadBitmap(const char* name);
    void reportError(const char* text);
    YPoint viewPoint(const HVEvent& event) const;
    void sceneEvent(YGLEvent* event);
    void pan(int32_t state, YPoint point, YPoint translation);

    HVMVCocoaViewer* viewer_ = nullptr;
    YSmartPtr<HVGLMultiViewerRenderer> renderer_;
    YSmartPtr<YGLOSXOpenGLContext> context_;
    YSmartPtr<YMutableDictionary> properties_;
    YSmartPtr<YMutableDictionary> normalBitmaps_;
    YSmartPtr<YMutableDictionary> hidpiBitmaps_;
    YSmartPtr<YMutableDictionary> currentBitmaps_;
    int32_t panState_ = 0;
    YPoint startPanPosition_{0, 0};
    // The click count of the press the next release ends.
    int32_t pressClickCount_ = 0;
    double scrollPosition_ = 0;
    bool hidpiAvailable_ = true;
    bool drawingEnabled_ = false;
    bool wasDarkTheme_ = false;
    bool imageError_ = false;
    YRect oldFrame_{0, 0, 0, 0};
    uint32_t autoresizingMask_ = 0;
    int64_t swappedFrames_ = 0;
    int64_t screenObserver_ = 0;
};
