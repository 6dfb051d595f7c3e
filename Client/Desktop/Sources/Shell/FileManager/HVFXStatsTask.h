#pragma once
// Counts the files, folders, links and bytes under items, all at once. The results per path are
// readable while it runs; a task whose every path succeeded leaves the task list.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXMultiPathTask.h"
#include "RizuDuvadudova/YMutableDictionary.h"

class HVFXStatsTask : public HVFXMultiPathTask {
    Y_DECLARE_CLASS_NAME()
public:
    HVFXStatsTask(bool local, MHVPFileAsync* files, const YString* pathSeparator, const YArray* itemPaths);
    void* cast(YClassName name) const override;

    void start() override;
    void cancel(bool silent) override;
    YSmartPtr<YString> name() const override;

    // Path to {"isRunning", "status", "files", "folders", "symlinks", "bytes"}.
    YSmartPtr<YMutableDictionary> results = YMutableDictionary::dictionary();

protected:
    const char* cancelText() const override { return "Stats: canceled."; }

private:
    void progressed(MHVPFileJobPathStats* job, HVPFilePathStats stats);
    void counted(MHVPFileJobPathStats* job, YResult code, YString* lastPath, HVPFilePathStats stats);
};
