#pragma once
// The base of every redirected device of the "rdpdr" channel (a drive, a printer). A device owns
// an identifier, a type, the name its PreferredDosName comes from and the bytes announced as its
// DeviceData. Each device answers its requests on a thread of its own: the channel queues them
// here and the thread hands them one at a time, in arrival order, to the subclass.

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YThread.h"

#include <cstdint>
#include <deque>
#include <vector>

class RDPIRP;

inline constexpr uint32_t RDPDR_DTYP_PRINT = 0x00000004;
inline constexpr uint32_t RDPDR_DTYP_FILESYSTEM = 0x00000008;
inline constexpr uint32_t RDPDR_DTYP_SMARTCARD = 0x00000020;

class RDPDevice : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    ~RDPDevice() override;
    void* cast(YClassName name) const override;

    // Builds the device data and starts the device's thread.
    virtual void start() = 0;
    // Cancels and joins the thread; requests still queued are dropped without replies.
    virtual void stop();
    // Hands over one request; the device completes it later on its own thread.
    virtual void queueIRP(YSmartPtr<RDPIRP> irp);

    uint32_t deviceId() const { return deviceId_; }
    void setDeviceId(uint32_t identifier) { deviceId_ = identifier; }
    uint32_t deviceType() const { return deviceType_; }
    YSmartPtr<YString> name() const { return name_; }
    const std::vector<uint8_t>& deviceData() const { return deviceData_; }
    // The 8 bytes announced as PreferredDosName: the name's first 8 bytes, zero-padded, each byte
    // with its top bit set replaced by "_".
    void preferredDosName(uint8_t out[8]) const;

protected:
    RDPDevice() = default;

    // One request, on the device's thread; the subclass completes or discards it.
    virtual void handleIRP(RDPIRP* irp) = 0;
    // Starts the request thread under the given name.
    void startThread(const char* threadName);

    void setDeviceType(uint32_t type) { deviceType_ = type; }
    void setName(YSmartPtr<YString> name) { name_ = std::move(name); }
    std::vector<uint8_t>& mutableDeviceData() { return deviceData_; }

private:
    void threadBody();
    YSmartPtr<RDPIRP> takeIRP(YThread* self);

    uint32_t deviceId_ = 0;
    uint32_t deviceType_ = 0;
    YSmartPtr<YString> name_;
    std::vector<uint8_t> deviceData_;

    mutable YMutexInline queueMutex_;
    YConditionInline queueCondition_;
    std::deque<YSmartPtr<RDPIRP>> queue_;
    bool accepting_ = false;
    YSmartPtr<YThread> thread_;
};

// The bytes of the text in ASCII with every byte whose top bit is set replaced by "_".
std::vector<uint8_t> RDPDeviceASCIIName(const YString* text);
