#pragma once
// The viewer's end of the HVP "FILE" channel: every file operation of the remote pane goes to
// the agent as a request with the job's id, and the agent's answer becomes the job's one result
// event. After the channel opens the client announces its capabilities (flags 1) and accepts
// nothing but the server's until they come; then onStarted fires once and jobs may start.
//
// Transfer sessions copy whole trees: a send session waits in the send queue for the client's
// worker thread ("HVPFileClient"), which walks the local items into the channel and pauses while
// the transport holds more than kSendBacklogLimit bytes; a receive session is fed by the
// dispatcher as the agent's messages come.
//
// Locking: the client's mutex (the module's) guards the job table, the counter, the capability
// fields, the send queue, the worker and every send; the framing holds it for the whole of each
// received message, and the worker between its disk reads and flow-control pauses. Result events
// fire under it; their handlers run later on the main thread.

#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"
#include "Engine/HVP/Client/HVPClientModule.h"
#include "Engine/HVP/FT/MHVPFileAsync.h"
#include "Engine/HVP/FT/HVPFileSessionStatistics.h"
#include "Engine/HVP/FT/MHVPFileJobSession.h"
#include "Engine/HVP/FT/MHVPFileJobShares.h"
#include "Engine/HVP/MHVPFileClient.h"
#include "Engine/HVP/Protocol/File/HVPFileProto.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/Sockets/MNetworkRateInfo.h"

#include <cstdint>

class YArray;
class HVPFileClientSessionJob;
#include <mutex>
#include <vector>

class HVPFileClient : public HVPClientModule, public MHVPFileClient, public MHVPFileAsync {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int32_t kStreamPriority = 1;
    static constexpr uint32_t kClientCapabilities = 1;
    // Sending file data pauses while the transport holds more than this.
    static constexpr int64_t kSendBacklogLimit = 524288;

    // Under "MHVPFileClient", the session's file client.
    static void registerClass();
    static YObject* create();
    HVPFileClient();
    ~HVPFileClient() override;
    void* cast(YClassName name) const override;

    // MHVPFileClient: opens "FILE"; stop cancels every job (no result fires) and closes it.
    void start(HVPTransportSrc* source, HVPTransportDest* destination) override;
    void stop() override;
    bool hasJobInProgress() override { return hasActiveJobs(); }
    // The server's capability value: its path separator's character code; 0 until it came.
    uint16_t capabilities();
    // A job in the table whose cancelled flag is clear.
    bool hasActiveJobs();

    YSmartPtr<MHVPFileJobOpen> openFile(const YString* path, uint8_t access, uint8_t disposition) override;
    YSmartPtr<MHVPFileJobRead> readFile(uint32_t handle, uint64_t offset, void* buffer, uint32_t length) override;
    YSmartPtr<MHVPFileJobWrite> writeFile(uint32_t handle, uint64_t offset, const void* bytes,
                                          uint64_t length) override;
    YSmartPtr<MHVPFileJobWithResult> closeFile(uint32_t handle) override;
    YSmartPtr<MHVPFileJobOpenDir> openDirectory(const YString* path) override;
    YSmartPtr<MHVPFileJobReadDir> readDirectory(uint32_t handle, uint32_t maximumCount) override;
    YSmartPtr<MHVPFileJobWithResult> closeDirectory(uint32_t handle) override;
    YSmartPtr<MHVPFileJobWithResult> createDirectory(const YString* path, bool withIntermediates) override;
    YSmartPtr<MHVPFileJobWithResult> deleteItem(const YString* path) override;
    YSmartPtr<MHVPFileJobWithResult> moveItem(const YString* source, const YString* destination) override;
    YSmartPtr<MHVPFileJobPathStats> pathStats(const YString* path) override;
    YSmartPtr<MHVPFileJobGetIcon> getIcon(const YString* path) override;
    // The shares of the remote computer.
    YSmartPtr<MHVPFileJobShares> getShares();
    // Transfer sessions, made unstarted like every job. Send copies the local paths (as given)
    // into the remote folder, on the client's worker thread; receive rebuilds the remote paths
    // inside the local folder as the agent's messages come.
    YSmartPtr<MHVPFileJobSession> sendItems(const YArray* localPaths, const YString* remoteFolder);
    YSmartPtr<MHVPFileJobSession> receiveItems(const YArray* remotePaths, const YString* localFolder);
    // Copies a session's running figures into the record: 0, or -9 when the job (any of its
    // interfaces) is no session of this client, the record then untouched.
    YResult sessionStatistics(MObject* job, HVPFileSessionStatistics* record);
    // Marks the job cancelled; it stays in the table until its answer comes, which only removes it.
    void cancelJob(MObject* job) override;

    YResult handleMessage(const uint8_t* bytes, uint64_t length) override;
    void channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result) override;
    // Fires the error list with -103; the jobs stay until stop.
    void channelClosed() override;

    // For the jobs (the client's mutex held or taken) ------------------------------------------

    template <class Message> YResult send(int64_t id, const Message& message)
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        YWriteByteBuffer buffer;
        YResult result = HVPFileWriteMessage(&buffer, id, message);
        return result < 0 ? result : sendMessage(buffer.bytes(), buffer.length());
    }
    // Registers the job and sends its request; a request that cannot be sent fails the job.
    void startJob(HVPFileClientJob* job);
    void removeJob(HVPFileClientJob* job);
    YSmartPtr<HVPFileClientJob> findJob(int64_t id);
    YSmartPtr<HVPFileClientSessionJob> findSession(int64_t id);
    // A status with the wire form of the result and no texts.
    void sendStatus(int64_t id, YResult result);
    // Registers a send session, sends its start and queues it for the worker thread.
    void startSendSession(HVPFileClientSessionJob* job);
    // The transport holds at most kSendBacklogLimit bytes not yet sent (always, without a measure).
    bool canSendMore();
    // Waits until the transport may take more, at most `seconds` (the caller without the mutex):
    // woken by the session's own writer as its packets go out, else the time passes.
    void waitToSendMore(double seconds);
    // The result of a code of the file channel.
    static YResult resultForWireResult(int64_t code);

private:
    int64_t nextJobId();
    YResult dispatch(uint8_t type, int64_t id, YReadByteBuffer* reader);
    YResult handleServerCaps(uint8_t type, YReadByteBuffer* reader);
    YResult handleStatus(int64_t id, YReadByteBuffer* reader);
    YResult handleReply(uint8_t type, int64_t id, YReadByteBuffer* reader);
    YResult handleSessionMessage(uint8_t type, int64_t id, YReadByteBuffer* reader);
    YResult handleSessionFinish(int64_t id);
    YResult handleSessionCancel(int64_t id);
    YResult handleSessionStatistics(int64_t id, YReadByteBuffer* reader);
    // A receive session for a message of the sending side; null after answering it.
    YSmartPtr<HVPFileClientSessionJob> receivingSession(int64_t id, const char* unknownLog, const char* cancelledLog);
    void workerLoop();
    bool workerCancelled() const;

    HVPFileMsgServerCaps serverCaps_;
    bool awaitingCapabilities_ = false;
    int64_t nextJobId_ = 0;
    std::vector<YSmartPtr<HVPFileClientJob>> jobs_;
    // Send sessions waiting for the worker, oldest first.
    std::vector<YSmartPtr<HVPFileClientSessionJob>> sendQueue_;
    YSmartPtr<YThread> worker_;
    YConditionInline workerCondition_;

protected:
    // The transport's measure of what it holds, for flow control (taken when the channel opens).
    YSmartPtr<MNetworkRateInfo> rateInfo_;
};
