// The session's picture settings: the encodings list, the pixel depths and the Apple quality
// levels taken from the entry, and the live settings the user changes while the session runs,
// queued by applyLiveSettings and applied by the loop on the session thread.

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

#include <string>

namespace {
constexpr const char* kRFBConnectionLiveSettingsTag = "RFBConnection";
constexpr int32_t kEncodingRichCursor = -239;
constexpr int32_t kEncodingPointerPosition = -232;
constexpr int32_t kEncodingLastRect = -224;
constexpr int32_t kEncodingDesktopSize = -223;
// The value is above INT32_MAX, so the cast makes it the negative number with the same 32 bits,
// -1063131698, which is also how describe prints it.
constexpr int32_t kEncodingExtendedClipboard = static_cast<int32_t>(0xC0A1E5CEu);
constexpr int32_t kEncodingAppleCursor = 1104;
constexpr int32_t kEncodingAppleCursorPosition = 1100;

// One Apple quality level: the name the entry stores, the picture encodings in the order they are
// sent, and the bits per pixel asked of the server.
struct QualityLevel {
    const char* name;
    std::vector<int32_t> encodings;
    int32_t depth;
};

const std::vector<QualityLevel>& qualityLevels()
{
    // Built on the first call and never changed afterwards, so the pointers qualityLevelOf hands
    // out stay valid.
    static const std::vector<QualityLevel> levels = {
        {"apple.qualityLevelBlackAndWhite", {1000, 6}, 16},
        {"apple.qualityLevelGrayscale", {1001, 6}, 16},
        {"apple.qualityLevelMedium", {6, 16}, 16},
        {"apple.qualityLevelHigh", {1011, 1002, 6, 16}, 32},
        {"apple.qualityLevelHighest", {6, 16, 1011}, 32},
    };
    return levels;
}

// Null when the entry names no level or one the table lacks. encodingsFor then adds no picture
// encodings, and serverPixelDepthFor falls back to the preferred depth.
const QualityLevel* qualityLevelOf(const RFBSettings* entry)
{
    YSmartPtr<YString> level = entry->appleQualityLevel();
    if (!level) return nullptr;
    for (const QualityLevel& known : qualityLevels())
        if (level->compareCString(known.name, kYStringEncodingUTF8) == 0) return &known;
    return nullptr;
}

// SetPixelFormat speaks 8, 16 and 32 bits; any other preference (24 among them) goes out as 16,
// the depth such an entry decodes into.
int32_t wireDepth(int32_t bpp)
{
    return (bpp == 8 || bpp == 16 || bpp == 32) ? bpp : 16;
}

// Each element is a pair of encoding name and enabled flag. Pairs that are short, of the wrong
// types, switched off or without a non-negative number are skipped, and the rest keep the user's
// order.
void addPreferredEncodings(const RFBSettings* entry, std::vector<int32_t>* list)
{
    YSmartPtr<YArray> preferred = entry->preferredEncodings();
    for (uint64_t i = 0; preferred && i < preferred->count(); ++i) {
        YArray* pair = YCastPtr<YArray>(preferred->objectAtIndex(i));
        if (!pair || pair->count() < 2) continue;
        YString* name = YCastPtr<YString>(pair->objectAtIndex(0));
        YNumber* enabled = YCastPtr<YNumber>(pair->objectAtIndex(1));
        if (!name || !enabled || !enabled->boolValue()) continue;
        const int32_t number = RFBSettings::encodingNumber(name);
        if (number >= 0) list->push_back(number);
    }
}

std::string describe(const std::vector<int32_t>& list)
{
    std::string out = "(";
    for (size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + std::to_string(list[i]);
    return out + ")";
}

// Runs the call with the session mutex released (the reader and the writer are never called
// holding it).
template <class Lock, class Call> YResult withoutLock(Lock& lock, Call&& call)
{
    // The mutex is held again on return, whether the call failed or not, but session state may
    // have changed in between. Callers therefore keep the client in a smart pointer across the
    // call and check for cancellation afterwards where it matters.
    lock.unlock();
    YResult result = call();
    lock.lock();
    return result;
}

bool sameString(const YString* a, const YString* b)
{
    // A missing string equals only another missing one, so a setting that appears or disappears
    // counts as a change.
    if (!a || !b) return a == b;
    return a->isEqualToString(b);
}

bool sameObject(const YObject* a, const YObject* b)
{
    if (!a || !b) return a == b;
    return a->isEqual(b);
}
} // namespace

// Logs the failing step and returns its result from the enclosing method. It uses this, so it
// works only in member functions, and it evaluates its argument several times, so pass a stored
// result and not a call. The do/while keeps it a single statement under an if without braces.
#define FAIL_STEP(result)                                                                                    \
    do {                                                                                                     \
        YLog(kRFBConnectionLiveSettingsTag, this, kYLogLevelInfo, "Fail %s:%d with %d (%s)", __FILE__, __LINE__, int(result),         \
             YResultMessage(result));                                                                        \
        return result;                                                                                       \
    } while (0)

// Servers read this list as an order of preference, so picture encodings come first and cursor,
// size and clipboard extensions follow. An Apple entry at the medium level with the cursor bitmap
// and clipboard on, but no cursor position, gives 6, 16, 1104, -239, -1063131698.
// applyPendingSettings compares two results to detect a change, so the list must depend on nothing
// but the arguments.
std::vector<int32_t> RFBConnection::encodingsFor(const RFBSettings* entry, bool clipboard)
{
    std::vector<int32_t> list;
    if (!entry) return list;
    if (entry->isAppleServer()) {
        if (const QualityLevel* level = qualityLevelOf(entry))
            list.insert(list.end(), level->encodings.begin(), level->encodings.end());
        if (entry->wantsCursorBitmap()) list.push_back(kEncodingAppleCursor);
        if (entry->wantsCursorPosition()) list.push_back(kEncodingAppleCursorPosition);
    } else {
        addPreferredEncodings(entry, &list);
        if (entry->wantsCursorPosition()) list.push_back(kEncodingPointerPosition);
        list.push_back(kEncodingLastRect);
        list.push_back(kEncodingDesktopSize);
    }
    if (entry->wantsCursorBitmap()) list.push_back(kEncodingRichCursor);
    if (clipboard) list.push_back(kEncodingExtendedClipboard);
    return list;
}

// For an Apple server a known quality level outranks the preferred depth; without one, the
// preference decides as for other servers.
int32_t RFBConnection::serverPixelDepthFor(const RFBSettings* entry)
{
    if (!entry) return 16;
    if (entry->isAppleServer())
        if (const QualityLevel* level = qualityLevelOf(entry)) return level->depth;
    return wireDepth(entry->preferredBppValue());
}

// The framebuffer is either 16 or 32 bits, whatever the wire carries: a generic entry that prefers
// 8 receives 8-bit pixels and draws them into a 16-bit framebuffer.
int32_t RFBConnection::framebufferDepthFor(const RFBSettings* entry)
{
    if (!entry) return 16;
    if (entry->isAppleServer()) return serverPixelDepthFor(entry) == 32 ? 32 : 16;
    return entry->preferredBppValue() == 32 ? 32 : 16;
}

// Only queues the settings and sends nothing, so it can be called from outside the session thread;
// applyPendingSettings does the work. A null argument leaves settings already queued in place.
void RFBConnection::applyLiveSettings(RFBServerSettings* settings)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kRFBConnectionLiveSettingsTag, this, kYLogLevelDebug, "applyLiveSettings");
    if (!settings) return;
    liveSettings_.handOver(RFBServerSettings::copyOf(settings));
}

YSmartPtr<RFBServerSettings> RFBConnection::settingsCopy() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    // Queued settings win over the active ones, so a caller that reads back right after
    // applyLiveSettings sees what it has just handed over.
    return RFBServerSettings::copyOf(liveSettings_.hasHandedOver() ? liveSettings_.handedOver() : settings());
}

// Takes no lock itself, so the caller must hold the session mutex. It drops a waiting depth change
// but keeps settings handed over before the connect, which the loop still has to apply.
void RFBConnection::resetLiveSettings()
{
    liveSettings_.resetForConnect();
}

bool RFBConnection::isSettingsChangeWaiting() const
{
    return liveSettings_.isChangeWaiting();
}

// Sets both depths for a new connection, the server's first. Each is recorded only after its call
// succeeded, because wantDepths and applyPendingPictureFormat later compare against these values
// to decide whether anything must be sent.
YResult RFBConnection::startPixelFormat(Lock& lock, RFBClient* client)
{
    RFBSettings* entry = rfbSettings();
    const int32_t bpp = serverPixelDepthFor(entry);
    YLog(kRFBConnectionLiveSettingsTag, this, kYLogLevelDebug, "setting bpp");
    if (YResult r = unlocked(lock, [&] { return client->sendSetPixelFormat(bpp); }); r < 0) {
        YLog(kRFBConnectionLiveSettingsTag, this, kYLogLevelDebug, "exception in sendSetPixelFormat()");
        return r;
    }
    liveSettings_.setServerDepth(bpp);
    const int32_t framebufferBpp = framebufferDepthFor(entry);
    YResult result = unlocked(lock, [&] { return client->setFramebufferBpp(framebufferBpp); });
    if (result < 0) {
        YLog(kRFBConnectionLiveSettingsTag, this, kYLogLevelDebug, "exception in setFramebufferBpp()");
        return result;
    }
    liveSettings_.setFramebufferDepth(framebufferBpp);
    return result;
}

// Sends the list for the active settings and asks for a full update, since what is on screen came
// with the old encodings. The full update is noted only after success.
YResult RFBConnection::sendEncodings(Lock& lock)
{
    RFBSettings* entry = rfbSettings();
    const std::vector<int32_t> list = encodingsFor(entry, initFlagBit0());
    YLog(kRFBConnectionLiveSettingsTag, this, kYLogLevelDebug, "applyEncodingsChange(): encodings changed to %s.",
         describe(list).c_str());
    YSmartPtr<RFBClient> client = reader();
    if (!client) return kYResultNotReady;
    const bool apple = entry->isAppleServer();
    YResult result = withoutLock(lock, [&] { return client->sendSetEncodingsMessage(list, apple); });
    if (result < 0) return result;
    // Apple servers other than 10.4 are followed by a wait for their display information before
    // the session goes on.
    if (apple && !entry->isAppleServer10_4())
        if (YResult r = awaitDisplayInfo(lock, client.get()); r < 0) return r;
    updates_.requests().needFullUpdate();
    return kYResultOK;
}

// Changes only the server's side. The framebuffer's depth is left to applyPendingPictureFormat,
// which calls this once no unanswered request stands in the way.
YResult RFBConnection::sendPixelFormat(Lock& lock)
{
    const int32_t depth = serverPixelDepthFor(rfbSettings());
    YSmartPtr<RFBClient> client = reader();
    if (!client) return kYResultNotReady;
    // Updates the server sends by itself would still come in the old format.
    if (updates_.requests().isContinuous())
        if (YResult r = turnContinuousUpdates(lock, false, wholeFramebuffer()); r < 0) return r;
    YResult result = withoutLock(lock, [&] { return client->sendSetPixelFormat(depth); });
    if (result < 0) return result;
    liveSettings_.setServerDepth(depth);
    updates_.requests().needFullUpdate();
    return kYResultOK;
}

YResult RFBConnection::applyPendingPictureFormat(Lock& lock)
{
    // An update the server is still to send for an unanswered request may come in the old
    // format or in the new one, and nothing in it tells which: the client must not send a new
    // pixel format while a request is unanswered. The framebuffer's depth changes at the same
    // moment, so that the full update that follows repaints it at once.
    const RFBConnectionUpdateRequests& requests = updates_.requests();
    // Taking the change clears it, and the comparisons below decide afresh. If the user goes from
    // 16 to 32 and back to 16 while a request is unanswered, the change is still taken here, but
    // both depths already match and nothing is sent.
    if (!liveSettings_.takeFormatChange(requests.isAnyUnanswered(), requests.isContinuous()))
        return kYResultOK;
    RFBSettings* active = rfbSettings();
    if (!active) return kYResultOK;
    if (serverPixelDepthFor(active) != liveSettings_.serverDepth())
        if (YResult r = sendPixelFormat(lock); r < 0) FAIL_STEP(r);
    // sendPixelFormat released the mutex, so the session may have been cancelled meanwhile.
    if (cancelledLocked()) return kYResultCancelled;
    if (const int32_t depth = framebufferDepthFor(active); depth != liveSettings_.framebufferDepth()) {
        updates_.requests().needFullUpdate();
        YSmartPtr<RFBClient> client = reader();
        if (!client) FAIL_STEP(kYResultNotReady);
        if (YResult r = withoutLock(lock, [&] { return client->setFramebufferBpp(depth); }); r < 0)
            FAIL_STEP(r);
        liveSettings_.setFramebufferDepth(depth);
    }
    return kYResultOK;
}

// Copies the listed keys into the session's own entry instead of replacing that object. The
// clipboard modes and the active display are left out on purpose: applyPendingSettings needs their
// old values in the active entry until it has compared them.
void RFBConnection::copyLiveKeys(RFBSettings* active, RFBSettings* next)
{
    auto copy = [&](const char* name) {
        YSmartPtr<YString> key = YString::stringWithUTF8String(name);
        YSmartPtr<YObject> value = next->valueForKey(key.get());
        active->setValueForKey(value.get(), key.get());
    };
    for (const char* name :
         {"name", "serverKeyboardLayout", "droid.keyboardType", "hostOS", "macAddress", "categories"})
        copy(name);
    // The kind of server decides which picture setting counts, just as in encodingsFor.
    copy(active->isAppleServer() ? "apple.qualityLevel" : "generic.preferredEncodings");
    for (const char* name :
         {"generic.preferredBpp", "apple.displayType", "apple.serverScalingEnabled",
          "apple.autoUpdateFramebuffer", "privacy.storeThumbnail", "hideLocalCursor", "alwaysShowCursor"})
        copy(name);
    YSmartPtr<YDictionary> appSpecific = active->appSpecificSettings();
    YSmartPtr<YDictionary> wanted = next->appSpecificSettings();
    // An equal dictionary stays in place; an entry that has none takes whatever the new settings
    // hold.
    if (!appSpecific || !sameObject(appSpecific.get(), wanted.get()))
        active->setAppSpecificSettings(wanted.get());
}

// Applies queued settings in a fixed order: remember the old values, copy the new ones, then send
// a message for each difference. A failing step ends the pass, and the steps after it do not run.
YResult RFBConnection::applyPendingSettings(Lock& lock)
{
    if (!liveSettings_.hasHandedOver()) return kYResultOK;
    // Taken out of the queue before any step releases the mutex, so settings handed over during
    // this pass stay queued for the next one.
    YSmartPtr<RFBServerSettings> pending = liveSettings_.takeHandedOver();
    RFBSettings* active = rfbSettings();
    RFBSettings* next = YCastPtr<RFBSettings>(static_cast<YObject*>(pending.get()));
    if (!active || !next) return kYResultOK;
    YLog(kRFBConnectionLiveSettingsTag, this, kYLogLevelDebug, "applySettingsInternal(): active {0x%x}, new {0x%x}.",
         static_cast<unsigned>(reinterpret_cast<uintptr_t>(active)),
         static_cast<unsigned>(reinterpret_cast<uintptr_t>(next)));
    const bool clipboard = initFlagBit0();
    // These old values must be read before copyLiveKeys overwrites the active entry; afterwards no
    // difference could be found.
    const std::vector<int32_t> encodings = encodingsFor(active, clipboard);
    YSmartPtr<YString> displayType = active->appleDisplayType();
    const bool autoSync = active->isClipboardAutoSyncEnabled();
    const bool typingByPasting = active->appleKeyboardModeSendClipboard();
    const bool scalingEnabled = active->isAppleServerScalingEnabled();
    const bool autoUpdate = active->autoUpdateFramebuffer();

    copyLiveKeys(active, next);

    // Compares the resulting lists, not the keys behind them. Going from the high to the highest
    // Apple level changes the list but leaves the depth at 32, so encodings go out and no pixel
    // format follows.
    if (encodingsFor(active, clipboard) != encodings) {
        YLog(kRFBConnectionLiveSettingsTag, this, kYLogLevelDebug, "applySettingsInternal(): encodings changed.");
        if (YResult r = sendEncodings(lock); r < 0) FAIL_STEP(r);
    }
    // Sending releases the mutex, so a cancel may have arrived in the meantime.
    if (cancelledLocked()) return kYResultCancelled;
    if (active->autoUpdateFramebuffer() != autoUpdate && updates_.requests().isContinuous())
        if (YResult r = turnContinuousUpdates(lock, false, wholeFramebuffer()); r < 0) FAIL_STEP(r);
    // The new depths go out with the loop's next step that finds no update request unanswered.
    if (const int32_t depth = serverPixelDepthFor(active); liveSettings_.wantDepths(depth, framebufferDepthFor(active)))
        YLog(kRFBConnectionLiveSettingsTag, this, kYLogLevelDebug, "applySettingsInternal(): serverbpp changed to %d.",
             depth);
    YSmartPtr<YString> newDisplayType = active->appleDisplayType();
    // Only an Apple server knows the visibility message; the key means nothing to others.
    if (active->isAppleServer() && !sameString(displayType.get(), newDisplayType.get())) {
        // A missing display type counts as not being the hardware display.
        const bool hardware = newDisplayType && newDisplayType->compareCString("apple.hardwareDisplay",
                                                                               kYStringEncodingUTF8) == 0;
        YSmartPtr<RFBNetworkDest> dest = writer();
        if (!dest) FAIL_STEP(kYResultNotReady);
        // Cleared before withoutLock lets go of the mutex, so nobody who takes it during the send
        // still finds continuous updates marked as on.
        updates_.requests().setContinuous(false);
        if (YResult r =
                withoutLock(lock, [&] { return dest->sendAppleChangeSessionVisibility2Message(hardware); });
            r < 0)
            FAIL_STEP(r);
    }
    // The active entry still holds the old display here, because copyLiveKeys does not touch it.
    if (const int32_t display = next->activeDisplayID(); display != active->activeDisplayID()) {
        // No update requests until the server's display information for the new display.
        updates_.requests().needFullUpdate();
        updates_.scale().setActive(true);
        active->setActiveDisplayID(display);
        if (YResult r = selectDisplay(display); r < 0) FAIL_STEP(r);
    }
    if (active->isAppleServerScalingEnabled() != scalingEnabled) {
        // Scaling that is switched off or not supported by the server goes back to full size, 1.0;
        // otherwise the scale already wanted takes effect.
        const double scale = supportsServerScaling() && active->isAppleServerScalingEnabled()
                                 ? updates_.scale().wanted()
                                 : 1.0;
        if (YResult r = applyServerScale(lock, scale); r < 0) FAIL_STEP(r);
    }
    if (YResult r = applyClipboardMode(autoSync, typingByPasting, next); r < 0) FAIL_STEP(r);
    // Reached only when each step before it succeeded. A new depth may still be waiting for
    // applyPendingPictureFormat when the observers are called.
    fire(onSettingsChanged);
    return kYResultOK;
}

// The server hears of a changed exchange mode at once; an Apple server that no longer syncs also
// loses what it was offered.
YResult RFBConnection::applyClipboardMode(bool autoSync, bool typingByPasting, RFBSettings* next)
{
    RFBSettings* active = rfbSettings();
    if (!active) return kYResultOK;
    // The two flags are the values from before the change; when the new settings match both,
    // nothing is announced.
    if (next->isClipboardAutoSyncEnabled() == autoSync &&
        next->appleKeyboardModeSendClipboard() == typingByPasting)
        return kYResultOK;
    // The active entry takes both new values before the announcement, and the check for
    // withdrawing below reads the new sync mode from it.
    active->setClipboardAutoSyncEnabled(next->isClipboardAutoSyncEnabled());
    YSmartPtr<YString> key = YString::stringWithUTF8String("apple.keyboardModeSendClipboard");
    YSmartPtr<YObject> value = next->valueForKey(key.get());
    active->setValueForKey(value.get(), key.get());
    if (YResult r = announceClipboardMode(false); r < 0) return r;
    if (!active->isClipboardAutoSyncEnabled()) withdrawLocalClipboard();
    return kYResultOK;
}
