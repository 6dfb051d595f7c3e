/*
 * Defines the class name by which a cast recognises the delegate interface.
 */
#include "Client/Desktop/Sources/Models/MultiViewer/MHVMultiViewerConnectionDelegate.h"

const YClassName MHVMultiViewerConnectionDelegate::kClassName = "MHVMultiViewerConnectionDelegate";
