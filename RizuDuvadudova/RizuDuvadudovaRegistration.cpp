// Registers the classes of the foundation library with the class factory. Called first by the
// program and by every test program; nothing relies on static initialisers.

#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/Platform/Linux/YFileManagerPosix.h"
#include "RizuDuvadudova/Platform/Linux/YSystemDirectoriesLinux.h"
#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"
#include "RizuDuvadudova/YOperationQueue.h"

void halvaneRegisterRizuDuvadudova()
{
    YNull::registerClass();
    YFileManagerPosix::registerClass();
    YSystemDirectoriesLinux::registerClass();
    YIOLoop::registerClasses();
    YOperationQueue::registerClass();
}
