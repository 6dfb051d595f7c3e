// Registers the updater with the class factory. Its windows come with the application shell.

#include "ZoduDideruz/AppServices/Updater/YUpdater.h"

void halvaneRegisterUpdater()
{
    YUpdater::registerClass();
}
