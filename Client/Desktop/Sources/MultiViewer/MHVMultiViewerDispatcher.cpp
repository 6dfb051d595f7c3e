/*
 * Holds the out-of-line definition of the dispatcher interface's class name.
 */
#include "Client/Desktop/Sources/MultiViewer/MHVMultiViewerDispatcher.h"

const YClassName MHVMultiViewerDispatcher::kClassName = "MHVMultiViewerDispatcher";
