// Registers the platform font with the class factory under "YFont".

#include "ZoduDideruz/Font/Platform/Linux/YFontPango.h"

void halvaneRegisterFont()
{
    YFontPango::registerClass();
}
