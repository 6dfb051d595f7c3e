/*
 * Runs the update cycle: fetches the feed, compares build numbers, offers a newer build with its
 * notes, downloads the package, checks its signature, writes it and passes its path to
 * applyHandlers. state_ ties the steps together: 0 idle, 1 feed being fetched, 2 offer made, 3
 * package being downloaded, 4 package written. Timers start silent checks, callers can start
 * either kind, and from there the queue's notices drive the work, matched by item pointer to the
 * feed, notes or package slot. Where a step finds the wrong state, it logs a mismatch and state_
 * returns to 0.
 */
#include "ZoduDideruz/AppServices/Updater/YUpdater.h"

#include "ZoduDideruz/AppServices/Updater/YAppcast.h"
#include "ZoduDideruz/AppServices/Updater/YUpdateSignature.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "RizuDuvadudova/YTime.h"
#include "RizuDuvadudova/YURL.h"

#include <ctime>

const YClassName YUpdater::kClassName = "YUpdater";

namespace {

constexpr const char* kYUpdaterTag = "Updater";
constexpr const char* kUpdatePublicKey = HALVANE_UPDATE_PUBLIC_KEY;

// Null for a null dictionary as well as for a value that is no string, so evaluateItem needs no
// separate test for a feed item without an enclosure: its version simply comes out null.
YSmartPtr<YString> stringAttribute(const YDictionary* values, const char* key)
{
    return values ? YCast<YString>(values->objectForKey(YStr(key))) : nullptr;
}

YObject* createUpdater()
{
    return new YUpdater;
}

bool updaterIsSecure(const YString* address)
{
    YSmartPtr<YURL> url = address ? YURL::URLWithString(address) : nullptr;
    return YDownloadQueue::isSecureAddress(url);
}

// Taken from the monotonic clock, so a change of the system time cannot stall or flood the
// progress notices.
double monotonicSeconds()
{
    return static_cast<double>(YMonotonicMicroseconds()) / 1e6;
}

} // namespace

// The controller may be null, and each use of controller_ tests for that. Without one the cycle
// still runs up to an offer, and a package that has been written is applied at once.
YUpdater::YUpdater()
    : YUpdater(YCastPtr<YUpdaterUIController>(
          YClassFactory::sharedFactory()->sharedInstance(true, YUpdaterUIController::kClassName).get()))
{
}

YUpdater::YUpdater(YUpdaterUIController* controller)
    : queue_(YMake<YDownloadQueue>()), controller_(controller), publicKey_(YStr(kUpdatePublicKey))
{
    // Feed, notes and package, and every redirect on the way, over https only.
    queue_->setSecureOnly(true);
}

YUpdater::~YUpdater()
{
    // The queue does not retain its delegate, which is this object, so the timer is stopped and
    // the queued items are dropped before the object goes.
    schedule_.stop();
    queue_->cancelAll();
}

void* YUpdater::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    // The interface bases are reached through static_cast because their address inside the object
    // can differ from the one self() gives; a caller treats the returned void pointer as exactly
    // the type it named.
    if (name == MDownloadQueueDelegate::kClassName)
        return const_cast<MDownloadQueueDelegate*>(static_cast<const MDownloadQueueDelegate*>(this));
    if (name == MObject::kClassName) return const_cast<MObject*>(static_cast<const MObject*>(this));
    return nullptr;
}

void YUpdater::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, &createUpdater);
}

YSmartPtr<YUpdater> YUpdater::sharedUpdater()
{
    return YCast<YUpdater>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName));
}

// Settings ----------------------------------------------------------------------------------

void YUpdater::setAutoCheck(bool on)
{
    // Setting the same value again must not restart the first-check delay. Switching off cancels
    // whatever is under way, including a check or download that was not started by the timer.
    if (on == autoCheck_) return;
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "setting autoCheck to %d.", on ? 1 : 0);
    autoCheck_ = on;
    if (on) {
        scheduleFirstCheck();
        return;
    }
    cancelAllOperations();
    if (schedule_.isArmed()) {
        YLog(kYUpdaterTag, this, kYLogLevelDebug, "stopping check timer.");
        schedule_.stop();
    }
}

void YUpdater::setCheckInterval(double seconds)
{
    schedule_.setCheckInterval(seconds);
}

void YUpdater::setAppcastURL(const YString* address)
{
    // The pointer comparison also covers null replaced by null; otherwise equal text counts as no
    // change and leaves a running check alone.
    if (address == appcastURL_.get() || (address && appcastURL_ && address->isEqualToString(appcastURL_))) return;
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "changing appcast URL to [%s].", YUTF8OrEmpty(address));
    appcastURL_ = const_cast<YString*>(address);
    // Work begun for the old feed is dropped, so its answer cannot be evaluated as if it came from
    // the new address.
    cancelAllOperations();
    if (controller_) controller_->appcastURLChanged();
    if (autoCheck_) scheduleFirstCheck();
}

void YUpdater::setApplicationInfo(const YString* name, const YString* version, int32_t build)
{
    feedQuery_.setApplicationInfo(name, version, build);
}

void YUpdater::setSystemInfo(const YString* text)
{
    feedQuery_.setSystemInfo(text);
}

void YUpdater::setDarkAppearance(bool dark)
{
    feedQuery_.setDarkAppearance(dark);
}

bool YUpdater::darkAppearance() const
{
    return feedQuery_.darkAppearance();
}

// Timers ------------------------------------------------------------------------------------

void YUpdater::scheduleFirstCheck()
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "scheduling first check in %d seconds.",
         static_cast<int>(schedule_.firstCheckDelay()));
    // Cleared so that firstCheckFired can tell whether some other check began during the delay.
    schedule_.setCheckStarted(false);
    armTimer(schedule_.firstCheckDelay(), &YUpdater::firstCheckFired);
}

void YUpdater::scheduleNextCheck()
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "scheduling next check in %d seconds.",
         static_cast<int>(schedule_.checkInterval()));
    armTimer(schedule_.checkInterval(), &YUpdater::checkTimerFired);
}

void YUpdater::armTimer(double seconds, void (YUpdater::*fired)(YTimer*))
{
    schedule_.arm(seconds, YMakeSelectorMethod(this, fired));
}

void YUpdater::firstCheckFired(YTimer*)
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "first check timer fired.");
    // A check started by hand during the delay has set this flag, and the automatic one is then
    // left out; the regular interval begins in either case.
    const bool started = schedule_.checkStarted();
    scheduleNextCheck();
    if (!started) checkForUpdates(true);
}

void YUpdater::checkTimerFired(YTimer*)
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "check timer fired.");
    // Armed before the check, so the next one is due even when checkForUpdates returns early
    // because a cycle is in progress.
    scheduleNextCheck();
    checkForUpdates(true);
}

// The check ---------------------------------------------------------------------------------

void YUpdater::checkForUpdates(bool silent)
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "checking for updates, silent: %d.", silent ? 1 : 0);
    // Set before the state is tested, so a request that finds a cycle in progress also counts as a
    // started check.
    schedule_.setCheckStarted(true);
    // Any state but 0 blocks a new check, which includes an offer still waiting for an answer (2)
    // and a written package not yet applied (4). The running cycle keeps its own silent_ value.
    if (state_ != 0) {
        YLog(kYUpdaterTag, this, kYLogLevelDebug, "already checking, state %d, silent %d.", state_, silent_ ? 1 : 0);
        if (!silent_ && controller_) controller_->show();
        return;
    }
    silent_ = silent;
    if (!silent && controller_) controller_->showChecking();
    if (!updaterIsSecure(appcastURL_)) {
        YLog(kYUpdaterTag, this, kYLogLevelWarn, "update feed refused: its address is not https.");
        // appcastFetchFailed reports only from state 1, so the state is entered although nothing
        // was queued. The call returns it to 0, and a silent check ends with log lines alone.
        state_ = 1;
        appcastFetchFailed(kYUpdaterInsecureAddress);
        return;
    }
    YSmartPtr<YString> uid = YUpdaterFeedQuery::installationIdentifier(YAppSettings::sharedSettings().get());
    YSmartPtr<YString> address =
        feedQuery_.feedAddress(appcastURL_, uid, static_cast<uint32_t>(std::time(nullptr)));
    // Set before the item is queued, since a failure can arrive inside addItem and is reported
    // only from state 1.
    state_ = 1;
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "queueing for download: %s.", YUTF8OrEmpty(address));
    queueText(address, feedItem_);
}

void YUpdater::queueText(const YString* address, YSmartPtr<YDownloadQueueItem>& slot)
{
    YSmartPtr<YDownloadQueueItem> item = YDownloadQueueItem::itemInMemory(address, nullptr);
    // Bounds what a feed or notes server can make the process hold; a body that grows past it ends
    // as a failed download.
    item->setMemoryLimit(kYUpdaterMaxTextBody);
    // Stored before it is queued: an address that does not parse fails inside addItem.
    slot = item;
    queue_->addItem(item, this);
}

void YUpdater::feedReceived(const YData* body)
{
    YSmartPtr<YDictionary> item;
    const int32_t parsed = YAppcast::firstItem(body, item);
    // A feed that cannot be read ends like a failed download but carries the parser's own code.
    if (parsed != 0) {
        appcastFetchFailed(parsed);
        return;
    }
    evaluateItem(item);
}

// Decides what the feed's item means for this installation: an error, up to date, a skipped build,
// or an offer. Only the offer leaves state_ at 2; the other outcomes end the cycle at 0.
void YUpdater::evaluateItem(const YDictionary* item)
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "appcast fetched.");
    if (state_ != 1) {
        mismatch();
        return;
    }
    YSmartPtr<YDictionary> enclosure = YCast<YDictionary>(item->objectForKey(YStr("enclosure")));
    YSmartPtr<YString> version = stringAttribute(enclosure, "sparkle:version");
    YSmartPtr<YString> shortVersion = stringAttribute(enclosure, "sparkle:shortVersionString");
    if (!version || !shortVersion) {
        reportError(kYUpdaterMissingAttribute);
        return;
    }
    offer_.setBuild(version->intValue());
    const int32_t build = offer_.build();
    YSmartPtr<YString> newVersion = YString::stringWithFormat("%s (%d)", YUTF8OrEmpty(shortVersion), build);
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "update build number: %d.", build);
    // Only the build number decides; the short version is for display. With build 120 installed, a
    // feed build of 120 or less is up to date and 121 goes on.
    if (build <= feedQuery_.currentBuild()) {
        if (!silent_ && controller_) controller_->showUpToDate(newVersion);
        state_ = 0;
        return;
    }
    // On false reportError has already reset state_ and told the controller, so there is nothing
    // left to do here.
    if (!takePackageAttributes(enclosure)) return;
    // Skipping silences timer checks only: a build once skipped is offered again when the check is
    // not silent. The comparison is for equality, so a later build is offered in both cases.
    if (silent_ && controller_ && controller_->skippedVersion() == build) {
        YLog(kYUpdaterTag, this, kYLogLevelDebug, "skipped version.");
        state_ = 0;
        return;
    }
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "new update available!");
    YSmartPtr<YString> current = YString::stringWithFormat("%s (%d)", YUTF8OrEmpty(feedQuery_.currentVersion()),
                                                           feedQuery_.currentBuild());
    // downloadUpdate and skipVersion act on an offer only in state 2, so it is set before the
    // controller can show the buttons or call back.
    state_ = 2;
    if (controller_) {
        controller_->showNewUpdate(newVersion, current);
        controller_->show();
    }
    // Clears the text of an earlier offer, so old notes do not stand beside the new version while
    // the new ones load.
    offer_.setReleaseNotes(nullptr);
    offer_.setReleaseNotesLink(stringAttribute(item, "sparkle:releaseNotesLink"));
    YSmartPtr<YString> releaseNotesLink = offer_.releaseNotesLink();
    // A refused notes address costs only the notes: the text says so and the offer stays open in
    // state 2.
    if (releaseNotesLink && !updaterIsSecure(releaseNotesLink)) {
        YLog(kYUpdaterTag, this, kYLogLevelWarn, "release notes refused: their address is not https.");
        setChangelog("Release notes download failed.");
    } else if (releaseNotesLink) {
        YLog(kYUpdaterTag, this, kYLogLevelDebug, "update changelog: %s.", YUTF8OrEmpty(releaseNotesLink));
        queueText(releaseNotesLink, notesItem_);
    } else {
        setChangelog("No release notes available.");
    }
}

bool YUpdater::takePackageAttributes(const YDictionary* enclosure)
{
    const YUpdaterOffer::Package package = offer_.takePackage(enclosure);
    // Each false return passes through reportError, which leaves state_ at 0; the offer is logged
    // and accepted only when neither refusal applies.
    if (package == YUpdaterOffer::Package::MissingAttribute) {
        reportError(kYUpdaterMissingAttribute);
        return false;
    }
    if (package == YUpdaterOffer::Package::InsecureAddress) {
        YLog(kYUpdaterTag, this, kYLogLevelWarn, "update refused: its package address is not https.");
        reportError(kYUpdaterInsecureAddress);
        return false;
    }
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "update url: %s.", YUTF8OrEmpty(offer_.packageAddress()));
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "update length: %d.", offer_.packageLength());
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "update signature: %s.", YUTF8OrEmpty(offer_.packageSignature()));
    return true;
}

void YUpdater::notesReceived(const YData* body)
{
    YSmartPtr<YString> text = YString::stringWithData(body, kYStringEncodingUTF8);
    // A body that yields no UTF-8 string is shown like a failed download. state_ is not consulted,
    // because the package download may already have been requested while the notes were loading.
    if (!text) {
        setChangelog("Release notes download failed.");
        return;
    }
    offer_.setReleaseNotes(text);
    if (controller_) controller_->setChangelog(text);
}

void YUpdater::setChangelog(const char* text)
{
    // Stored in the offer as well, so releaseNotes() matches what the controller shows.
    offer_.setReleaseNotes(YStr(text));
    if (controller_) controller_->setChangelog(offer_.releaseNotes());
}

// The package -------------------------------------------------------------------------------

YSmartPtr<YString> YUpdater::packageFileName(const YString* address)
{
    std::string text = YUTF8OrEmpty(address);
    YSmartPtr<YURL> url = YURL::URLWithString(address);
    if (url) text = YUTF8OrEmpty(url->path());
    else text = text.substr(0, text.find_first_of("?#"));
    const size_t slash = text.rfind('/');
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    // The name comes from the feed, so only letters, digits, ".", "-" and "_" are let through, and
    // no leading dot. An empty name (a path ending in "/"), ".." or a name with a blank or "%"
    // becomes "update".
    bool plain = !name.empty() && name[0] != '.';
    for (char c : name)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_');
    return YStr(plain ? name.c_str() : "update");
}

YSmartPtr<YString> YUpdater::packageDestination() const
{
    YSmartPtr<YSystemDirectories> directories = YSystemDirectories::instance();
    // Without a folder name there is no destination, and downloadUpdate reports the package as not
    // written before it fetches anything.
    if (!directories || !downloadFolderName_ || downloadFolderName_->length() == 0) return nullptr;
    YSmartPtr<YString> folder = directories->applicationSupportDirectory(downloadFolderName_);
    return folder ? folder->stringByAppendingPathComponent(packageFileName(offer_.packageAddress())) : nullptr;
}

void YUpdater::downloadUpdate()
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "proceeding with update download.");
    // Only an offer carries a package address.
    if (state_ != 2) {
        mismatch();
        return;
    }
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "update enclosure retrieved, downloading update: %s.",
         YUTF8OrEmpty(offer_.packageAddress()));
    packagePath_ = packageDestination();
    if (!packagePath_) {
        reportError(kYUpdaterPackageNotWritten);
        return;
    }
    // State, slot and progress time are all set before addItem, because a failure inside that call
    // is matched against packageItem_ and reported only in state 3.
    state_ = 3;
    lastProgress_ = 0;
    if (controller_) controller_->showDownloading();
    // Held in memory rather than in a file, so packageReceived can check the signature before any
    // of the body is written to packagePath_.
    YSmartPtr<YDownloadQueueItem> item = YDownloadQueueItem::itemInMemory(offer_.packageAddress(), nullptr);
    packageItem_ = item;
    queue_->addItem(item, this);
}

void YUpdater::packageReceived(const YData* body)
{
    if (state_ != 3) {
        mismatch();
        return;
    }
    const uint64_t size = body ? body->length() : 0;
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "downloaded %d bytes.", static_cast<int>(size));
    if (controller_) {
        // Shows the download as complete, since the last progress notice may have been held back
        // by the half-second gate in downloadProgress.
        controller_->setProgress(size, size);
        controller_->show();
    }
    const bool valid = verifyUpdateSignature(body, offer_.packageSignature(), publicKey_);
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "data valid: %d.", valid ? 1 : 0);
    // Nothing has been written at this point, so a package that does not verify leaves no file
    // behind and the cycle ends at 0.
    if (!valid) {
        reportError(kYUpdaterBadSignature);
        return;
    }
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "writing to %s.", YUTF8OrEmpty(packagePath_));
    YSmartPtr<YFileManager> manager = YFileManager::defaultManager();
    if (!manager || manager->createFileAtPath(packagePath_, body) != 0) {
        reportError(kYUpdaterPackageNotWritten);
        return;
    }
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "written successfully.");
    state_ = 4;
    // With a controller the cycle waits in state 4 until applyUpdate is called.
    if (controller_) controller_->showReadyToInstall();
    else applyUpdate();
}

bool YUpdater::verifyUpdateSignature(const YData* package, const YString* signature, const YString* publicKey)
{
    return YUpdateSignature::verify(package, signature, publicKey);
}

void YUpdater::applyUpdate()
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "proceeding with update apply.");
    // Brings state_ back to 0 before the handlers run but keeps packagePath_, which they receive.
    // A handler may therefore start a new check or call reportInstallFailure.
    cancelAllOperations();
    if (!applyHandlers.isEmpty() && packagePath_) applyHandlers.call(packagePath_);
}

void YUpdater::skipVersion()
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "skipping new version: %d.", offer_.build());
    // The build is remembered through the controller only while an offer is open; evaluateItem
    // compares it in later silent checks.
    if (state_ == 2) {
        if (controller_) controller_->setSkippedVersion(offer_.build());
    } else {
        YLog(kYUpdaterTag, this, kYLogLevelDebug, "state mismatch (%d).", state_);
    }
    state_ = 0;
}

void YUpdater::cancelAllOperations()
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "canceled all operations.");
    queue_->cancelAll();
    // The queue tells no delegate about cancelled items, so no notice would bring the state back;
    // it has to be reset here.
    state_ = 0;
}

void YUpdater::reportInstallFailure()
{
    reportError(kYUpdaterInstallFailed);
}

// Notices of the queue ----------------------------------------------------------------------

void YUpdater::downloadProgress(YDownloadQueue*, YDownloadQueueItem* item)
{
    if (!item || item != packageItem_.get()) return;
    if (state_ != 3) {
        mismatch();
        return;
    }
    const double now = monotonicSeconds();
    // Passes at most one notice per half second: after one at 10.0 s, a notice at 10.3 is dropped
    // and one at 10.6 goes through. downloadUpdate sets the time to 0 so the first notice is not
    // held back by an earlier download.
    if (now - lastProgress_ <= 0.5) return;
    lastProgress_ = now;
    if (controller_)
        controller_->setProgress(static_cast<uint64_t>(item->byteCount()), static_cast<uint64_t>(item->contentLength()));
}

void YUpdater::downloadFinished(YDownloadQueue*, YDownloadQueueItem* item)
{
    if (!item) return;
    // Items are told apart by pointer, so a notice for an item whose slot has since been refilled
    // matches nothing and is ignored.
    if (item == feedItem_.get()) {
        feedReceived(item->data());
    } else if (item == notesItem_.get()) {
        notesReceived(item->data());
    } else if (item == packageItem_.get()) {
        packageReceived(item->data());
    }
}

void YUpdater::downloadFailed(YDownloadQueue*, YDownloadQueueItem* item, YResult)
{
    if (!item) return;
    if (item == feedItem_.get()) {
        appcastFetchFailed(kYUpdaterFeedDownloadFailed);
    } else if (item == notesItem_.get()) {
        // Lost notes do not end the offer, so state_ is left as it is, whereas a failed feed or
        // package ends the cycle.
        setChangelog("Release notes download failed.");
    } else if (item == packageItem_.get()) {
        if (state_ == 3) reportError(kYUpdaterPackageDownloadFailed);
        else mismatch();
    }
}

// Failures ----------------------------------------------------------------------------------

void YUpdater::appcastFetchFailed(int32_t code)
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "appcast fetch failed.");
    // Silent checks swallow the error here; reportError itself does not look at silent_, so a
    // caller that must stay quiet has to test it first.
    if (state_ != 1) YLog(kYUpdaterTag, this, kYLogLevelDebug, "state mismatch (%d).", state_);
    else if (!silent_) reportError(code);
    state_ = 0;
}

void YUpdater::reportError(int32_t code)
{
    YLog(kYUpdaterTag, this, kYLogLevelWarn, "updater error: %d.", code);
    // Reset before the controller is called, so a new check started from within showError is not
    // turned away as already running.
    state_ = 0;
    if (!controller_) return;
    controller_->showError(code);
    controller_->show();
}

void YUpdater::mismatch()
{
    YLog(kYUpdaterTag, this, kYLogLevelDebug, "state mismatch (%d).", state_);
    // Logged first, because the old state is lost with this line; afterwards a new check can
    // start.
    state_ = 0;
}
