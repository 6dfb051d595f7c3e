// Registers the PNG and JPEG coders with the class factory under "YImageDecoder" and
// "YImageEncoder".

#include "ZoduDideruz/Image/Platform/Linux/YImageDecoderLinux.h"
#include "ZoduDideruz/Image/Platform/Linux/YImageEncoderLinux.h"

void halvaneRegisterImage()
{
    YImageDecoderLinux::registerClass();
    YImageEncoderLinux::registerClass();
}
