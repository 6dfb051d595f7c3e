/*
 * Defines the name under which the multi-viewer's window controller is registered.
 */
#include "Client/Desktop/Sources/MultiViewer/MHVMVWindowController.h"

const YClassName MHVMVWindowController::kClassName = "HVMVWindowController";
