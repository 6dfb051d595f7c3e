#include "Client/Desktop/Sources/App/Desktop/HVDesktopProgram.h"

#include "Client/Desktop/Sources/App/Desktop/HVDisplayProbe.h"
#include "Client/Desktop/Sources/App/Screenshot/HVProgramCommandLine.h"
#include "Client/Desktop/Sources/App/Screenshot/HVScreenshotCommand.h"
#include "Client/Desktop/Sources/Shell/HVApplicationEvents.h"
#include "Client/Desktop/Sources/Shell/HVCocoaApplicationDelegate.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowViewer.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVApplicationMain.h"
#include "Client/Desktop/Sources/Models/UI/HVSingleInstance.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YThread.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The words a running instance should get: everything but options.
YSmartPtr<YMutableArray> forwardedWords(int argc, char** argv)
{
    YSmartPtr<YMutableArray> words = YMutableArray::array();
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            if (YSmartPtr<YString> word = YString::stringWithUTF8String(argv[i])) words->addObject(word);
    return words;
}

int runApplication(int argc, char** argv)
{
    YSmartPtr<HVSingleInstance> instance = HVSingleInstance::shared();
    if (instance && instance->forwardToRunningInstance(forwardedWords(argc, argv), 5.0) == 0) return 0;

    HVCocoaApplicationDelegate::prepareServices(argc, argv);
    YSmartPtr<HVApplicationMain> loop = HVApplicationMain::shared();
    if (!loop) {
        YLog("Main", nullptr, kYLogLevelWarn, "no user interface is linked.");
        return 1;
    }
    // A granted termination releases the class factory while the toolkit still runs; the loop
    // object stays alive through this reference until run returns.
    HVCocoaApplicationDelegate delegate;
    HVApplication::shared()->setDelegate(&delegate);
    // Every input event passes the keyboard routing first.
    HVApplicationEvents::shared()->install();
    // Sessions show in viewer windows.
    HVDispatcher::setViewerCreator([](HVServerConnection* connection, bool multiWindow) -> YSmartPtr<HVViewerWithActions> {
        if (multiWindow) return HVCocoaMultiWindowViewer::create(connection);
        return HVCocoaViewer::create(connection);
    });
    const int status = loop->run(argc, argv, [&delegate] {
        delegate.applicationWillFinishLaunching();
        delegate.applicationDidFinishLaunching();
    });
    HVApplication::shared()->setEventHook(nullptr);
    HVApplication::shared()->setDelegate(nullptr);
    HVDispatcher::setViewerCreator(nullptr);
    return status;
}

} // namespace

int HVRunHalvaneDesktop(int argc, char** argv, void (*registerLinkedModules)())
{
    if (const int status = HVProgramCommandLine::answer(argc, argv); status >= 0) return status;
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit makes the write fail with EFBIG and the command report it, instead of
    // the signal ending the program with its temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    YThread::initializeMainThread();
    registerLinkedModules();

    if (HVScreenshotCommandRequested(argc, argv)) return HVRunScreenshotProgram(argc, argv);
    // The toolkit would abort without a session to show its windows in, or with displays named
    // that it cannot connect to.
    std::string refusal;
    if (!HVProgramCommandLine::hasGraphicalSession()) refusal = HVProgramCommandLine::noGraphicalSessionMessage();
    else if (const auto unreachable = HVDisplayProbe::unreachableDisplays(); !unreachable.empty())
        refusal = HVProgramCommandLine::unreachableDisplaysMessage(unreachable);
    if (!refusal.empty()) {
        std::fputs(refusal.c_str(), stderr);
        YClassFactory::releaseSharedFactory();
        return 1;
    }
    const int status = runApplication(argc, argv);
    YClassFactory::releaseSharedFactory();
    if (YLibraryVerbosity() >= 3) YConsolePrint("Main thread terminated\n");
    return status;
}
