#pragma once
// The older host under its own names: restartDrawing and stopDrawing start and stop rendering,
// captureScreenshot takes a screenshot and isOpenGLProcessingEnabled reads the enabled flag. Its
// set-up takes default parameters and uses the depth wish for the pixel format only, and its own
// state goes up in initGLState.

#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLView.h"

class YGLOpenGLView : public YGLOSXOpenGLView {
    Y_DECLARE_CLASS_NAME()
public:
    // None, with the reason in *error, as for the newer host.
    static YSmartPtr<YGLOpenGLView> createWithDepthBuffer(MGLHostSurface* surface, bool depthBuffer,
                                                          std::string* error = nullptr);
    static YSmartPtr<YGLOpenGLView> create(MGLHostSurface* surface, std::string* error = nullptr);
    void* cast(YClassName name) const override;

    void restartDrawing() { startRendering(); }
    void stopDrawing() { stopRendering(); }
    YSmartPtr<YBitmap> captureScreenshot() { return captureScreenshotToContext(); }
    bool isOpenGLProcessingEnabled() const { return enabled_; }

    // Empty, for subclasses.
    virtual void initGLState() {}
    void setupGLState() override { initGLState(); }

protected:
    YGLOpenGLView() = default;
};
