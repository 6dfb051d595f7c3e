/*
 * Registers the multi-viewer's window controller and its OpenGL renderer view with the shared
 * class factory, each under a name its interface declares, so that other code can create them by
 * that name without including the concrete classes.
 */
#include "Client/Desktop/Sources/MultiViewer/MHVMVRendererView.h"
#include "Client/Desktop/Sources/MultiViewer/MHVMVWindowController.h"
#include "Client/Desktop/Sources/MultiViewer/Window/HVMVRendererViewOpenGL.h"
#include "Client/Desktop/Sources/MultiViewer/Window/HVMVWindowController.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterMultiViewerWindow()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    factory->registerImplementation(HVMVWindowController::kClassName, MHVMVWindowController::kClassName,
                                    &HVMVWindowController::create, 0);
    factory->registerImplementation(HVMVRendererViewOpenGL::kClassName, MHVMVRendererView::kOpenGLClassName,
                                    &HVMVRendererViewOpenGL::create, 0);
}
