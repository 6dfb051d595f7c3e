/*
 * Turns the updater's notices into calls on two windows, and the windows' button presses into
 * calls on the updater. Both windows are made on first need and then reused. The show methods
 * activate the application, fill in texts and bring a window forward, and the last window brought
 * forward is remembered for show(). Refusing, closing or cancelling hides the window and ends with
 * cancelAllOperations(), which puts the updater back to idle. A maker may return null, so each use
 * of a window is guarded.
 */
#include "ZoduDideruz/AppServices/Updater/YUpdaterDialogController.h"

#include "ZoduDideruz/AppServices/Updater/YUpdater.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YByteSizeText.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <limits>

const YClassName YUpdaterDialogController::kClassName = "YUpdaterDialogController";

namespace {

constexpr const char* kYUpdaterDialogControllerTag = "UpdaterDialog";
// Shared by setSkippedVersion() and skippedVersion(); changing it would forget the build a user
// has already skipped.
constexpr const char* kSkippedKey = "skippedUpdateVersion";

// The English text is itself the lookup key, so rewording a message here also detaches its
// translations.
YSmartPtr<YString> text(const char* key, const char* comment)
{
    return YLocalizedString(key, comment);
}

YSmartPtr<YString> windowTitle(const YString* applicationName)
{
    return YString::stringWithFormat(text("%@ Update", "[Mac] Updater - window title"), applicationName);
}

} // namespace

YUpdaterDialogController::YUpdaterDialogController()
{
    YLog(kYUpdaterDialogControllerTag, this, kYLogLevelDebug, "constructor.");
}

YUpdaterDialogController::~YUpdaterDialogController()
{
    YLog(kYUpdaterDialogControllerTag, this, kYLogLevelDebug, "destructor.");
}

void* YUpdaterDialogController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YUpdaterUIController::cast(name);
}

// May still be null when there is no shared updater either, so callers check the result.
YUpdater* YUpdaterDialogController::updater() const
{
    return updater_ ? updater_ : YUpdater::sharedUpdater().get();
}

// Falls back to a fixed name when there is no updater or it has no name yet, so titles never show
// an empty name.
YSmartPtr<YString> YUpdaterDialogController::applicationName() const
{
    YUpdater* owner = updater();
    YSmartPtr<YString> name = owner ? owner->applicationName() : nullptr;
    return name ? name : YString::stringWithUTF8String("Halvane");
}

YUpdaterStatusWindow* YUpdaterDialogController::statusWindow()
{
    if (statusWindow_) return statusWindow_;
    statusWindow_ = makeStatusWindow();
    if (!statusWindow_) return nullptr;
    // Read once, when the window is made: the application's name has to be set on the updater
    // before the first notice.
    statusWindow_->setWindowTitle(windowTitle(applicationName()));
    // Works through statusWindow_, so the member must be assigned before this call.
    setStatusState(0);
    return statusWindow_;
}

YUpdaterInfoWindow* YUpdaterDialogController::infoWindow()
{
    if (infoWindow_) return infoWindow_;
    infoWindow_ = makeInfoWindow();
    if (!infoWindow_) return nullptr;
    YSmartPtr<YString> name = applicationName();
    infoWindow_->setWindowTitle(windowTitle(name));
    infoWindow_->setTitle(
        YString::stringWithFormat(text("A new version of %@ is available!", "[Mac] Updater - title; app name"), name.get()));
    // Uses newVersion_ and currentVersion_, which showNewUpdate() stores before it asks for this
    // window.
    renderHint();
    infoWindow_->setButtonTitles(text("Update", "[Mac] Updater - button"), text("Remind later", "[Mac] Updater - button"),
                                 text("Skip this version", "[Mac] Updater - button"));
    // Only a new window shows this; a later offer keeps the last notes until new ones arrive.
    infoWindow_->setChangelog(YString::stringWithUTF8String(
        "<html><body style=\"font-size: 16px; font-family: sans-serif; color: #777\">Loading...</body></html>"));
    return infoWindow_;
}

void YUpdaterDialogController::renderHint()
{
    if (!infoWindow_) return;
    infoWindow_->setHint(YString::stringWithFormat(
        text("%@ %@ is now available, you have %@. Would you like to download it now?",
             "[Mac] Updater - hint; app name, new version, old version"),
        applicationName().get(), newVersion_.get(), currentVersion_.get()));
}

void YUpdaterDialogController::bringForward(YUpdaterWindow* window)
{
    // A window that could not be made leaves the previous one current.
    if (!window) return;
    window->bringForward();
    currentWindow_ = window;
}

void YUpdaterDialogController::setStatusTitle(const YString* title)
{
    if (statusWindow_) statusWindow_->setTitle(title);
}

// States 0, 1 and those above 4 leave the title to the caller, while 2 writes its own.
void YUpdaterDialogController::setStatusState(int32_t state)
{
    YUpdaterStatusWindow* window = statusWindow_;
    if (!window) return;
    YSmartPtr<YString> cancel = text("Cancel", "");
    switch (state) {
    case 0:
        window->setLeftButton(nullptr);
        window->setRightButton(cancel, YUpdaterStatusAction::Cancel);
        window->setProgressBar(YUpdaterProgressBar::Indeterminate);
        window->setSizeText(nullptr);
        break;
    case 1:
        window->setLeftButton(nullptr);
        window->setRightButton(cancel, YUpdaterStatusAction::Cancel);
        window->setProgressBar(YUpdaterProgressBar::Determinate);
        window->setSizeText(text("Starting...", "[Mac] Updater - label"));
        break;
    case 2:
        window->setLeftButton(cancel);
        window->setRightButton(text("Update", "[Mac] Updater - button"), YUpdaterStatusAction::Update);
        window->setTitle(text("Ready to update", "[Mac] Updater - label"));
        window->setProgressBar(YUpdaterProgressBar::Hidden);
        window->setSizeText(nullptr);
        break;
    default:
        // 3, 4 and negative values change nothing; 5 and up get the notice look, so 9 looks the
        // same as 5.
        if (state <= 4) break;
        window->setLeftButton(nullptr);
        // "Close" carries the Cancel action, so pressing it also returns the updater to idle.
        window->setRightButton(text("Close", "[Mac] Updater - button"), YUpdaterStatusAction::Cancel);
        window->setProgressBar(YUpdaterProgressBar::Hidden);
        window->setSizeText(nullptr);
        break;
    }
}

// The UI-controller interface ---------------------------------------------------------------

void YUpdaterDialogController::show()
{
    activate();
    // Before any window has been shown this does nothing, and only the activation above takes
    // effect.
    bringForward(currentWindow_);
}

void YUpdaterDialogController::showError(int32_t code)
{
    YLog(kYUpdaterDialogControllerTag, this, kYLogLevelDebug, "error, showManualUpdate: %d.", 0);
    // Called for its effect: it makes the window if needed, and the title, state and forward calls
    // below then work on statusWindow_.
    statusWindow();
    activate();
    setStatusTitle(YString::stringWithFormat(text("Error: %d", "[Common] Updater - label; error code"), code));
    bringForward(statusWindow_);
    setStatusState(5);
}

void YUpdaterDialogController::showChecking()
{
    YLog(kYUpdaterDialogControllerTag, this, kYLogLevelDebug, "checking.");
    statusWindow();
    activate();
    setStatusState(0);
    setStatusTitle(text("Retrieving information about latest update...", "[Common] Updater - label"));
    if (statusWindow_) statusWindow_->center();
    bringForward(statusWindow_);
}

void YUpdaterDialogController::showUpToDate(const YString* version)
{
    YLog(kYUpdaterDialogControllerTag, this, kYLogLevelDebug, "up to date.");
    statusWindow();
    activate();
    // The version text arrives with its build already in it, as in "Halvane 1.9 (1199) is
    // currently the newest version available".
    setStatusTitle(YString::stringWithFormat(
        text("%s %s is currently the newest version available", "[Common] Updater - label; app name, version"),
        YUTF8OrEmpty(applicationName()), YUTF8OrEmpty(version)));
    bringForward(statusWindow_);
    setStatusState(5);
}

void YUpdaterDialogController::showDownloading()
{
    YLog(kYUpdaterDialogControllerTag, this, kYLogLevelDebug, "downloading.");
    statusWindow();
    activate();
    // The offer has been taken, so its window gives way to the progress.
    if (infoWindow_) infoWindow_->hide();
    setStatusTitle(text("Downloading update...", "[Common] Updater - label"));
    bringForward(statusWindow_);
    setStatusState(1);
}

void YUpdaterDialogController::setProgress(uint64_t received, uint64_t total)
{
    // Progress never makes a window; showDownloading() has to come first.
    if (!statusWindow_) return;
    // An unknown total arrives as -1 made unsigned.
    if (total == 0 || total == std::numeric_limits<uint64_t>::max()) {
        // With no usable total there is no percentage: 2048 bytes of 0 shows "2.0 KB" beside a
        // moving bar, and the last progress value stays untouched.
        statusWindow_->setProgressBar(YUpdaterProgressBar::Indeterminate);
        statusWindow_->setSizeText(YByteSizeText::text(received));
        return;
    }
    YSmartPtr<YString> size = YString::stringWithFormat(
        text("%s of %s", "[Common] Updater - size description template; X of Y bytes"),
        YUTF8OrEmpty(YByteSizeText::text(received)), YUTF8OrEmpty(YByteSizeText::text(total)));
    statusWindow_->setProgressBar(YUpdaterProgressBar::Determinate);
    // Percent from 0 to 100: 5242880 of 10485760 gives 50. The arithmetic is in float, whose
    // rounding is too small to see on a bar.
    statusWindow_->setProgressValue(static_cast<double>(static_cast<float>(received) * 100.0f / static_cast<float>(total)));
    statusWindow_->setSizeText(size);
}

// Makes no window of its own but turns the one from showDownloading() into the "Update" prompt;
// state 2 supplies the title.
void YUpdaterDialogController::showReadyToInstall()
{
    YLog(kYUpdaterDialogControllerTag, this, kYLogLevelDebug, "ready for update.");
    activate();
    bringForward(statusWindow_);
    setStatusState(2);
}

void YUpdaterDialogController::showNewUpdate(const YString* newVersion, const YString* currentVersion)
{
    YLog(kYUpdaterDialogControllerTag, this, kYLogLevelDebug, "have new update.");
    activate();
    if (statusWindow_) statusWindow_->hide();
    // Both versions must be stored before infoWindow() is called, because a new window renders its
    // hint from them at once.
    newVersion_ = const_cast<YString*>(newVersion);
    currentVersion_ = const_cast<YString*>(currentVersion);
    // Taken before infoWindow() runs, since afterwards the pointer is set whether the window is
    // new or reused.
    const bool made = !infoWindow_;
    if (!infoWindow()) return;
    // A window made just now already has this offer's hint; a reused one still shows the previous
    // versions.
    if (!made) renderHint();
    infoWindow_->center();
    bringForward(infoWindow_);
}

void YUpdaterDialogController::setChangelog(const YString* html)
{
    // Notes that arrive before the offer window exists are dropped, not kept for later.
    if (infoWindow_) infoWindow_->setChangelog(html);
}

void YUpdaterDialogController::setSkippedVersion(int32_t build)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    if (!settings) return;
    YAppSettings::setIntForKey(settings, build, YString::stringWithUTF8String(kSkippedKey));
    // Written out at once, so the choice does not wait for a later save.
    settings->synchronize();
}

// 0 stands for nothing skipped, and is also the answer when there is no settings store.
int32_t YUpdaterDialogController::skippedVersion()
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    return settings ? YAppSettings::intForKey(settings, YString::stringWithUTF8String(kSkippedKey)) : 0;
}

// The windows' actions ----------------------------------------------------------------------

void YUpdaterDialogController::statusAction(YUpdaterStatusAction action)
{
    YUpdater* owner = updater();
    if (action == YUpdaterStatusAction::Update) {
        YLogAction("UpdaterStatusWindow", this, "update.");
        if (statusWindow_) statusWindow_->hide();
        if (owner) owner->applyUpdate();
        // Returns before the cancel below, which would put the updater back to idle.
        return;
    }
    YLogAction("UpdaterStatusWindow", this, "cancel.");
    if (statusWindow_) statusWindow_->hide();
    if (owner) owner->cancelAllOperations();
}

void YUpdaterDialogController::statusWindowWillClose()
{
    statusAction(YUpdaterStatusAction::Cancel);
}

// The address is read and opened before cancelAllOperations() ends the offer it belongs to.
// Without an address nothing opens, but the attempt still ends.
void YUpdaterDialogController::installAction()
{
    YLogAction("UpdaterInfoWindow", this, "install.");
    YUpdater* owner = updater();
    if (infoWindow_) infoWindow_->hide();
    YSmartPtr<YString> address = owner ? owner->packageAddress() : nullptr;
    if (address) openInBrowser(address);
    if (owner) owner->cancelAllOperations();
}

void YUpdaterDialogController::remindLaterAction()
{
    YLogAction("UpdaterInfoWindow", this, "cancel.");
    if (infoWindow_) infoWindow_->hide();
    if (YUpdater* owner = updater()) owner->cancelAllOperations();
}

void YUpdaterDialogController::skipAction()
{
    YLogAction("UpdaterInfoWindow", this, "skip.");
    YUpdater* owner = updater();
    // Skipping comes first, while the offer is still open and its build is known; cancelling then
    // returns the updater to idle.
    if (owner) owner->skipVersion();
    if (infoWindow_) infoWindow_->hide();
    if (owner) owner->cancelAllOperations();
}

// Closing the window counts as "Remind later": no build is stored, so a later check may offer the
// same one again.
void YUpdaterDialogController::infoWindowWillClose()
{
    remindLaterAction();
}

void YUpdaterDialogController::linkActivated(const YString* url)
{
    YSmartPtr<YURL> parsed = YURL::URLWithString(url);
    if (parsed && parsed->host() && parsed->host()->length() > 0) openInBrowser(url);
}
