#pragma once
// The updater's dialogs on Qt: the status window and the offer window as widgets, the
// application brought forward through Qt, and pages opened in the desktop's browser (xdg-open).
// Registered as the implementation of "YUpdaterUIController".

#include "ZoduDideruz/AppServices/Updater/YUpdaterDialogController.h"

class HVQtUpdaterStatusWindow;
class HVQtUpdaterInfoWindow;

class HVQtUpdaterDialogController : public YUpdaterDialogController {
    Y_DECLARE_CLASS_NAME()
public:
    HVQtUpdaterDialogController();
    void* cast(YClassName name) const override;
    static YObject* create();
    static void registerClass();

    // The windows made so far (null before their first use), for tests.
    HVQtUpdaterStatusWindow* statusWindowMade() const { return status_; }
    HVQtUpdaterInfoWindow* infoWindowMade() const { return info_; }

protected:
    YSmartPtr<YUpdaterStatusWindow> makeStatusWindow() override;
    YSmartPtr<YUpdaterInfoWindow> makeInfoWindow() override;
    void activate() override;
    void openInBrowser(const YString* url) override;

private:
    // Held by the base controller.
    HVQtUpdaterStatusWindow* status_ = nullptr;
    HVQtUpdaterInfoWindow* info_ = nullptr;
};
