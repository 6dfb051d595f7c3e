/*
 * Moves data between a static channel and its plugin. Chunks pass from receiveChunk through
 * assembleChunk until a message is whole, then go straight to onDataReceived or, for a plugin with
 * a thread, through queue_ to threadBody; session events take the same two routes. mutex_ guards
 * the queue, the message under assembly, the handle and the thread pointer. The queue accepts
 * items only between startConnected and terminate. Sending goes the other way, through the manager
 * the plugin is attached to.
 */
#include "RDP/channels/RDPSVCPlugin.h"

#include "RDP/channels/RDPChanMan.h"
#include "RDP/core/RdpChannels.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"

#include <mutex>

namespace {

constexpr const char* kRDPSVCPluginTag = "RDPSVCPlugin";
constexpr uint32_t kRDPSVCPluginSuspend = 0x20;
constexpr uint32_t kRDPSVCPluginResume = 0x40;

} // namespace

const YClassName RDPSVCPlugin::kClassName = "RDPSVCPlugin";

RDPSVCPlugin::RDPSVCPlugin() = default;

RDPSVCPlugin::~RDPSVCPlugin()
{
    // Streams release themselves with their items, but events are raw pointers and need an
    // explicit free.
    for (QueuedItem& item : queue_) hrdp_event_free(item.event);
}

void* RDPSVCPlugin::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void RDPSVCPlugin::setInterval(int32_t milliseconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    intervalMilliseconds_ = milliseconds;
}

RDPChanMan* RDPSVCPlugin::manager() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return manager_;
}

uint32_t RDPSVCPlugin::openHandle() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return openHandle_;
}

void RDPSVCPlugin::attach(RDPChanMan* manager)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    manager_ = manager;
}

void RDPSVCPlugin::setOpenHandle(uint32_t handle)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    openHandle_ = handle;
}

void RDPSVCPlugin::startConnected()
{
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Opened before the thread exists, so that items arriving while it starts up are kept
        // rather than dropped.
        queueMade_ = true;
    }
    // wantsThread is asked again at every delivery, so its answer must not change: items queued
    // for a plugin without a thread would never be taken.
    if (!wantsThread()) {
        onConnected();
        return;
    }
    YSmartPtr<YThread> thread =
        YThread::threadWithTarget(YMakeSelector(this, &RDPSVCPlugin::threadBody).get(), "RDPSVCPlugin", true);
    // The new thread locks the same mutex first, so it cannot get going until thread_ is settled
    // here.
    std::lock_guard<YMutexInline> lock(mutex_);
    thread_ = thread;
    if (thread_ && thread_->start() < 0) thread_ = nullptr;
}

void RDPSVCPlugin::threadBody()
{
    const YSmartPtr<YThread> self = YThread::currentThread();
    std::unique_lock<YMutexInline> lock(mutex_);
    onConnected();
    // The first pass skips the wait and goes directly to whatever was queued during startup.
    for (bool first = true; !self->isCancelled(); first = false) {
        if (!first) {
            const int32_t interval = intervalMilliseconds_;
            // The mutex is held from the cancel check to the wait, so a cancel from terminate
            // cannot slip in between unnoticed. An interval of 250 waits up to 0.25 seconds; 0
            // gives -1.0, a wait without a time limit.
            if (queue_.empty()) condition_.wait(&mutex_, interval <= 0 ? -1.0 : interval / 1000.0);
            if (self->isCancelled()) break;
        }
        // Handlers run without this lock, so the session thread can go on queueing while they
        // work.
        lock.unlock();
        QueuedItem item;
        while (takeItem(&item)) {
            if (item.stream) onDataReceived(item.stream.get());
            if (item.event) onEvent(item.event);
        }
        lock.lock();
        // Runs after every drained pass, also when an item ended the wait early, so calls can come
        // closer together than the interval.
        if (intervalMilliseconds_ > 0) {
            lock.unlock();
            onInterval();
            lock.lock();
        }
    }
    YLog(kRDPSVCPluginTag, this, kYLogLevelDebug, "out");
}

bool RDPSVCPlugin::takeItem(QueuedItem* item)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (queue_.empty()) return false;
    *item = queue_.front();
    queue_.pop_front();
    return true;
}

void RDPSVCPlugin::queueItem(YSmartPtr<wStream> stream, RDP_EVENT* event)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!queueMade_) {
        // Not connected (or already terminated): nobody would take it.
        hrdp_event_free(event);
        return;
    }
    queue_.push_back({stream, event});
    condition_.broadcast();
}

void RDPSVCPlugin::deliverEvent(RDP_EVENT* event)
{
    if (!event) return;
    if (!wantsThread()) {
        onEvent(event);
        return;
    }
    queueItem(nullptr, event);
}

void RDPSVCPlugin::deliverMessage(YSmartPtr<wStream> stream)
{
    // Assembly leaves the position at the end of the message, while handlers read from the start.
    ws_to_start(stream.get());
    if (!wantsThread()) {
        onDataReceived(stream.get());
        return;
    }
    queueItem(stream, nullptr);
}

void RDPSVCPlugin::receiveChunk(const uint8_t* data, uint64_t length, uint32_t flags, uint64_t totalLength)
{
    // Chunks with either flag are ignored before assembly, so a message in progress stays as it
    // was.
    if (flags & (kRDPSVCPluginSuspend | kRDPSVCPluginResume)) return;
    YSmartPtr<wStream> finished;
    if (!assembleChunk(data, length, flags, totalLength, &finished)) {
        // Called after assembleChunk has returned and released the mutex.
        onFramingLost();
        return;
    }
    if (finished) deliverMessage(finished);
}

bool RDPSVCPlugin::assembleChunk(const uint8_t* data, uint64_t length, uint32_t flags, uint64_t totalLength,
                                 YSmartPtr<wStream>* finished)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (flags & kChannelFlagFirst) {
        // A new first chunk replaces a message that never got its last one.
        assembling_ = nullptr;
        if (totalLength > kMaximumMessageBytes) {
            YLog(kRDPSVCPluginTag, this, kYLogLevelWarn, "message of %llu bytes refused",
                 static_cast<unsigned long long>(totalLength));
            return false;
        }
        YSmartPtr<wStream> stream = YMake<wStream>();
        if (!stream->initWithCapacity(totalLength)) return false;
        ws_set_length(stream.get(), 0);
        assembling_ = stream;
        // Later chunks are measured against this total; the one they bring themselves is not
        // looked at.
        assemblingTotal_ = totalLength;
    }
    // A chunk without a message begun (its first chunk was refused or never came) is dropped.
    if (!assembling_) return false;
    // The position never passes the total, so the subtraction cannot wrap. With 3000 announced and
    // 1600 received, 1400 remain and a chunk of 1600 is refused.
    if (length > assemblingTotal_ - ws_position(assembling_.get())) {
        YLog(kRDPSVCPluginTag, this, kYLogLevelWarn, "svc_plugin_process_received: chunk beyond the total");
        assembling_ = nullptr;
        return false;
    }
    // The length covers the full total from the first chunk on, so only the position tells how
    // much has really arrived.
    ws_set_length(assembling_.get(), assemblingTotal_);
    if (length) ws_put_bytes(assembling_.get(), data, length);
    if (!(flags & kChannelFlagLast)) return true;
    YSmartPtr<wStream> whole = assembling_;
    assembling_ = nullptr;
    if (ws_position(whole.get()) != assemblingTotal_) {
        // Short of its total: the missing bytes would be read as zeros, so nothing goes on.
        YLog(kRDPSVCPluginTag, this, kYLogLevelWarn, "svc_plugin_process_received: read error");
        return false;
    }
    *finished = whole;
    return true;
}

void RDPSVCPlugin::dropQueue()
{
    std::deque<QueuedItem> dropped;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Swapped out so that the events are freed after the mutex is released.
        dropped.swap(queue_);
        // From here queueItem frees late events instead of storing them.
        queueMade_ = false;
        assembling_ = nullptr;
    }
    for (QueuedItem& item : dropped) hrdp_event_free(item.event);
}

void RDPSVCPlugin::terminate()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        thread = thread_;
        // Cleared so that a repeated terminate finds no thread to join.
        thread_ = nullptr;
        if (thread) thread->cancel();
        condition_.broadcast();
    }
    // Joined outside the mutex, which the thread needs to leave its loop. After this no handler
    // runs on it, so the channel can be closed and the queue emptied.
    if (thread) thread->join();
    RDPChanMan* manager = this->manager();
    const uint32_t handle = openHandle();
    // A handle of 0 means there is no open channel to close.
    if (manager && handle) manager->closeChannel(handle);
    dropQueue();
    onTerminated();
}

int32_t svc_plugin_send(RDPSVCPlugin* plugin, YSmartPtr<wStream> stream)
{
    RDPChanMan* manager = plugin->manager();
    // The position is the byte count, so a caller must leave it behind the last byte to send. The
    // stream goes along with the pointer into its data.
    const int32_t result = manager ? manager->write(plugin->openHandle(), stream->data, ws_position(stream.get()), stream)
                                   : CHANNEL_RC_NOT_CONNECTED;
    if (result != CHANNEL_RC_OK)
        YLog(kRDPSVCPluginTag, plugin, kYLogLevelWarn, "svc_plugin_send: VirtualChannelWrite failed %d\n", result);
    return result;
}

int32_t svc_plugin_send_pieces(RDPSVCPlugin* plugin, YSmartPtr<wStream> stream, uint64_t pieceBytes)
{
    RDPChanMan* manager = plugin->manager();
    // Data and length are read before the call because the stream is moved from in its argument
    // list, where evaluation order is not fixed.
    const uint8_t* data = stream->data;
    const uint64_t length = ws_position(stream.get());
    const int32_t result = manager ? manager->writeInPieces(plugin->openHandle(), data, length, pieceBytes, std::move(stream))
                                   : CHANNEL_RC_NOT_CONNECTED;
    if (result != CHANNEL_RC_OK)
        YLog(kRDPSVCPluginTag, plugin, kYLogLevelWarn, "svc_plugin_send: VirtualChannelWrite failed %d\n", result);
    return result;
}

int32_t svc_plugin_send_event(RDPSVCPlugin* plugin, RDP_EVENT* event)
{
    YLog(kRDPSVCPluginTag, plugin, kYLogLevelDebug, "event_type %d", event ? int(event->eventType) : -1);
    RDPChanMan* manager = plugin->manager();
    const int32_t result = manager ? manager->pushEvent(plugin->openHandle(), event) : CHANNEL_RC_NOT_CONNECTED;
    if (result != CHANNEL_RC_OK) {
        YLog(kRDPSVCPluginTag, plugin, kYLogLevelWarn, "svc_plugin_send_event: VirtualChannelEventPush failed %d\n",
             result);
        // With a manager the event was already handed to pushEvent, so it is freed here only when
        // there was none.
        if (!manager) hrdp_event_free(event);
    }
    return result;
}
