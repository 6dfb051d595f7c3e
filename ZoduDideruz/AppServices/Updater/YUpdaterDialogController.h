#pragma once
// The logic of the updater's two windows behind the UI-controller interface: texts, window
// states, download sizes, the skipped build in the settings store, and which window is current.
// The windows themselves, making the application active and opening a page in the browser come
// from the user-interface layer through the three virtual makers below. Main thread only.
//
// This program does not replace itself: "Update" in the offer window opens the package's address
// in the browser and ends the update attempt.

#include "ZoduDideruz/AppServices/Updater/YUpdaterInfoWindow.h"
#include "ZoduDideruz/AppServices/Updater/YUpdaterStatusWindow.h"
#include "ZoduDideruz/AppServices/Updater/YUpdaterUIController.h"

class YUpdater;

class YUpdaterDialogController : public YUpdaterUIController {
    Y_DECLARE_CLASS_NAME()
public:
    YUpdaterDialogController();
    ~YUpdaterDialogController() override;
    void* cast(YClassName name) const override;

    // The updater the buttons act on (not retained: the updater holds this controller); the
    // shared one when none is set.
    void setUpdater(YUpdater* updater) { updater_ = updater; }

    void show() override;
    void appcastURLChanged() override {}
    void showError(int32_t code) override;
    void showChecking() override;
    void showUpToDate(const YString* version) override;
    void showDownloading() override;
    void setProgress(uint64_t received, uint64_t total) override;
    void showReadyToInstall() override;
    void showNewUpdate(const YString* newVersion, const YString* currentVersion) override;
    void setChangelog(const YString* text) override;
    void setSkippedVersion(int32_t build) override;
    int32_t skippedVersion() override;

    // From the status window.
    void statusAction(YUpdaterStatusAction action);
    void statusWindowWillClose();
    // From the offer window.
    void installAction();
    void remindLaterAction();
    void skipAction();
    void infoWindowWillClose();
    // A link in the release notes: one with a host opens in the browser; the notes stay.
    void linkActivated(const YString* url);

    // The status window's states: 0 checking, 1 downloading, 2 ready to update, above 4 a
    // notice with only "Close".
    void setStatusState(int32_t state);

protected:
    virtual YSmartPtr<YUpdaterStatusWindow> makeStatusWindow() = 0;
    virtual YSmartPtr<YUpdaterInfoWindow> makeInfoWindow() = 0;
    // Makes the application active, ignoring other applications.
    virtual void activate() = 0;
    virtual void openInBrowser(const YString* url) = 0;

private:
    YUpdater* updater() const;
    YSmartPtr<YString> applicationName() const;
    YUpdaterStatusWindow* statusWindow();
    YUpdaterInfoWindow* infoWindow();
    void bringForward(YUpdaterWindow* window);
    void setStatusTitle(const YString* title);
    void renderHint();

    YUpdater* updater_ = nullptr;
    YSmartPtr<YUpdaterStatusWindow> statusWindow_;
    YSmartPtr<YUpdaterInfoWindow> infoWindow_;
    YSmartPtr<YUpdaterWindow> currentWindow_;
    YSmartPtr<YString> currentVersion_;
    YSmartPtr<YString> newVersion_;
};
