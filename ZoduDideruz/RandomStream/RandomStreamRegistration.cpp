// Registers the random stream's back end with the class factory.

#include "ZoduDideruz/RandomStream/Platform/Linux/YRandomStreamLinux.h"

void halvaneRegisterRandomStream()
{
    YRandomStreamLinux::registerClass();
}
