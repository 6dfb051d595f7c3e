#pragma once
// Renames or moves one item.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "Engine/HVP/FT/MHVPFileAsync.h"

class HVFXRenameTask : public HVFXTask {
    Y_DECLARE_CLASS_NAME()
public:
    HVFXRenameTask(bool local, MHVPFileAsync* files, const YString* pathSeparator, const YString* from,
                   const YString* to);
    void* cast(YClassName name) const override;

    void start() override;
    YSmartPtr<YString> name() const override;

    YSmartPtr<YString> oldPath;
    YSmartPtr<YString> newPath;

protected:
    const char* cancelText() const override { return "Rename: canceled."; }

private:
    void moved(MHVPFileJobWithResult* job, YResult code, YString* text);
};
