#include "Engine/HVP/Client/FileClient/HVPFileClientSessionSender.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientSessionJob.h"
#include "Engine/HVP/FT/HVPFTUtils.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YThread.h"

#include <unistd.h>

namespace {

const char* const kHVPFileSenderTag = "HVPFileClient";

} // namespace

HVPFileClientSessionSender::HVPFileClientSessionSender(HVPFileClient* client, HVPFileClientSessionJob* job,
                                                       YMutexInline* mutex)
    : client_(client), job_(job), mutex_(mutex)
{
}

bool HVPFileClientSessionSender::stopped()
{
    if (job_->isCancelled()) return true;
    YSmartPtr<YThread> thread = YThread::currentThread();
    return thread && thread->isCancelled();
}

void HVPFileClientSessionSender::serve()
{
    HVPFilePathStats counted;
    YSmartPtr<YString> lastPath;
    mutex_->unlock();
    const YResult count = HVPFTUtils::statsForPaths(job_->items(), &counted, lastPath, job_);
    mutex_->lock();
    if (stopped()) {
        end(kYResultCancelled);
        return;
    }
    if (count < 0) {
        YLog(kHVPFileSenderTag, client_, kYLogLevelDebug, "stats accumulation failed");
        // The agent is told too, so that its end of the session closes.
        job_->failSession(count, lastPath.get());
        return;
    }
    HVPFileMsgSessionStatistics totals;
    totals.bytes = counted.bytes;
    totals.files = counted.files;
    totals.folders = counted.folders;
    totals.symbolicLinks = counted.symbolicLinks;
    YResult result = client_->send(job_->jobId(), totals);
    if (result == 0) {
        job_->setTotals(totals);
        result = sendAll();
    }
    end(stopped() ? kYResultCancelled : result);
}

YResult HVPFileClientSessionSender::sendAll()
{
    HVPFileSendTree tree(
        job_->jobId(),
        [this](const uint8_t* bytes, uint64_t length) { return client_->sendMessage(bytes, length); }, this);
    const uint64_t count = job_->items()->count();
    for (uint64_t i = 0; i < count; ++i) {
        YSmartPtr<YString> path = job_->items()->objectAtIndexAs<YString>(i);
        const char* text = path ? path->UTF8String() : nullptr;
        if (!text || !*text) return kYResultFail;
        const YResult result = tree.sendItem(text);
        if (result < 0) return result;
    }
    return 0;
}

void HVPFileClientSessionSender::end(YResult result)
{
    const int64_t id = job_->jobId();
    if (result == 0) {
        YLog(kHVPFileSenderTag, client_, kYLogLevelDebug, "sending session finish %d", 0);
        client_->send(id, HVPFileMsgSessionFinish{});
        return;
    }
    YLog(kHVPFileSenderTag, client_, kYLogLevelDebug,
         "notifying server that send session %lld has error or cancelled by user %d", (long long)id, result);
    // A session the agent has ended already (its cancel) or that the client dropped is not
    // answered again.
    if (client_->findSession(id)) client_->sendStatus(id, result);
    if (job_->isCancelled()) return;
    YLog(kHVPFileSenderTag, client_, kYLogLevelDebug, "error during send items %d", result);
    job_->onResult.call(job_, result, job_->statistics().currentItem.get());
    job_->markCancelled();
}

void HVPFileClientSessionSender::itemStarted(int32_t kind, const std::string& itemPath)
{
    job_->setCurrentItem(itemPath);
    job_->onItem.call(job_, kind, job_->statistics().currentItem.get());
}

void HVPFileClientSessionSender::itemSent(int32_t kind)
{
    job_->countItem(kind);
}

void HVPFileClientSessionSender::beforeBlocking()
{
    mutex_->unlock();
}

YResult HVPFileClientSessionSender::afterBlocking()
{
    mutex_->lock();
    return stopped() ? kYResultCancelled : 0;
}

YResult HVPFileClientSessionSender::readyToSend()
{
    while (!client_->canSendMore()) {
        if (stopped()) return kYResultCancelled;
        mutex_->unlock();
        client_->waitToSendMore(kFlowControlPollMicroseconds / 1e6);
        mutex_->lock();
    }
    return stopped() ? kYResultCancelled : 0;
}

void HVPFileClientSessionSender::bytesSent(uint64_t count)
{
    job_->addBytes(count);
}
