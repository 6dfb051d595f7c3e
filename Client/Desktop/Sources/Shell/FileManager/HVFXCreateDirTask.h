/*
 * Declares a task that runs a single createDirectory job and ends with that job's result.
 */
#pragma once
// Creates one folder, with any missing folders above it.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "Engine/HVP/FT/MHVPFileAsync.h"

class HVFXCreateDirTask : public HVFXTask {
    Y_DECLARE_CLASS_NAME()
public:
    HVFXCreateDirTask(bool local, MHVPFileAsync* files, const YString* pathSeparator, const YString* folder);
    void* cast(YClassName name) const override;

    void start() override;
    YSmartPtr<YString> name() const override;

    // The folder to create; the constructor makes it the errorPath too.
    YSmartPtr<YString> path;

protected:
    const char* cancelText() const override { return "Create: canceled."; }

private:
    void created(MHVPFileJobWithResult* job, YResult code, YString* text);
};
