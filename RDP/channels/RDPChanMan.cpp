/*
 * Keeps a table of static virtual channels and moves data between their plugins and the session.
 * loadPlugin and pre_connect register channels before the connection, postConnect opens them, and
 * close ends the work. Received chunks are routed from stack channel id to name to plugin; writes
 * go the other way through a queue that checkFileDescriptor and close drain. The manager's state
 * is guarded by mutex_, which nested calls lock again and which therefore has to be recursive.
 * Plugins are started, fed and terminated after that lock is released.
 */
#include "RDP/channels/RDPChanMan.h"

#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kRDPChanManTag = "RDPChanMan";
// Indexed by an event's class, so the order matters: class 1 goes to cliprdr, class 3 to rail, and
// 4 is the first class refused.
constexpr const char* kRDPChanManEventChannels[] = {"rdpdbg", "cliprdr", "tsmf", "rail"};
// Equals kChannelOptionInitialized | kChannelOptionEncryptRdp.
constexpr uint32_t kRDPChanManFakeRdpdrOptions = 0xC0000000;

// Channel names keep at most seven characters and a terminating zero.
void copyChannelName(char (&target)[8], const char* name)
{
    // strncpy writes no terminator when the name fills all seven places, as "cliprdr" does; the
    // cleared eighth byte supplies it. A null name becomes the empty name.
    std::memset(target, 0, sizeof target);
    std::strncpy(target, name ? name : "", sizeof target - 1);
}

// Cuts only the second name, so stored must already have been through copyChannelName. "longnamX"
// thus equals a stored "longnam".
bool sameChannelName(const char* stored, const char* name)
{
    char cut[8];
    copyChannelName(cut, name);
    return std::strncmp(stored, cut, sizeof cut) == 0;
}

rdpClientSettings* settingsOfInstance(rdpInstance* instance)
{
    return instance && instance->context ? instance->context->settings : nullptr;
}

// Null settings simply find nothing, which lets callers pass on the result of settingsOfInstance
// unchecked.
const rdpChannelEntry* stackChannelWithId(const rdpClientSettings* settings, uint16_t channelId)
{
    for (uint32_t i = 0; settings && i < settings->staticChannelCount; ++i)
        if (settings->staticChannels[i].channelId == channelId) return &settings->staticChannels[i];
    return nullptr;
}

// Compares the full eight bytes without cutting, because the manager's table and the stack list
// hold the same already cut name.
const rdpChannelEntry* stackChannelWithName(const rdpClientSettings* settings, const char* name)
{
    for (uint32_t i = 0; settings && i < settings->staticChannelCount; ++i)
        if (std::strncmp(settings->staticChannels[i].name, name, 8) == 0) return &settings->staticChannels[i];
    return nullptr;
}

} // namespace

const YClassName RDPChanMan::kClassName = "RDPChanMan";

RDPChanMan::RDPChanMan() = default;

RDPChanMan::~RDPChanMan()
{
    // Events still queued belong to the manager; those handed out by nextEvent have left the queue
    // and are the caller's to free.
    for (RDP_EVENT* event : events_) hrdp_event_free(event);
}

void* RDPChanMan::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Opens the registration window (mayRegister_ and registeringSettings_) just around initChannel
// and closes it on success and refusal alike. The lock is held throughout, so no other thread can
// register through the open window.
int32_t RDPChanMan::loadPlugin(rdpClientSettings* settings, RDPSVCPlugin* plugin)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Appended before the outcome is known: a refused plugin stays in the list, and postConnect
    // will try to open its channel too.
    plugins_.push_back(YSmartPtr<RDPSVCPlugin>(plugin));
    plugin->attach(this);
    mayRegister_ = true;
    registeringSettings_ = settings;
    YSmartPtr<YString> name = plugin->channelName();
    const int32_t result = initChannel(YUTF8OrEmpty(name.get()), plugin->channelOptions(), 1);
    mayRegister_ = false;
    registeringSettings_ = nullptr;
    if (result == CHANNEL_RC_OK) return 0;
    YLog(kRDPChanManTag, this, kYLogLevelDebug, "export function call failed");
    return 1;
}

// Adds a channel to the manager's table and, while there is room, to the stack's list. The
// refusals come first, so a refused call changes neither.
int32_t RDPChanMan::initChannel(const char* name, uint32_t options, uint32_t version)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!mayRegister_) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "error not in entry");
        return CHANNEL_RC_NOT_IN_VIRTUALCHANNELENTRY;
    }
    if (channelCount_ >= kMaximumChannels) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "error too many channels");
        return CHANNEL_RC_TOO_MANY_CHANNELS;
    }
    if (connected_) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "error already connected");
        return CHANNEL_RC_ALREADY_CONNECTED;
    }
    // Another version is only logged; registration goes on.
    if (version != 1) YLog(kRDPChanManTag, this, kYLogLevelDebug, "warning version");
    // Names are compared after the cut to seven characters, so two longer names with the same
    // beginning collide here.
    if (entryWithName(name)) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "error channel already used");
        return CHANNEL_RC_BAD_CHANNEL;
    }
    ChannelEntry& entry = channels_[channelCount_++];
    copyChannelName(entry.name, name);
    // Handles count up from 1 and are not reused, so zero never names a channel. The seventeenth
    // channel registered gets handle 17.
    entry.handle = nextHandle_++;
    entry.options = options;
    entry.state = kChannelInitialised;
    YLog(kRDPChanManTag, this, kYLogLevelDebug, "channel '%s' handle %d", entry.name, int(entry.handle));
    rdpClientSettings* settings = registeringSettings_;
    if (!settings) return CHANNEL_RC_OK;
    // The smaller of the list's real capacity and the protocol limit, so the write below stays
    // inside the array.
    const uint32_t room = settings->staticChannelCapacity < kStackChannelLimit ? settings->staticChannelCapacity
                                                                               : kStackChannelLimit;
    // A full stack list is no failure: the caller gets CHANNEL_RC_OK, but writes to such a channel
    // are later dropped in sendQueuedWrites for lack of a stack channel.
    if (settings->staticChannelCount >= room) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "warning! more than 16 channels");
        return CHANNEL_RC_OK;
    }
    rdpChannelEntry& stack = settings->staticChannels[settings->staticChannelCount++];
    std::memcpy(stack.name, entry.name, sizeof stack.name);
    stack.options = options;
    // Zero until the connection assigns an id; receiveData finds channels by that id.
    stack.channelId = 0;
    stack.joined = false;
    return CHANNEL_RC_OK;
}

// Adds an rdpdr channel when rdpsnd was registered without one. It has no plugin behind it, so it
// stays merely initialised, and data arriving on it is refused by receiveData. This must run
// before postConnect, since initChannel refuses once connected_ is set.
int32_t RDPChanMan::pre_connect(rdpInstance* instance)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kRDPChanManTag, this, kYLogLevelDebug, "RDPChanMan::pre_connect");
    if (entryWithName("rdpsnd") && !entryWithName("rdpdr")) {
        mayRegister_ = true;
        registeringSettings_ = settingsOfInstance(instance);
        if (initChannel("rdpdr", kRDPChanManFakeRdpdrOptions, 1) == CHANNEL_RC_OK)
            YLog(kRDPChanManTag, this, kYLogLevelDebug, "registered fake rdpdr for rdpsnd.");
        mayRegister_ = false;
        registeringSettings_ = nullptr;
    }
    return 0;
}

// Marks the manager connected, then opens and starts the plugins in loading order. One that fails
// to open is logged and skipped, and the result is 0 regardless.
int32_t RDPChanMan::postConnect(rdpInstance* instance)
{
    std::vector<YSmartPtr<RDPSVCPlugin>> plugins;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Has to be set before the loop, because openChannel refuses while it is false.
        connected_ = true;
        const rdpClientSettings* settings = settingsOfInstance(instance);
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "hostname [%s] m_num_libs [%d]",
             settings && settings->serverHost ? settings->serverHost : "", int(plugins_.size()));
        // Works on a copy so that startConnected runs without the lock; the smart pointers keep
        // the plugins alive meanwhile.
        plugins = plugins_;
    }
    for (const YSmartPtr<RDPSVCPlugin>& plugin : plugins) {
        if (openChannel(plugin.get()) != CHANNEL_RC_OK) {
            YLog(kRDPChanManTag, this, kYLogLevelWarn, "svc_plugin_process_connected: open failed\n");
            continue;
        }
        // Comes after openChannel, so the plugin already has its handle when it starts and can
        // write at once.
        plugin->startConnected();
    }
    return 0;
}

int32_t RDPChanMan::openChannel(RDPSVCPlugin* plugin)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!connected_) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "error not connected");
        return CHANNEL_RC_NOT_CONNECTED;
    }
    YSmartPtr<YString> name = plugin->channelName();
    ChannelEntry* entry = entryWithName(YUTF8OrEmpty(name.get()));
    if (!entry) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "error chan name");
        return CHANNEL_RC_UNKNOWN_CHANNEL_NAME;
    }
    // Only an open channel is refused; a closed one may be opened again and keeps its handle.
    if (entry->state == kChannelOpen) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "error chan already open");
        return CHANNEL_RC_ALREADY_OPEN;
    }
    entry->state = kChannelOpen;
    plugin->setOpenHandle(entry->handle);
    return CHANNEL_RC_OK;
}

int32_t RDPChanMan::closeChannel(uint32_t openHandle)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    ChannelEntry* entry = entryWithHandle(openHandle);
    if (!entry) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "error bad channels");
        return CHANNEL_RC_BAD_CHANNEL_HANDLE;
    }
    if (entry->state != kChannelOpen) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "error not open");
        return CHANNEL_RC_NOT_OPEN;
    }
    // The entry stays in the table, so its handle is still known and a second close answers
    // CHANNEL_RC_NOT_OPEN, not a bad handle.
    entry->state = kChannelClosed;
    return CHANNEL_RC_OK;
}

// The caller must hold mutex_, as the entry and connected_ are read here. When several things are
// wrong the first in this order decides: handle, connection, data, length, state.
int32_t RDPChanMan::checkWrite(ChannelEntry* entry, const uint8_t* data, uint64_t length)
{
    // A null entry is ruled out first, which is what allows entry->state to be read in the last
    // test.
    const char* refusal = !entry         ? "error bad chanhan"
                          : !connected_  ? "error not connected"
                          : !data        ? "error bad pData"
                          : length == 0  ? "error bad dataLength"
                          : entry->state != kChannelOpen ? "error not open"
                                                         : nullptr;
    if (!refusal) return CHANNEL_RC_OK;
    YLog(kRDPChanManTag, this, kYLogLevelDebug, "%s", refusal);
    if (!entry) return CHANNEL_RC_BAD_CHANNEL_HANDLE;
    if (!connected_) return CHANNEL_RC_NOT_CONNECTED;
    if (!data) return CHANNEL_RC_NULL_DATA;
    return length == 0 ? CHANNEL_RC_ZERO_LENGTH : CHANNEL_RC_NOT_OPEN;
}

// Queues a pointer, not a copy: the bytes must stay valid until they are sent. The stream
// reference in the queue keeps its buffer for that long; a caller passing no stream has to keep
// the bytes itself. On refusal the reference is dropped on return.
int32_t RDPChanMan::write(uint32_t openHandle, const uint8_t* data, uint64_t length, YSmartPtr<wStream> stream)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    ChannelEntry* entry = entryWithHandle(openHandle);
    const int32_t refused = checkWrite(entry, data, length);
    if (refused != CHANNEL_RC_OK) return refused;
    // The index is the entry's position in channels_; entries are never moved or removed, so it
    // stays valid while queued.
    writes_.push_back({data, length, std::move(stream), int32_t(entry - channels_)});
    return CHANNEL_RC_OK;
}

int32_t RDPChanMan::writeInPieces(uint32_t openHandle, const uint8_t* data, uint64_t length, uint64_t pieceBytes,
                                  YSmartPtr<wStream> stream)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    ChannelEntry* entry = entryWithHandle(openHandle);
    // A piece size of zero is passed on as zero length and refused, which also keeps the division
    // below from dividing by zero.
    const int32_t refused = checkWrite(entry, data, length == 0 || pieceBytes == 0 ? 0 : length);
    if (refused != CHANNEL_RC_OK) return refused;
    const int32_t index = int32_t(entry - channels_);
    // Rounds up: 10 bytes in pieces of 4 give (10 + 3) / 4 = 3 writes, of 4, 4 and 2 bytes.
    // Holding the lock for the whole loop keeps them next to each other in the queue.
    writes_.reserve(writes_.size() + size_t((length + pieceBytes - 1) / pieceBytes));
    for (uint64_t done = 0; done < length; done += pieceBytes) {
        const uint64_t piece = std::min(pieceBytes, length - done);
        // Writes are sent in queue order, so the last piece alone can hold the stream for all. In
        // the example that is the one at 8, where 8 + 2 == 10.
        writes_.push_back({data + done, piece, done + piece == length ? std::move(stream) : nullptr, index});
    }
    return CHANNEL_RC_OK;
}

// Takes over the event whatever the result: it is queued for nextEvent or freed here, so the
// caller must not touch it afterwards.
int32_t RDPChanMan::pushEvent(uint32_t openHandle, RDP_EVENT* event)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    ChannelEntry* entry = entryWithHandle(openHandle);
    int32_t result = CHANNEL_RC_OK;
    if (!entry) result = CHANNEL_RC_BAD_CHANNEL_HANDLE;
    else if (!connected_) result = CHANNEL_RC_NOT_CONNECTED;
    else if (!event) result = CHANNEL_RC_NULL_DATA;
    else if (entry->state != kChannelOpen) result = CHANNEL_RC_NOT_OPEN;
    if (result != CHANNEL_RC_OK) {
        static const char* const texts[] = {"error bad chanhan", "error not connected", "error bad event",
                                            "error not open"};
        const int which = result == CHANNEL_RC_BAD_CHANNEL_HANDLE ? 0
                          : result == CHANNEL_RC_NOT_CONNECTED    ? 1
                          : result == CHANNEL_RC_NULL_DATA        ? 2
                                                                  : 3;
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "%s", texts[which]);
        hrdp_event_free(event);
        return result;
    }
    events_.push_back(event);
    return CHANNEL_RC_OK;
}

// Also takes over the event: each refusal frees it, otherwise deliverEvent receives it. The plugin
// is found by name, whether or not its channel is open.
int32_t RDPChanMan::sendEvent(RDP_EVENT* event)
{
    if (!event) return 1;
    if (event->eventClass >= std::size(kRDPChanManEventChannels)) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "unknown event_class %d", int(event->eventClass));
        hrdp_event_free(event);
        return 1;
    }
    const char* name = kRDPChanManEventChannels[event->eventClass];
    YSmartPtr<RDPSVCPlugin> plugin = pluginWithName(name);
    if (!plugin) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "could not find channel name %s", name);
        hrdp_event_free(event);
        return 1;
    }
    plugin->deliverEvent(event);
    return 0;
}

// The stack list translates the id to a name, and the name leads to the plugin. The result tells
// only whether a plugin was found, not whether the chunk was usable.
int32_t RDPChanMan::receiveData(rdpInstance* instance, uint16_t channelId, const uint8_t* data, uint64_t length,
                                uint32_t flags, uint64_t totalLength)
{
    const rdpChannelEntry* stack = stackChannelWithId(settingsOfInstance(instance), channelId);
    if (!stack) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "could not find channel id %d", int(channelId));
        return 1;
    }
    char name[8];
    copyChannelName(name, stack->name);
    YSmartPtr<RDPSVCPlugin> plugin = pluginWithName(name);
    if (!plugin) {
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "could not find channel name");
        return 1;
    }
    plugin->receiveChunk(data, length, flags, totalLength);
    return 0;
}

bool RDPChanMan::takeWrites(std::vector<QueuedWrite>* batch)
{
    // The swap puts this vector's contents into the queue, so it must be empty or writes already
    // sent would be queued again.
    batch->clear();
    std::lock_guard<YMutexInline> lock(mutex_);
    if (writes_.empty()) return false;
    // The emptied batch keeps its room for the next writes.
    batch->swap(writes_);
    return true;
}

// Drains the queue batch by batch, including writes added while a batch is being sent. The sender
// runs without the lock, so plugins can go on queueing during a slow send.
void RDPChanMan::sendQueuedWrites(rdpInstance* instance)
{
    std::vector<QueuedWrite> batch;
    while (takeWrites(&batch)) {
        // Channel names never change once registered: each channel is looked up once a batch.
        const rdpChannelEntry* stacks[kTableSize] = {};
        char names[kTableSize][8];
        bool looked[kTableSize] = {};
        for (QueuedWrite& write : batch) {
            const int32_t index = write.channelIndex;
            if (!looked[index]) {
                {
                    std::lock_guard<YMutexInline> lock(mutex_);
                    // Copied under the lock so that the lookup and the log line below can use the
                    // name without it.
                    std::memcpy(names[index], channels_[index].name, sizeof names[index]);
                }
                stacks[index] = stackChannelWithName(settingsOfInstance(instance), names[index]);
                looked[index] = true;
            }
            const rdpChannelEntry* stack = stacks[index];
            // Happens for channels that did not fit the stack's list; the write is dropped.
            if (!stack)
                YLog(kRDPChanManTag, this, kYLogLevelDebug, "no stack channel for %s", names[index]);
            else if (instance && instance->channelSender)
                instance->channelSender(instance, uint16_t(stack->channelId), write.data, write.length);
            // Written (or undeliverable): the plugin's stream goes with the queued write.
            write.stream = nullptr;
        }
    }
}

// Answers whether writes or events were waiting on entry, so it is true even if sending emptied
// the queue. Events are left for nextEvent to fetch.
bool RDPChanMan::checkFileDescriptor(rdpInstance* instance)
{
    bool pending;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        pending = !writes_.empty() || !events_.empty();
    }
    if (!pending) return false;
    sendQueuedWrites(instance);
    return true;
}

RDP_EVENT* RDPChanMan::nextEvent()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (events_.empty()) return nullptr;
    RDP_EVENT* event = events_.front();
    events_.pop_front();
    return event;
}

// The order matters: new writes are refused first, those already queued are still sent, and only
// then are the plugins terminated.
void RDPChanMan::close(rdpInstance* instance)
{
    std::vector<YSmartPtr<RDPSVCPlugin>> plugins;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        YLog(kRDPChanManTag, this, kYLogLevelDebug, "closing");
        connected_ = false;
        plugins = plugins_;
    }
    sendQueuedWrites(instance);
    // Runs without the lock, so a plugin's own thread can still enter the manager while it is
    // being ended.
    for (const YSmartPtr<RDPSVCPlugin>& plugin : plugins) plugin->terminate();
}

int32_t RDPChanMan::pluginCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return int32_t(plugins_.size());
}

YSmartPtr<RDPSVCPlugin> RDPChanMan::pluginAtIndex(int32_t index) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return index >= 0 && size_t(index) < plugins_.size() ? plugins_[size_t(index)] : nullptr;
}

YSmartPtr<RDPSVCPlugin> RDPChanMan::pluginWithOpenHandle(uint32_t handle) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Handles start at 1, so zero is ruled out and finds no plugin.
    for (const YSmartPtr<RDPSVCPlugin>& plugin : plugins_)
        if (handle && plugin->openHandle() == handle) return plugin;
    return nullptr;
}

// Both names are cut to seven characters before comparing. The first match in loading order wins,
// so a plugin refused for a taken name does not shadow the one that holds it.
YSmartPtr<RDPSVCPlugin> RDPChanMan::pluginWithName(const char* name) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    for (const YSmartPtr<RDPSVCPlugin>& plugin : plugins_) {
        YSmartPtr<YString> own = plugin->channelName();
        char cut[8];
        copyChannelName(cut, YUTF8OrEmpty(own.get()));
        if (sameChannelName(cut, name)) return plugin;
    }
    return nullptr;
}

// Copies under the lock, so the caller's entry is a snapshot that later state changes don't reach.
// A null entry just asks whether the name exists.
bool RDPChanMan::channelWithName(const char* name, ChannelEntry* entry) const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // entryWithName is not const because other callers change what it finds; here the result is
    // only read.
    const ChannelEntry* found = const_cast<RDPChanMan*>(this)->entryWithName(name);
    if (found && entry) *entry = *found;
    return found != nullptr;
}

int32_t RDPChanMan::channelCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return channelCount_;
}

bool RDPChanMan::isConnected() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return connected_;
}

// Does not lock: this and entryWithHandle expect the caller to hold mutex_ for as long as the
// returned pointer is used.
RDPChanMan::ChannelEntry* RDPChanMan::entryWithName(const char* name)
{
    for (int32_t i = 0; i < channelCount_; ++i)
        if (sameChannelName(channels_[i].name, name)) return &channels_[i];
    return nullptr;
}

RDPChanMan::ChannelEntry* RDPChanMan::entryWithHandle(uint32_t handle)
{
    for (int32_t i = 0; i < channelCount_; ++i)
        if (channels_[i].handle == handle) return &channels_[i];
    return nullptr;
}
