// Registers the classes of the viewer's layers with the class factory: the renderer sessions
// draw through (the headless one until the drawn scene takes its place).

#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

void halvaneRegisterViewerLayers()
{
    HVGLRenderer::registerClass();
}
