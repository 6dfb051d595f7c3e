/*
 * Turns a device request read from the channel into an object that carries both the parsed fields
 * and a half-built reply. fromRequest reads the request and lays down the reply header, handlers
 * append their fields through the RDPIRPPut functions, and complete fills in the status and sends.
 * Either complete or discard ends the request and releases both streams, so input and output must
 * not be used afterwards.
 */
#include "RDP/channels/RDPIRP.h"

#include "RDP/channels/RDPDevice.h"
#include "RDP/channels/RDPDeviceManager.h"
#include "RDP/channels/RDPSVCPlugin.h"

#include "RizuDuvadudova/YLog.h"

namespace {

constexpr const char* kRDPIRPTag = "RDPIRP";
constexpr uint64_t kRDPIRPFixedBytes = 16; // FileId, CompletionId, MajorFunction, MinorFunction
constexpr uint64_t kRDPIRPReplyStart = 256;
constexpr uint64_t kRDPIRPHeaderBytes = 16;

} // namespace

const YClassName RDPIRP::kClassName = "RDPIRP";

YSmartPtr<RDPIRP> RDPIRP::fromRequest(RDPDeviceManager* manager, RDPDevice* device, YSmartPtr<wStream> request)
{
    // Checked once for all four 32-bit reads below: 4 x 4 = 16 bytes.
    if (!ws_has(request.get(), kRDPIRPFixedBytes)) return nullptr;
    YSmartPtr<RDPIRP> irp = YMake<RDPIRP>();
    irp->manager_ = manager;
    irp->device_ = device;
    irp->deviceId = device->deviceId();
    irp->fileId = ws_get_u32(request.get());
    irp->completionId = ws_get_u32(request.get());
    irp->majorFunction = ws_get_u32(request.get());
    irp->minorFunction = ws_get_u32(request.get());
    irp->request_ = std::move(request);
    irp->reply_ = YMake<wStream>();
    if (!irp->reply_->initWithCapacity(kRDPIRPReplyStart)) return nullptr;
    wStream* out = irp->reply_.get();
    ws_put_u16(out, RDPDR_CTYP_CORE);
    ws_put_u16(out, PAKID_CORE_DEVICE_IOCOMPLETION);
    ws_put_u32(out, irp->deviceId);
    ws_put_u32(out, irp->completionId);
    // Holds the place of IoStatus at offset 12 (2 + 2 + 4 + 4), as the status is known only once
    // the handler is done.
    ws_put_u32(out, 0);
    YLog(kRDPIRPTag, irp.get(), kYLogLevelDebug, "DeviceId %d FileId %d CompletionId %d MajorFunction 0x%X MinorFunction 0x%x",
         int(irp->deviceId), int(irp->fileId), int(irp->completionId), irp->majorFunction, irp->minorFunction);
    return irp;
}

RDPIRP::~RDPIRP() = default;

void* RDPIRP::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void RDPIRP::complete()
{
    // A second call, or one after discard, must stop here because reply_ is already null.
    if (finished_) return;
    finished_ = true;
    const uint64_t end = ws_position(reply_.get());
    ws_move_to(reply_.get(), kRDPIRPHeaderBytes - 4);
    ws_put_u32(reply_.get(), ioStatus);
    // The send takes the bytes up to the position, so it has to go back behind the handler's
    // fields. With 4 bytes of fields the position goes 20, 12, 16 and back to 20; left at 16, the
    // fields would be cut off.
    ws_move_to(reply_.get(), end);
    if (RDPSVCPlugin* plugin = manager_ ? manager_->plugin() : nullptr) svc_plugin_send(plugin, reply_);
    reply_ = nullptr;
    request_ = nullptr;
}

void RDPIRP::discard()
{
    finished_ = true;
    reply_ = nullptr;
    request_ = nullptr;
}

void RDPIRPPut8(RDPIRP* irp, uint8_t value)
{
    if (irp->reserve(1)) ws_put_u8(irp->output(), value);
}

void RDPIRPPut32(RDPIRP* irp, uint32_t value)
{
    if (irp->reserve(4)) ws_put_u32(irp->output(), value);
}

void RDPIRPPut64(RDPIRP* irp, uint64_t value)
{
    if (irp->reserve(8)) ws_put_u64(irp->output(), value);
}

void RDPIRPPutZeros(RDPIRP* irp, uint64_t count)
{
    if (irp->reserve(count)) ws_put_zeros(irp->output(), count);
}

void RDPIRPPutBytes(RDPIRP* irp, const void* bytes, uint64_t count)
{
    // An empty block returns before bytes is touched, so the pointer does not matter when count is
    // 0.
    if (count && irp->reserve(count)) ws_put_bytes(irp->output(), bytes, count);
}
