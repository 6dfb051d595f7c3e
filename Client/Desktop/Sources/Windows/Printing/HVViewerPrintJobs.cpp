/*
 * Takes one PDF from arrival to answer, with job_ and printerIDs_ carrying the state between the
 * two. receive stores the document, has poppler check it and read its title, has CUPS list the
 * queues, and hands descriptions and title to the presenter. The presenter's side must answer
 * through print, because receive turns further documents away while job_ is set. print works on
 * the stored job before it returns, either sending it to CUPS or writing it to a file for the
 * opener, and then clears both members whatever the outcome.
 */
#include "Client/Desktop/Sources/Windows/Printing/HVViewerPrintJobs.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "RizuDuvadudova/YSystemDirectories.h"

#include <cups/cups.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>

const YClassName HVViewerPrintJobs::kClassName = "HVViewerPrintJobs";

namespace {

const char* const kHVViewerPrintJobsTag = "CocoaViewer";

// poppler's own complaints about a broken document would go to standard error.
void quietPoppler(const std::string&, void*) {}

std::string utf8Of(const YString* text)
{
    // Null text, or text without UTF-8, becomes an empty string, since a std::string must not be
    // built from a null pointer.
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 ? utf8 : "";
}

// A folder of this user's alone: a real directory (no link), owned by the user, 0700.
bool isPrivateFolder(const std::string& path)
{
    struct stat info {};
    // lstat looks at the entry itself, so a link to a directory fails S_ISDIR here, where stat
    // would have followed it.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) return false;
    // Any group or other bit counts: 0755 & 077 is 055, so the mode is narrowed to 0700, and a
    // failed chmod refuses the folder.
    return (info.st_mode & 077) == 0 || chmod(path.c_str(), 0700) == 0;
}

std::string runtimeJobFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative value would make the folder depend on the current directory, so it counts as
    // unset.
    if (!runtime || runtime[0] != '/') return "";
    const std::string folder = std::string(runtime) + "/Halvane";
    // EEXIST is the normal case from the second job on. Since it also covers an entry made by
    // someone else, the check below decides.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return "";
    return isPrivateFolder(folder) ? folder : "";
}

// Made once a process under the temporary folder, with a name nobody else can have taken.
std::string temporaryJobFolder()
{
    static std::mutex mutex;
    static std::string made;
    std::lock_guard<std::mutex> lock(mutex);
    // The remembered folder is checked again on each call; if it was removed or changed hands, a
    // new one is made.
    if (!made.empty() && isPrivateFolder(made)) return made;
    YSmartPtr<YSystemDirectories> directories = YSystemDirectories::instance();
    std::string base = directories ? utf8Of(directories->temporaryDirectory().get()) : "";
    if (base.empty()) base = "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/Halvane-XXXXXX";
    // mkdtemp replaces the six X's inside pattern and creates the directory with mode 0700. A
    // failure leaves made empty, so the next call tries again.
    made = mkdtemp(pattern.data()) ? pattern : "";
    return made;
}

} // namespace

HVViewerPrintJobs::HVViewerPrintJobs()
{
    // The error function is global to poppler, so this holds for all its use in the process, not
    // just for this object.
    poppler::set_debug_error_function(quietPoppler, nullptr);
}

void* HVViewerPrintJobs::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// --- Receiving.

void HVViewerPrintJobs::receive(YData* document)
{
    const uint64_t length = document ? document->length() : 0;
    YLog(kHVViewerPrintJobsTag, this, kYLogLevelDebug, "got printer data: %llu bytes.", (unsigned long long)length);
    if (!length) return;
    if (job_) {
        YLog(kHVViewerPrintJobsTag, this, kYLogLevelDebug, "previous print job is not handled yet, ignoring.");
        return;
    }
    // Held from here on, so each later way out that drops the document must reset job_, or every
    // following job would be ignored as a second one.
    job_ = document;
    // Must come before readDocument, which narrows the length to int: the limit of 67108864 bytes
    // fits, a length above 2147483647 would not.
    if (length > kMaximumJobBytes) {
        YLog(kHVViewerPrintJobsTag, this, kYLogLevelWarn, "CGDataProviderCreateWithCFData error.");
        job_ = nullptr;
        return;
    }
    YSmartPtr<YString> title;
    if (!readDocument(document, &title)) {
        YLog(kHVViewerPrintJobsTag, this, kYLogLevelWarn, "CGPDFDocumentCreateWithProvider error.");
        job_ = nullptr;
        return;
    }
    YSmartPtr<YMutableArray> names = collectPrinters();
    if (presenter_) {
        // Nothing touches the members after this call, so a presenter may answer through print
        // before it returns.
        presenter_(names.get(), title.get());
        return;
    }
    YLog(kHVViewerPrintJobsTag, this, kYLogLevelWarn, "no print sheet, print job dropped.");
    job_ = nullptr;
    printerIDs_ = nullptr;
}

bool HVViewerPrintJobs::readDocument(YData* document, YSmartPtr<YString>* title)
{
    // poppler reads from the caller's bytes without copying them, so document has to outlive pdf;
    // job_ holds it meanwhile.
    std::unique_ptr<poppler::document> pdf(poppler::document::load_from_raw_data(
        static_cast<const char*>(document->bytes()), int(document->length())));
    if (!pdf || pdf->is_locked() || pdf->pages() <= 0) return false;
    const poppler::ustring units = pdf->info_key("Title");
    *title = cleanTitle(std::u16string(units.begin(), units.end()));
    return true;
}

YSmartPtr<YString> HVViewerPrintJobs::cleanTitle(const std::u16string& units)
{
    std::u16string kept;
    bool space = false;
    for (char16_t unit : units) {
        // Line breaks, tabs and other controls become one space between words.
        const bool control = unit < 0x20 || (unit >= 0x7F && unit < 0xA0) || unit == 0x2028 || unit == 0x2029;
        if (control || unit == u' ') {
            // A space is only noted here and written before the next kept character. Leading and
            // trailing ones therefore vanish and a run shrinks to one: "Line\r\nbreak" becomes
            // "Line break".
            space = !kept.empty();
            continue;
        }
        if (space) kept.push_back(u' ');
        space = false;
        kept.push_back(unit);
    }
    if (kept.empty()) return nullptr;
    return YString::stringWithCharacters(reinterpret_cast<const YUniChar*>(kept.data()), kept.size());
}

YSmartPtr<YMutableArray> HVViewerPrintJobs::collectPrinters()
{
    YSmartPtr<YMutableArray> names = YMutableArray::array();
    // A new list each time, filled in step with names: row i of the sheet is the queue at index i
    // here, which is how printOnPrinter reads the answer.
    printerIDs_ = YMutableArray::array();
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Having no queue and failing to reach CUPS both end here. The sheet still appears with an
    // empty list, as the document can be opened without a printer.
    if (count <= 0 || !dests) {
        YLog(kHVViewerPrintJobsTag, this, kYLogLevelWarn, "PMCreateSession error: %d (or no printerList if 0).",
             int(cupsLastError() == IPP_STATUS_OK ? 0 : cupsLastError()));
        cupsFreeDests(count, dests);
        return names;
    }
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        // An instance is a second set of saved options for the same queue, so skipping it lists
        // each queue once.
        if (dest.instance || !dest.name || std::string(dest.name) == kOwnPrinter) continue;
        const char* info = cupsGetOption("printer-info", dest.num_options, dest.options);
        YSmartPtr<YString> name = YString::stringWithUTF8String(info && *info ? info : dest.name);
        YSmartPtr<YString> identifier = YString::stringWithUTF8String(dest.name);
        // Both strings are checked before either is added; adding only one would shift all later
        // rows against their queue names.
        if (!name || !identifier) continue;
        names->addObject(name.get());
        printerIDs_->addObject(identifier.get());
    }
    cupsFreeDests(count, dests);
    return names;
}

// --- Answering.

void HVViewerPrintJobs::print(int64_t actionIndex, int64_t printerIndex)
{
    if (actionIndex == kPrintTo) {
        YLogAction(kHVViewerPrintJobsTag, this, "print, printerIndex: %d.", int(printerIndex));
        printOnPrinter(printerIndex);
    } else if (actionIndex == kOpenPrintDialog) {
        YLogAction(kHVViewerPrintJobsTag, this, "open print dialog.");
    } else if (actionIndex == kOpenDocument) {
        YLogAction(kHVViewerPrintJobsTag, this, "save.");
        openDocument();
    } else {
        YLogAction(kHVViewerPrintJobsTag, this, "cancel.");
    }
    // Cleared last, because the branches above read both members, and on every path, so that a
    // failed print or an unknown index also lets the next job in.
    job_ = nullptr;
    printerIDs_ = nullptr;
}

void HVViewerPrintJobs::printOnPrinter(int64_t printerIndex)
{
    YString* identifier = nullptr;
    // The negative test comes before the cast to unsigned. An index past the end or a missing list
    // leaves identifier null, which is reported below.
    if (printerIDs_ && printerIndex >= 0 && uint64_t(printerIndex) < printerIDs_->count())
        identifier = YCastPtr<YString>(printerIDs_->objectAtIndex(uint64_t(printerIndex)));
    YLog(kHVViewerPrintJobsTag, this, kYLogLevelInfo, "printing, printerID: [%s]. ",
         identifier ? identifier->UTF8String() : "NULL");
    if (!identifier || !job_) {
        YLog(kHVViewerPrintJobsTag, this, kYLogLevelWarn, "bad printerID.");
        return;
    }
    const std::string printer = utf8Of(identifier);
    // The queue may have gone while the sheet was open, so it is looked up again; the result
    // serves only as proof that it exists.
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printer.c_str(), nullptr);
    if (!dest) {
        YLog(kHVViewerPrintJobsTag, this, kYLogLevelWarn, "no printer for printerID: [%s].", printer.c_str());
        return;
    }
    cupsFreeDests(1, dest);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), kJobFileName, 0, nullptr);
    bool done = job > 0 &&
                cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), job, kJobFileName, CUPS_FORMAT_PDF, 1) ==
                    HTTP_STATUS_CONTINUE &&
                cupsWriteRequestData(CUPS_HTTP_DEFAULT, static_cast<const char*>(job_->bytes()), size_t(job_->length())) ==
                    HTTP_STATUS_CONTINUE;
    // The call stands before "&& done" so that it runs even after a failed write: a started
    // request has to be finished before the connection takes another, such as the cancel below.
    if (job > 0) done = cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str()) == IPP_STATUS_OK && done;
    if (!done) {
        YLog(kHVViewerPrintJobsTag, this, kYLogLevelWarn, "PMPrinterPrintWithProvider error: %d.", int(cupsLastError()));
        // Without this, a job that was created but not completely sent would stay in the queue.
        if (job > 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
        return;
    }
    // CUPS has accepted the whole document at this point; the printer itself may still be working
    // on it.
    YLog(kHVViewerPrintJobsTag, this, kYLogLevelDebug, "printing done.");
}

std::string HVViewerPrintJobs::jobFolder()
{
    std::string folder = runtimeJobFolder();
    return folder.empty() ? temporaryJobFolder() : folder;
}

void HVViewerPrintJobs::openDocument()
{
    const std::string folder = jobFolder();
    const std::string path = folder.empty() ? std::string(kJobFileName) : folder + "/" + kJobFileName;
    YLog(kHVViewerPrintJobsTag, this, kYLogLevelDebug, "saving print job: [%s].", path.c_str());
    const YResult result = folder.empty() || !job_ ? kYResultNotFound : writeJobFile(folder);
    if (result != kYResultOK) {
        YLog(kHVViewerPrintJobsTag, this, kYLogLevelWarn, "print job save error: %s (%d).", YResultMessage(result),
             int(result));
        return;
    }
    if (opener_) opener_(YStr(path.c_str()).get());
}

YResult HVViewerPrintJobs::writeJobFile(const std::string& folder) const
{
    // The calls below name the file relative to this descriptor, so they act on the directory
    // opened here even if the path comes to mean another one.
    const int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (directory < 0) return YResultPosix::lastError();
    // The last job's file goes first, so the new one is made afresh and never through a link.
    if (unlinkat(directory, kJobFileName, 0) != 0 && errno != ENOENT) {
        // Read before close, which may overwrite errno.
        const YResult result = YResultPosix::lastError();
        close(directory);
        return result;
    }
    // O_EXCL makes the open fail if anything, even a dangling link, has taken the name since the
    // unlink.
    const int file = openat(directory, kJobFileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    YResult result = file < 0 ? YResultPosix::lastError() : kYResultOK;
    close(directory);
    const char* bytes = static_cast<const char*>(job_->bytes());
    // write may take fewer bytes than asked, so the loop goes on from written. It is skipped
    // altogether when the open failed and file is -1.
    for (uint64_t written = 0; result == kYResultOK && written < job_->length();) {
        const ssize_t n = write(file, bytes + written, size_t(job_->length() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) result = YResultPosix::lastError();
        else written += uint64_t(n);
    }
    // Some file systems report a failed write only at close, so that counts as well, unless an
    // earlier error is already kept.
    if (file >= 0 && close(file) != 0 && result == kYResultOK) result = YResultPosix::lastError();
    return result;
}
