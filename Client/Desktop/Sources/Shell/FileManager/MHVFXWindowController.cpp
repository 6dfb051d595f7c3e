#include "Client/Desktop/Sources/Shell/FileManager/MHVFXWindowController.h"

const YClassName MHVFXWindowController::kClassName = "HVFXWindowController";
