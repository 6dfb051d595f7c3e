/*
 * Sends one raw document to a CUPS queue over a connection held in http_, which is the state the
 * methods share: null means no job is open. start connects, creates the job and begins the
 * document, undoing the earlier steps when a later one fails; write then streams bytes and close
 * finishes the document and disconnects. Nothing here locks, so calls on one object must not
 * overlap.
 */
#include "ZoduDideruz/SystemPrinters/YSystemPrinterJobMac.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName YSystemPrinterJobMac::kClassName = "YSystemPrinterJobMac";

namespace {

constexpr const char* kYSystemPrinterMacTag = "YSystemPrinterMac";

YObject* createYSystemPrinterJobMac()
{
    return new YSystemPrinterJobMac();
}

} // namespace

void YSystemPrinterJobMac::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YSystemPrinterJob::kClassName,
                                                           &createYSystemPrinterJobMac, 1);
}

YSystemPrinterJobMac::~YSystemPrinterJobMac()
{
    // Finishes a document still open on release; after a close or a failed start this does
    // nothing.
    close();
}

void* YSystemPrinterJobMac::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSystemPrinterJob::cast(name);
}

const char* YSystemPrinterJobMac::printer() const
{
    return YUTF8OrEmpty(printerName_.get());
}

YResult YSystemPrinterJobMac::start(const YString* title, const YString* printerName)
{
    // One job object carries one document; a second start would orphan the open one.
    if (http_) return kYResultFail;
    title_ = title ? YCast<YString>(title->copy()) : YString::string();
    // Copied because write and close come later, and close names the printer again to finish the
    // document.
    printerName_ = printerName ? YCast<YString>(printerName->copy()) : YString::string();
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                         kConnectMilliseconds, nullptr);
    if (!http_) {
        YLog(kYSystemPrinterMacTag, this, kYLogLevelWarn, "httpConnectEncrypt: %s", cupsLastErrorString());
        return kYResultFail;
    }
    const char* titleText = YUTF8OrEmpty(title_.get());
    jobId_ = cupsCreateJob(http_, printer(), titleText, 0, nullptr);
    if (jobId_ == 0) {
        YLog(kYSystemPrinterMacTag, this, kYLogLevelWarn, "cupsCreateJob: %s", cupsLastErrorString());
        // No job exists yet, so dropping the connection undoes everything.
        disconnect();
        return kYResultFail;
    }
    // A document the server did not take would swallow every write: the job fails here instead.
    if (cupsStartDocument(http_, printer(), jobId_, titleText, "application/octet-stream", 1) != HTTP_STATUS_CONTINUE) {
        // Logged before the cancel, whose own request would replace libcups' last error.
        YLog(kYSystemPrinterMacTag, this, kYLogLevelWarn, "cupsStartDocument: %s", cupsLastErrorString());
        // The job already exists on the server and would be left waiting for its document. The
        // cancel needs http_, so it comes before the disconnect; the final 0 cancels without
        // purging.
        cupsCancelJob2(http_, printer(), jobId_, 0);
        jobId_ = 0;
        disconnect();
        return kYResultFail;
    }
    return kYResultOK;
}

int32_t YSystemPrinterJobMac::write(const void* bytes, size_t length)
{
    YLog(kYSystemPrinterMacTag, this, kYLogLevelDebug, "writing data of %d size", static_cast<int>(length));
    // Without a connection of its own libcups would write to its default one.
    if (!http_ || (!bytes && length > 0)) return HTTP_STATUS_ERROR;
    return cupsWriteRequestData(http_, static_cast<const char*>(bytes), length);
}

void YSystemPrinterJobMac::close()
{
    if (!http_) return;
    YLog(kYSystemPrinterMacTag, this, kYLogLevelDebug, "closing");
    // IPP statuses 0 to 2 are successes, so a missing queue (0x0406) is logged. The connection is
    // closed either way.
    if (cupsFinishDocument(http_, printer()) > IPP_STATUS_OK_CONFLICTING)
        YLog(kYSystemPrinterMacTag, this, kYLogLevelWarn, "cupsFinishDocument: %s", cupsLastErrorString());
    jobId_ = 0;
    disconnect();
}

void YSystemPrinterJobMac::disconnect()
{
    httpClose(http_);
    // Makes later writes fail and a second close return early instead of using the freed
    // connection.
    http_ = nullptr;
}
