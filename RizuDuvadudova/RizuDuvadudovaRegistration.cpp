// Registers the classes of the foundation library with the class factory. Called first by the
// program and by every test program; nothing relies on static initialisers.

#include "RizuDuvadudova/Platform/Linux/YDateFormatterLinux.h"
#include "RizuDuvadudova/Platform/Linux/YLocaleLinux.h"

void halvaneRegisterRizuDuvadudova()
{
    YDateFormatterLinux::registerClass();
    YLocaleLinux::registerClass();
}
