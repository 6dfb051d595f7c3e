/*
 * Enters the window controller and the OpenGL renderer view into the shared class factory, pairing
 * the create function of each with the name of its MHVMV counterpart, so that a lookup by that
 * name can lead to the implementation.
 */
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVRendererView.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVWindowController.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVRendererViewOpenGL.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVWindowController.h"
#include "RizuDuvadudova/YClassFactory.h"

void halvaneRegisterMultiViewerWindow()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    factory->registerImplementation(HVMVWindowController::kClassName, MHVMVWindowController::kClassName,
                                    &HVMVWindowController::create, 0);
    factory->registerImplementation(HVMVRendererViewOpenGL::kClassName, MHVMVRendererView::kOpenGLClassName,
                                    &HVMVRendererViewOpenGL::create, 0);
}
