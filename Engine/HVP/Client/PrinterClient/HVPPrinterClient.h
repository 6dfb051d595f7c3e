#pragma once
// The printer channel ("PRINTER"): the remote computer prints to the local printers. After the
// agent's capabilities the client makes sure the agent has a usable driver (asking for its
// status, or for an installation), then sends the printer list; the agent's print jobs arrive as
// a start, data pieces and an end, and each finished job is handed on with its name and bytes.
//
// The agent decides how much it sends: once the open jobs hold more than kJobDataLimit bytes,
// a data piece is answered -1 and its job dropped.
//
// Registered under "HVPPrinterClient" as an implementation of MHVPPrinterClient.

#include "Engine/HVP/Client/HVPClientModule.h"
#include "Engine/HVP/Client/PrinterClient/HVPPrinterClientJob.h"
#include "Engine/HVP/Client/PrinterClient/MHVPPrinterClient.h"

#include "RizuDuvadudova/Common/YReadByteBuffer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <cstdint>
#include <vector>

class HVPPrinterClient : public HVPClientModule, public MHVPPrinterClient {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr uint64_t kJobDataLimit = 512ull << 20;

    static void registerClass();
    HVPPrinterClient();
    void* cast(YClassName name) const override;
    using YObject::className;

    // (client): the agent's capabilities arrived.
    YCallback<HVPPrinterClient*> startedCallback;
    // (client, job name or null, the job's bytes).
    YCallback<HVPPrinterClient*, YString*, YData*> jobFinishedCallback;

    void start(HVPTransportSrc* source, HVPTransportDest* destination) override;
    void stop() override;
    void setPrinters(YArray* printers) override;

    void channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result) override;
    void channelClosed() override;
    YResult handleMessage(const uint8_t* bytes, uint64_t length) override;

    bool isDriverReady();
    uint64_t openJobCount();
    // Tests set a smaller limit than kJobDataLimit.
    void setJobDataLimit(uint64_t bytes);

private:
    static YObject* create();
    YResult sendReply(uint8_t type, uint32_t requestID, const void* body, uint64_t length);
    YResult sendPrinterListLocked(uint32_t requestID);
    void driverReadyLocked(uint32_t requestID);
    void checkDriverLocked(uint32_t requestID);
    void driverStatusLocked(int32_t status, uint32_t requestID);
    void installationStatusLocked(int32_t status, uint32_t requestID);
    YResult onCapabilitiesLocked(YReadByteBuffer* reader, uint32_t requestID);
    YResult onJobStartLocked(YReadByteBuffer* reader, uint32_t requestID);
    YResult onJobDataLocked(YReadByteBuffer* reader, uint32_t requestID);
    YResult onJobEndLocked(YReadByteBuffer* reader, uint32_t requestID);
    YResult onErrorLocked(YReadByteBuffer* reader);
    // The index of the open job with the number, or -1.
    int64_t jobIndexLocked(uint32_t number) const;
    void reportFailureLocked(int32_t code, const char* text);

    bool started_ = false;
    bool driverReady_ = false;
    YSmartPtr<YArray> printers_;
    std::vector<uint32_t> serverCapabilities_;
    int32_t nextJobNumber_ = 0;
    YSmartPtr<YMutableArray> jobs_;
    uint64_t jobBytes_ = 0;
    uint64_t jobDataLimit_ = kJobDataLimit;
};
