#include "Client/Desktop/Sources/Shell/FileManager/HVFXSharesTask.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVFXSharesTask::kClassName = "HVFXSharesTask";

HVFXSharesTask::HVFXSharesTask(HVPFileClient* client)
    : HVFXTask(false, separatorForCode(client ? client->capabilities() : 0).get(), client), fileClient(client)
{
    isVisible = false;
}

void* HVFXSharesTask::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVFXTask::cast(name);
}

YSmartPtr<YString> HVFXSharesTask::name() const
{
    return YLocalizedString("Shares", "[Desktop] FT Task - name");
}

void HVFXSharesTask::start()
{
    YLog("FXTask", this, kYLogLevelDebug, "starting Shares task.");
    fireEvent(YLocalizedString("Shares: loading...", "[Desktop] FT Task - event").get());
    YSmartPtr<MHVPFileJobShares> job = fileClient->getShares();
    job->onResult.add(this, &HVFXSharesTask::loaded);
    currentJob = job;
    job->start();
    fireStateChanged();
}

void HVFXSharesTask::loaded(MHVPFileJobShares* job, YResult code, YArray* list)
{
    if (!isCurrentJob(job)) return;
    if (code < 0) {
        YSmartPtr<YString> word = YLocalizedString("Shares: error:", "[Desktop] FT Task - event; error follows");
        fireEvent(YString::stringWithFormat("%s %s", word->UTF8String(), HVFXErrorSentence(code)->UTF8String()).get());
    } else {
        shares = list ? YSmartPtr<YArray>(list) : YArray::array();
        fireEventFormat("Shares: done (got %d).", "[Desktop] FT Task - event; count",
                        static_cast<int>(shares->count()));
    }
    result = code;
    finish();
}
