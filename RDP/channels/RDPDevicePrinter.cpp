#include "RDP/channels/RDPDevicePrinter.h"

#include "RDP/channels/RDPDeviceManager.h"
#include "RDP/channels/RDPIRP.h"
#include "RDP/channels/RDPPrintJob.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

constexpr const char* kRDPDevicePrinterTag = "RDPDRChannel";
constexpr uint64_t kRDPDevicePrinterWriteBytes = 32;

void rdpDevicePrinterPutUTF16(std::vector<uint8_t>& out, const YString* text)
{
    for (uint64_t i = 0; text && i < text->length(); ++i) {
        const uint16_t unit = text->characterAtIndex(i);
        out.push_back(uint8_t(unit & 0xFF));
        out.push_back(uint8_t(unit >> 8));
    }
}

void rdpDevicePrinterPut32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

} // namespace

const YClassName RDPDevicePrinter::kClassName = "RDPDevicePrinter";

void RDPDevicePrinter::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, RDPDevice::kClassName, &RDPDevicePrinter::create,
                                                           10);
}

YObject* RDPDevicePrinter::create()
{
    return new RDPDevicePrinter();
}

RDPDevicePrinter::RDPDevicePrinter() = default;

RDPDevicePrinter::~RDPDevicePrinter()
{
    RDPDevice::stop();
}

void* RDPDevicePrinter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPDevice::cast(name);
}

void RDPDevicePrinter::setPrinter(RDPPrinter* printer)
{
    printer_ = YSmartPtr<RDPPrinter>(printer);
}

void RDPDevicePrinter::start()
{
    if (!printer_) return;
    setDeviceType(RDPDR_DTYP_PRINT);
    setName(YString::stringWithFormat("PRN%d", int(printer_->identifier())));
    YLog(kRDPDevicePrinterTag, this, kYLogLevelDebug, "Printer %s registered", YUTF8OrEmpty(printer_->name().get()));
    std::vector<uint8_t> driver, print;
    rdpDevicePrinterPutUTF16(driver, printer_->driverName().get());
    rdpDevicePrinterPutUTF16(print, printer_->name().get());
    std::vector<uint8_t>& data = mutableDeviceData();
    data.clear();
    rdpDevicePrinterPut32(data, printer_->isDefault() ? 0x2 : 0);
    rdpDevicePrinterPut32(data, 0); // CodePage
    rdpDevicePrinterPut32(data, 0); // PnPNameLen
    rdpDevicePrinterPut32(data, uint32_t(driver.size()));
    rdpDevicePrinterPut32(data, uint32_t(print.size()));
    rdpDevicePrinterPut32(data, 0); // CachedFieldsLen
    data.insert(data.end(), driver.begin(), driver.end());
    data.insert(data.end(), print.begin(), print.end());
    startThread("RDPDevicePrinter");
}

void RDPDevicePrinter::handleIRP(RDPIRP* irp)
{
    switch (irp->majorFunction) {
    case IRP_MJ_CREATE: createJob(irp); break;
    case IRP_MJ_CLOSE: closeJob(irp); break;
    case IRP_MJ_WRITE: writeJob(irp); break;
    case IRP_MJ_DEVICE_CONTROL: RDPIRPPut32(irp, 0); break;
    default:
        YLog(kRDPDevicePrinterTag, this, kYLogLevelWarn, "MajorFunction 0x%X not supported", irp->majorFunction);
        irp->ioStatus = STATUS_NOT_SUPPORTED;
        break;
    }
    irp->complete();
}

void RDPDevicePrinter::createJob(RDPIRP* irp)
{
    const uint32_t jobId = irp->manager()->nextIdentifier();
    if (!printer_->createJob(jobId)) {
        YLog(kRDPDevicePrinterTag, this, kYLogLevelWarn, "error creating print job.");
        irp->ioStatus = STATUS_PRINT_QUEUE_FULL;
        RDPIRPPut32(irp, 0);
        return;
    }
    YLog(kRDPDevicePrinterTag, this, kYLogLevelDebug, "printjob id: %d", int(jobId));
    RDPIRPPut32(irp, jobId);
}

void RDPDevicePrinter::closeJob(RDPIRP* irp)
{
    if (YSmartPtr<RDPPrintJob> job = printer_->jobForId(irp->fileId)) {
        job->close();
        printer_->releaseJob(job.get());
        YLog(kRDPDevicePrinterTag, this, kYLogLevelDebug, "printjob id %d closed.", int(irp->fileId));
    } else {
        YLog(kRDPDevicePrinterTag, this, kYLogLevelWarn, "printjob id %d not found.", int(irp->fileId));
        irp->ioStatus = STATUS_UNSUCCESSFUL;
    }
    RDPIRPPutZeros(irp, 4);
}

void RDPDevicePrinter::writeJob(RDPIRP* irp)
{
    wStream* in = irp->input();
    YSmartPtr<RDPPrintJob> job = printer_->jobForId(irp->fileId);
    uint32_t length = 0;
    bool ok = ws_has(in, kRDPDevicePrinterWriteBytes);
    if (ok) {
        length = ws_get_u32(in);
        ws_advance(in, 8 + 20); // Offset, padding
        ok = ws_has(in, length);
    }
    if (!job) YLog(kRDPDevicePrinterTag, this, kYLogLevelWarn, "printjob id %d not found.", int(irp->fileId));
    if (ok && job) ok = job->write(in->cursor, length);
    if (!ok || !job) {
        irp->ioStatus = STATUS_UNSUCCESSFUL;
        length = 0;
    } else {
        YLog(kRDPDevicePrinterTag, this, kYLogLevelDebug, "printjob id %d written %d bytes.", int(irp->fileId),
             int(length));
    }
    RDPIRPPut32(irp, length);
    RDPIRPPut8(irp, 0);
}
