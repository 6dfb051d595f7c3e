/*
 * Defines the renderer view's class names; kOpenGLClassName is a factory registration key.
 */
#include "Client/Desktop/Sources/MultiViewer/MHVMVRendererView.h"

const YClassName MHVMVRendererView::kClassName = "MHVMVRendererView";
const YClassName MHVMVRendererView::kOpenGLClassName = "HVMVRendererViewOpenGL";
