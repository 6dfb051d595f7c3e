/*
 * Fills the settings store with missing defaults at start-up, then acts as the hub through which
 * settings are changed and the two settings windows are shown. A setter stores the value,
 * synchronises and posts the internal notification; the controller observes that same notification
 * and passes it on to the shell. A change from outside arrives under another name and is reposted
 * as the internal one on the main thread, so both kinds of change end in settingsChanged. The
 * constructor makes the windows through the factory, and either may be missing, so calls on them
 * are guarded.
 */
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"

#include "Client/Desktop/Sources/Models/Settings/HVAdvancedSettingsWindowController.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsChanged.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsWindowController.h"
#include "Client/Desktop/Sources/Models/Settings/HVSettingsShell.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

namespace {

const char* const kHVAppSettingsControllerTag = "AppSettings";

enum class Kind { Bool, Int, Double };

// One double carries all three kinds: a Bool is 0 or 1, an Int is a whole number such as 800 that
// converts to int32_t exactly, and a Double is used as it stands.
struct Default {
    const char* key;
    Kind kind;
    double value;
};

// Rows written when absent, in start-up order; presence, not type or value, decides.
const Default kFirstDefaults[] = {
    {"isShowingIconInDock", Kind::Bool, 1},
    {"isShowingServerListAtStart", Kind::Bool, 1},
    {"isAutoMergingViewerWindows", Kind::Bool, 1},
    {"isShowingOSColumn", Kind::Bool, 1},
    {"isShowingUsernameColumn", Kind::Bool, 1},
    {"isShowingProtocolsColumn", Kind::Bool, 1},
    {"kHVSettingsKeyDefaultConnectionMode", Kind::Int, 1},
    {"assistMode", Kind::Bool, 1},
    {"isDefaultSyncClipboard", Kind::Bool, 1},
    {"isInputLockIndicatorEnabled", Kind::Bool, 1},
    {"isClipboardNotifierEnabled", Kind::Bool, 1},
    {"isViewerAutofocusEnabled", Kind::Bool, 1},
    {"mac.showMainWindowTitle", Kind::Bool, 0},
    {"mac.serverListMode", Kind::Int, 0},
    {"mac.showScannerList", Kind::Bool, 1},
    {"mac.serversSortType", Kind::Int, 2},
    {"mac.mainWindowWidth", Kind::Int, 800},
    {"mac.mainWindowHeight", Kind::Int, 400},
    {"mac.mainWindowWasMaximized", Kind::Bool, 0},
    {"mac.scannerPanelWidth", Kind::Int, 200},
    {"mac.actionsPanelWidth", Kind::Int, 200},
    {"askForSettingsImport", Kind::Bool, 1},
    {"pauseViewerOnHide", Kind::Bool, 0},
    {"magnifyGestureGoesToServer", Kind::Bool, 1},
    {"enableAutoreconnect", Kind::Bool, 1},
    {"viewer.blackBackground", Kind::Bool, 0},
    {"multiViewerGridItemWidth", Kind::Double, 0.3},
    {"multiViewerSlideshowPeriod", Kind::Double, 2.0},
    {"multiViewerShowServerInfo", Kind::Bool, 1},
    {"multiViewerServerTitleType", Kind::Int, 0},
    {"multiViewerShowUserIcon", Kind::Bool, 1},
    {"multiViewerImageQuality", Kind::Int, 1},
    {"multiViewerMoveMouseOnConnect", Kind::Bool, 0},
    {"win.skippedUpdateVersion", Kind::Int, 0},
    {"isShowingIconInMenubar", Kind::Bool, 1},
};
// Written once syncMethod is settled and before the legacy switch is looked at.
const Default kUploadDefaults[] = {
    {"uploadConnInfo", Kind::Bool, 1},
    {"kHVSettingsKeySaveCredentialsByDefault", Kind::Bool, 1},
};
const Default kCloudDefaults[] = {
    {"isCloudKeychainEnabled", Kind::Bool, 0},
    {"proxyType", Kind::Int, 1},
};

// N is deduced from the table passed in, so a row can be added or dropped without keeping a count.
template <size_t N> void writeMissing(YAppSettings* settings, const Default (&rows)[N])
{
    for (const Default& row : rows) {
        YSmartPtr<YString> key = YStr(row.key);
        if (settings->hasKey(key)) continue;
        switch (row.kind) {
        case Kind::Bool: YAppSettings::setBoolForKey(settings, row.value != 0, key); break;
        case Kind::Int: YAppSettings::setIntForKey(settings, static_cast<int32_t>(row.value), key); break;
        case Kind::Double: YAppSettings::setDoubleForKey(settings, row.value, key); break;
        }
    }
}

// Stores the fallback unless the stored value is a string equal to one of the two choices.
void keepChoice(YAppSettings* settings, const char* key, const char* first, const char* second)
{
    YSmartPtr<YString> name = YStr(key);
    // An absent key, a number and an unknown string all end in the fallback: 3 or "sync.icloud"
    // under syncMethod becomes "sync.folder", while "sync.hvcloud" stays.
    YSmartPtr<YString> stored = YAppSettings::stringForKey(settings, name);
    if (stored && (stored->isEqualToString(YStr(first)) || stored->isEqualToString(YStr(second)))) return;
    settings->setObjectForKey(YStr(first), name);
}

} // namespace

const YClassName HVAppSettingsController::kClassName = "HVAppSettingsController";

void HVAppSettingsController::registerClass(YClassFactory* factory)
{
    factory->registerClass(kClassName, &createShared);
}

YObject* HVAppSettingsController::createShared()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return new HVAppSettingsController(YAppSettings::sharedSettings(), factory);
}

YSmartPtr<HVAppSettingsController> HVAppSettingsController::sharedController()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVAppSettingsController>(factory->sharedInstance(true, kClassName)) : nullptr;
}

void HVAppSettingsController::registerDefaults(YAppSettings* given)
{
    YSmartPtr<YAppSettings> settings = given ? YSmartPtr<YAppSettings>(given) : YAppSettings::sharedSettings();
    if (!settings) return;
    writeMissing(settings, kFirstDefaults);
    keepChoice(settings, "syncMethod", "sync.folder", "sync.hvcloud");
    writeMissing(settings, kUploadDefaults);
    // The legacy iCloud switch becomes a method no build accepts, so the next start falls back.
    YSmartPtr<YString> legacy = YStr("mac.cloudSyncServers");
    // Presence alone triggers this, even when the switch holds false. It has to follow the
    // keepChoice on syncMethod above, which would otherwise replace "sync.icloud" within the same
    // start. Removing the key makes the step run once, and the next start turns "sync.icloud" into
    // "sync.folder".
    if (settings->hasKey(legacy)) {
        settings->setObjectForKey(YStr("sync.icloud"), YStr("syncMethod"));
        settings->removeObjectForKey(legacy);
    }
    writeMissing(settings, kCloudDefaults);
    YSmartPtr<YString> devel = YStr("adv.useDevelGS");
    // This key has no successor: it is dropped whatever it holds.
    if (settings->hasKey(devel)) settings->removeObjectForKey(devel);
    keepChoice(settings, "appcastChannel", "standard", "testing");
    // One synchronisation covers every write and removal above.
    settings->synchronize();
}

HVAppSettingsController::HVAppSettingsController(YAppSettings* settings, YClassFactory* factory)
    : settings_(settings), factory_(factory)
{
    YLog(kHVAppSettingsControllerTag, this, kYLogLevelDebug, "constructor.");
    YSmartPtr<YNotificationCenter> center = YNotificationCenter::defaultCenter();
    // Both observations are set up before the factory check below, so a controller without a
    // factory still hears changes.
    center->addObserver(YMakeSelectorMethod(this, &HVAppSettingsController::settingsChanged),
                        HVAppSettingsChangedName(), nullptr);
    center->addObserver(YMakeSelectorMethod(this, &HVAppSettingsController::settingsChangedExternally),
                        YStr("kYAppSettingsDidChangeExternallyNotification"), nullptr);
    if (!factory_) return;
    // The result is null when the factory makes no such window. The controller then goes on
    // without it, and the show methods do nothing for that window.
    settingsWindow_ = YCast<HVAppSettingsWindowController>(
        factory_->createInstance(true, HVAppSettingsWindowController::kClassName));
    advancedWindow_ = YCast<HVAdvancedSettingsWindowController>(
        factory_->createInstance(true, HVAdvancedSettingsWindowController::kClassName));
    // The windows get the controller's own store, so they show and change the same values as the
    // setters here.
    if (settingsWindow_) settingsWindow_->setSettings(settings_);
    if (advancedWindow_) advancedWindow_->setSettings(settings_);
}

HVAppSettingsController::~HVAppSettingsController()
{
    // The selectors hold this object's address, so no observation may outlast it, even if cancel
    // was not called.
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
}

void* HVAppSettingsController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    // MCancellable is the second base, so its part of the object may lie at another address than
    // self(). The static_cast makes that adjustment before the pointer becomes void*.
    if (name == MCancellable::kClassName) return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return nullptr;
}

void HVAppSettingsController::setBoolAndNotify(const YString* key, bool value) { storeAndNotify(key, true, value); }

void HVAppSettingsController::setIntAndNotify(const YString* key, int32_t value)
{
    storeAndNotify(key, false, value);
}

// Common path of both setters; a bool arrives as 0 or 1 and isBool picks the stored type. Without
// a store or a key nothing is written and no notification goes out.
void HVAppSettingsController::storeAndNotify(const YString* key, bool isBool, int32_t value)
{
    if (!settings_ || !key) return;
    if (isBool)
        YAppSettings::setBoolForKey(settings_, value != 0, key);
    else
        YAppSettings::setIntForKey(settings_, value, key);
    // Synchronising comes before the post, so an observer that re-reads the settings, even through
    // another store object, finds the new value.
    settings_->synchronize();
    HVPostAppSettingsChanged();
}

// Asked of the shell at each call, so the window opens on the profile active at that moment; null
// when there is no shell.
YSmartPtr<YString> HVAppSettingsController::activeProfile() const
{
    YSmartPtr<HVSettingsShell> shell = HVSettingsShell::shared(factory_);
    return shell ? shell->activeKeyMapperProfile() : nullptr;
}

void HVAppSettingsController::showSettings()
{
    if (settingsWindow_) settingsWindow_->showWithKeyMapperProfile(activeProfile());
}

void HVAppSettingsController::showAdvancedSettings()
{
    if (!advancedWindow_) return;
    // The window is shown first, then its controls are refreshed, and the application is activated
    // last. Without the window the shell is not asked to activate anything.
    advancedWindow_->showCentred();
    advancedWindow_->updateControls();
    if (YSmartPtr<HVSettingsShell> shell = HVSettingsShell::shared(factory_)) shell->activateApplication();
}

void HVAppSettingsController::showSSHTunnels()
{
    // The window has to be up on the active profile before a pane is chosen, so this counts as a
    // full showSettings followed by the selection.
    showSettings();
    if (settingsWindow_) settingsWindow_->selectSSHTunnelsPane();
}

void HVAppSettingsController::showRDGateways()
{
    showSettings();
    if (settingsWindow_) settingsWindow_->selectRDGatewaysPane();
}

void HVAppSettingsController::terminate()
{
    if (settingsWindow_) settingsWindow_->cleanup();
}

// The setters still store and post after this, but the shell no longer hears of it from this
// controller, and outside changes are no longer relayed.
void HVAppSettingsController::cancel() { YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr); }

// Runs for the controller's own posts as well, which is how a setter here reaches the shell
// without calling it directly.
void HVAppSettingsController::settingsChanged(YNotification*)
{
    YLog(kHVAppSettingsControllerTag, this, kYLogLevelDebug, "notification: app settings changed.");
    if (YSmartPtr<HVSettingsShell> shell = HVSettingsShell::shared(factory_)) shell->updateAppSettings();
}

// The notification's content is not looked at: one outside change gives one internal post, however
// many keys it names. Off the main thread the post is only queued (false: no waiting), so the
// store's thread is not held up.
void HVAppSettingsController::settingsChangedExternally(YNotification*)
{
    YLog(kHVAppSettingsControllerTag, this, kYLogLevelDebug, "notification: app settings changed externally, resend internal notification.");
    // The observers are windows: they run on the main thread whichever thread the store used.
    if (YThread::isMainThread())
        HVPostAppSettingsChanged();
    else
        YPerformOnMainThread(YMakeSelector(this, &HVAppSettingsController::repostOnMainThread), false);
}

// Gives the queued call a method without arguments to run.
void HVAppSettingsController::repostOnMainThread() { HVPostAppSettingsChanged(); }
