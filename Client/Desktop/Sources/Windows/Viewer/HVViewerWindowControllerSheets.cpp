// The two sheets of a session on its viewer window: the lock-message requester and the print
// sheet of a remote print job.

#include "Client/Desktop/Sources/Models/Controls/HVStringRequester.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerPrintSheetController.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

// Each method builds a sheet object, starts it on the viewer window and leaves the rest to a
// callback that gets the sheet's closing code. The callback logs the outcome, then passes the
// answer to the viewer or to the caller's completion.
const char* const kHVViewerWindowSheetsTag = "ViewerWindow";

} // namespace

void HVViewerWindowController::requestLockMessage()
{
    if (!window_) return;
    YSmartPtr<HVStringRequester> requester = HVStringRequester::lockMessageRequester();
    // Captured by the callback, this reference keeps the controller alive until the sheet has
    // answered.
    YSmartPtr<HVViewerWindowController> keep(this);
    // The callback holds the requester by plain pointer, so it adds no reference from the callback
    // back to its own sheet.
    HVStringRequester* asked = requester.get();
    requester->beginSheetForWindow(window_.get(), [this, keep, asked](int64_t code) {
        if (code != asked->okCode()) {
            YLog(kHVViewerWindowSheetsTag, this, kYLogLevelInfo, "requester: canceled.");
            if (viewer_) viewer_->cancelScreenLock();
            return;
        }
        YLog(kHVViewerWindowSheetsTag, this, kYLogLevelInfo, "requester: message ready.");
        // Despite its name, categoryName() yields the lock message typed into the sheet.
        YSmartPtr<YString> message = asked->categoryName();
        if (viewer_) viewer_->lockScreenWithMessage(message.get());
    });
}

void HVViewerWindowController::showPrintDialog(const YArray* printerNames, const YString* documentTitle,
                                               std::function<void(int64_t, int64_t)> completion)
{
    if (!window_) return;
    YSmartPtr<YMutableDictionary> properties = YMutableDictionary::dictionary();
    // A null list becomes an empty array, so the sheet treats both alike: printing is off and OK
    // answers (2, 0), open the document.
    properties->setObjectForKey(printerNames ? const_cast<YArray*>(printerNames) : YArray::array().get(),
                                YStr("printerNames").get());
    // Only a null title is replaced; an empty one is passed on as it is.
    properties->setObjectForKey(documentTitle ? const_cast<YString*>(documentTitle) : YStr("???").get(),
                                YStr("documentTitle").get());
    YSmartPtr<HVViewerPrintSheetController> sheet = YMake<HVViewerPrintSheetController>(properties.get());
    YSmartPtr<HVViewerWindowController> keep(this);
    HVViewerPrintSheetController* shown = sheet.get();
    sheet->beginSheetForWindow(window_.get(), [this, keep, shown, completion = std::move(completion)](int64_t code) {
        if (code != HVViewerPrintSheetController::kReturnOK) {
            YLog(kHVViewerWindowSheetsTag, this, kYLogLevelInfo, "print sheet: canceled.");
            // Zero is a valid action and a valid printer index, so cancelling needs negative
            // values.
            if (completion) completion(-1, -1);
            return;
        }
        YLog(kHVViewerWindowSheetsTag, this, kYLogLevelInfo, "print sheet: ok.");
        // Both values are read when the sheet ends: OK with the first of two printers left
        // selected gives (0, 0).
        if (completion) completion(shown->actionIndex(), shown->printerIndex());
    });
}
