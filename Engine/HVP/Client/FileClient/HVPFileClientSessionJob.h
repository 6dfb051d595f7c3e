#pragma once
// A transfer session of the HVP file client: one job copying whole trees in one stream of
// messages with its id. A send session (60) walks local items on the client's worker thread; a
// receive session (61) rebuilds the agent's items inside a local folder as the dispatcher hands
// it their messages. Its item event tells of every item as it is begun; its running figures
// (HVPFileSessionStatistics) are copied out under its mutex. It ends with one result: the
// agent's answer, a local failure (which is also sent to the agent as a status), or none after
// a cancel.
//
// Locking: the client's mutex is held for everything but the figures, which the job's own mutex
// guards (taken inside the client's).

#include "Engine/HVP/Client/FileClient/HVPFileClientJob.h"
#include "Engine/HVP/Client/FileClient/HVPFileReceiveTree.h"
#include "Engine/HVP/FT/HVPFileSessionStatistics.h"
#include "Engine/HVP/FT/MHVPFileJobSession.h"
#include "Engine/HVP/Protocol/File/HVPFileProto.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <string>

class HVPFileClientSessionJob : public HVPFileClientJob, public MHVPFileJobSession {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // The speed is recomputed at most this often.
    static constexpr uint64_t kSpeedSampleMicroseconds = 2000000;
    // A received item's path, as its event, the running figures and the log lines tell it, keeps
    // at most this many bytes: its end, from a separator on, after "...". Each item of a deep tree
    // is told, so whole paths would cost the session the square of the depth.
    static constexpr size_t kItemPathLimit = 1024;

    // Send: the local paths as given and the remote folder. Receive: the remote paths and the
    // local folder, each rebuilt from its components.
    static YSmartPtr<HVPFileClientSessionJob>
    sendSession(int64_t jobId, HVPFileClient* client, const YArray* localPaths, const YString* remoteFolder);
    static YSmartPtr<HVPFileClientSessionJob> receiveSession(int64_t jobId, HVPFileClient* client,
                                                             const YArray* remotePaths,
                                                             const YString* localFolder);
    ~HVPFileClientSessionJob() override;
    void* cast(YClassName name) const override;

    void start() override;
    YResult sendRequest() override;
    // Sessions have no reply of their own.
    YResult handleReply(uint8_t, YReadByteBuffer*, bool*) override { return kYResultFail; }
    // The agent's status ends the session with its result and text.
    void deliverStatus(YResult result, YString* text) override;

    bool isReceive() const { return receive_; }
    const YArray* items() const { return items_.get(); }
    const YArray* targets() const { return targets_.get(); }
    HVPFileSessionStatistics statistics();

    // Figures, under the job's mutex.
    void setCurrentItem(const std::string& itemPath);
    void setTotals(const HVPFileMsgSessionStatistics& totals);
    void countItem(int32_t kind);
    void addBytes(uint64_t count);

    // A local failure: the status to the agent and, unless cancelled, the result event with the
    // text; a half-written file is deleted; the job then reads as cancelled.
    void failSession(YResult code, YString* text);
    // The same without a status: the agent's cancel (-3, "cancelled by the remote computer") and
    // the end of the channel (-103, "the connection was interrupted").
    void endByAgent();
    void endByConnection();

    // Receive side, from the dispatcher (the client's mutex held).
    YResult receiveCreateItem(const HVPFileMsgSessionCreateItem& item);
    YResult receiveFileData(const HVPFileMsgSessionFileData& data);
    YResult receiveLevelUp();
    // Finish from the agent: the tree completed, the result event with 0 unless cancelled; false
    // when the current file is short of its announced size (the session failed with -6).
    bool receiveFinish();
    // A cancel by the user: a half-written file is deleted and the agent told (64).
    void cancelReceive();

private:
    HVPFileClientSessionJob(int64_t jobId, HVPFileClient* client, bool receive, YSmartPtr<YArray> items,
                            YSmartPtr<YArray> targets);
    // The path below the destination of an item of the folder being filled, kept to kItemPathLimit.
    std::string itemPathOf(const YString* name) const;
    // The result fires unless the job is cancelled; an answer of the agent, which removed the job
    // already, delivers it even so.
    void endSession(YResult code, YString* text, bool evenIfCancelled = false);
    // A current file still open when the agent goes on to something else was cut short: the
    // session fails with -6 and a sentence naming it and both sizes.
    bool failIfFileShort();
    YSmartPtr<YString> shortFileText() const;

    const bool receive_;
    YSmartPtr<YArray> items_;
    YSmartPtr<YArray> targets_;
    HVPFileReceiveTree tree_;
    HVPFileSessionStatistics statistics_;
    bool sampled_ = false;
    uint64_t sampleTime_ = 0;
    uint64_t sampleBytes_ = 0;
};
