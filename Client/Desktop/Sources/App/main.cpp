// The program's entry: initialises the library and reports what it is. The viewer, the server
// list and the sessions come in later.

#include "HalvaneVersion.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YThread.h"

#include <csignal>

void halvaneRegisterLinkedModules();

int main(int, char**)
{
    std::signal(SIGPIPE, SIG_IGN);
    YThread::initializeMainThread();
    halvaneRegisterLinkedModules();
    YLog("Main", nullptr, kYLogLevelInfo, "starting: %s.", HALVANE_NAME " " HALVANE_VERSION);
    return 0;
}
