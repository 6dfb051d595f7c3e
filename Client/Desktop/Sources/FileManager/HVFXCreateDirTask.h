#pragma once
// Creates one folder, with any missing folders above it.

#include "Client/Desktop/Sources/FileManager/HVFXTask.h"
#include "Engine/HVP/FT/MHVPFileAsync.h"

class HVFXCreateDirTask : public HVFXTask {
    Y_DECLARE_CLASS_NAME()
public:
    HVFXCreateDirTask(bool local, MHVPFileAsync* files, const YString* pathSeparator, const YString* folder);
    void* cast(YClassName name) const override;

    void start() override;
    YSmartPtr<YString> name() const override;

    MHVPFileAsync* fileManager; // not retained: the controller owns the managers
    YSmartPtr<YString> path;
    YSmartPtr<MHVPFileJob> currentJob;

protected:
    const char* cancelText() const override { return "Create: canceled."; }
    void cancelJobs() override;

private:
    void created(MHVPFileJobWithResult* job, YResult code, YString* text);
};
