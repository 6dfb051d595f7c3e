/*
 * Defines the class name constant that the viewer's delegate interface declares.
 */
#include "Client/Desktop/Sources/Viewer/MHVViewerDelegate.h"

const YClassName MHVViewerDelegate::kClassName = "MHVViewerDelegate";
