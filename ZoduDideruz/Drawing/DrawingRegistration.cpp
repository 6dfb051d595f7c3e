// Registers the platform bitmap (Cairo surfaces that shapes and text are drawn into) under
// "YBitmapPlatform".

#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairo.h"

void halvaneRegisterDrawing()
{
    YBitmapCairo::registerClass();
}
