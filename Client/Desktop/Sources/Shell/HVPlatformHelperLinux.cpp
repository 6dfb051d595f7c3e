/*
 * Answers the application's platform requests on a Linux desktop through the user-interface layer,
 * the settings, the updater, a pasteboard helper and separately started programs. The constructor
 * settles the resource folder, introduces the application to the updater, picks the update feed
 * and starts pasteboard monitoring, which the destructor ends. Web pages, folders and file reveals
 * share one path: startProgram spawns the tool, whenProgramFails waits for it on another thread,
 * and a failure comes back to the main thread as a handler call. Images are loaded by loadImage
 * into two dictionaries, and setHiDPI must choose one of them before imageNamed finds anything.
 */
#include "Client/Desktop/Sources/Shell/HVPlatformHelperLinux.h"

#include "Client/Desktop/Sources/Models/Settings/HVShortcutMapping.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/Clipboard/HVPasteboardHelper.h"
#include "Engine/Keymaps/RFBKeymapStrings.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"
#include "ZoduDideruz/Image/YImageDecoder.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

const YClassName HVPlatformHelperLinux::kClassName = "HVPlatformHelperLinux";
const char* const HVPlatformHelperLinux::kBundleIdentifier = "org.halvane.Halvane";
const char* const HVPlatformHelperLinux::kWebServer = "https://www.halvane.org";
const char* const HVPlatformHelperLinux::kDownloadServer = "https://download.halvane.org";

namespace {

const char* const kHVPlatformHelperLinuxTag = "HVPlatformHelper";
const char* const kDataFolderName = "Halvane Zull";

// Null becomes an empty string, so callers can compare, search and append without a check of their
// own.
std::string HVPlatformHelperLinuxUTF8(const YString* text) { return text ? std::string(text->UTF8String()) : std::string(); }

// The name is the identifier callers pass in, the word is the key given to YLocalizedString, and a
// null symbol means that the modifier has no symbol form.
struct ModifierName {
    const char* name;
    const char* word;
    const char* symbol;
};
// The last entry has no symbol, so modifierSymbolName passes over it and hands back the identifier
// "modifier_win" itself.
const ModifierName kModifiers[] = {{"modifier_shift", "Shift", "\u21E7 Shift"},
                                   {"modifier_alt", "Alt", "\u2325 Alt"},
                                   {"modifier_ctrl", "Ctrl", "\u2303 Ctrl"},
                                   {"modifier_cmd", "Cmd", "\u2318 Cmd"},
                                   {"modifier_win", "Win", nullptr}};

// The keys of this computer's keyboard for each modifier: the Command modifier is the Super
// key here (the Windows logo key), and a right-hand key is named as its left one.
const ModifierName kLocalModifiers[] = {{"modifier_shift", "Shift", nullptr}, {"modifier_alt", "Alt", nullptr},
                                        {"modifier_ctrl", "Ctrl", nullptr},   {"modifier_cmd", "Super", nullptr},
                                        {"modifier_win", "Super", nullptr}};

YSmartPtr<YString> localKeyName(const char* word)
{
    return YLocalizedString(word, "KeyMap modifier - a key of this computer's keyboard");
}

// A path as a file URL's path: every byte but the unreserved ones and "/" percent-encoded.
std::string HVPlatformHelperLinuxFileURLPath(const std::string& path)
{
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // The byte has to be unsigned: a negative char is undefined input for isalnum and would index
    // before the start of the hex table. A blank (0x20) becomes "%20", and the two UTF-8 bytes
    // 0xC3 0xA9 become "%C3%A9".
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

HVPlatformHelperLinux::HVPlatformHelperLinux()
    : normalImages_(YMutableDictionary::dictionary()), hiDPIImages_(YMutableDictionary::dictionary())
{
    YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelDebug, "constructor.");
    // A variable that is set but empty counts as unset, so the folder compiled into the build is
    // used then too.
    if (const char* resources = std::getenv("HALVANE_RESOURCES"); resources && *resources)
        resourceFolder_ = resources;
    else
        resourceFolder_ = HALVANE_SOURCE_RESOURCES;
    // Without a shared updater this block is skipped and construction goes on; applyAppcastChannel
    // makes the same check for itself.
    if (YSmartPtr<YUpdater> updater = YUpdater::sharedUpdater()) {
        updater->setDownloadFolderName(YStr("Halvane").get());
        updater->setApplicationInfo(YStr(kBundleIdentifier).get(), shortVersion().get(),
                                    int32_t(std::atoi(HALVANE_BUILD_NUMBER)));
        updater->setSystemInfo(systemVersion().get());
        updater->setAutoCheck(true);
    }
    // Called from a constructor, this virtual method runs as defined in this class, even if a
    // derived class overrides it.
    applyAppcastChannel();
    // Local copies drive the sessions' clipboard synchronisation from the start.
    pasteboardHelper_ = YMake<HVPasteboardHelper>();
    pasteboardHelper_->startMonitoring();
}

HVPlatformHelperLinux::~HVPlatformHelperLinux()
{
    YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelDebug, "destructor.");
    // The first poll, queued on the main run loop, keeps the pasteboard helper alive after this
    // one: it must find the monitoring over, or a gone helper announces a copy after the one in use.
    if (pasteboardHelper_) pasteboardHelper_->stopMonitoring();
}

// Recognises this class's own name and leaves other names to the base class, so a lookup climbs
// the hierarchy one level at a time.
void* HVPlatformHelperLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVPlatformHelper::cast(name);
}

YObject* HVPlatformHelperLinux::create() { return new HVPlatformHelperLinux; }

// Reduces the helper's result to 0 or -1. A null clipboard gives -1 before the pasteboard is
// touched.
int32_t HVPlatformHelperLinux::writePasteboard(HVClipboard* clipboard)
{
    return clipboard && pasteboardHelper_->fillGeneralPasteboard(clipboard) == kYResultOK ? 0 : -1;
}

namespace {

// Fills the clipboard from a reader's answer: 0, or -1 when it read nothing.
int32_t takeItems(HVClipboard* clipboard, const YDictionary* items)
{
    // An empty answer counts as a failure, and the clipboard keeps the items it had.
    if (!clipboard || !items || items->count() == 0) return -1;
    clipboard->setItems(items);
    return 0;
}

} // namespace

// The dictionary is a temporary whose smart pointer lives to the end of the full expression, so
// the raw pointer stays valid while takeItems uses it. The two readers below rely on the same
// lifetime.
int32_t HVPlatformHelperLinux::readPasteboard(HVClipboard* clipboard)
{
    return takeItems(clipboard, pasteboardHelper_->readGeneralPasteboard().get());
}

int32_t HVPlatformHelperLinux::readPasteboardType(const YString* type, HVClipboard* clipboard)
{
    // A null type gives -1 without asking the helper; the other two readers have no such argument
    // to check.
    return type ? takeItems(clipboard, pasteboardHelper_->readGeneralItemData(type).get()) : -1;
}

int32_t HVPlatformHelperLinux::readPasteboardTypes(HVClipboard* clipboard)
{
    return takeItems(clipboard, pasteboardHelper_->readGeneralPasteboardTypes().get());
}

void HVPlatformHelperLinux::registerClass(YClassFactory* factory)
{
    factory->registerImplementation(kClassName, HVPlatformHelper::kClassName, &create, 1);
}

YSmartPtr<YString> HVPlatformHelperLinux::bundleIdentifier() { return YStr(kBundleIdentifier); }
YSmartPtr<YString> HVPlatformHelperLinux::platformCode() { return YStr("hv-m"); }
YSmartPtr<YString> HVPlatformHelperLinux::buildNumber() { return YStr(HALVANE_BUILD_NUMBER); }
YSmartPtr<YString> HVPlatformHelperLinux::shortVersion() { return YStr(HALVANE_SHORT_VERSION); }

// With a short version of 2.1 and a build number of 340 the text is "2.1 (340)".
YSmartPtr<YString> HVPlatformHelperLinux::versionString()
{
    return YString::stringWithFormat("%s (%s)", HALVANE_SHORT_VERSION, HALVANE_BUILD_NUMBER);
}

// This is a request to the shared application object, not an exit of the process; without such an
// object nothing happens.
void HVPlatformHelperLinux::quitApplication()
{
    if (HVApplication* application = HVApplication::shared()) application->requestTermination();
}

namespace {

// The first screen in the list is taken as the main one. The pointer leads into the geometry's own
// list, so callers must keep the geometry in a local variable for as long as they use the screen.
const HVScreen* mainScreen(const HVScreenGeometry& geometry)
{
    return geometry.screens().empty() ? nullptr : &geometry.screens().front();
}

// Without a user-interface backend the screen list is empty, and the callers below fall back to a
// scale of 1.0 or a default size or frame.
HVScreenGeometry currentScreens()
{
    HVUIBackend* backend = HVUIBackend::shared();
    return backend ? backend->screens() : HVScreenGeometry({});
}

} // namespace

double HVPlatformHelperLinux::mainScreenScale()
{
    HVScreenGeometry geometry = currentScreens();
    const HVScreen* screen = mainScreen(geometry);
    return screen ? screen->backingScaleFactor : 1.0;
}

// The layer does not report the pointer's screen; the main screen answers for it.
double HVPlatformHelperLinux::mouseScreenScale() { return mainScreenScale(); }

HVIntegerSize HVPlatformHelperLinux::mainScreenSize()
{
    HVScreenGeometry geometry = currentScreens();
    const HVScreen* screen = mainScreen(geometry);
    if (!screen) return {};
    // Fractions are rounded up, so a width of 1536.5 is reported as 1537.
    return {int64_t(std::ceil(screen->frame.size().width)), int64_t(std::ceil(screen->frame.size().height))};
}

HVIntegerRect HVPlatformHelperLinux::mainScreenVisibleFrame()
{
    HVScreenGeometry geometry = currentScreens();
    const HVScreen* screen = mainScreen(geometry);
    if (!screen) return {};
    // The visible frame is converted from the toolkit's coordinates before rounding, so the order
    // matters: the rounding below applies to the converted origin. There x goes down while y,
    // width and height go up, which turns an origin of (10.5, 24.5) into (10, 25).
    YRect frame = geometry.rectFromToolkit(screen->visibleFrame);
    return {int64_t(std::floor(frame.origin().x)), int64_t(std::ceil(frame.origin().y)),
            int64_t(std::ceil(frame.size().width)), int64_t(std::ceil(frame.size().height))};
}

void HVPlatformHelperLinux::beep()
{
    // The terminal bell reaches the desktop's bell when the program runs in one; a desktop
    // program has no portable bell without the toolkit.
    std::fputc('\a', stderr);
}

int64_t HVPlatformHelperLinux::runAlert(const YString* title, const YString* message, const YString* defaultButton,
                                        const YString* alternateButton, int32_t)
{
    // The panel form: 1 default, 0 alternate; Escape goes to the alternate button.
    if (alternateButton && alternateButton->length() > 0)
        YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelDebug, "setting up cancel button crutch.");
    // The kind passed by the caller has no influence on the panel, and the panel's answer is
    // returned unchanged.
    return HVAlert::runAlertPanel(title, message, defaultButton, alternateButton, nullptr);
}

YSmartPtr<YString> HVPlatformHelperLinux::applicationDataFolder()
{
    YSmartPtr<YSystemDirectories> directories = YSystemDirectories::instance();
    // Null when the directories service is not available, so callers must be ready for no folder
    // at all.
    return directories ? directories->applicationSupportDirectory(YStr(kDataFolderName).get()) : nullptr;
}

YSmartPtr<YString> HVPlatformHelperLinux::systemVersion()
{
    // The zeros remain when there is no device information, which gives "Linux_0.0.0". Version
    // 6.8.2 gives "Linux_6.8.2". The constructor passes this text to the updater as the system
    // information.
    int32_t major = 0, minor = 0, patch = 0;
    if (YSmartPtr<YDeviceInfo> info = YDeviceInfo::sharedInfo()) info->osVersion(&major, &minor, &patch);
    return YString::stringWithFormat("Linux_%u.%u.%u", unsigned(major), unsigned(minor), unsigned(patch));
}

void HVPlatformHelperLinux::openHelp(const YString* topic)
{
    // The program's own help page, in the desktop's browser; a topic is one of the web help's.
    if (!topic) {
        // The local page is tried for a null topic alone. If it is missing or not a regular file,
        // control falls through to the web help without a topic.
        const std::string page = resourceFolder_ + "/help.html";
        struct stat info {};
        if (stat(page.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            openPage(YStr(("file://" + HVPlatformHelperLinuxFileURLPath(page)).c_str()).get());
            return;
        }
    }
    // The topic is percent-encoded, so a blank, "&" or "#" cannot break the address or add
    // parameters to it.
    std::string address = std::string(kWebServer) + "/halvane-mac/help/";
    if (topic) address += "dyn-index.html/dyn-index.html?" + HVPlatformHelperLinuxUTF8(topic->stringByAddingPercentEscapes().get());
    openPage(YStr(address.c_str()).get());
}

void HVPlatformHelperLinux::searchHelp(const YString* text)
{
    // A null text opens the help's start address without a query, while an empty one still adds
    // "?search=".
    std::string address = std::string(kWebServer) + "/halvane-mac/help/";
    if (text) address += "?search=" + HVPlatformHelperLinuxUTF8(text->stringByAddingPercentEscapes().get());
    openPage(YStr(address.c_str()).get());
}

// Whoever gets a process id from here must have it waited for, or the ended child stays behind as
// a zombie; the callers in this class pass it to whenProgramFails. The argument list must not be
// empty, since its first entry is the program to look up.
pid_t HVPlatformHelperLinux::startProgram(const std::vector<std::string>& arguments, bool quiet)
{
    std::vector<char*> argv;
    // The pointers lead into the caller's strings, which outlive the spawn call. The const_cast is
    // needed for the signature of posix_spawnp, which does not write to the arguments.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // The argument array has to end in a null pointer, as the new program finds its end by it.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        // Descriptors 1 and 2 are the standard output and the standard error; the standard input
        // is inherited in either case.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    // posix_spawnp returns the error number itself and need not set errno, so its return value is
    // what is tested below.
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The file actions are released whether or not the program started.
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

namespace {

// Blocks until the process ends and thereby also reaps it. The result is its exit status, or -1 if
// a signal ended it or the wait failed, so any value but 0 means failure.
int HVPlatformHelperLinuxWait(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        // A signal that interrupts the wait is no answer about the child, so the wait is repeated;
        // other errors end it.
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

void HVPlatformHelperLinux::whenProgramFails(pid_t process, void (HVPlatformHelperLinux::*failed)(YString*),
                                             YSmartPtr<YString> argument)
{
    // This reference and the copied argument are captured by the detached thread, so neither can
    // disappear while the process is still running.
    YSmartPtr<HVPlatformHelperLinux> self(this);
    std::thread([self, process, failed, argument] {
        // The wait is the first operand on purpose: the process is reaped even when no handler was
        // given, and a null handler merely ends the thread afterwards.
        if (HVPlatformHelperLinuxWait(process) == 0 || !failed) return;
        YPerformOnMainThread(YMakeSelector(self.get(), failed, argument.get()).get(), false);
    }).detach();
}

void HVPlatformHelperLinux::whenProgramFails(pid_t process, YSmartPtr<YSelector> failed)
{
    // The selector is all that this thread holds: unlike the overload above, it takes no reference
    // to this object.
    std::thread([process, failed] {
        if (HVPlatformHelperLinuxWait(process) != 0) YPerformOnMainThread(failed.get(), false);
    }).detach();
}

// The last resort of revealFile. The process is waited for without a handler, so a failure here
// leads to no further attempt.
void HVPlatformHelperLinux::openFolderInstead(YString* folder)
{
    if (!folder) return;
    std::string address = "file://" + HVPlatformHelperLinuxFileURLPath(HVPlatformHelperLinuxUTF8(folder));
    pid_t pid = startProgram({"xdg-open", address}, false);
    if (pid >= 0) whenProgramFails(pid, nullptr, nullptr);
}

// The result is dropped, so a caller who needs to know whether the opening program started has to
// use openURLInBrowser.
void HVPlatformHelperLinux::openURL(const YString* address)
{
    openURLInBrowser(address);
}

YResult HVPlatformHelperLinux::openURLInBrowser(const YString* address)
{
    return openInBrowser(address, &HVPlatformHelperLinux::browserDidNotOpen);
}

// The program's own pages (help, support): the user asked for a page and sees why none came,
// with its address to open by hand.
void HVPlatformHelperLinux::openPage(const YString* address)
{
    // A browser can fail in two ways: xdg-open does not start, which the result tells at once, or
    // it ends in failure later, which the handler reports. One attempt takes one of these routes,
    // so the alert is not shown twice. A null address is logged by openInBrowser and raises no
    // alert.
    if (openInBrowser(address, &HVPlatformHelperLinux::pageDidNotOpen) != kYResultOK && address)
        pageDidNotOpen(const_cast<YString*>(address));
}

void HVPlatformHelperLinux::pageDidNotOpen(YString* address)
{
    browserDidNotOpen(address);
    // The failure is already in the log at this point; without a backend there is nothing to show
    // the alert with.
    if (!HVUIBackend::shared() || !address) return;
    const char* comment = "[Desktop] Help - the browser could not be started";
    YSmartPtr<YString> message = YString::stringWithFormat(
        YUTF8OrEmpty(YLocalizedString("The desktop could not open this page (xdg-open failed). Open it in a browser: %s",
                                      comment).get()),
        YUTF8OrEmpty(address));
    HVAlert::beginAlertSheet(YLocalizedString("The web browser could not be started", comment), message,
                             YLocalizedString("OK", comment), nullptr, nullptr, nullptr, {}, HVAlertStyle::warning);
}

YResult HVPlatformHelperLinux::openInBrowser(const YString* address, void (HVPlatformHelperLinux::*failed)(YString*))
{
    if (!address) {
        YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelWarn, "no URL.");
        return kYResultFail;
    }
    // The address is one argument of xdg-open: no shell ever reads it. On some desktops xdg-open
    // lasts as long as the browser it started, so it is waited for off the main thread; what the
    // caller is told is whether it started.
    const pid_t pid = startProgram({"xdg-open", HVPlatformHelperLinuxUTF8(address)}, false);
    if (pid < 0) {
        YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelWarn, "xdg-open did not start.");
        return kYResultFail;
    }
    // The const_cast fits the handler's signature; the handlers passed in this class just read the
    // address.
    whenProgramFails(pid, failed, const_cast<YString*>(address));
    return kYResultOK;
}

void HVPlatformHelperLinux::browserDidNotOpen(YString*)
{
    YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelWarn, "xdg-open could not open the address.");
}

YSmartPtr<YString> HVPlatformHelperLinux::webPageAddress(HVWebPage page)
{
    // The social network setting is the fallback of the chain, so a page value added later would
    // use it until it gets a branch of its own.
    const char* key = page == HVWebPage::support     ? "HVSupportURL"
                      : page == HVWebPage::microblog ? "HVMicroblogURL"
                                                     : "HVSocialNetworkURL";
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    YSmartPtr<YString> address = settings ? YAppSettings::stringForKey(settings.get(), YStr(key).get()) : nullptr;
    const std::string text = HVPlatformHelperLinuxUTF8(address.get());
    const std::string scheme = "https://";
    if (text.rfind(scheme, 0) != 0 || text.size() <= scheme.size()) return nullptr;
    return address;
}

void HVPlatformHelperLinux::openWebPage(HVWebPage page)
{
    YSmartPtr<YString> address = webPageAddress(page);
    // A missing or refused setting ends here silently: no browser and no alert.
    if (!address) return;
    YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelDebug, "opening \"%s\".", address->UTF8String());
    openPage(address.get());
}

void HVPlatformHelperLinux::showAboutPanel()
{
    YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelDebug, "showing about panel.");
    // The controller is kept after the first call, so later calls show the same window again.
    if (!aboutController_) aboutController_ = YMake<HVAboutWindowController>(resourceFolder_);
    aboutController_->showWindow();
}

void HVPlatformHelperLinux::checkForUpdates()
{
    YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelDebug, "checking for updates.");
    if (YSmartPtr<YUpdater> updater = YUpdater::sharedUpdater()) {
        // The theme is passed on before each check, so a change since the last one is taken into
        // account.
        updater->setDarkAppearance(HVColor::isDarkTheme());
        updater->checkForUpdates(false);
    }
}

// A result of 0 means that the request was started, not that the file was shown; a later refusal
// arrives through the selector or the folder fallback. The second argument is not used.
int32_t HVPlatformHelperLinux::revealFile(const YString* path, const YString*, YSelector* refused)
{
    struct stat info {};
    // stat follows symbolic links, so a link whose target is gone gives -1 like a missing file.
    if (!path || stat(path->UTF8String(), &info) != 0) return -1;
    // FileManager1 takes file URIs; the path is escaped component by component.
    std::string uri = "file://";
    std::string full = HVPlatformHelperLinuxUTF8(path);
    size_t start = 0;
    while (start < full.size()) {
        size_t slash = full.find('/', start);
        if (slash == std::string::npos) slash = full.size();
        if (slash > start)
            uri += "/" + HVPlatformHelperLinuxUTF8(YStr(full.substr(start, slash - start).c_str())->stringByAddingPercentEscapes().get());
        start = slash + 1;
    }
    // The file manager may take up to the reply's time-out to answer, or never show the file: its
    // answer is waited for off the main thread, and a refusal opens the file's folder instead.
    pid_t pid = startProgram({"dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
                              "--dest=org.freedesktop.FileManager1", "--type=method_call",
                              "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                              "array:string:" + uri, "string:"},
                             true);
    // Because a reply is requested, dbus-send ends with a non-zero status on an error reply or
    // when none comes within 5000 milliseconds. That status is what sets off the fallbacks below.
    if (pid < 0) return -1;
    // A selector from the caller replaces the folder fallback: when the request is refused, one or
    // the other runs, never both.
    if (refused)
        whenProgramFails(pid, YSmartPtr<YSelector>(refused));
    else
        whenProgramFails(pid, &HVPlatformHelperLinux::openFolderInstead, path->stringByDeletingLastPathComponent());
    return 0;
}

YSmartPtr<YString> HVPlatformHelperLinux::modifierDisplayName(const YString* modifier)
{
    // A null modifier is compared as an empty string, matches no entry and yields an empty text.
    // An unknown identifier is returned as it came.
    for (const ModifierName& entry : kModifiers)
        if (HVPlatformHelperLinuxUTF8(modifier) == entry.name) return YLocalizedString(entry.word, "[Mac] KeyMap modifier");
    return modifier ? YSmartPtr<YString>(const_cast<YString*>(modifier)) : YStr("");
}

YSmartPtr<YString> HVPlatformHelperLinux::modifierSymbolName(const YString* modifier)
{
    // An entry without a symbol is skipped rather than returned, since a text cannot be made from
    // its null pointer.
    for (const ModifierName& entry : kModifiers)
        if (entry.symbol && HVPlatformHelperLinuxUTF8(modifier) == entry.name) return YStr(entry.symbol);
    return modifier ? YSmartPtr<YString>(const_cast<YString*>(modifier)) : YStr("");
}

YSmartPtr<YString> HVPlatformHelperLinux::localModifierName(const YString* modifier)
{
    std::string name = HVPlatformHelperLinuxUTF8(modifier);
    const std::string suffix = "_right";
    // "modifier_shift_right" has 20 characters and loses 6, which leaves "modifier_shift". The
    // size test keeps a bare "_right" as it is. If the shortened name is not in the table either,
    // the identifier is returned with its suffix.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    for (const ModifierName& entry : kLocalModifiers)
        if (name == entry.name) return localKeyName(entry.word);
    return modifier ? YSmartPtr<YString>(const_cast<YString*>(modifier)) : YStr("");
}

YSmartPtr<YString> HVPlatformHelperLinux::localShortcutText(uint16_t modifiers, uint16_t keysym, bool words)
{
    // The table's order is the order of the text, whatever the bit values are. The mask 0x0D
    // (0x01, 0x04 and 0x08) gives "Ctrl+Shift+Super+" before the key's name, or the same words
    // with blanks.
    static const struct {
        uint16_t bit;
        const char* word;
    } kOrder[] = {{0x04, "Ctrl"}, {0x02, "Alt"}, {0x01, "Shift"}, {0x08, "Super"}, {0x10, "Super"}};
    std::string text;
    bool super = false;
    for (const auto& entry : kOrder) {
        if (!(modifiers & entry.bit)) continue;
        // The Command and the Windows bits are both the Super key here.
        if (entry.word == std::string("Super")) {
            // With both bits set, as in the mask 0x18, the second entry is passed over and
            // "Super+" appears once.
            if (super) continue;
            super = true;
        }
        text += HVPlatformHelperLinuxUTF8(localKeyName(entry.word).get()) + (words ? " " : "+");
    }
    YSmartPtr<RFBKeymapStrings> names = RFBKeymapStrings::shared();
    // The key's name comes last; without the keymap names the text holds the modifiers alone.
    if (names) text += HVPlatformHelperLinuxUTF8(names->nameForKeyCode(keysym).get());
    return YStr(text.c_str());
}

YSmartPtr<YString> HVPlatformHelperLinux::shortcutText(uint16_t modifiers, uint16_t keysym, bool words)
{
    // The order differs from localShortcutText: Shift comes first here, and the bits 0x08 and 0x10
    // keep separate names. The mask 0x0D in words gives "Shift Ctrl Cmd " before the key's name;
    // as symbols the three signs follow each other without a separator.
    static const struct {
        uint16_t bit;
        const char* word;
        const char* symbol;
    } kOrder[] = {{0x01, "Shift", "\u21E7"}, {0x04, "Ctrl", "\u2303"}, {0x02, "Alt", "\u2325"},
                  {0x08, "Cmd", "\u2318"},   {0x10, "Win", "W"}};
    std::string text;
    for (const auto& entry : kOrder) {
        if (!(modifiers & entry.bit)) continue;
        if (words)
            text += HVPlatformHelperLinuxUTF8(YLocalizedString(entry.word, "[Mac] KeyMap modifier").get()) + " ";
        else
            text += entry.symbol;
    }
    YSmartPtr<RFBKeymapStrings> names = RFBKeymapStrings::shared();
    if (names) text += HVPlatformHelperLinuxUTF8(names->nameForKeyCode(keysym).get());
    return YStr(text.c_str());
}

YSmartPtr<YString> HVPlatformHelperLinux::shortcutSourceText(const HVShortcutMapping* mapping, bool words)
{
    // The "from" half of a mapping is written with local key names and the "to" half below with
    // shortcutText, so a bit of 0x08 on both sides reads "Super" here and "Cmd" there. A null
    // mapping gives an empty text.
    return mapping ? localShortcutText(mapping->fromModifiers, mapping->fromXKeysym, words) : YStr("");
}

YSmartPtr<YString> HVPlatformHelperLinux::shortcutTargetText(const HVShortcutMapping* mapping, bool words)
{
    return mapping ? shortcutText(mapping->toModifiers, mapping->toXKeysym, words) : YStr("");
}

YSmartPtr<YBitmap> HVPlatformHelperLinux::loadImageFile(const std::string& fileName)
{
    // The drawing platform's own bitmaps (premultiplied BGRA): the scene stretches and copies
    // these images into its drawn bitmaps as they are, which the platform makes in its format.
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    if (!bitmap) {
        YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelInfo, "loadImage(%s) failed in bitmapWithFormat().", fileName.c_str());
        return nullptr;
    }
    std::string path = resourceFolder_ + "/" + fileName;
    struct stat info {};
    // A missing file is not logged here: loadImage tries two names for the high-resolution image,
    // so a first miss is ordinary, and it logs the final failure itself.
    if (stat(path.c_str(), &info) != 0) return nullptr;
    YSmartPtr<YData> data = YData::dataWithContentsOfFile(YStr(path.c_str()).get());
    if (!data) {
        YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelInfo, "loadImage(%s) failed in dataWithContentsOfFile().", fileName.c_str());
        return nullptr;
    }
    if (YImageDecoder::decodeImage(data.get(), bitmap.get()) != 0) {
        YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelInfo, "loadImage(%s) failed in decodeImage().", fileName.c_str());
        return nullptr;
    }
    return bitmap;
}

int32_t HVPlatformHelperLinux::loadImage(const YString* name)
{
    // A name is a file of the resource folder, never a path out of it.
    std::string base = HVPlatformHelperLinuxUTF8(name);
    // A null name arrives here as an empty one. The test for a leading dot refuses "..", and
    // without a slash the name cannot lead into another folder.
    if (base.empty() || base.find('/') != std::string::npos || base[0] == '.') return -1;
    std::string normalName = base + ".png";
    YSmartPtr<YBitmap> normal = loadImageFile(normalName);
    if (!normal) {
        YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelWarn, "normal image loading error: %s.", normalName.c_str());
        return -1;
    }
    // The normal image is stored before the high-resolution one is looked for, so it stays
    // available even when this method then returns -1.
    normalImages_->setObjectForKey(normal.get(), const_cast<YString*>(name));
    std::string hiName = base + "_2x.png";
    YSmartPtr<YBitmap> hi = loadImageFile(base + "@2x.png");
    if (!hi) hi = loadImageFile(hiName);
    if (!hi) {
        YLog(kHVPlatformHelperLinuxTag, nullptr, kYLogLevelWarn, "HIDPI image loading error: %s.", hiName.c_str());
        return -1;
    }
    hiDPIImages_->setObjectForKey(hi.get(), const_cast<YString*>(name));
    return 0;
}

// This pointer owns nothing: it refers to one of the two dictionaries, which live as long as this
// object. Images loaded after the switch are found too, since the same dictionary is filled.
void HVPlatformHelperLinux::setHiDPI(bool hiDPI) { currentImages_ = hiDPI ? hiDPIImages_.get() : normalImages_.get(); }

YSmartPtr<YBitmap> HVPlatformHelperLinux::imageNamed(const YString* name)
{
    // The selection is null until setHiDPI has been called, so before that no image is found, even
    // a loaded one.
    if (!currentImages_ || !name) return nullptr;
    return currentImages_->objectForKeyAs<YBitmap>(name);
}

// The "downloadServer" setting moves the feeds elsewhere (a mirror, or a test's own loopback
// server); only an https address is taken, since the feed says what the user is asked to install.
std::string HVPlatformHelperLinux::downloadServer(YAppSettings* settings)
{
    YSmartPtr<YString> chosen = settings ? YAppSettings::stringForKey(settings, YStr("downloadServer").get()) : nullptr;
    std::string server = HVPlatformHelperLinuxUTF8(chosen.get());
    // The prefix must match exactly, and the scheme alone is too short; both cases give the
    // built-in server, as does a missing setting.
    if (server.rfind("https://", 0) != 0 || server.size() <= std::string("https://").size()) return kDownloadServer;
    while (server.back() == '/') server.pop_back();
    return server;
}

void HVPlatformHelperLinux::applyAppcastChannel()
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    YSmartPtr<YString> channel = settings ? YAppSettings::stringForKey(settings.get(), YStr("appcastChannel").get())
                                          : nullptr;
    // The value has to be exactly "testing"; a missing setting or any other text selects the
    // regular feed.
    bool testing = HVPlatformHelperLinuxUTF8(channel.get()) == "testing";
    std::string address = downloadServer(settings.get()) +
                          (testing ? "/halvane/appcast-testing.xml" : "/halvane/appcast.xml");
    YSmartPtr<YUpdater> updater = YUpdater::sharedUpdater();
    if (!updater) return;
    // The testing feed is checked 48 times as often as the regular one (86400 / 1800). Both values
    // are set on every call, so switching back to the regular channel also restores the longer
    // interval.
    updater->setCheckInterval(testing ? 1800 : 86400);
    updater->setAppcastURL(YStr(address.c_str()).get());
}
