/*
 * Takes the program from starting its services to releasing them, and turns requests from outside
 * into work for the dispatcher. What a later start sends arrives through the single-instance
 * listener and a small receiver, and is split into URLs and file paths, which take separate ways
 * to the dispatcher. The listener and the appearance observer both lead back to the delegate, so
 * they are taken off at termination or, failing that, in the destructor. Termination goes through
 * the windows first and shuts the services down only when none of them refuses.
 */
#include "Client/Desktop/Sources/Shell/HVCocoaApplicationDelegate.h"

#include "Client/Desktop/Sources/Shell/HVCrashReportController.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/MHVMainWindow.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVSingleInstance.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Engine/ServerList/HVSecretMasking.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YLogger.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashReportFile.h"
#include "ZoduDideruz/AppServices/CrashReport/YmCrashText.h"
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"
#include "ZoduDideruz/AppServices/YCommandLine.h"
#include "ZoduDideruz/AppServices/YmImmediateCrashHandler.h"

#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

const char* const kHVCocoaApplicationDelegateTag = "AppDelegate";

// The URL as a log line may show it: the password masked, and the query and fragment only as
// their parameters with every secret masked. Text that does not parse is not shown at all,
// since nothing says where a secret in it would be.
YSmartPtr<YString> loggableURL(const YString* text, const YURL* url)
{
    // Only the length is logged, enough to tell an empty text from a long one.
    if (!url) return YString::stringWithFormat("(unparsable, %d characters)", int(text->length()));
    // The URL is rebuilt without its query, so the raw parameter text cannot get into the line;
    // the parameters are added below after masking.
    YSmartPtr<YURL> bare = YURL::URLWithComponents(url->scheme(), url->host(), url->port(), url->path(),
                                                   nullptr, url->user(), url->password());
    YSmartPtr<YString> shown = bare ? bare->description() : YStr("(null)");
    YSmartPtr<YMutableDictionary> parameters = url->parameters();
    if (!parameters) return shown;
    return YString::stringWithFormat("%s %s", shown->UTF8String(),
                                     HVSecretMasking::maskedDescription(parameters)->UTF8String());
}

bool isProductURL(const YString* word)
{
    // A later start hands over URLs and paths alike; a path has no scheme before "://" or ":".
    const std::string text = word->UTF8String();
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || text[0] == '/') return false;
    for (size_t i = 0; i < colon; ++i) {
        // A path may hold UTF-8 bytes above 127, which are negative where char is signed, and
        // isalnum is undefined for those; hence the cast to unsigned char.
        const char c = text[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return false;
    }
    return true;
}

void tellUpdaterTheAppearance(bool dark)
{
    if (YSmartPtr<YUpdater> updater = YUpdater::sharedUpdater()) updater->setDarkAppearance(dark);
}

// Hands what a later start sent to the delegate, on the main thread.
class ForwardedArgumentsReceiver : public YObject {
public:
    // Keeps a plain pointer to the delegate, so it must be taken off the listener before the
    // delegate goes; stopListening does that.
    explicit ForwardedArgumentsReceiver(HVCocoaApplicationDelegate* delegate) : delegate_(delegate) {}
    void received(HVSingleInstance*, YArray* arguments) { delegate_->handleForwardedArguments(arguments); }

private:
    HVCocoaApplicationDelegate* delegate_;
};

} // namespace

// The last step of termination is called through this pointer and is left out when it is null.
HVCocoaApplicationDelegate::HVCocoaApplicationDelegate()
    : releaseFactory_(&HVCocoaApplicationDelegate::releaseServices)
{
}

HVCocoaApplicationDelegate::~HVCocoaApplicationDelegate()
{
    // Zero means that no observer is registered. After a completed termination both the observer
    // and the listener are already gone, and the destructor has nothing left to undo.
    if (appearanceObserver_) HVAppearance::removeObserver(appearanceObserver_);
    stopListening();
}

void HVCocoaApplicationDelegate::setDispatcher(HVDispatcher* dispatcher)
{
    dispatcher_ = dispatcher;
}

// A dispatcher set on the delegate wins over the shared one. prepareServices does not come through
// here: it always initialises the shared one.
YSmartPtr<HVDispatcher> HVCocoaApplicationDelegate::dispatcher() const
{
    return dispatcher_ ? dispatcher_ : HVDispatcher::instance();
}

// Can be called repeatedly, since the cleared instance_ makes a second call return at once. The
// receiver is removed before the listener stops, so nothing more is delivered to the delegate from
// then on.
void HVCocoaApplicationDelegate::stopListening()
{
    if (!instance_) return;
    instance_->onArgumentsReceived.removeTarget(instanceReceiver_.get());
    instance_->stop();
    instance_ = nullptr;
}

void HVCocoaApplicationDelegate::prepareServices(int argc, const char* const* argv)
{
    YSmartPtr<YCommandLine> commandLine = YCommandLine::sharedInstance();
    YSmartPtr<YLogger> logger = YLogger::sharedLogger();
    if (commandLine) {
        commandLine->setArguments(argc, argv);
        // The log options are applied before the first line is written, so the start line below
        // already follows them.
        commandLine->applyLogOptions(logger, nullptr);
    }
    // The last lines, for crash reports.
    logger->setMemoryLineCount(100);
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    YSmartPtr<YString> version = helper ? helper->versionString() : nullptr;
    YLog("Main", nullptr, kYLogLevelInfo, "starting: %s.", version ? version->UTF8String() : "(null)");
    // The defaults are registered before the dispatcher is initialised, so that a setting read
    // during its start finds a value even when the user never chose one.
    HVAppSettingsController::registerDefaults();
    if (YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance()) dispatcher->init(argc, argv);
    HVAppSettingsController::sharedController();
}

void HVCocoaApplicationDelegate::releaseServices()
{
    YClassFactory::releaseSharedFactory();
}

void HVCocoaApplicationDelegate::applicationWillFinishLaunching()
{
    YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelInfo, "applicationWillFinishLaunching.");
    instance_ = HVSingleInstance::shared();
    if (!instance_) return;
    // A negative result means that listening failed. The program then runs on without hearing from
    // later starts, and the cleared pointer keeps stopListening from stopping what never began.
    if (instance_->listen() < 0) {
        instance_ = nullptr;
        return;
    }
    YSmartPtr<ForwardedArgumentsReceiver> receiver = YMake<ForwardedArgumentsReceiver>(this);
    instance_->onArgumentsReceived.add(receiver.get(), &ForwardedArgumentsReceiver::received);
    // Kept because stopListening needs the same object to remove it from the event.
    instanceReceiver_ = receiver;
}

void HVCocoaApplicationDelegate::applicationDidFinishLaunching()
{
    YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelInfo, "applicationDidFinishLaunching.");
    appearanceObserver_ = HVAppearance::addObserver([this](bool dark) { appearanceChanged(dark); });
    // A crash writes its report to disk only; what an earlier run left is offered once, below.
    YSmartPtr<YString> reports = HVCrashReportController::reportFolder();
    if (YSmartPtr<YmImmediateCrashHandler> crashes = YmImmediateCrashHandler::sharedInstance()) {
        YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
        crashes->setupCrashHandlerWithReportFolder(reports, helper ? helper->bundleIdentifier().get() : nullptr);
        crashes->setExtraLogsGenerator(&HVCocoaApplicationDelegate::appendKeptLogLines);
    }
    MHVMainWindow::shared();
    YSmartPtr<HVMasterPasswordController> password = HVMasterPasswordController::sharedController();
    // With a master password set, the requester is shown and startup is not finished here; without
    // one the dispatcher finishes it at once.
    if (password && password->isPasswordSet()) {
        password->showRequester();
    } else if (YSmartPtr<HVDispatcher> dispatcher = this->dispatcher()) {
        dispatcher->finishStartup();
    }
    // Gives the updater the theme in force at the start; the observer registered above passes on
    // later changes.
    tellUpdaterTheAppearance(HVColor::isDarkTheme());
    HVCrashReportController::handlePendingReports(reports);
}

// The flag passed in is ignored and HVColor is asked instead, so the updater gets its answer from
// the same source at the start and after each change.
void HVCocoaApplicationDelegate::appearanceChanged(bool)
{
    tellUpdaterTheAppearance(HVColor::isDarkTheme());
}

void HVCocoaApplicationDelegate::handleURL(const YString* text)
{
    YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelDebug, "getURL:withReplyEvent.");
    if (!text) {
        YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelDebug, "url: NULL.");
        return;
    }
    YSmartPtr<YURL> url = YURL::URLWithString(text);
    YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelDebug, "url: %s.", loggableURL(text, url)->UTF8String());
    // The host is needed as well as a successful parse, because the checks below compare it.
    if (!url || !url->host()) {
        YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelWarn, "dropping a URL that does not parse.");
        return;
    }
    // Any program or web page can open such a URL, so its tokens would sign the client into an
    // account of their choosing; the cloud sign-in takes its reply on a loopback address instead.
    if (url->host()->isEqualToString(YStr("gsauth"))) {
        YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelWarn,
             "dropping a sign-in URL: sign-in replies come only to the loopback address.");
        return;
    }
    // The cloud's pages steered an embedded view through these; the pages open in the browser
    // now, so such an address comes from elsewhere and is not acted on.
    if (url->host()->isEqualToString(YStr("action")) || url->host()->isEqualToString(YStr("redirect"))) {
        YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelWarn, "dropping a URL meant for a web page: %s.",
             YUTF8OrEmpty(url->host()));
        return;
    }
    // Whatever reaches the delegate came from outside the program: the desktop, or a later start.
    YSmartPtr<YMutableArray> arguments = YMutableArray::arrayWithObject(YStr(HVDispatcher::kFromOutsideArgument).get());
    // The text is passed on as it came, not rebuilt from the parsed URL. The cast is there only
    // because the array takes non-const objects; nothing here changes the string.
    arguments->addObject(const_cast<YString*>(text));
    if (YSmartPtr<HVDispatcher> dispatcher = this->dispatcher()) dispatcher->addCommandLineArguments(arguments);
}

// Opens the first path only; from a list of three, the other two are not used. A null or empty
// list does nothing.
void HVCocoaApplicationDelegate::openFiles(const YArray* paths)
{
    YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelDebug, "application:openFiles:.");
    YSmartPtr<YString> first = paths && paths->count() > 0 ? paths->objectAtIndexAs<YString>(0) : nullptr;
    if (!first) return;
    if (YSmartPtr<HVDispatcher> dispatcher = this->dispatcher()) dispatcher->openFile(first);
}

void HVCocoaApplicationDelegate::handleReopen()
{
    YSmartPtr<MHVMainWindow> controller = MHVMainWindow::shared();
    if (!controller) return;
    // Unread chats take precedence over simply bringing the main window forward.
    if (controller->hasUnreadChats())
        controller->showFirstUnreadChat();
    else
        controller->activate();
}

void HVCocoaApplicationDelegate::handleForwardedArguments(const YArray* arguments)
{
    // A later start without arguments means that the user opened the program again, so it is
    // treated as a reopen.
    if (!arguments || arguments->count() == 0) {
        handleReopen();
        return;
    }
    YSmartPtr<YMutableArray> paths = YMutableArray::array();
    for (uint64_t i = 0; i < arguments->count(); ++i) {
        YSmartPtr<YString> word = arguments->objectAtIndexAs<YString>(i);
        if (!word) continue;
        if (isProductURL(word))
            handleURL(word);
        else
            paths->addObject(word);
    }
    if (paths->count() > 0) openFiles(paths);
}

// Decides which windows may refuse to close. They are recognised by class name, their own or that
// of their controller, which is the next responder, so renaming either class without changing the
// text here would close its windows unasked. The string_view makes == compare the characters and
// not the addresses.
bool HVCocoaApplicationDelegate::isExaminedWindow(HVUIWindow* window)
{
    if (std::string_view(window->className()) == "HVViewerWindow") return true;
    const HVResponder* controller = window->nextResponder();
    return controller && std::string_view(controller->className()) == "HVFXWindowController";
}

bool HVCocoaApplicationDelegate::applicationShouldTerminate()
{
    YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelInfo, "applicationShouldTerminate.");
    // A copy: closing a window takes it out of the application's list.
    const std::vector<HVUIWindow*> windows = HVApplication::shared()->windows();
    for (HVUIWindow* window : windows) {
        // The list holds plain pointers, so this reference keeps the window alive while it is
        // being closed and until the loop has finished with it.
        YSmartPtr<HVUIWindow> held(window);
        if (!isExaminedWindow(window)) {
            window->close();
            continue;
        }
        YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelDebug, "asking window to close: {%p}.", static_cast<void*>(window));
        // Without a delegate there is nobody to ask, so the window is closed like an ordinary one.
        if (!window->delegate()) {
            YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelWarn, "stale window: {%p}!", static_cast<void*>(window));
            window->close();
            continue;
        }
        if (!window->delegate()->windowShouldClose(window)) {
            YSmartPtr<YString> description = window->description();
            const char* shown = description ? description->UTF8String() : "(null)";
            std::fprintf(stderr, "appShouldTerminate: can't close window! %s\n", shown);
            YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelWarn, "appShouldTerminate: can't close window! %s", shown);
            // The program goes on running with its services untouched, since their shutdown comes
            // after the loop. Windows earlier in the list are closed by now, and later ones have
            // not been asked.
            return false;
        }
        window->close();
    }
    if (appearanceObserver_) HVAppearance::removeObserver(appearanceObserver_);
    // Zeroed so that the destructor does not remove the same observer a second time.
    appearanceObserver_ = 0;
    stopListening();
    if (YSmartPtr<MHVMainWindow> controller = MHVMainWindow::shared())
        controller->terminate();
    if (YSmartPtr<HVDispatcher> dispatcher = this->dispatcher()) dispatcher->terminate();
    if (YSmartPtr<HVAppSettingsController> settings = HVAppSettingsController::sharedController())
        settings->terminate();
    YLog(kHVCocoaApplicationDelegateTag, this, kYLogLevelDebug, "cleaning ClassFactory.");
    // Comes last because the steps above still ask for shared objects.
    if (releaseFactory_) releaseFactory_();
    terminated_ = true;
    return true;
}

void HVCocoaApplicationDelegate::applicationWillTerminate()
{
    // From here on the application makes no more calls to this delegate, which may then be
    // destroyed.
    HVApplication::shared()->setDelegate(nullptr);
}

void HVCocoaApplicationDelegate::appendKeptLogLines(YmCrashText& report)
{
    // Runs in the fatal signal's handler: the lines come from the logger's fixed ring, in storage
    // of the program's own, without the logger's mutex (the crashed thread may hold it).
    static char kept[YLoggerOutputMemory::kKeptTextBytes];
    // The text is measured by the returned length and appended by it, so it needs no terminating
    // zero. With nothing kept, the heading is left out of the report too.
    const size_t length = YLogger::copyKeptText(kept, sizeof kept);
    if (length == 0) return;
    report.append(kYmCrashReportLogHeading);
    report.append(kept, length);
}
