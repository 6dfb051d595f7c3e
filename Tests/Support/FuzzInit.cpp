// Registers the classes of the linked modules before a fuzz target's first input.

#include "RizuDuvadudova/YThread.h"

void halvaneRegisterLinkedModules();

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    YThread::initializeMainThread();
    halvaneRegisterLinkedModules();
    return 0;
}
