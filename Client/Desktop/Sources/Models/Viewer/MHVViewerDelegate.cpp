/*
 * Holds the single definition of the interface's class name.
 */
#include "Client/Desktop/Sources/Models/Viewer/MHVViewerDelegate.h"

const YClassName MHVViewerDelegate::kClassName = "MHVViewerDelegate";
