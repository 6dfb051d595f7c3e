/*
 * Carries the client from start to exit. init reads the stored settings, history and proxy and
 * then builds the server list from them; finishStartup works off the command-line lists queued
 * until then; terminate closes viewers and connections before it lets the list go. In between, the
 * server list, its cloud keychain and the settings store report back through handlers here, which
 * store what changed, refresh menus and windows, or tell the user in an alert. setKeychain has to
 * come before init, since both the proxy password and the server list take the keychain from this
 * object there.
 */
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"

#include "Client/Desktop/Sources/Shell/HVPrintable.h"
#include "Client/Desktop/Sources/Shell/HVConnection.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/HVSaveFailureText.h"
#include "Client/Desktop/Sources/Shell/MHVMainWindow.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsChanged.h"
#include "Client/Desktop/Sources/Models/Settings/HVProxyPassword.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNotification.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/AppServices/HVGlobalPolicy.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YCommandLine.h"
#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloud.h"
#include "ZoduDideruz/HTTPProto/GS/HVDefaultGSURL.h"
#include "ZoduDideruz/Keychain/YKeychain.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"

#include <algorithm>

const YClassName HVDispatcher::kClassName = "HVDispatcher";

namespace {

const char* const kHVDispatcherTag = "Dispatcher";
// The one stored "syncMethod" value that turns cloud sync on; readSyncMethod takes whatever else
// it finds, or no value, as off.
const char* const kCloudSync = "sync.hvcloud";

YSmartPtr<YAppSettings> settings()
{
    return YAppSettings::sharedSettings();
}

// Goes through the platform helper, so the message is dropped silently when there is none.
void showAlert(const YString* title, const YString* message)
{
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance())
        helper->runAlert(title, message, YStr("OK"), nullptr, 0);
}

// The alert as a sheet on the window, answered by OK.
void showAlertOn(HVUIWindow* window, const YString* title, const YString* message)
{
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(title);
    alert->setInformativeText(message);
    alert->addButtonWithTitle(YStr("OK"));
    // No completion handler is given: OK is the one answer, and nothing here waits for it.
    alert->beginSheetModalForWindow(window, nullptr);
}

// The window the user works in, where what their change did is told: the key window while it
// shows and holds no sheet already; null for none.
HVUIWindow* windowOfTheChange()
{
    HVApplication* application = HVApplication::shared();
    HVUIWindow* window = application ? application->keyWindow() : nullptr;
    // A window that already holds a sheet is passed over, so a second sheet is not put on it; the
    // caller then falls back to the alert that belongs to no window.
    return window && window->isVisible() && !window->attachedSheet() ? window : nullptr;
}

HVDispatcher::StatusMenuRebuilder& statusMenuRebuilder()
{
    // Built on first use, so a rebuilder can be set whatever order the statics of other source
    // files are initialized in.
    static HVDispatcher::StatusMenuRebuilder rebuilder;
    return rebuilder;
}

} // namespace

void HVDispatcher::setStatusMenuRebuilder(StatusMenuRebuilder rebuilder)
{
    // Replaces the rebuilder set before; an empty one makes rebuildStatusMenu do nothing again.
    statusMenuRebuilder() = std::move(rebuilder);
}

void HVDispatcher::rebuildStatusMenu()
{
    if (statusMenuRebuilder()) statusMenuRebuilder()();
}

// The queue is made here and not in init, so addCommandLineArguments can be called on a dispatcher
// that has not been initialized yet.
HVDispatcher::HVDispatcher() : delayedArguments_(YMutableArray::array())
{
    YLog(kHVDispatcherTag, this, kYLogLevelDebug, "constructor.");
    // A viewer's File Transfer button opens the computer's file manager here.
    HVViewerWithActions::setFileTransferConnector(this, [this](HVCommonSettings* settings) { connectFileTransfer(settings); });
}

HVDispatcher::~HVDispatcher()
{
    YLog(kHVDispatcherTag, this, kYLogLevelDebug, "destructor.");
    // The connector set in the constructor captures a bare this, so it must be gone before the
    // object is, or a File Transfer button would call into freed memory.
    HVViewerWithActions::clearFileTransferConnector(this);
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
}

void* HVDispatcher::cast(YClassName name) const
{
    // The result is a void pointer, so the conversion to the delegate base has to happen before
    // the type is lost: with several bases each can sit at its own offset in the object. A
    // delegate interface added to the class needs its own branch here, or casts to it fall through
    // to YObject::cast.
    if (name == kClassName) return self();
    if (name == MHVServerConnectionDelegate::kClassName)
        return const_cast<MHVServerConnectionDelegate*>(static_cast<const MHVServerConnectionDelegate*>(this));
    if (name == MHVServerConnectionInitDelegate::kClassName)
        return const_cast<MHVServerConnectionInitDelegate*>(static_cast<const MHVServerConnectionInitDelegate*>(this));
    if (name == MHVInitDialogDelegate::kClassName)
        return const_cast<MHVInitDialogDelegate*>(static_cast<const MHVInitDialogDelegate*>(this));
    if (name == MHVMultiViewerDispatcher::kClassName)
        return const_cast<MHVMultiViewerDispatcher*>(static_cast<const MHVMultiViewerDispatcher*>(this));
    return YObject::cast(name);
}

YObject* HVDispatcher::create()
{
    return new HVDispatcher;
}

void HVDispatcher::registerClass(YClassFactory* factory)
{
    factory->registerClass(kClassName, &create);
}

YSmartPtr<HVDispatcher> HVDispatcher::instance()
{
    // Goes through the class factory under kClassName, and gives null when there is no shared
    // factory, so callers have to test the result.
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVDispatcher>(factory->sharedInstance(true, kClassName)) : nullptr;
}

void HVDispatcher::setKeychain(YKeychain* keychain)
{
    // Set this before init. createServerList hands the list the pointer held at that moment, so a
    // keychain set later does not reach a list already built, nor the proxy already installed.
    keychain_ = keychain;
}

YSmartPtr<YString> HVDispatcher::dataPath(const char* name) const
{
    // Null until init has asked the platform helper for the data folder, and when there is no
    // helper. readHistory then starts with an empty history, and historyUpdated logs a warning
    // instead of writing.
    return dataFolder_ ? dataFolder_->stringByAppendingPathComponent(YStr(name)) : nullptr;
}

// The order of the steps matters. The data folder comes first because makeFolders, readHistory and
// createServerList build their paths from it. History and sync method are read before
// createServerList, which passes both to the list, and the proxy is installed before the list is
// started.
void HVDispatcher::init(int argc, const char* const* argv)
{
    YLog(kHVDispatcherTag, this, kYLogLevelInfo, "initializing.");
    // From the start: the settings are written before the server list exists.
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    // Observers of this object are removed first, so a repeated init does not leave two
    // registrations and report one failed write twice.
    YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(this, &HVDispatcher::settingsNotWritten),
                                                      YStr(YAppSettings::kNotWrittenNotification), nullptr);
    YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(this, &HVDispatcher::settingsWrittenAgain),
                                                      YStr(YAppSettings::kWrittenAgainNotification), nullptr);
    YSmartPtr<YCommandLine> commandLine = YCommandLine::sharedInstance();
    if (commandLine) commandLine->setArguments(argc, argv);
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance())
        dataFolder_ = helper->applicationDataFolder();
    makeFolders();
    readHistory();
    readSyncMethod();
    YSmartPtr<YString> serviceURL = readServiceURL();
    installProxy();
    createServerList(serviceURL);
    // Until these arrays exist, addConnection ignores what it is given.
    connections_ = YMutableArray::array();
    multiViewers_ = YMutableArray::array();
    YSmartPtr<YMutableArray> arguments = commandLine ? commandLine->arguments() : nullptr;
    // An empty command line is not queued, because an empty list in the queue has a meaning of its
    // own: processDelayedArguments takes it as a request to bring the main window forward. The
    // list is copied so that the queue does not hold the command line's own array.
    if (arguments && arguments->count() > 0)
        addCommandLineArguments(YMutableArray::arrayWithArray(arguments));
}

void HVDispatcher::makeFolders()
{
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    // Without a data folder nothing is created. A folder that can't be created is logged and
    // startup goes on.
    if (!files || !dataFolder_) return;
    // Thumbnails and SSH keys are the user's alone, like the data folder around them.
    for (const char* name : {"screenshots", "sshKeys"})
        if (files->createPrivateDirectoryAtPath(dataPath(name)) < 0)
            YLog(kHVDispatcherTag, this, kYLogLevelWarn, "can't create folder %s.", name);
}

void HVDispatcher::readHistory()
{
    YSmartPtr<YString> path = dataPath("history.plist");
    // A missing file, or one whose top level is not an array, ends as null here and so as an empty
    // history.
    YSmartPtr<YArray> stored = path ? YCast<YArray>(YPropertyList::objectWithContentsOfFile(path)) : nullptr;
    history_ = stored ? YMutableArray::arrayWithArray(stored) : YMutableArray::array();
}

void HVDispatcher::readSyncMethod()
{
    YSmartPtr<YString> method = YAppSettings::stringForKey(settings(), YStr("syncMethod"));
    YLog(kHVDispatcherTag, this, kYLogLevelDebug, "stored sync method: %s.", HVPrintable(method, "NULL"));
    // The stored name becomes the number setCloudSyncEnabled is given: "sync.hvcloud" gives 3,
    // while "sync.folder" or no value gives 0.
    syncMethod_ = method && method->isEqualToString(YStr(kCloudSync)) ? 3 : 0;
    // Policy wins over the setting for this run, but the stored value is left alone, so the user's
    // choice counts again at a start where the policy allows the cloud.
    if (syncMethod_ == 3 && !HVGlobalPolicy::isCloudAllowed()) {
        syncMethod_ = 0;
        YLog(kHVDispatcherTag, this, kYLogLevelInfo, "cloud sync method is disabled by policy.");
    }
}

YSmartPtr<YString> HVDispatcher::readServiceURL()
{
    YSmartPtr<YAppSettings> store = settings();
    YSmartPtr<YString> key = YStr("gsURL");
    YSmartPtr<YString> address = YAppSettings::stringForKey(store, key);
    // A missing address and one that can't be parsed are treated alike. The default is written
    // back, so the next start reads a usable address; without a settings store it still serves for
    // this run.
    if (!address || !YURL::URLWithString(address)) {
        YLog(kHVDispatcherTag, this, kYLogLevelWarn, "bad GS URL, resetting.");
        address = YStr(kHVDefaultGSURL);
        if (store) {
            store->setObjectForKey(address, key);
            store->synchronize();
        }
    }
    YLog(kHVDispatcherTag, this, kYLogLevelDebug, "GS URL: %s.", address->UTF8String());
    return address;
}

void HVDispatcher::installProxy()
{
    YSmartPtr<YAppSettings> store = settings();
    const int64_t type = YAppSettings::int64ForKey(store, YStr("proxyType"));
    // Type 2 is the one that takes a host, port, user name and password. For the others the stored
    // fields are not passed on, and the password is not looked up.
    if (type != 2) {
        YProxySettings::installForProxyType(type, nullptr, 0, nullptr, nullptr);
        return;
    }
    YProxySettings::installForProxyType(type, YAppSettings::stringForKey(store, YStr("proxyHost")),
                                        YAppSettings::int64ForKey(store, YStr("proxyPort")),
                                        YAppSettings::stringForKey(store, YStr("proxyUsername")),
                                        HVProxyPassword::storedPassword(keychain_, store));
}

void HVDispatcher::createServerList(const YString* serviceURL)
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    YSmartPtr<YString> appID = helper ? helper->bundleIdentifier() : nullptr;
    YSmartPtr<YString> platform = helper ? helper->platformCode() : nullptr;
    YSmartPtr<YString> version = helper ? helper->versionString() : nullptr;
    // The list starts from the history read by readHistory; later changes come back through
    // historyUpdated, which replaces history_ and the file.
    serverList_ =
        YMake<HVServerList>(dataPath("servers"), nullptr, dataPath("screenshots"), dataPath("sshKeys"),
                            dataPath("deviceSettings"), history_, appID, platform, version, keychain_.get());
    // Sync method and service address are set before start(), so the list already has them when it
    // begins its work.
    serverList_->setCloudSyncEnabled(syncMethod_);
    serverList_->setCloudServerURL(serviceURL);
    // Attached before start(), so a keychain state change during the start is heard. The handlers
    // below are attached after it, so an event raised inside start() does not come to them. Each
    // handler added in this method is removed again in terminate.
    serverList_->cloudKeychain()->stateChanged.add(this, &HVDispatcher::cloudKeychainChanged);
    serverList_->start();
    serverList_->onRecentServersChanged.add(this, &HVDispatcher::historyUpdated);
    serverList_->onSSHServersChanged.add(this, &HVDispatcher::tunnelListUpdated);
    serverList_->onRDGatewaysChanged.add(this, &HVDispatcher::tunnelListUpdated);
    serverList_->onCloudStorageError.add(this, &HVDispatcher::cloudStorageError);
    serverList_->onCredentialsNotSaved.add(this, &HVDispatcher::credentialsNotSaved);
}

void HVDispatcher::terminate()
{
    YLog(kHVDispatcherTag, this, kYLogLevelInfo, "terminating.");
    terminating_ = true;
    // What sessions closed just before left to keep, before the list goes.
    savePendingDrops();
    YLog(kHVDispatcherTag, this, kYLogLevelDebug, "closing all multiviewers.");
    // Viewers go before the connections, which are dropped one by one below.
    if (multiViewers_) multiViewers_->removeAllObjects();
    YLog(kHVDispatcherTag, this, kYLogLevelDebug, "dropping all connections.");
    // Takes the first element until none is left, because the array shrinks as connections are
    // dropped and a running index would skip some. The loop ends only if dropConnection really
    // takes the object out of connections_, so both of its paths must keep doing that during exit
    // too.
    while (connections_ && connections_->count() > 0)
        dropConnection(connections_->objectAtIndex(0));
    // From here on a failed settings write raises no alert. The server list's handlers stay
    // attached until its last save below is done, so a password that can't be kept is still
    // reported.
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
    if (serverList_) {
        // Changes whose files could not be written get one more try.
        serverList_->saveUnsavedServers();
        // These removals mirror the additions in createServerList. Keep the two in step: if
        // something else still held the list, a handler left behind could be called after this
        // dispatcher is gone.
        serverList_->onRecentServersChanged.removeTarget(this);
        serverList_->onSSHServersChanged.removeTarget(this);
        serverList_->onRDGatewaysChanged.removeTarget(this);
        serverList_->onCredentialsNotSaved.removeTarget(this);
        serverList_->onCloudStorageError.removeTarget(this);
        serverList_->cloudKeychain()->stateChanged.removeTarget(this);
    }
    // With the list gone, hasStoredServers answers false and keepEntry returns without saving or
    // alerting.
    serverList_ = nullptr;
}

void HVDispatcher::finishStartup()
{
    // The result is not used; the call comes first so that the main window is asked for before the
    // queued arguments open anything.
    MHVMainWindow::shared();
    processDelayedArguments();
}

void HVDispatcher::processDelayedArguments()
{
    if (delayedArgumentsProcessed_) return;
    // Set before the queue is worked off, so arguments that arrive during the processing are
    // handled at once and not added to a queue that is being emptied. It also makes a second call
    // do nothing.
    delayedArgumentsProcessed_ = true;
    YLog(kHVDispatcherTag, this, kYLogLevelDebug, "processing delayed command line arguments.");
    bool reopen = false;
    for (uint64_t i = 0; i < delayedArguments_->count(); ++i) {
        YArray* list = YCastPtr<YArray>(delayedArguments_->objectAtIndex(i));
        // An empty list asks for the main window. The queue is scanned for one beforehand because
        // the loop further down empties it, and the window should be in front before the other
        // lists are processed.
        if (list && list->count() == 0) reopen = true;
    }
    YSmartPtr<MHVMainWindow> mainWindow = MHVMainWindow::shared();
    if (reopen) {
        YLog(kHVDispatcherTag, this, kYLogLevelDebug, "force activating main window.");
        if (mainWindow) mainWindow->activate();
    }
    bool opened = false;
    // Files open once the main window is shown: their dialogs, even one that can only tell that
    // a recording can't be played, come in front of it.
    YSmartPtr<YMutableArray> files = YMutableArray::array();
    while (delayedArguments_->count() > 0) {
        // The smart pointer keeps the list alive after its removal from the queue on the next
        // line.
        YSmartPtr<YArray> list = YCast<YArray>(delayedArguments_->objectAtIndex(0));
        delayedArguments_->removeObjectAtIndex(0);
        // processArguments stands on the left of the || on purpose: the other way round, once one
        // list had opened something, the short circuit would skip the lists after it. With three
        // lists of which the first opens a connection, all three are still processed.
        opened = processArguments(list, files.get()) || opened;
    }
    // The setting decides only when no list asked for the window and none opened anything. A list
    // with nothing usable in it, for example, shows the window if the setting is on and leaves it
    // hidden if it is off.
    if (!reopen && !opened) {
        const bool show = YAppSettings::boolForKey(settings(), YStr("isShowingServerListAtStart"));
        YLog(kHVDispatcherTag, this, kYLogLevelDebug,
             "no usable command-line arguments, showing main window at startup [%d].", int(show));
        if (show && mainWindow) mainWindow->activate();
    }
    for (uint64_t i = 0; i < files->count(); ++i) openFile(YCastPtr<YString>(files->objectAtIndex(i)));
}

void HVDispatcher::addCommandLineArguments(YArray* arguments)
{
    // Null is ignored, but an empty list is passed on, since it carries the request to show the
    // main window.
    if (!arguments) return;
    if (delayedArgumentsProcessed_)
        processArguments(arguments);
    else
        delayedArguments_->addObject(arguments);
}

void HVDispatcher::addConnection(YObject* connection)
{
    // Does nothing before init has made the array.
    if (connections_ && connection) connections_->addObject(connection);
}

void HVDispatcher::dropConnection(YObject* connection)
{
    // The array can hold objects that are not HVConnection records. A record goes to the overload
    // that takes a second argument; other objects are simply removed from the array.
    if (HVConnection* record = YCastPtr<HVConnection>(connection))
        dropConnection(record, nullptr);
    else if (connections_)
        connections_->removeObject(connection);
}

bool HVDispatcher::hasStoredServers() const
{
    // False as well before init and after terminate, when there is no list to ask.
    return serverList_ && serverList_->serverCount() > 0;
}

void HVDispatcher::historyUpdated(HVServerList*, YArray* history)
{
    YLog(kHVDispatcherTag, this, kYLogLevelDebug, "connection history updated, storing.");
    // Null counts as a cleared history, so an empty array is written over the old file. The copy
    // in memory is replaced first, so the menus and the main window are refreshed even if the file
    // can't be written.
    history_ = history ? YMutableArray::arrayWithArray(history) : YMutableArray::array();
    YSmartPtr<YString> path = dataPath("history.plist");
    if (!path)
        YLog(kHVDispatcherTag, this, kYLogLevelWarn, "no app folder path.");
    else if (YPropertyListWriter::writeToFile(history_, path) < 0)
        YLog(kHVDispatcherTag, this, kYLogLevelWarn, "can't store connection history.");
    // The menus that list the history show it as it is now.
    rebuildStatusMenu();
    if (YSmartPtr<MHVMainWindow> mainWindow = MHVMainWindow::shared()) mainWindow->reloadRecentConnections();
}

void HVDispatcher::tunnelListUpdated(HVServerList*)
{
    // SSH servers and RD gateways both end here, and the notification does not say which of the
    // two changed, so its observers have to reread both.
    YLog(kHVDispatcherTag, this, kYLogLevelDebug, "tunnel list updated, sending notification.");
    YNotificationCenter::defaultCenter()->postNotificationName(YStr("tunnelListChanged"), YNull::null(),
                                                               nullptr);
}

void HVDispatcher::cloudStorageError(HVServerList*, YString* error)
{
    YLog(kHVDispatcherTag, this, kYLogLevelWarn, "cloud storage error: [%s].", HVPrintable(error, "(null)"));
    if (YSmartPtr<YAppSettings> store = settings()) {
        // This value differs from kCloudSync, so readSyncMethod leaves cloud sync off at the next
        // start.
        store->setObjectForKey(YStr("sync.folder"), YStr("syncMethod"));
        store->synchronize();
    }
    // Posted after the store is written, so that those who reread the settings find the new value,
    // and before the alert, so they need not wait for the user to answer it.
    HVPostAppSettingsChanged();
    showAlert(YLocalizedString("Cloud storage error", "Alert - title"), error);
}

void HVDispatcher::credentialsNotSaved(HVServerList*, HVCommonSettings* settings)
{
    // The parameter hides the settings() helper of this source file, so the settings store can't
    // be reached by that name in this method.
    YSmartPtr<YString> name = settings ? settings->name() : nullptr;
    YLog(kHVDispatcherTag, this, kYLogLevelWarn, "the password of [%s] was not saved: no keyring took it.",
         HVPrintable(name, "(null)"));
    // The whole sentence is translated with its %@ in place and the name filled in afterwards, so
    // a translation can put the name where its grammar needs it.
    YSmartPtr<YString> format = YLocalizedString(
        "No keyring took the password of \u201C%@\u201D. The computer is saved without it: start the desktop's "
        "keyring and enter the password again to keep it.",
        "Alert - message; computer name");
    showAlert(YLocalizedString("Password not saved", "Alert - title"),
              YString::stringWithFormat(format.get(), name ? name.get() : YStr("").get()));
}

void HVDispatcher::settingsNotWritten(YNotification* notification)
{
    // Told once in each window while the writes keep failing, not at every change.
    HVUIWindow* window = windowOfTheChange();
    // Null is an entry like the others, so a failure with no suitable window is also told once. If
    // writes fail twice with window A in front, its sheet closed in between, and then once with
    // window B, there are two alerts: one on A and one on B.
    if (std::find(settingsFailureWindows_.begin(), settingsFailureWindows_.end(), window) != settingsFailureWindows_.end())
        return;
    // Noted before the alert is shown, so a further failure for the same window in the meantime is
    // not told again.
    settingsFailureWindows_.push_back(window);
    YDictionary* info = notification ? notification->userInfo() : nullptr;
    // A notification without user info, or whose "result" is not a number, is reported as the
    // general failure kYResultFail.
    const YNumber* code = info ? YCastPtr<YNumber>(info->objectForKey(YStr("result").get())) : nullptr;
    YSmartPtr<YString> what = YLocalizedString("The settings could not be written", "Alert - settings not saved");
    YSmartPtr<YString> title = YLocalizedString("Settings not saved", "Alert - title");
    YSmartPtr<YString> message = HVSaveFailureText::message(what, code ? code->intValue() : kYResultFail);
    const YString* where = window ? window->title() : nullptr;
    YLog(kHVDispatcherTag, this, kYLogLevelDebug, "telling on [%s]: %s: %s",
         window ? (where ? where->UTF8String() : "") : "a panel", title->UTF8String(), message->UTF8String());
    if (window) showAlertOn(window, title, message);
    else showAlert(title, message);
}

void HVDispatcher::settingsWrittenAgain(YNotification*)
{
    // Forgets which windows were told, so when writes start to fail again after a good one, the
    // user hears of it again.
    settingsFailureWindows_.clear();
}

void HVDispatcher::keepEntry(RFBServerSettings* entry)
{
    // No list counts as success, so nothing is reported then. The test for a null entry has to
    // come before the name is read below.
    const YResult saved = serverList_ ? serverList_->saveServer(entry) : kYResultOK;
    if (saved == kYResultOK || !entry) return;
    YSmartPtr<YString> name = entry->name();
    showAlert(HVSaveFailureText::title(name, 1), HVSaveFailureText::message(name, saved));
}

void HVDispatcher::cloudKeychainChanged(MKeychainCloud* keychain)
{
    if (keychain) cloudKeychainStateChanged(keychain->state());
}

void HVDispatcher::cloudKeychainStateChanged(int32_t state)
{
    // Two states switch the keychain sync off; the rest are ignored, so ordinary state changes
    // neither touch the setting nor raise an alert.
    if (state != kCloudKeychainPasswordChanged && state != kCloudKeychainNewerVersion) return;
    YLog(kHVDispatcherTag, this, kYLogLevelWarn, "cloud keychain: bad state (%d), disabling.", state);
    if (YSmartPtr<YAppSettings> store = settings()) {
        YAppSettings::setBoolForKey(store, false, YStr("isCloudKeychainEnabled"));
        store->synchronize();
    }
    HVPostAppSettingsChanged();
    // The choice relies on the test at the top letting just two states through: a third one added
    // there would get the newer-version text unless it is given its own here.
    const char* message = state == kCloudKeychainPasswordChanged
                              ? "Password was changed externally. Please go to Halvane settings and reenable "
                                "cloud keychain sync."
                              : "You're using newer version of Halvane cloud keychain on the other "
                                "device(s). Please upgrade Halvane";
    showAlert(YLocalizedString("Halvane Cloud Keychain", "Alert - title"),
              YLocalizedString(message, "[Desktop] Alert - message"));
}

YSmartPtr<YString> HVDispatcher::hubPageTitle(const YString* pagePath)
{
    static const struct {
        const char* path;
        const char* title;
    } kTitles[] = {
        {"reports/overview", "Overview"}, {"manage/actions", "Actions"}, {"manage/launcher", "Launch"}};
    if (!pagePath) return nullptr;
    // The whole path must match: "manage/actions" gives the translated "Actions", while
    // "manage/actions/1" matches nothing and comes back as its own title.
    for (const auto& page : kTitles)
        if (pagePath->isEqualToString(YStr(page.path)))
            return YLocalizedString(page.title, "[Desktop] Hub Page Window - window title");
    // No copy is made. The caller gets the very string it passed in, with const cast away to fit
    // the return type, so the result must not be changed.
    return YSmartPtr<YString>(const_cast<YString*>(pagePath));
}
