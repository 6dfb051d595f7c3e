#pragma once
// The one asynchronous operation set of a file system, for the local disk and for the remote
// computer alike. Every operation but cancelJob makes a new, unstarted job and hands it out
// retained once for the caller; no operation fails at creation: every outcome comes as the
// job's one result event. Paths are in the side's own form (absolute POSIX paths locally).
// Handles name open files and folders, are valid only with the implementation that issued them
// and stay valid until their close job finishes; 0 means none. An unknown or closed handle gives
// -14, the end of a file or of a listing -103 "EOF".

#include "Engine/HVP/FT/MHVPFileJobGetIcon.h"
#include "Engine/HVP/FT/MHVPFileJobOpen.h"
#include "Engine/HVP/FT/MHVPFileJobOpenDir.h"
#include "Engine/HVP/FT/MHVPFileJobPathStats.h"
#include "Engine/HVP/FT/MHVPFileJobRead.h"
#include "Engine/HVP/FT/MHVPFileJobReadDir.h"
#include "Engine/HVP/FT/MHVPFileJobWithResult.h"
#include "Engine/HVP/FT/MHVPFileJobWrite.h"
#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class YString;

class MHVPFileAsync : public MObject {
public:
    static const YClassName kClassName; // "MHVPFileAsync"

    // Access 1 reads, 2 writes (the file is created when missing and truncated when present).
    // The disposition counts when writing: 0 fails with -503 when the file exists, 2 and 4 fail
    // with -506 when it is missing, 1 and 3 check nothing. Other values give -5.
    static constexpr uint8_t kAccessRead = 1;
    static constexpr uint8_t kAccessWrite = 2;
    static constexpr uint8_t kMaximumDisposition = 4;

    virtual YSmartPtr<MHVPFileJobOpen> openFile(const YString* path, uint8_t access, uint8_t disposition) = 0;
    // The buffer belongs to the caller and must stay valid until the result arrives.
    virtual YSmartPtr<MHVPFileJobRead> readFile(uint32_t handle, uint64_t offset, void* buffer, uint32_t length) = 0;
    // The bytes belong to the caller and must stay valid until the result arrives.
    virtual YSmartPtr<MHVPFileJobWrite> writeFile(uint32_t handle, uint64_t offset, const void* bytes,
                                                  uint64_t length) = 0;
    virtual YSmartPtr<MHVPFileJobWithResult> closeFile(uint32_t handle) = 0;
    virtual YSmartPtr<MHVPFileJobOpenDir> openDirectory(const YString* path) = 0;
    virtual YSmartPtr<MHVPFileJobReadDir> readDirectory(uint32_t handle, uint32_t maximumCount) = 0;
    virtual YSmartPtr<MHVPFileJobWithResult> closeDirectory(uint32_t handle) = 0;
    virtual YSmartPtr<MHVPFileJobWithResult> createDirectory(const YString* path, bool withIntermediates) = 0;
    // A file, or a folder with everything in it.
    virtual YSmartPtr<MHVPFileJobWithResult> deleteItem(const YString* path) = 0;
    virtual YSmartPtr<MHVPFileJobWithResult> moveItem(const YString* source, const YString* destination) = 0;
    virtual YSmartPtr<MHVPFileJobPathStats> pathStats(const YString* path) = 0;
    virtual YSmartPtr<MHVPFileJobGetIcon> getIcon(const YString* path) = 0;
    // Marks a job of this implementation (given through any of its interfaces) cancelled; the
    // caller treats it as ended at once and waits for no result.
    virtual void cancelJob(MObject* job) = 0;

protected:
    MHVPFileAsync() = default;
    ~MHVPFileAsync() = default;
};
