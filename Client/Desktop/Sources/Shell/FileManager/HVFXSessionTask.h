#pragma once
// Copies items between the panes in one transfer session of the file client: sends local paths
// into a remote folder, or receives remote paths into a local folder (also to preview or open
// them). It tells the session's items and its outcome as event texts and samples the session's
// running figures twice a second for the task list. Main thread only.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTransferClient.h"

#include <cstdint>

class YArray;
class YTimer;

enum HVFXSessionKind : int32_t {
    kHVFXSessionOrdinary = 0,
    kHVFXSessionQuickLook = 1,
    kHVFXSessionOpen = 2,
};

class HVFXSessionTask : public HVFXTask {
    Y_DECLARE_CLASS_NAME()
public:
    // `sending`: local sources into a remote folder; else remote sources into a local folder.
    // The client is not retained.
    HVFXSessionTask(bool sending, HVFXTransferClient* client, const YArray* sourcePaths,
                    const YString* destinationFolder, int32_t sessionKind);
    ~HVFXSessionTask() override;
    void* cast(YClassName name) const override;

    void start() override;
    HVFXTaskState state() const override;
    YSmartPtr<YString> name() const override;
    float progress() const override;
    YSmartPtr<YString> progressString() const override;

    YSmartPtr<YArray> sources;
    YSmartPtr<YString> destination;
    int32_t kind;
    YSmartPtr<MHVPFileJobSession> job;
    HVPFileSessionStatistics statistics;

protected:
    const char* cancelText() const override { return "Transfer: canceled."; }
    void cancelJobs() override;

private:
    const char* directionWord() const { return isLocal ? "Transmit" : "Receive"; }
    void tick(YTimer* timer);
    void stopTimer();
    void item(MHVPFileJobSession* session, int32_t itemKind, YString* path);
    void finished(MHVPFileJobWithResult* session, YResult code, YString* text);
    // The session's rate as text once it has measured one; null before.
    YSmartPtr<YString> measuredRate() const;

    HVFXTransferClient* client_;
    YSmartPtr<YTimer> timer_;
};
