/*
 * Hands each call of the transfer interface straight to the file client, returning its jobs and
 * result codes unchanged; the client is used without a null check, so it must be given and must
 * outlive this object.
 */
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTransferClient.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"

uint16_t HVFXFileClientTransfers::separatorCode()
{
    return client_->capabilities();
}

YSmartPtr<MHVPFileJobSession> HVFXFileClientTransfers::sendItems(const YArray* localPaths,
                                                                 const YString* remoteFolder)
{
    return client_->sendItems(localPaths, remoteFolder);
}

YSmartPtr<MHVPFileJobSession> HVFXFileClientTransfers::receiveItems(const YArray* remotePaths,
                                                                    const YString* localFolder)
{
    return client_->receiveItems(remotePaths, localFolder);
}

// The record is left to the file client to fill; nothing is reset here beforehand.
YResult HVFXFileClientTransfers::sessionStatistics(MObject* job, HVPFileSessionStatistics* record)
{
    return client_->sessionStatistics(job, record);
}

void HVFXFileClientTransfers::cancelJob(MObject* job)
{
    client_->cancelJob(job);
}
