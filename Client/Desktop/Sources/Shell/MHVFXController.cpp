#include "Client/Desktop/Sources/Shell/MHVFXController.h"

const YClassName MHVFXController::kClassName = "MHVFXController";
