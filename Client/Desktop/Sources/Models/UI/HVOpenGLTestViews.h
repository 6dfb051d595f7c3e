#pragma once
// The controller code the OpenGL view tests run on every back end: a view that sets up a scene
// host of the toolkit whenever its context is ready, as a renderer view does.

#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLView.h"

#include <string>

namespace halvane::test {

class HostingOpenGLView : public HVOpenGLView {
public:
    using HVOpenGLView::HVOpenGLView;
    void prepareOpenGL() override
    {
        ++prepares;
        hostView = YGLOSXOpenGLView::create(this, &error);
    }
    void drawOpenGL() override
    {
        ++draws;
        HVOpenGLView::drawOpenGL();
    }
    void targetInvalidated() override { ++targetInvalidations; }
    int prepares = 0;
    // The toolkit's paints, and how many of them it did not vouch for the target's pixels.
    int draws = 0;
    int targetInvalidations = 0;
    // Why the last set-up made no host.
    std::string error;
    YSmartPtr<YGLOSXOpenGLView> hostView;
};

} // namespace halvane::test
