/*
 * Makes a view in two steps, construction and then set-up with default context parameters, and
 * hands it out only if the set-up succeeded. The shorter factory asks for a depth buffer.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLView.h"

const YClassName YGLOpenGLView::kClassName = "YGLOpenGLView";

YSmartPtr<YGLOpenGLView> YGLOpenGLView::createWithDepthBuffer(MGLHostSurface* surface, bool depthBuffer,
                                                              std::string* error)
{
    YGLContextParams params;
    params.initDefaults();
    YSmartPtr<YGLOpenGLView> view(new YGLOpenGLView());
    if (!view->setUp(surface, params, depthBuffer, error)) return nullptr;
    return view;
}

YSmartPtr<YGLOpenGLView> YGLOpenGLView::create(MGLHostSurface* surface, std::string* error)
{
    return createWithDepthBuffer(surface, true, error);
}

void* YGLOpenGLView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // Other names go up to the base class's cast.
    return YGLOSXOpenGLView::cast(name);
}
