#include "Client/Desktop/Sources/Models/MultiViewer/MHVMVWindowController.h"

// A text of its own: class names are told apart by their pointers, and an optimized build makes
// string literals of equal text one, so a name the implementation's own shared would make a cast
// to this interface answer the implementation's object part instead.
const YClassName MHVMVWindowController::kClassName = "MHVMVWindowController";
