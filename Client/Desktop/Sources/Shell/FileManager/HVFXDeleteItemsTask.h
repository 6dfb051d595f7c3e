#pragma once
// Deletes items, all at once. A failed item does not stop the others; the task keeps the first
// failure's code and the text of the latest.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXMultiPathTask.h"

class HVFXDeleteItemsTask : public HVFXMultiPathTask {
    Y_DECLARE_CLASS_NAME()
public:
    HVFXDeleteItemsTask(bool local, MHVPFileAsync* files, const YString* pathSeparator, const YArray* itemPaths);
    void* cast(YClassName name) const override;

    void start() override;
    YSmartPtr<YString> name() const override;

protected:
    const char* cancelText() const override { return "Delete: canceled."; }

private:
    void deleted(MHVPFileJobWithResult* job, YResult code, YString* text);
};
