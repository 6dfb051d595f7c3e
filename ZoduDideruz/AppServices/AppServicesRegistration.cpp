// Registers the application services with the class factory.

#include "ZoduDideruz/AppServices/YCommandLine.h"

void halvaneRegisterAppServices()
{
    YCommandLine::registerClass();
}
