/*
 * Gives the class name constant from the header its definition.
 */
#include "Client/Desktop/Sources/App/Shell/MHVFXController.h"

const YClassName MHVFXController::kClassName = "MHVFXController";
