/*
 * Defines the class name of MHVFXWindowController, whose text has no leading M.
 */
#include "Client/Desktop/Sources/FileManager/MHVFXWindowController.h"

const YClassName MHVFXWindowController::kClassName = "HVFXWindowController";
