// Registers the classes of the viewer scene with the class factory: the renderer sessions draw
// through (the headless one until the drawn scene takes its place).

#include "Engine/ViewerScene/Headless/HVGLRenderer.h"

void halvaneRegisterViewerScene()
{
    HVGLRenderer::registerClass();
}
