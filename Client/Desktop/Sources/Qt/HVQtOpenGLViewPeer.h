#pragma once
// An OpenGL view on Qt: its widget (HVQtOpenGLWidget) over the view's native OpenGL window, and
// the window's context once it is made. A flush shows the frame at once.

#include "Client/Desktop/Sources/Qt/HVQtGLContext.h"
#include "Client/Desktop/Sources/Qt/HVQtOpenGLWidget.h"
#include "Client/Desktop/Sources/Qt/HVQtPeers.h"

class HVQtOpenGLViewPeer : public HVQtWidgetPeer, public HVOpenGLViewPeer {
public:
    explicit HVQtOpenGLViewPeer(HVOpenGLView* view);
    HVQtOpenGLWidget* glWidget() const { return static_cast<HVQtOpenGLWidget*>(widget()); }

    YSmartPtr<YGLPlatformGLContext> openGLContext(std::string* error) override;
    void setSwapInterval(int32_t interval) override { swapInterval_ = interval; }
    void flushBuffer(const YIntRect* area) override;
    bool keepsTarget() const override;
    // The window's surface has no alpha channel.
    bool targetIsOpaque() const override { return true; }
    // The window draws the view again.
    void setNeedsDisplay() override;

private:
    YSmartPtr<HVQtGLContext> context_;
    int32_t swapInterval_ = 1;
};
