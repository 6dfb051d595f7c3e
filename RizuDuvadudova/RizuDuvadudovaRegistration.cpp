// Registers the classes of the foundation library with the class factory. Called first by the
// program and by every test program; nothing relies on static initialisers.

#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/Platform/Linux/YFileManagerPosix.h"
#include "RizuDuvadudova/Platform/Linux/YSystemDirectoriesLinux.h"
#include "RizuDuvadudova/Platform/Linux/YDateFormatterLinux.h"
#include "RizuDuvadudova/Platform/Linux/YLocaleLinux.h"
#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"
#include "RizuDuvadudova/YOperationQueue.h"
#include "RizuDuvadudova/YThreadWorkerPool.h"
#include "RizuDuvadudova/Platform/Linux/YCPUInfoPosix.h"

void halvaneRegisterRizuDuvadudova()
{
    YNull::registerClass();
    YFileManagerPosix::registerClass();
    YSystemDirectoriesLinux::registerClass();
    YDateFormatterLinux::registerClass();
    YLocaleLinux::registerClass();
    YCPUInfoPosix::registerClass();
    YIOLoop::registerClasses();
    YOperationQueue::registerClass();
    YThreadWorkerPool::registerClass();
}
