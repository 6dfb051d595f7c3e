#pragma once
// Lists one folder: open, read in batches of 1000 until the end, close. A read error keeps what
// came before it and still closes the folder; the listing shows in the task list only once it
// has failed.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "Engine/HVP/FT/MHVPFileAsync.h"
#include "RizuDuvadudova/YMutableArray.h"

class HVFXBrowseDirTask : public HVFXTask {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint32_t kBatchSize = 1000;

    HVFXBrowseDirTask(bool local, MHVPFileAsync* files, const YString* pathSeparator, const YString* folder);
    void* cast(YClassName name) const override;

    void start() override;
    YSmartPtr<YString> name() const override;

    YSmartPtr<YString> path;
    uint32_t directoryHandle = 0;
    YSmartPtr<YMutableArray> entries = YMutableArray::array();

protected:
    const char* cancelText() const override { return "Browse: canceled."; }

private:
    void opened(MHVPFileJobOpenDir* job, YResult code, uint32_t handle);
    void read(MHVPFileJobReadDir* job, YResult code, YArray* batch);
    void closed(MHVPFileJobWithResult* job, YResult code, YString* text);
    void readNext();
    void closeFolder();
    void fireResultEvent(const char* key, YResult code);
};
