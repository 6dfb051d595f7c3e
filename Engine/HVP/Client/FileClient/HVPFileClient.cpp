/*
 * Runs the file channel from the client side: it opens the channel, exchanges capabilities with
 * the server, then matches incoming messages to jobs by id. The factory methods only build a job;
 * startJob() lists it in jobs_ and sends its request, and a status, a final reply or a session's
 * end takes it off again. Send sessions also go into sendQueue_, which one worker thread serves
 * from the front, while receive sessions are driven by messages as they arrive. Shared state is
 * guarded by mutex_, which one thread takes again in nested calls, so it must stay re-entrant.
 * stop() ends the jobs, the worker and the channel, in that order.
 */
#include "Engine/HVP/Client/FileClient/HVPFileClient.h"

#include "Engine/HVP/Client/FileClient/HVPFileClientJobClose.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobCloseDir.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobCreateDir.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobDelete.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobGetIcon.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobMove.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobOpen.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobOpenDir.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobPathStats.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobRead.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobReadDir.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobShares.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobWrite.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientSessionJob.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientSessionSender.h"
#include "Engine/HVP/FT/HVPFTUtils.h"
#include "Engine/HVP/HVPMultichannelWriter.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelector.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Sockets/MStreamPriority.h"

#include <unistd.h>

const YClassName HVPFileClient::kClassName = "HVPFileClient";

namespace {

const char* const kHVPFileClientTag = "HVPFileClient";

} // namespace

void HVPFileClient::registerClass()
{
    // Ties create() to both this class's name and the interface's name, so the shared factory can
    // make the client for code that knows only the interface.
    YClassFactory::sharedFactory()->registerImplementation(kClassName, MHVPFileClient::kClassName, &create,
                                                           1);
}

YObject* HVPFileClient::create()
{
    return new HVPFileClient();
}

HVPFileClient::HVPFileClient() = default;

// Joins no thread and clears no queue: that is the work of stop(), which has to come first once a
// worker has been started.
HVPFileClient::~HVPFileClient()
{
    YLog(kHVPFileClientTag, this, kYLogLevelDebug, "~HVPFileClient %p", static_cast<void*>(this));
}

// The result is a bare void*, so a caller may convert it only to the very type it named. Each
// interface is reached through a static_cast because, with several bases, its address inside the
// object can differ from that of the object itself.
void* HVPFileClient::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MHVPFileClient::kClassName)
        return const_cast<MHVPFileClient*>(static_cast<const MHVPFileClient*>(this));
    if (name == MHVPFileAsync::kClassName)
        return const_cast<MHVPFileAsync*>(static_cast<const MHVPFileAsync*>(this));
    return HVPClientModule::cast(name);
}

// Channel -------------------------------------------------------------------------------------

void HVPFileClient::start(HVPTransportSrc* source, HVPTransportDest* destination)
{
    YLog(kHVPFileClientTag, this, kYLogLevelDebug, "starting file");
    // Without a source nothing is opened and no callback is made.
    if (!source) return;
    // The length 4 leaves out the literal's terminating zero.
    openChannel(source, destination, YData::dataWithBytes("FILE", 4).get(), nullptr);
}

// Ends the opening begun by start(). A negative result goes to errorCallback and no capabilities
// are sent; otherwise the handshake begins, and onStarted waits until handleServerCaps() has the
// server's answer. Callbacks here run with mutex_ held.
void HVPFileClient::channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // With no destination, the stream and the rate measure keep the values they had.
    if (destination) {
        takeChannelStreamLocked(destination, channel);
        rateInfo_ = destination->networkRateInfo();
    }
    // Not every stream has a priority to set, and there may be no stream at all; in both cases
    // this step is skipped.
    if (MStreamPriority* priority =
            channelStream_ ? YCastPtr<MStreamPriority>(channelStream_.get()) : nullptr)
        priority->setPriority(kStreamPriority);
    if (result < 0) {
        YLog(kHVPFileClientTag, this, kYLogLevelDebug, "file open failed");
        errorCallback.call(this, static_cast<int32_t>(result), YStr("open channel fail").get());
        return;
    }
    YLog(kHVPFileClientTag, this, kYLogLevelDebug, "file opened");
    // Turns handleMessage() to the handshake before our capabilities leave. The answer cannot
    // overtake this, since handleMessage() needs the mutex held here.
    awaitingCapabilities_ = true;
    HVPFileMsgClientCaps caps;
    caps.flags = kClientCapabilities;
    // Id 0 because this message belongs to no job.
    send(0, caps);
}

// Only reports the end, as EOF without text. Listed jobs, the send queue and the worker stay as
// they are until stop() is called.
void HVPFileClient::channelClosed()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    errorCallback.call(this, static_cast<int32_t>(kYResultEOF), nullptr);
}

// Shuts down in a fixed order: jobs are marked cancelled first, so the worker finds its session
// cancelled; then the worker is woken and joined; only then are the queue emptied and the channel
// closed, so the worker is not left using a channel that has gone.
void HVPFileClient::stop()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    for (const auto& job : jobs_) {
        // A job cancelled earlier is only marked again; its session is not ended a second time.
        if (!job->isCancelled()) {
            YLog(kHVPFileClientTag, this, kYLogLevelDebug, "NON CANCELLED JOB %p", job.get());
            // A transfer still running ends with its cause, its partial file deleted: whoever
            // shows it must not wait for an answer that cannot come any more.
            if (auto* session = static_cast<HVPFileClientSessionJob*>(job->cast(HVPFileClientSessionJob::kClassName)))
                session->endByConnection();
        }
        job->markCancelled();
    }
    jobs_.clear();
    if (YSmartPtr<YThread> worker = worker_) {
        // Cancelling alone would not wake a worker asleep on an empty queue; the broadcast makes
        // it test the loop condition again.
        worker->cancel();
        workerCondition_.broadcast();
        // The worker takes the mutex between its steps: it is released while the worker ends.
        lock.unlock();
        // A thread that joined itself would wait for ever, so when stop() runs on the worker the
        // loop is left to end after the return.
        if (YThread::currentThread().get() != worker.get()) worker->join();
        lock.lock();
        // Cleared under the mutex again; a null worker_ is what lets a later startSendSession()
        // create a new thread.
        worker_ = nullptr;
    }
    sendQueue_.clear();
    closeChannel(channel_);
}

// Holds the server's answer only once handleServerCaps() has stored it, which is just before
// onStarted is called.
uint16_t HVPFileClient::capabilities()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return serverCaps_.capability;
}

bool HVPFileClient::hasActiveJobs()
{
    // An empty list is not the test: a cancelled job can stay in jobs_ until its answer comes, and
    // such a job does not count as active.
    std::lock_guard<YMutexInline> lock(mutex_);
    for (const auto& job : jobs_)
        if (!job->isCancelled()) return true;
    return false;
}

// Jobs ----------------------------------------------------------------------------------------

int64_t HVPFileClient::nextJobId()
{
    // Reading and incrementing under one lock gives two threads different ids. The ids must
    // differ, since findJob() returns the first match for an incoming message.
    std::lock_guard<YMutexInline> lock(mutex_);
    return nextJobId_++;
}

// Like the factory methods below, this gives the new job a fresh id and this client, and does not
// list it. Until startJob() runs, findJob() cannot see the job and stop() does not reach it.
YSmartPtr<MHVPFileJobOpen> HVPFileClient::openFile(const YString* path, uint8_t access, uint8_t disposition)
{
    return YMake<HVPFileClientJobOpen>(nextJobId(), this, path, access, disposition);
}

YSmartPtr<MHVPFileJobRead> HVPFileClient::readFile(uint32_t handle, uint64_t offset, void* buffer,
                                                   uint32_t length)
{
    return YMake<HVPFileClientJobRead>(nextJobId(), this, handle, offset, buffer, length);
}

YSmartPtr<MHVPFileJobWrite> HVPFileClient::writeFile(uint32_t handle, uint64_t offset, const void* bytes,
                                                     uint64_t length)
{
    return YMake<HVPFileClientJobWrite>(nextJobId(), this, handle, offset, bytes, length);
}

YSmartPtr<MHVPFileJobWithResult> HVPFileClient::closeFile(uint32_t handle)
{
    return YMake<HVPFileClientJobClose>(nextJobId(), this, handle);
}

YSmartPtr<MHVPFileJobOpenDir> HVPFileClient::openDirectory(const YString* path)
{
    return YMake<HVPFileClientJobOpenDir>(nextJobId(), this, path);
}

YSmartPtr<MHVPFileJobReadDir> HVPFileClient::readDirectory(uint32_t handle, uint32_t maximumCount)
{
    return YMake<HVPFileClientJobReadDir>(nextJobId(), this, handle, maximumCount);
}

YSmartPtr<MHVPFileJobWithResult> HVPFileClient::closeDirectory(uint32_t handle)
{
    return YMake<HVPFileClientJobCloseDir>(nextJobId(), this, handle);
}

YSmartPtr<MHVPFileJobWithResult> HVPFileClient::createDirectory(const YString* path, bool withIntermediates)
{
    return YMake<HVPFileClientJobCreateDir>(nextJobId(), this, path, withIntermediates);
}

YSmartPtr<MHVPFileJobWithResult> HVPFileClient::deleteItem(const YString* path)
{
    return YMake<HVPFileClientJobDelete>(nextJobId(), this, path);
}

YSmartPtr<MHVPFileJobWithResult> HVPFileClient::moveItem(const YString* source, const YString* destination)
{
    return YMake<HVPFileClientJobMove>(nextJobId(), this, source, destination);
}

YSmartPtr<MHVPFileJobPathStats> HVPFileClient::pathStats(const YString* path)
{
    return YMake<HVPFileClientJobPathStats>(nextJobId(), this, path);
}

YSmartPtr<MHVPFileJobGetIcon> HVPFileClient::getIcon(const YString* path)
{
    return YMake<HVPFileClientJobGetIcon>(nextJobId(), this, path);
}

YSmartPtr<MHVPFileJobShares> HVPFileClient::getShares()
{
    return YMake<HVPFileClientJobShares>(nextJobId(), this);
}

// The session built here is queued for the worker by startSendSession(), not by this call.
YSmartPtr<MHVPFileJobSession> HVPFileClient::sendItems(const YArray* localPaths, const YString* remoteFolder)
{
    return HVPFileClientSessionJob::sendSession(nextJobId(), this, localPaths, remoteFolder);
}

YSmartPtr<MHVPFileJobSession> HVPFileClient::receiveItems(const YArray* remotePaths,
                                                          const YString* localFolder)
{
    YSmartPtr<YString> paths = remotePaths ? remotePaths->description() : nullptr;
    // A null array, folder or UTF-8 pointer is replaced by "(null)", because passing a null
    // pointer to %s is undefined.
    YLog(kHVPFileClientTag, this, kYLogLevelDebug, "Start receive session %s -> %s",
         paths && paths->UTF8String() ? paths->UTF8String() : "(null)",
         localFolder && localFolder->UTF8String() ? localFolder->UTF8String() : "(null)");
    return HVPFileClientSessionJob::receiveSession(nextJobId(), this, remotePaths, localFolder);
}

// Copies the figures out under the mutex, so a message being handled cannot change them halfway
// through. A null job, a job that is no session, a session of another client and a null record all
// give kYResultNotFound.
YResult HVPFileClient::sessionStatistics(MObject* job, HVPFileSessionStatistics* record)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    auto* session =
        job ? static_cast<HVPFileClientSessionJob*>(job->cast(HVPFileClientSessionJob::kClassName)) : nullptr;
    if (!session || session->client() != this || !record) return kYResultNotFound;
    *record = session->statistics();
    return kYResultOK;
}

// Marks the job but leaves it in jobs_, so that a late answer still finds it and is dropped
// quietly by handleStatus() or handleReply(), which then remove it. A null job, another client's
// job or one already cancelled is ignored.
void HVPFileClient::cancelJob(MObject* job)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    auto* ours = job ? static_cast<HVPFileClientJob*>(job->cast(HVPFileClientJob::kClassName)) : nullptr;
    if (!ours || ours->client() != this || ours->isCancelled()) return;
    ours->markCancelled();
    // A send session is stopped by the worker at its next check.
    auto* session = static_cast<HVPFileClientSessionJob*>(ours->cast(HVPFileClientSessionJob::kClassName));
    // A receive session has no worker to notice the mark, so it is told directly.
    if (session && session->isReceive()) session->cancelReceive();
}

// Sends the session's request and queues it for the worker, which is created at the first send.
// The mutex is held throughout, so the worker cannot look at the queue between the push and the
// broadcast.
void HVPFileClient::startSendSession(HVPFileClientSessionJob* job)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    startJob(job);
    // startJob() marks a job cancelled when its request could not be sent; such a session has
    // already been given its failure and must not be queued.
    if (job->isCancelled()) return;
    sendQueue_.push_back(YSmartPtr<HVPFileClientSessionJob>(job));
    if (!worker_) {
        worker_ = YThread::threadWithTarget(YMakeSelector(this, &HVPFileClient::workerLoop).get(),
                                            "HVPFileClient", true);
        if (!worker_ || worker_->start() < 0) {
            YLog(kHVPFileClientTag, this, kYLogLevelWarn, "the worker thread could not be started");
            // The session stays queued, and with worker_ null the next call tries to create the
            // thread again.
            worker_ = nullptr;
        }
    }
    workerCondition_.broadcast();
}

// Takes no lock, so the caller must hold mutex_, under which worker_ is set and cleared.
bool HVPFileClient::workerCancelled() const
{
    return worker_ && worker_->isCancelled();
}

// The worker's body: one session at a time, in the order queued, until the thread is cancelled.
// The mutex is held on entry to each step, and waiting on the condition releases it so that others
// can queue sessions.
void HVPFileClient::workerLoop()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    YSmartPtr<YThread> self = YThread::currentThread();
    while (!self->isCancelled()) {
        if (sendQueue_.empty()) {
            workerCondition_.wait(&mutex_, -1);
            // Going back to the top tests both cancellation and the queue again, since a wake-up
            // can come from stop() as well as from a new session, or for no reason.
            continue;
        }
        YSmartPtr<HVPFileClientSessionJob> job = sendQueue_.front();
        // The sender is given the mutex because sending a whole session under it would shut out
        // incoming messages and cancelJob().
        HVPFileClientSessionSender(this, job.get(), &mutex_).serve();
        // The session stays at the front while it is served. stop() may have emptied the queue
        // meanwhile, when called on this thread, so the front is compared before it is erased;
        // erasing blindly would fail on an empty queue.
        if (!sendQueue_.empty() && sendQueue_.front() == job) sendQueue_.erase(sendQueue_.begin());
    }
}

// With no rate measure there is nothing to hold sending back, so the answer is true. The limit is
// inclusive: a backlog of exactly kSendBacklogLimit still allows more.
bool HVPFileClient::canSendMore()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return !rateInfo_ || rateInfo_->rateInfo().bytesWaiting <= kSendBacklogLimit;
}

// Pauses until the backlog may have shrunk, for use when canSendMore() says no. Without a
// multichannel writer it simply sleeps for the time given: 0.01 seconds becomes 10000
// microseconds. Having returned does not prove there is room.
void HVPFileClient::waitToSendMore(double seconds)
{
    YSmartPtr<MNetworkRateInfo> rate;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // The copy keeps the measure alive after the lock is dropped. Waiting under this lock
        // would hold up every other user of the client.
        rate = rateInfo_;
    }
    // Over a plain socket the measure is the session's multichannel writer, which tells when its
    // packets go out; polling it would idle the link (a 10 ms pause per 512 KiB caps a send at
    // 50 MB/s).
    if (HVPMultichannelWriter* writer = rate ? YCastPtr<HVPMultichannelWriter>(rate->object()) : nullptr) {
        // The same limit as in canSendMore(), so the two agree on what counts as too much waiting.
        writer->waitForBacklog(static_cast<uint64_t>(kSendBacklogLimit), seconds);
        return;
    }
    ::usleep(static_cast<useconds_t>(seconds * 1e6));
}

// Answers the agent for the given id. The local result is first turned into a wire code, as the
// two sets of numbers are separate.
void HVPFileClient::sendStatus(int64_t id, YResult result)
{
    HVPFileMsgStatus status;
    status.result = HVPFTUtils::wireResultForResult(result);
    send(id, status);
}

// Lists the job, then sends its request, in that order, so that an answer finds it in jobs_. A
// failure to send reaches the job through deliverStatus(), before this method returns.
void HVPFileClient::startJob(HVPFileClientJob* job)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    jobs_.push_back(YSmartPtr<HVPFileClientJob>(job));
    YResult sent = job->sendRequest();
    if (sent < 0) {
        // Nothing will answer a request that never left: the job fails at once.
        YLog(kHVPFileClientTag, this, kYLogLevelDebug, "job %lld not sent: %d", (long long)job->jobId(),
             sent);
        // The reference in jobs_ may be the last one; this one keeps the job alive from its
        // removal until its status is delivered.
        YSmartPtr<HVPFileClientJob> hold(job);
        removeJob(job);
        job->deliverStatus(sent, nullptr);
    }
}

// Marks the job cancelled even when it is not listed, so code that needs to know whether the user
// cancelled must read the flag before calling this. The list's reference goes too: a caller that
// still uses the job must hold its own.
void HVPFileClient::removeJob(HVPFileClientJob* job)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    job->markCancelled();
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
        if (it->get() == job) {
            jobs_.erase(it);
            // Returning at once matters, because erasing invalidates the iterator.
            return;
        }
    }
}

// Returns a counted reference, so the job outlives its removal from jobs_ while the caller works
// with it. Cancelled jobs are found too; callers test for that themselves.
YSmartPtr<HVPFileClientJob> HVPFileClient::findJob(int64_t id)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    for (const auto& job : jobs_)
        if (job->jobId() == id) return job;
    return nullptr;
}

// An id that belongs to a job of another kind is treated by the callers like an unknown one.
YSmartPtr<HVPFileClientSessionJob> HVPFileClient::findSession(int64_t id)
{
    YSmartPtr<HVPFileClientJob> job = findJob(id);
    return job ? YCastPtr<HVPFileClientSessionJob>(job.get()) : nullptr;
}

// Turns the agent's code into a local result. For example, -9 becomes kYResultFileNotFound, while
// codes without a case, such as -3, -6 or a positive number, become kYResultFail.
YResult HVPFileClient::resultForWireResult(int64_t code)
{
    switch (code) {
    case 0:
        return kYResultOK;
    case -2:
        return kYResultEOF;
    case -4:
        return kYResultNoPermission;
    case -5:
        return kYResultInvalidArguments;
    case -7:
        return kYResultNotImplemented;
    case -8:
        return kYResultFileExists;
    case -9:
        return kYResultFileNotFound;
    case -10:
        return kYResultFileQuotaExceeded;
    case -11:
        return kYResultFileNoSpace;
    default:
        return kYResultFail;
    }
}

// Dispatching ---------------------------------------------------------------------------------

YResult HVPFileClient::handleMessage(const uint8_t* bytes, uint64_t length)
{
    // Held for the whole message, so job handlers and callbacks run under it, and the nested calls
    // to findJob(), removeJob() and the like take it again.
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!bytes || length == 0) return kYResultInsufficientData;
    YReadByteBuffer reader(bytes, length);
    uint8_t type = 0;
    int64_t id = 0;
    // Reads the type and job id and leaves the reader at the body, which the handlers decode from
    // there.
    YResult result = HVPFileReadEnvelope(&reader, &type, &id);
    if (result < 0) return result;
    // During the handshake the type is not dispatched at all, so even a status or a reply ends up
    // in the handshake's check.
    if (awaitingCapabilities_) return handleServerCaps(type, &reader);
    return dispatch(type, id, &reader);
}

// Takes the one message the handshake allows. Any other type is reported through errorCallback and
// answered with kYResultOK, and since awaitingCapabilities_ stays set, the next message is tested
// here as well.
YResult HVPFileClient::handleServerCaps(uint8_t type, YReadByteBuffer* reader)
{
    if (type != kHVPFileServerCaps) {
        YLog(kHVPFileClientTag, this, kYLogLevelDebug, "Unexpected message %d, failing", type);
        errorCallback.call(this, static_cast<int32_t>(kYResultFail), YStr("Unexpected message").get());
        return kYResultOK;
    }
    HVPFileMsgServerCaps caps;
    YResult result = caps.decode(reader);
    if (result < 0) return result;
    serverCaps_ = caps;
    YLog(kHVPFileClientTag, this, kYLogLevelDebug, "got server caps");
    // Capabilities are stored and the flag cleared before onStarted, so that a callback which asks
    // for capabilities() gets the server's values.
    awaitingCapabilities_ = false;
    onStarted.call(this);
    return kYResultOK;
}

// Sorts messages into three groups: a plain status, a typed reply to a request, and the traffic of
// a transfer session.
YResult HVPFileClient::dispatch(uint8_t type, int64_t id, YReadByteBuffer* reader)
{
    switch (type) {
    case kHVPFileStatus:
        return handleStatus(id, reader);
    case kHVPFileOpenFileReply:
    case kHVPFileReadFileReply:
    case kHVPFileWriteFileReply:
    case kHVPFileGetIconReply:
    case kHVPFileOpenDirectoryReply:
    case kHVPFileReadDirectoryReply:
    case kHVPFilePathStatsReply:
    case kHVPFileGetSharesReply:
        return handleReply(type, id, reader);
    case kHVPFileSessionFinish:
    case kHVPFileSessionCancel:
    case kHVPFileSessionStatistics:
    case kHVPFileSessionCreateItem:
    case kHVPFileSessionFileData:
    case kHVPFileSessionLevelUp:
        return handleSessionMessage(type, id, reader);
    default:
        // A request only a client makes, or a type unknown here: the agent hears that it is not
        // taken, and the channel goes on.
        YLog(kHVPFileClientTag, this, kYLogLevelDebug, "message %d for job %lld not taken", type, (long long)id);
        sendStatus(id, kYResultNotImplemented);
        return kYResultOK;
    }
}

// Ends the job named by the id. A status of -9 for a listed, uncancelled job, for instance,
// removes it and delivers kYResultFileNotFound with the agent's text.
YResult HVPFileClient::handleStatus(int64_t id, YReadByteBuffer* reader)
{
    HVPFileMsgStatus status;
    YResult result = status.decode(reader);
    if (result < 0) return result;
    YSmartPtr<HVPFileClientJob> job = findJob(id);
    if (!job) {
        YLog(kHVPFileClientTag, this, kYLogLevelDebug, "Got status %d for job %lld, job not found",
             static_cast<int>(status.result), (long long)id);
        // Unlike a typed reply, a status for an unknown job is only logged and the channel goes
        // on.
        return kYResultOK;
    }
    // Must be read before removeJob(), which sets the same flag; read afterwards, it would
    // suppress every status.
    const bool cancelled = job->isCancelled();
    removeJob(job.get());
    if (!cancelled) job->deliverStatus(resultForWireResult(status.result), status.secondText.get());
    return kYResultOK;
}

// Gives a typed reply to its job, which decodes it. An unknown id returns kYResultFail, while a
// cancelled job swallows its reply and is removed.
YResult HVPFileClient::handleReply(uint8_t type, int64_t id, YReadByteBuffer* reader)
{
    YSmartPtr<HVPFileClientJob> job = findJob(id);
    if (!job) return kYResultFail;
    if (job->isCancelled()) {
        removeJob(job.get());
        return kYResultOK;
    }
    // One reply ends a job unless its handler sets this to false, which keeps it listed for
    // further messages.
    bool finished = true;
    YResult result = job->handleReply(type, reader, &finished);
    // -1 is a reply of another kind, which fails the channel.
    if (result == kYResultFail) {
        // The job itself says whether a mismatched reply takes it off the list.
        if (job->removedOnMismatch()) removeJob(job.get());
        return result;
    }
    if (result < 0) {
        // A reply of the job's kind that does not decode fails that job with its code, and the
        // channel, whose framing held, goes on: the user reads what failed, not that the whole
        // session could not decode a message.
        YLog(kHVPFileClientTag, this, kYLogLevelDebug, "reply %d for job %lld does not decode: %d", type,
             (long long)id, result);
        removeJob(job.get());
        job->deliverStatus(result, nullptr);
        return kYResultOK;
    }
    if (finished) removeJob(job.get());
    return result;
}

// Transfer sessions ---------------------------------------------------------------------------

YSmartPtr<HVPFileClientSessionJob> HVPFileClient::receivingSession(int64_t id, const char* unknownLog,
                                                                   const char* cancelledLog)
{
    // A null return tells the caller to drop the message. An unknown id or a send session is also
    // answered with kYResultNotFound, whereas a cancelled receive session gets no answer, as the
    // agent may have sent the message before learning of the cancellation.
    YSmartPtr<HVPFileClientSessionJob> session = findSession(id);
    // Only a receive session takes the messages of the sending side.
    if (!session || !session->isReceive()) {
        if (unknownLog) YLog(kHVPFileClientTag, this, kYLogLevelDebug, "%s", unknownLog);
        sendStatus(id, kYResultNotFound);
        return nullptr;
    }
    if (session->isCancelled()) {
        // cancelledLog is itself the format string, so each caller must pass text with exactly one
        // %lld for the id. unknownLog is printed as plain text and may be null.
        YLog(kHVPFileClientTag, this, kYLogLevelDebug, cancelledLog, (long long)id);
        return nullptr;
    }
    return session;
}

// Items and file data are decoded before the session is looked up, so a malformed body returns its
// error whatever the id. A dropped message returns kYResultOK, which keeps the channel going.
YResult HVPFileClient::handleSessionMessage(uint8_t type, int64_t id, YReadByteBuffer* reader)
{
    switch (type) {
    case kHVPFileSessionFinish:
        return handleSessionFinish(id);
    case kHVPFileSessionCancel:
        return handleSessionCancel(id);
    case kHVPFileSessionStatistics:
        return handleSessionStatistics(id, reader);
    case kHVPFileSessionCreateItem: {
        HVPFileMsgSessionCreateItem item;
        YResult result = item.decode(reader);
        if (result < 0) return result;
        YSmartPtr<HVPFileClientSessionJob> session = receivingSession(
            id, "bad session from server", "handleSessionCreateItem: session %lld is already cancelled");
        return session ? session->receiveCreateItem(item) : kYResultOK;
    }
    case kHVPFileSessionFileData: {
        HVPFileMsgSessionFileData data;
        YResult result = data.decode(reader);
        if (result < 0) return result;
        YSmartPtr<HVPFileClientSessionJob> session =
            receivingSession(id, nullptr, "handleSessionFileData: session %lld is already cancelled");
        return session ? session->receiveFileData(data) : kYResultOK;
    }
    // dispatch() passes on six types and five have cases above, so only kHVPFileSessionLevelUp
    // arrives here. Nothing is read from its body.
    default: {
        YSmartPtr<HVPFileClientSessionJob> session =
            receivingSession(id, nullptr, "handleSessionLevelUp: session %lld is already cancelled");
        return session ? session->receiveLevelUp() : kYResultOK;
    }
    }
}

// Stores the totals announced for a receive session. It does its own lookup instead of using
// receivingSession(), because an unknown session is answered with kYResultBadDescriptor here, not
// kYResultNotFound.
YResult HVPFileClient::handleSessionStatistics(int64_t id, YReadByteBuffer* reader)
{
    HVPFileMsgSessionStatistics totals;
    YResult result = totals.decode(reader);
    if (result < 0) return result;
    YLog(kHVPFileClientTag, this, kYLogLevelDebug, "Got stats: files %lld, folders %lld, forks %lld",
         (long long)totals.files, (long long)totals.folders, (long long)totals.forks);
    YSmartPtr<HVPFileClientSessionJob> session = findSession(id);
    if (!session || !session->isReceive()) {
        YLog(kHVPFileClientTag, this, kYLogLevelDebug, "bad session from server");
        sendStatus(id, kYResultBadDescriptor);
        return kYResultOK;
    }
    if (session->isCancelled()) {
        YLog(kHVPFileClientTag, this, kYLogLevelDebug,
             "handleSessionStatistics: session %lld is already cancelled", (long long)id);
        return kYResultOK;
    }
    session->setTotals(totals);
    return kYResultOK;
}

// Closes a receive session when the agent has sent everything. The session is removed whether or
// not receiveFinish() accepts the end; only the answer of success depends on it.
YResult HVPFileClient::handleSessionFinish(int64_t id)
{
    YSmartPtr<HVPFileClientSessionJob> session = findSession(id);
    if (!session || !session->isReceive()) {
        YLog(kHVPFileClientTag, this, kYLogLevelDebug, "Bad session for finish %lld", (long long)id);
        sendStatus(id, kYResultNotFound);
        return kYResultOK;
    }
    YLog(kHVPFileClientTag, this, kYLogLevelDebug, "Session finish %lld", (long long)id);
    // A finish while a file is short of its size fails the session, which answers for itself.
    if (session->receiveFinish()) sendStatus(id, kYResultOK);
    // The local reference keeps the session alive through its removal.
    removeJob(session.get());
    return kYResultOK;
}

// Accepts sessions of both directions, unlike the other session messages, since the agent can give
// up a send as well as a receive. The agent gets kYResultCancelled before the session is ended
// locally.
YResult HVPFileClient::handleSessionCancel(int64_t id)
{
    YSmartPtr<HVPFileClientSessionJob> session = findSession(id);
    if (!session) {
        YLog(kHVPFileClientTag, this, kYLogLevelDebug, "Bad session for cancel %lld", (long long)id);
        sendStatus(id, kYResultNotFound);
        return kYResultOK;
    }
    sendStatus(id, kYResultCancelled);
    // The task that shows the session ends with the cause; complete files stay, a partial one goes.
    session->endByAgent();
    // Removed, the session reads as cancelled: a send session's worker stops at its next check.
    removeJob(session.get());
    return kYResultOK;
}
