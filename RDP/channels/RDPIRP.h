#pragma once
// One Device I/O Request of the "rdpdr" channel with its reply. The reply already holds the
// Device I/O Response header (component, packetId, DeviceId, CompletionId and room for IoStatus);
// a handler writes its own fields behind it and completes, which sends it through the channel's
// plugin. A request that must stay unanswered is discarded.

#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class RDPDevice;
class RDPDeviceManager;

inline constexpr uint16_t RDPDR_CTYP_CORE = 0x4472;
inline constexpr uint16_t RDPDR_CTYP_PRN = 0x5052;
inline constexpr uint16_t PAKID_CORE_DEVICE_IOCOMPLETION = 0x4943;

inline constexpr uint32_t STATUS_SUCCESS = 0x00000000;
inline constexpr uint32_t STATUS_NO_MORE_FILES = 0x80000006;
inline constexpr uint32_t STATUS_DEVICE_BUSY = 0x80000011;
inline constexpr uint32_t STATUS_UNSUCCESSFUL = 0xC0000001;
inline constexpr uint32_t STATUS_NO_SUCH_FILE = 0xC000000F;
inline constexpr uint32_t STATUS_ACCESS_DENIED = 0xC0000022;
inline constexpr uint32_t STATUS_OBJECT_NAME_COLLISION = 0xC0000035;
inline constexpr uint32_t STATUS_FILE_IS_A_DIRECTORY = 0xC00000BA;
inline constexpr uint32_t STATUS_NOT_SUPPORTED = 0xC00000BB;
inline constexpr uint32_t STATUS_PRINT_QUEUE_FULL = 0xC00000C6;

inline constexpr uint32_t IRP_MJ_CREATE = 0x00;
inline constexpr uint32_t IRP_MJ_CLOSE = 0x02;
inline constexpr uint32_t IRP_MJ_READ = 0x03;
inline constexpr uint32_t IRP_MJ_WRITE = 0x04;
inline constexpr uint32_t IRP_MJ_QUERY_INFORMATION = 0x05;
inline constexpr uint32_t IRP_MJ_SET_INFORMATION = 0x06;
inline constexpr uint32_t IRP_MJ_QUERY_VOLUME_INFORMATION = 0x0A;
inline constexpr uint32_t IRP_MJ_DIRECTORY_CONTROL = 0x0C;
inline constexpr uint32_t IRP_MJ_DEVICE_CONTROL = 0x0E;
inline constexpr uint32_t IRP_MJ_LOCK_CONTROL = 0x11;
inline constexpr uint32_t IRP_MN_QUERY_DIRECTORY = 0x01;
inline constexpr uint32_t IRP_MN_NOTIFY_CHANGE_DIRECTORY = 0x02;

class RDPIRP : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The request's fixed fields follow the header's DeviceId at the stream's position; null when
    // the stream is too short for them (nothing could be answered then).
    static YSmartPtr<RDPIRP> fromRequest(RDPDeviceManager* manager, RDPDevice* device, YSmartPtr<wStream> request);

    ~RDPIRP() override;
    void* cast(YClassName name) const override;

    // Writes IoStatus into the reply and sends it through the manager's plugin.
    void complete();
    // Drops the request without a reply.
    void discard();

    // The request, positioned behind MinorFunction, and the reply, positioned behind the header.
    wStream* input() const { return request_.get(); }
    wStream* output() const { return reply_.get(); }
    // Room for count more bytes of reply (the reply grows as written).
    bool reserve(uint64_t count) { return reply_->ensureRemainingCapacity(count); }

    RDPDevice* device() const { return device_; }
    RDPDeviceManager* manager() const { return manager_; }

    uint32_t deviceId = 0;
    uint32_t fileId = 0;
    uint32_t completionId = 0;
    uint32_t majorFunction = 0;
    uint32_t minorFunction = 0;
    uint32_t ioStatus = STATUS_SUCCESS;

    RDPIRP() = default;

private:
    RDPDeviceManager* manager_ = nullptr; // the manager outlives its devices' requests
    RDPDevice* device_ = nullptr;
    YSmartPtr<wStream> request_;
    YSmartPtr<wStream> reply_;
    bool finished_ = false;
};

// Little-endian writers of the reply fields, each after making room.
void RDPIRPPut8(RDPIRP* irp, uint8_t value);
void RDPIRPPut32(RDPIRP* irp, uint32_t value);
void RDPIRPPut64(RDPIRP* irp, uint64_t value);
void RDPIRPPutZeros(RDPIRP* irp, uint64_t count);
void RDPIRPPutBytes(RDPIRP* irp, const void* bytes, uint64_t count);
