#pragma once
// An OpenGL view on Qt: its widget (HVQtOpenGLWidget) and the widget's context once Qt made it.
// A flush outside a paint asks for one; inside a paint the frame shows when the paint ends.

#include "Client/Desktop/Sources/UI/Qt/HVQtGLContext.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtOpenGLWidget.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtPeers.h"

class HVQtOpenGLViewPeer : public HVQtWidgetPeer, public HVOpenGLViewPeer {
public:
    explicit HVQtOpenGLViewPeer(HVOpenGLView* view);
    HVQtOpenGLWidget* glWidget() const { return static_cast<HVQtOpenGLWidget*>(widget()); }

    YSmartPtr<YGLPlatformGLContext> openGLContext(std::string* error) override;
    void setSwapInterval(int32_t interval) override { swapInterval_ = interval; }
    void flushBuffer() override;
    // The widget's frame buffer object keeps its picture between paints.
    bool keepsTarget() const override { return true; }

private:
    YSmartPtr<HVQtGLContext> context_;
    int32_t swapInterval_ = 1;
};
