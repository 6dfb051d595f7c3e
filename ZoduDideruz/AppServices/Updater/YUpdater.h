#pragma once
// Keeps the application up to date: fetches the update feed on a timer (silent checks) or on the
// user's request (interactive ones), offers a build newer than the running one with its release
// notes, downloads the package, checks its DSA signature, stores it in the application's data
// folder and hands its path to the install handlers. Everything the user sees goes through the
// UI controller (the class factory's shared "YUpdaterUIController", when there is one).
//
// States: 0 idle, 1 fetching the feed, 2 offering a newer version, 3 downloading the package,
// 4 package stored and ready. A notice that arrives in a state it does not belong to logs
// "state mismatch (%d)." and returns to 0. Main thread only.

#include "ZoduDideruz/AppServices/Updater/YDownloadQueue.h"
#include "ZoduDideruz/AppServices/Updater/YUpdaterFeedQuery.h"
#include "ZoduDideruz/AppServices/Updater/YUpdaterOffer.h"
#include "ZoduDideruz/AppServices/Updater/YUpdaterSchedule.h"
#include "ZoduDideruz/AppServices/Updater/YUpdaterUIController.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YTimer.h"

// Error codes shown to the user.
inline constexpr int32_t kYUpdaterFeedDownloadFailed = 2000;
inline constexpr int32_t kYUpdaterMissingAttribute = 2003;
inline constexpr int32_t kYUpdaterPackageDownloadFailed = 2004;
inline constexpr int32_t kYUpdaterPackageNotWritten = 2005;
inline constexpr int32_t kYUpdaterBadSignature = 2006;
inline constexpr int32_t kYUpdaterInstallFailed = 2007;
// The feed's own address, or the package address it names, is not an https URL.
inline constexpr int32_t kYUpdaterInsecureAddress = 2008;

// The largest feed or release-notes body read.
inline constexpr uint64_t kYUpdaterMaxTextBody = 4u << 20;

class YUpdater : public YObject, public MDownloadQueueDelegate {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // The UI controller is the class factory's, when one is registered.
    YUpdater();
    explicit YUpdater(YUpdaterUIController* controller);
    ~YUpdater() override;
    void* cast(YClassName name) const override;

    static void registerClass();
    static YSmartPtr<YUpdater> sharedUpdater();

    void setAutoCheck(bool on);
    bool autoCheck() const { return autoCheck_; }
    // Never below 30 seconds; the pending timer keeps its time.
    void setCheckInterval(double seconds);
    double checkInterval() const { return schedule_.checkInterval(); }
    void setAppcastURL(const YString* address);
    YSmartPtr<YString> appcastURL() const { return appcastURL_; }
    // The folder under the user's data folder that packages are stored in.
    void setDownloadFolderName(const YString* name) { downloadFolderName_ = const_cast<YString*>(name); }
    void setApplicationInfo(const YString* name, const YString* version, int32_t build);
    void setSystemInfo(const YString* text);
    void setDarkAppearance(bool dark);
    // Whether the feed requests carry the dark flag ("f" = "dark").
    bool darkAppearance() const;
    // The key packages are checked against: the build's own unless replaced.
    void setPublicKey(const YString* pem) { publicKey_ = const_cast<YString*>(pem); }

    void checkForUpdates(bool silent);
    // The user took the offer (state 2 only): downloads the package.
    void downloadUpdate();
    // The user chose to install the stored package: the install handlers get its path.
    void applyUpdate();
    void skipVersion();
    // Stops every download and returns to idle; the check timer keeps running.
    void cancelAllOperations();
    void reportInstallFailure();

    // Each handler receives the stored package's path.
    YCallback<YString*> applyHandlers;

    static bool verifyUpdateSignature(const YData* package, const YString* signature, const YString* publicKey);
    // The stored name of a package address: its last path component when that is a plain name
    // (letters, digits, ".", "-", "_", not starting with "."), else "update".
    static YSmartPtr<YString> packageFileName(const YString* address);

    int32_t state() const { return state_; }
    YSmartPtr<YString> applicationName() const { return feedQuery_.applicationName(); }
    YSmartPtr<YString> currentVersion() const { return feedQuery_.currentVersion(); }
    YSmartPtr<YString> packageAddress() const { return offer_.packageAddress(); }
    YSmartPtr<YString> packagePath() const { return packagePath_; }
    YSmartPtr<YString> releaseNotes() const { return offer_.releaseNotes(); }
    // Bytes of the package received so far.
    int64_t packageBytes() const { return packageItem_ ? packageItem_->byteCount() : 0; }
    YSmartPtr<YUpdaterUIController> controller() const { return controller_; }

    void downloadProgress(YDownloadQueue* queue, YDownloadQueueItem* item) override;
    void downloadFinished(YDownloadQueue* queue, YDownloadQueueItem* item) override;
    void downloadFailed(YDownloadQueue* queue, YDownloadQueueItem* item, YResult code) override;

private:
    void scheduleFirstCheck();
    void scheduleNextCheck();
    void armTimer(double seconds, void (YUpdater::*fired)(YTimer*));
    void firstCheckFired(YTimer* timer);
    void checkTimerFired(YTimer* timer);

    void queueText(const YString* address, YSmartPtr<YDownloadQueueItem>& slot);
    void feedReceived(const YData* body);
    void evaluateItem(const YDictionary* item);
    // The enclosure's package attributes, false (with 2003 reported) when one is missing.
    bool takePackageAttributes(const YDictionary* enclosure);
    void notesReceived(const YData* body);
    void packageReceived(const YData* body);
    // The package's path in the data folder, null when that folder cannot be had.
    YSmartPtr<YString> packageDestination() const;
    void appcastFetchFailed(int32_t code);
    void reportError(int32_t code);
    void mismatch();
    void setChangelog(const char* text);

    YUpdaterSchedule schedule_;
    bool autoCheck_ = false;
    bool silent_ = false;
    int32_t state_ = 0;
    YSmartPtr<YDownloadQueue> queue_;
    YSmartPtr<YDownloadQueueItem> feedItem_;
    YSmartPtr<YDownloadQueueItem> notesItem_;
    YUpdaterOffer offer_;
    YSmartPtr<YDownloadQueueItem> packageItem_;
    YSmartPtr<YString> packagePath_;
    // Monotonic seconds of the last progress report.
    double lastProgress_ = 0;
    YSmartPtr<YUpdaterUIController> controller_;
    YSmartPtr<YString> downloadFolderName_;
    YSmartPtr<YString> appcastURL_;
    YUpdaterFeedQuery feedQuery_;
    YSmartPtr<YString> publicKey_;
};
