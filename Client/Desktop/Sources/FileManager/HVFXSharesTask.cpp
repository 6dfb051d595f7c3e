/*
 * Asks the file client for its shares and keeps the answer. start() makes a job, connects loaded()
 * to its result and starts it; loaded() stores the list or reports the error, then finishes the
 * task in both cases. The client may be null when the path separator is worked out, but start()
 * needs one.
 */
#include "Client/Desktop/Sources/FileManager/HVFXSharesTask.h"

#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

const YClassName HVFXSharesTask::kClassName = "HVFXSharesTask";

namespace {

YSmartPtr<YString> separatorOf(HVPFileClient* client)
{
    // The value is used as the separator character itself; zero, or no client, gives '/'.
    uint16_t character = client ? client->capabilities() : 0;
    if (character == 0) character = '/';
    // The separator is one UTF-16 code unit.
    const uint8_t bytes[2] = {static_cast<uint8_t>(character >> 8), static_cast<uint8_t>(character & 0xff)};
    // High byte first, as UTF-16BE wants: '/' (0x2F) becomes 00 2F.
    return YString::stringWithBytes(bytes, sizeof bytes, kYStringEncodingUTF16BE);
}

} // namespace

HVFXSharesTask::HVFXSharesTask(HVPFileClient* client)
    : HVFXTask(false, separatorOf(client).get(), client), fileClient(client)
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
    // Set before the job starts, because loaded() drops results of any job that is not the current
    // one.
    currentJob = job;
    job->start();
    fireStateChanged();
}

void HVFXSharesTask::loaded(MHVPFileJobShares* job, YResult code, YArray* list)
{
    if (!isCurrentJob(job)) return;
    if (code < 0) {
        YSmartPtr<YString> word = YLocalizedString("Shares: error:", "[Desktop] FT Task - event; error follows");
        fireEvent(YString::stringWithFormat("%s %s", word->UTF8String(), YResultMessage(code)).get());
    } else {
        // A null list on success becomes an empty array, so the count below is 0. After an error,
        // shares is left as it was.
        shares = list ? YSmartPtr<YArray>(list) : YArray::array();
        fireEventFormat("Shares: done (got %d).", "[Desktop] FT Task - event; count",
                        static_cast<int>(shares->count()));
    }
    // Stored on success and failure alike, before finish() ends the task.
    result = code;
    finish();
}
