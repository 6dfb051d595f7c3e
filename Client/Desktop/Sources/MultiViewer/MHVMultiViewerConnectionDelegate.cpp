/*
 * Holds the out-of-line definition of the delegate interface's class name.
 */
#include "Client/Desktop/Sources/MultiViewer/MHVMultiViewerConnectionDelegate.h"

const YClassName MHVMultiViewerConnectionDelegate::kClassName = "MHVMultiViewerConnectionDelegate";
