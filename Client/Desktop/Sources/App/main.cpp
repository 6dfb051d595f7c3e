// The program's entry: initialises the library, configures the logger from the command line and
// reports what it is. The viewer, the server list and the sessions come in later.

#include "HVScreenshotCommand.h"
#include "HalvaneVersion.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YLogger.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/AppServices/YCommandLine.h"

#include <csignal>

void halvaneRegisterLinkedModules();

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    YThread::initializeMainThread();
    halvaneRegisterLinkedModules();

    // The logging options take effect before the first line is logged.
    YSmartPtr<YLogger> logger = YLogger::sharedLogger();
    if (YSmartPtr<YCommandLine> commandLine = YCommandLine::sharedInstance()) {
        commandLine->setArguments(argc, argv);
        commandLine->applyLogOptions(logger, nullptr);
    }
    // The last lines, for crash reports.
    logger->setMemoryLineCount(100);

    YLog("Main", nullptr, kYLogLevelInfo, "starting: %s.", HALVANE_NAME " " HALVANE_VERSION);
    // Until the application shell exists: a VNC URL and a path take a screenshot.
    if (int status = HVRunScreenshotCommand(argc, argv); status >= 0) return status;
    return 0;
}
