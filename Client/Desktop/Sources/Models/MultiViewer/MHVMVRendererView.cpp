#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVRendererView.h"

const YClassName MHVMVRendererView::kClassName = "MHVMVRendererView";
// Not the OpenGL view's own name: names are told apart by their pointers, an optimized build
// makes literals of equal text one, and the view's registration under its own name would then be
// this key's too, without the priority it registers with.
const YClassName MHVMVRendererView::kOpenGLClassName = "MHVMVRendererView.OpenGL";
