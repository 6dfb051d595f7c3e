// Registers the classes of the foundation library with the class factory. Called first by the
// program and by every test program; nothing relies on static initialisers.

#include "RizuDuvadudova/YNull.h"

void halvaneRegisterRizuDuvadudova()
{
    YNull::registerClass();
}
