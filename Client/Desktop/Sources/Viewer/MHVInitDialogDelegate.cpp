/*
 * Defines the class name by which casts recognise this delegate interface.
 */
#include "Client/Desktop/Sources/Viewer/MHVInitDialogDelegate.h"

const YClassName MHVInitDialogDelegate::kClassName = "MHVInitDialogDelegate";
