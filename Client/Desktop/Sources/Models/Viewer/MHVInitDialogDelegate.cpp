/*
 * Holds the single definition of the interface's class name.
 */
#include "Client/Desktop/Sources/Models/Viewer/MHVInitDialogDelegate.h"

const YClassName MHVInitDialogDelegate::kClassName = "MHVInitDialogDelegate";
