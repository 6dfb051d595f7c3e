#pragma once
// The transfer sessions of the remote computer's file client, as the file manager's transfer
// task uses them: the two kinds of session job, their running figures and their cancel. The
// controller hands the task the session's file client through HVFXFileClientTransfers; tests put
// their own sessions in its place.

#include "Engine/HVP/FT/HVPFileSessionStatistics.h"
#include "Engine/HVP/FT/MHVPFileJobSession.h"
#include "RizuDuvadudova/YTypes.h"

#include <cstdint>

class HVPFileClient;
class MObject;
class YArray;
class YString;

class HVFXTransferClient {
public:
    virtual ~HVFXTransferClient() = default;
    // The character code of the remote computer's path separator; 0 until known.
    virtual uint16_t separatorCode() = 0;
    virtual YSmartPtr<MHVPFileJobSession> sendItems(const YArray* localPaths,
                                                    const YString* remoteFolder) = 0;
    virtual YSmartPtr<MHVPFileJobSession> receiveItems(const YArray* remotePaths,
                                                       const YString* localFolder) = 0;
    virtual YResult sessionStatistics(MObject* job, HVPFileSessionStatistics* record) = 0;
    virtual void cancelJob(MObject* job) = 0;
};

// The session's own file client; not retained (its owner keeps it).
class HVFXFileClientTransfers : public HVFXTransferClient {
public:
    explicit HVFXFileClientTransfers(HVPFileClient* client) : client_(client) {}
    uint16_t separatorCode() override;
    YSmartPtr<MHVPFileJobSession> sendItems(const YArray* localPaths, const YString* remoteFolder) override;
    YSmartPtr<MHVPFileJobSession> receiveItems(const YArray* remotePaths,
                                               const YString* localFolder) override;
    YResult sessionStatistics(MObject* job, HVPFileSessionStatistics* record) override;
    void cancelJob(MObject* job) override;

private:
    HVPFileClient* client_;
};
