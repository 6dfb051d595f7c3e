/*
 * Streams one print job's data to CUPS over a connection the job owns from construction; finishing
 * or cancelling closes that connection and nulls http_, after which writes return false and
 * further closes or cancels do nothing.
 */
#include "RDP/channels/printers/RDPPrintJobMac.h"

#include "RDP/channels/RDPPrinter.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

constexpr const char* kRDPPrintJobMacTag = "RDPPrintJobMac";

} // namespace

const YClassName RDPPrintJobMac::kClassName = "RDPPrintJobMac";

RDPPrintJobMac::RDPPrintJobMac(uint32_t identifier, RDPPrinter* printer, http_t* http, int cupsJob)
    : RDPPrintJob(identifier, printer), http_(http), cupsJob_(cupsJob)
{
}

RDPPrintJobMac::~RDPPrintJobMac()
{
    // A connection still open here means the job was never finished, so it is withdrawn.
    if (http_) cancel();
}

void* RDPPrintJobMac::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPPrintJob::cast(name);
}

bool RDPPrintJobMac::write(const uint8_t* bytes, uint32_t length)
{
    YLog(kRDPPrintJobMacTag, this, kYLogLevelDebug, "writing data of %d size", int(length));
    if (!http_) return false;
    // Any other status fails the write but leaves the connection open for close() or cancel().
    return cupsWriteRequestData(http_, reinterpret_cast<const char*>(bytes), length) == HTTP_STATUS_CONTINUE;
}

void RDPPrintJobMac::close()
{
    YLog(kRDPPrintJobMacTag, this, kYLogLevelDebug, "closing");
    if (!http_) return;
    // Statuses 0 to 2 are successes; a failure is only logged, and the connection closes
    // regardless.
    if (cupsFinishDocument(http_, YUTF8OrEmpty(printer()->name().get())) > IPP_STATUS_OK_CONFLICTING)
        YLog(kRDPPrintJobMacTag, this, kYLogLevelWarn, "cupsFinishDocument: %s", cupsLastErrorString());
    cupsJob_ = 0;
    disconnect();
}

void RDPPrintJobMac::cancel()
{
    if (!http_) return;
    // CUPS takes job 0 as the destination's current job, so 0 must not get through.
    if (cupsJob_) cupsCancelJob2(http_, YUTF8OrEmpty(printer()->name().get()), cupsJob_, 0);
    cupsJob_ = 0;
    disconnect();
}

void RDPPrintJobMac::disconnect()
{
    httpClose(http_);
    http_ = nullptr;
}
