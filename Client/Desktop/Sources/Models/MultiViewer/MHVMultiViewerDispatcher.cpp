/*
 * Defines the class name by which a cast recognises the dispatcher interface.
 */
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMultiViewerDispatcher.h"

const YClassName MHVMultiViewerDispatcher::kClassName = "MHVMultiViewerDispatcher";
