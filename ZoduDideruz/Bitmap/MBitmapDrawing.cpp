/*
 * Defines the class name that MBitmapDrawing declares in its header.
 */
#include "ZoduDideruz/Bitmap/MBitmapDrawing.h"

const YClassName MBitmapDrawing::kClassName = "MBitmapDrawing";
