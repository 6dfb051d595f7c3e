// The program's entry: initialises the library, configures the logger from the command line and
// reports what it is. The viewer, the server list and the sessions come in later.

#include "HVScreenshotCommand.h"
#include "HalvaneVersion.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YLogger.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/AppServices/YCommandLine.h"

#include <csignal>

void halvaneRegisterLinkedModules();

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit makes the write fail with EFBIG and the command report it, instead of
    // the signal ending the program with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    YThread::initializeMainThread();
    halvaneRegisterLinkedModules();

    // The logging options take effect before the first line is logged.
    YSmartPtr<YLogger> logger = YLogger::sharedLogger();
    // The screenshot command prints nothing on success: the console log only when asked for.
    if (HVScreenshotCommandRequested(argc, argv)) logger->setConsoleOutput(nullptr);
    if (YSmartPtr<YCommandLine> commandLine = YCommandLine::sharedInstance()) {
        commandLine->setArguments(argc, argv);
        commandLine->applyLogOptions(logger, nullptr);
    }
    // The last lines, for crash reports.
    logger->setMemoryLineCount(100);

    YLog("Main", nullptr, kYLogLevelInfo, "starting: %s.", HALVANE_NAME " " HALVANE_VERSION);
    // Until the application shell exists: a VNC URL and a path take a screenshot.
    if (int status = HVRunScreenshotCommand(argc, argv); status >= 0) {
        // The session's thread ends now, while the log is as the options made it: left to the
        // exit handlers, it would end after the logger is released and log through a new one
        // with the default console output.
        YClassFactory::sharedFactory()->terminate();
        return status;
    }
    return 0;
}
