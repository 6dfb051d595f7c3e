#pragma once
// The application's delegate: brings the program up after the services are prepared, takes the
// product URLs, opened files and reopen requests that reach it (from the desktop, through the
// one-instance socket), follows the appearance, and decides the termination: the viewer and
// file-manager windows are asked whether they may close, the first refusal keeps everything
// running, and a granted termination shuts the services down in order.

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <functional>

class HVDispatcher;
class HVSingleInstance;
class HVUIWindow;

class HVCocoaApplicationDelegate : public HVApplicationDelegate {
public:
    HVCocoaApplicationDelegate();
    ~HVCocoaApplicationDelegate() override;

    // The start routine's work before the event loop: the command line, the logger with its
    // kept lines, "starting: %s.", the settings defaults, the dispatcher and the settings
    // controller.
    static void prepareServices(int argc, const char* const* argv);
    // The delegate's half of the end, after the event loop returned: the class factory goes.
    static void releaseServices();

    // Starts taking URLs and files from the desktop and later starts (the one-instance socket).
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    // One product URL; a null text or one that does not parse is logged and dropped.
    void handleURL(const YString* text);
    // Only the first path opens.
    void openFiles(const YArray* paths);
    // A later start without arguments: the main window comes forward.
    void handleReopen();
    // What a later start handed over: URLs are URL events, other words opened files, none a reopen.
    void handleForwardedArguments(const YArray* arguments);

    bool applicationShouldTerminate() override;
    void applicationWillTerminate() override;
    bool isTerminated() const { return terminated_; }

    // What releases the class factory at the end of a granted termination (tests record it).
    void setFactoryRelease(std::function<void()> release) { releaseFactory_ = std::move(release); }
    // The dispatcher the launch, the URLs, the opened files and the termination go to; without
    // one given, the shared dispatcher of the moment.
    void setDispatcher(HVDispatcher* dispatcher);
    YSmartPtr<HVDispatcher> dispatcher() const;

    // The appearance changed.
    void appearanceChanged(bool dark);

    // The crash report's end: a line break, "Log:", a line break, then each kept log line and a
    // line break; nothing when the logger keeps no lines.
    static void appendKeptLogLines(class YmCrashText& report);

private:
    static bool isExaminedWindow(HVUIWindow* window);
    void stopListening();

    std::function<void()> releaseFactory_;
    YSmartPtr<HVDispatcher> dispatcher_;
    YSmartPtr<HVSingleInstance> instance_;
    YSmartPtr<YObject> instanceReceiver_;
    int64_t appearanceObserver_ = 0;
    bool terminated_ = false;
};
