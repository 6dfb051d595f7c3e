#pragma once
// Fetches the icon of one item, quietly: no start event, no name, and a cancel tells nothing.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "Engine/HVP/FT/MHVPFileAsync.h"
#include "RizuDuvadudova/YData.h"

class HVFXGetIconTask : public HVFXTask {
    Y_DECLARE_CLASS_NAME()
public:
    HVFXGetIconTask(bool local, MHVPFileAsync* files, const YString* pathSeparator, const YString* item);
    void* cast(YClassName name) const override;

    void start() override;
    void cancel(bool silent) override;
    YSmartPtr<YString> name() const override { return nullptr; }

    YSmartPtr<YString> path;
    int64_t iconCacheId = 0;
    YSmartPtr<YData> iconData;

private:
    void fetched(MHVPFileJobGetIcon* job, YResult code, int64_t cacheId, YData* data, YString* itemPath);
};
