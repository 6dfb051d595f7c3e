/*
 * Opens a CUPS job and its document for each print job the server starts, and hands the open
 * connection to the job object that takes the data. One job per printer is current at a time. Each
 * step that fails undoes the earlier ones and gives null.
 */
#include "RDP/channels/printers/RDPPrinterMac.h"

#include "RDP/channels/printers/RDPPrintJobMac.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cups/cups.h>

#include <ctime>
#include <cstdio>

namespace {

constexpr const char* kRDPPrinterMacTag = "RDPPrinterMac";
constexpr int kRDPPrinterMacConnectMilliseconds = 30000;

} // namespace

const YClassName RDPPrinterMac::kClassName = "RDPPrinterMac";

RDPPrinterMac::RDPPrinterMac(uint32_t identifier, const YString* name, bool isDefault)
    : RDPPrinter(identifier, name, isDefault)
{
}

// A job still open when the printer goes is cancelled with it (its destructor), never printed half.
RDPPrinterMac::~RDPPrinterMac() = default;

void* RDPPrinterMac::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPPrinter::cast(name);
}

YSmartPtr<RDPPrintJob> RDPPrinterMac::createJob(uint32_t jobId)
{
    YLog(kRDPPrinterMacTag, this, kYLogLevelDebug, "creating print job %d", int(jobId));
    // A job the server left unclosed is replaced: it is cancelled rather than printed half.
    if (YSmartPtr<RDPPrintJob> previous = currentJob_) {
        // Cleared before the new job is tried, so a failure below leaves the printer with no
        // current job.
        currentJob_ = nullptr;
        if (RDPPrintJobMac* mac = YCastPtr<RDPPrintJobMac>(previous.get())) mac->cancel();
    }
    // Connects in blocking mode, so the caller can wait here for up to 30 seconds when the CUPS
    // server does not answer.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                kRDPPrinterMacConnectMilliseconds, nullptr);
    if (!http) {
        YLog(kRDPPrinterMacTag, this, kYLogLevelWarn, "httpConnectEncrypt: %s", cupsLastErrorString());
        return nullptr;
    }
    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    // The title takes 18 characters of text and 14 digits, well within 64.
    char title[64];
    snprintf(title, sizeof title, "Halvane Print Job %04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    const char* printer = YUTF8OrEmpty(name().get());
    const int cupsJob = cupsCreateJob(http, printer, title, 0, nullptr);
    // CUPS numbers jobs from 1; 0 means that none was created.
    if (cupsJob == 0) {
        YLog(kRDPPrinterMacTag, this, kYLogLevelWarn, "cupsCreateJob: %s", cupsLastErrorString());
        httpClose(http);
        return nullptr;
    }
    if (cupsStartDocument(http, printer, cupsJob, title, "application/octet-stream", 1) != HTTP_STATUS_CONTINUE) {
        YLog(kRDPPrinterMacTag, this, kYLogLevelWarn, "cupsStartDocument: %s", cupsLastErrorString());
        // The job already exists in the queue without a document, so it is cancelled first, while
        // the connection is still open.
        cupsCancelJob2(http, printer, cupsJob, 0);
        httpClose(http);
        return nullptr;
    }
    // From here the connection and the CUPS job number go with the job object, which is why this
    // path has no httpClose.
    currentJob_ = YMake<RDPPrintJobMac>(jobId, this, http, cupsJob);
    return currentJob_;
}
