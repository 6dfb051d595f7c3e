#pragma once
// The print jobs a session delivers, one PDF document each: the viewer's half of remote
// printing. A job is read (title from the document's information), the local CUPS destinations
// are listed (never the product's own "Halvane_Printer"), and the presenter shows them in the
// print sheet; its answer prints the document on the chosen destination, opens it, or drops it.
// One job waits at a time; another that comes meanwhile is dropped. A document that is empty,
// larger than 64 MiB, not a PDF, unreadable or locked by a password is dropped without a sheet.
//
// "Open document" writes "HalvanePrintJob.pdf" into a folder of the user's own (0700, under
// $XDG_RUNTIME_DIR, else made fresh under the temporary folder), the file created anew for each
// job without following links, mode 0600. Log lines carry the tag "CocoaViewer". Main thread.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <functional>
#include <string>

class HVViewerPrintJobs : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint64_t kMaximumJobBytes = uint64_t(64) << 20;
    static constexpr const char* kOwnPrinter = "Halvane_Printer";
    static constexpr const char* kJobFileName = "HalvanePrintJob.pdf";
    // Sheet answers.
    static constexpr int64_t kPrintTo = 0;
    static constexpr int64_t kOpenPrintDialog = 1;
    static constexpr int64_t kOpenDocument = 2;

    // Shows the sheet: the printers' descriptions in order and the document's title (null
    // without one); the sheet's end calls print.
    using Presenter = std::function<void(YArray* printerNames, YString* title)>;
    // Opens a written file in the desktop's PDF application.
    using Opener = std::function<void(const YString* path)>;

    HVViewerPrintJobs();
    void* cast(YClassName name) const override;

    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
    void setOpener(Opener opener) { opener_ = std::move(opener); }

    // A job arrived (the document, or null).
    void receive(YData* document);
    // The sheet's answer; every answer ends the waiting job.
    void print(int64_t actionIndex, int64_t printerIndex);

    YData* waitingJob() const { return job_.get(); }
    YArray* printerIDs() const { return printerIDs_.get(); }

    // The document's "Title", control characters taken out; null when it has none.
    static YSmartPtr<YString> cleanTitle(const std::u16string& units);
    // The folder "Open document" writes into, made when missing; empty when none can be had.
    static std::string jobFolder();

private:
    // The title of a readable, unlocked PDF with pages; false otherwise.
    static bool readDocument(YData* document, YSmartPtr<YString>* title);
    // Destination names into printerIDs_, their descriptions into the answer.
    YSmartPtr<YMutableArray> collectPrinters();
    void printOnPrinter(int64_t printerIndex);
    void openDocument();
    YResult writeJobFile(const std::string& folder) const;

    YSmartPtr<YData> job_;
    YSmartPtr<YMutableArray> printerIDs_;
    Presenter presenter_;
    Opener opener_;
};
