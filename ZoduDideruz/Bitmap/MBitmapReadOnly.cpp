/*
 * Defines the class name that MBitmapReadOnly declares in its header.
 */
#include "ZoduDideruz/Bitmap/MBitmapReadOnly.h"

const YClassName MBitmapReadOnly::kClassName = "MBitmapReadOnly";
