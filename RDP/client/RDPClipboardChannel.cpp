/*
 * Translates between clipboard messages on the wire and session events, in both directions.
 * Incoming data enters at receivePDU, which checks the 8-byte header and hands the body to one
 * handler per message type; the handler copies what it needs into a new event and posts it.
 * Outgoing events enter at processEvent, which picks a send method, and each of these ends in
 * sendMessage. The two directions share the agreed name style and the table of server format
 * numbers, both guarded by mutex_. The server's capabilities must arrive before its monitor-ready
 * message for the client to answer with its own, and until they arrive format names are read and
 * written in the short form.
 */
#include "RDP/client/RDPClipboardChannel.h"

#include "RDP/client/RDPClipboard.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

const YClassName RDPClipboardChannel::kClassName = "RDPClipboardChannel";

namespace {

constexpr const char* kRDPClipboardChannelTag = "RDPClipboardChannel";
// Two bytes of type, two of flags and four of body length; the length field does not count these
// eight bytes.
constexpr uint64_t kRDPClipboardChannelHeaderBytes = 8;
constexpr uint16_t kRDPClipboardChannelGeneralSet = 1;
constexpr uint32_t kRDPClipboardChannelCapsVersion = 2;
// The event counts its formats in 16 bits, so both parsers stop here and the counter in
// onFormatList cannot wrap.
constexpr uint64_t kRDPClipboardChannelMaximumFormats = 0xFFFF;

const char* rdpClipboardChannelMessageName(uint16_t type)
{
    // Indexed by the message type itself, so the order must follow the MessageType values. The
    // empty first entry stands for type 0, and a type past the end also gives an empty string,
    // which keeps the log call valid for whatever number the server sends.
    static const char* const names[] = {
        "",
        "CB_MONITOR_READY",
        "CB_FORMAT_LIST",
        "CB_FORMAT_LIST_RESPONSE",
        "CB_FORMAT_DATA_REQUEST",
        "CB_FORMAT_DATA_RESPONSE",
        "CB_TEMP_DIRECTORY",
        "CB_CLIP_CAPS",
        "CB_FILECONTENTS_REQUEST",
        "CB_FILECONTENTS_RESPONSE",
        "CB_LOCK_CLIPDATA",
        "CB_UNLOCK_CLIPDATA",
    };
    return type < sizeof names / sizeof names[0] ? names[type] : "";
}

// Takes no length: the caller must have checked that two bytes are there. The same holds for the
// four bytes of the 32-bit reader below.
uint16_t rdpClipboardChannelLE16(const uint8_t* p)
{
    return ws_detail::load16(p, std::endian::little);
}

uint32_t rdpClipboardChannelLE32(const uint8_t* p)
{
    return ws_detail::load32(p, std::endian::little);
}

// Ties a client format number to the name that identifies it on the wire and to the text written
// to the log.
struct RDPClipboardChannelName {
    uint32_t format;
    const char* name;
    const char* logName;
};

// Searched by number when announcing and by name when reading a server list. The names must stay
// plain ASCII, because rdpClipboardChannelPutName widens them byte by byte, and the comparison
// with a server's name is exact, including case.
constexpr RDPClipboardChannelName kRDPClipboardChannelNames[] = {
    {RDPClipboard::kFormatHTML, "HTML Format", "[html]"},
    {RDPClipboard::kFormatRTF, "Rich Text Format", "[rtf]"},
    {RDPClipboard::kFormatPNG, "PNG", "[png]"},
    {RDPClipboard::kFormatJPEG, "JFIF", "[jpeg]"},
    {RDPClipboard::kFormatGIF, "GIF", "[gif]"},
};

const RDPClipboardChannelName* rdpClipboardChannelNameOf(uint32_t format)
{
    for (const RDPClipboardChannelName& entry : kRDPClipboardChannelNames)
        if (entry.format == format) return &entry;
    return nullptr;
}

// A server's format name (UTF-8) to the client's number of that registered format, or 0.
uint32_t rdpClipboardChannelFormatNamed(const std::string& name)
{
    for (const RDPClipboardChannelName& entry : kRDPClipboardChannelNames)
        if (name == entry.name) return entry.format;
    return 0;
}

std::string rdpClipboardChannelUTF8(const std::u16string& units)
{
    YSmartPtr<YString> text =
        YString::stringWithCharacters(reinterpret_cast<const YUniChar*>(units.data()), units.size());
    // The pointer is copied into the returned string while the YString is still alive. A failed
    // conversion gives an empty name, which onFormatList treats like a format sent without one.
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 ? utf8 : "";
}

// A long name is zero-terminated UTF-16; a short one fills 32 bytes, cut or padded with zeros.
void rdpClipboardChannelPutName(std::vector<uint8_t>& out, const char* name, bool longNames)
{
    // A null name yields just the terminator in the long form and 32 zero bytes in the short form,
    // which is how formats without a registered name are written.
    std::vector<uint8_t> units;
    for (const char* p = name; p && *p; ++p) {
        units.push_back(uint8_t(*p));
        units.push_back(0);
    }
    if (longNames) {
        units.push_back(0);
        units.push_back(0);
    } else {
        // Sixteen UTF-16 units fit. "Rich Text Format" has exactly 16 characters, so it fills the
        // field and no terminating zero follows it.
        units.resize(32, 0);
    }
    out.insert(out.end(), units.begin(), units.end());
}

void rdpClipboardChannelPut32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// One parsed entry of a server format list.
struct RDPClipboardChannelEntry {
    uint32_t format;
    std::string name;
};

// Long-name entries: a number and a zero-terminated UTF-16 name while six bytes remain. False
// for a name without its terminator.
bool rdpClipboardChannelLongEntries(const uint8_t* body, uint32_t length,
                                    std::vector<RDPClipboardChannelEntry>* entries)
{
    uint64_t at = 0;
    // Six bytes are the smallest entry: four of number and a two-byte terminator for an empty
    // name. An entry named "PNG" takes 4 + 6 + 2 = 12 bytes. Fewer than six bytes left over at the
    // end are ignored. The offset never passes the length, so the unsigned subtraction cannot
    // wrap.
    while (length - at >= 6 && entries->size() < kRDPClipboardChannelMaximumFormats) {
        RDPClipboardChannelEntry entry{rdpClipboardChannelLE32(body + at), {}};
        at += 4;
        std::u16string units;
        bool ended = false;
        for (; length - at >= 2; at += 2) {
            const char16_t unit = char16_t(rdpClipboardChannelLE16(body + at));
            if (unit == 0) {
                at += 2;
                ended = true;
                break;
            }
            units.push_back(unit);
        }
        // The body ran out inside a name. Entries already parsed stay in the vector, but the
        // caller drops the whole list.
        if (!ended) return false;
        entry.name = rdpClipboardChannelUTF8(units);
        entries->push_back(std::move(entry));
    }
    return true;
}

void rdpClipboardChannelShortEntries(const uint8_t* body, uint32_t length, bool ascii,
                                     std::vector<RDPClipboardChannelEntry>* entries)
{
    // Rounds down, so a partial entry at the end is never read: 80 bytes give two entries and
    // leave 8 bytes unused.
    const uint64_t count = length / RDPClipboardChannel::kShortEntryBytes;
    for (uint64_t i = 0; i < count && entries->size() < kRDPClipboardChannelMaximumFormats; ++i) {
        const uint8_t* p = body + i * RDPClipboardChannel::kShortEntryBytes;
        RDPClipboardChannelEntry entry{rdpClipboardChannelLE32(p), {}};
        if (ascii) {
            // A name may fill all 32 bytes without a zero, so the search is bounded by the field
            // and the full width is taken when none is found.
            const void* zero = std::memchr(p + 4, 0, 32);
            entry.name.assign(reinterpret_cast<const char*>(p + 4),
                              zero ? size_t(static_cast<const uint8_t*>(zero) - (p + 4)) : 32);
        } else {
            std::u16string units;
            for (int k = 0; k < 16; ++k) {
                const char16_t unit = char16_t(rdpClipboardChannelLE16(p + 4 + 2 * k));
                if (unit == 0) break;
                units.push_back(unit);
            }
            entry.name = rdpClipboardChannelUTF8(units);
        }
        entries->push_back(std::move(entry));
    }
}

// The event type must match the struct given as Event, since the result is only reinterpreted. The
// numbers in use are 1 for monitor ready, 2 for a format list, 3 for a data request and 4 for a
// data response; processEvent switches on the same numbers.
template <class Event> Event* rdpClipboardChannelNewEvent(uint16_t type)
{
    return reinterpret_cast<Event*>(hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, type, nullptr, nullptr));
}

// A malloc'd copy (the events free their buffers); null for none.
uint8_t* rdpClipboardChannelCopy(const uint8_t* bytes, uint64_t length)
{
    if (!bytes || length == 0) return nullptr;
    auto* copy = static_cast<uint8_t*>(std::malloc(size_t(length)));
    // A failed allocation also returns null, so callers set the event's size from the copy they
    // got and not from the length they asked for.
    if (copy) std::memcpy(copy, bytes, size_t(length));
    return copy;
}

} // namespace

RDPClipboardChannel::RDPClipboardChannel(RDPSVCPlugin* plugin) : RDPChannel(plugin) {}

void* RDPClipboardChannel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPChannel::cast(name);
}

// Sends nothing: the exchange starts with the server's messages.
void RDPClipboardChannel::connecting()
{
    YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "connecting");
}

bool RDPClipboardChannel::capabilitiesReceived() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return capabilitiesReceived_;
}

bool RDPClipboardChannel::usesLongFormatNames() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return longFormatNames_;
}

// Returns a copy, so the caller can go through it after the lock is released while a new format
// list replaces the table.
std::vector<RDPClipboardChannel::ServerFormat> RDPClipboardChannel::serverFormatTable() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return serverFormatTable_;
}

void RDPClipboardChannel::receivePDU(YSmartPtr<wStream> stream)
{
    if (!stream) return;
    // Held for the whole dispatch, including the calls to sendEvent and sendPDU. The handlers and
    // send methods rely on it and read the fields directly, while the public getters take the lock
    // themselves.
    std::lock_guard<YMutexInline> lock(mutex_);
    ws_to_start(stream.get());
    if (!ws_has(stream.get(), kRDPClipboardChannelHeaderBytes)) {
        YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "message of %llu bytes dropped: no header",
             static_cast<unsigned long long>(ws_length(stream.get())));
        return;
    }
    Header header;
    header.type = ws_get_u16(stream.get());
    header.flags = ws_get_u16(stream.get());
    header.length = ws_get_u32(stream.get());
    YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "msgType: %s (%d), msgFlags: %d dataLen: %d",
         rdpClipboardChannelMessageName(header.type), int(header.type), int(header.flags), int(header.length));
    // Handlers may read header.length bytes from the body without asking the stream again. Bytes
    // beyond that length are allowed and ignored.
    if (!ws_has(stream.get(), header.length)) {
        YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "dataLen %u past the message (%llu bytes): dropped",
             header.length, static_cast<unsigned long long>(ws_remaining(stream.get())));
        return;
    }
    // Points into the stream's buffer and is valid only during this call, which is why the
    // handlers copy whatever goes into an event.
    const uint8_t* body = stream->cursor;
    switch (header.type) {
    case kMonitorReady:
        // Capabilities are answered only if the server sent its own first. They go out before the
        // event is posted, so they precede any format list the session sends in reaction.
        if (capabilitiesReceived_) sendCapabilities();
        postMonitorReady();
        break;
    case kFormatList: onFormatList(header, body); break;
    case kFormatListResponse: break;
    case kFormatDataRequest: onDataRequest(body, header.length); break;
    case kFormatDataResponse: onDataResponse(body, header.length); break;
    case kClipCaps: onCapabilities(body, header.length); break;
    // Also reached by types that have a name in the log table but no handler here, such as the
    // file contents and lock messages.
    default:
        YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "unknown msgType %d", int(header.type));
        break;
    }
}

void RDPClipboardChannel::postMonitorReady()
{
    sendEvent(reinterpret_cast<RDP_EVENT*>(rdpClipboardChannelNewEvent<RDP_CB_MONITOR_READY_EVENT>(1)));
}

// Walks the capability sets and applies the flags only after the last one has passed its checks,
// so a malformed message leaves the earlier settings untouched. If several general sets arrive,
// the last one counts.
void RDPClipboardChannel::onCapabilities(const uint8_t* body, uint32_t length)
{
    if (length < 4) {
        YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "capabilities of %u bytes dropped", length);
        return;
    }
    const uint16_t count = rdpClipboardChannelLE16(body);
    // Skips the 16-bit set count and two further bytes that are not read.
    uint64_t at = 4;
    bool general = false;
    uint32_t generalFlags = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (length - at < 4) {
            YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "capability set %d past the message: dropped", int(i));
            return;
        }
        const uint16_t type = rdpClipboardChannelLE16(body + at);
        const uint16_t setLength = rdpClipboardChannelLE16(body + at + 2);
        // The set length includes its own four-byte type and length, so anything below 4 is
        // impossible and would let the walk stall or move into the middle of a set. With a 16-byte
        // body and one set of 12, 16 - 4 = 12 just fits and the walk ends at 16.
        if (setLength < 4 || setLength > length - at) {
            YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "capability length %d past the message: dropped",
                 int(setLength));
            return;
        }
        if (type == kRDPClipboardChannelGeneralSet) {
            if (setLength < 12) {
                YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "general capability of %d bytes: dropped",
                     int(setLength));
                return;
            }
            YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "Version: %d",
                 int(rdpClipboardChannelLE32(body + at + 4)));
            generalFlags = rdpClipboardChannelLE32(body + at + 8);
            general = true;
        } else {
            YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "unknown cliprdr capability set: %d", int(type));
        }
        at += setLength;
    }
    if (!general) return;
    // Decides the layout of format lists in both directions from now on; the client's own
    // capabilities always offer long names.
    longFormatNames_ = generalFlags & kUseLongFormatNames;
    streamFileClip_ = generalFlags & kStreamFileClip;
    noFilePaths_ = generalFlags & kNoFilePaths;
    canLockClipData_ = generalFlags & kCanLockClipData;
    capabilitiesReceived_ = true;
}

// Parses the list in the agreed layout, rebuilds the number table and posts the formats under
// client numbers, then acknowledges the list to the server.
void RDPClipboardChannel::onFormatList(const Header& header, const uint8_t* body)
{
    std::vector<RDPClipboardChannelEntry> entries;
    if (longFormatNames_) {
        if (!rdpClipboardChannelLongEntries(body, header.length, &entries)) {
            YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "format name without its end: list dropped");
            return;
        }
    } else {
        if (header.length >= kShortEntryBytes && header.length % kShortEntryBytes != 0)
            YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "dataLen %d not divided by 36!", int(header.length));
        rdpClipboardChannelShortEntries(body, header.length, header.flags & kASCIINames, &entries);
    }
    auto* event = rdpClipboardChannelNewEvent<RDP_CB_FORMAT_LIST_EVENT>(2);
    if (!event) return;
    event->raw_format_data = rdpClipboardChannelCopy(body, header.length);
    event->raw_format_data_size = event->raw_format_data ? header.length : 0;
    // One element more than needed, so an empty list does not ask malloc for zero bytes.
    event->formats = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (entries.size() + 1)));
    // Cleared only after the list has parsed and the event exists; a dropped list leaves the
    // previous mapping in force.
    serverFormatTable_.clear();
    YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "process format list: %d formats", int(entries.size()));
    uint16_t count = 0;
    for (const RDPClipboardChannelEntry& entry : entries) {
        uint32_t local = entry.format;
        // The three standard formats are recognised by number alone, and a name sent with them is
        // ignored.
        if (entry.format == RDPClipboard::kFormatUnicodeText) {
            YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "format: CB_FORMAT_UNICODETEXT");
        } else if (entry.format == RDPClipboard::kFormatDIB) {
            YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "format: CB_FORMAT_DIB");
        } else if (entry.format == RDPClipboard::kFormatText) {
            YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "format: CB_FORMAT_TEXT");
        } else if (entry.name.empty()) {
            YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "unknown format %d", int(entry.format));
            // A number that is neither standard nor named cannot be identified, so it enters
            // neither the table nor the event.
            continue;
        } else {
            YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "format: %s id %x", entry.name.c_str(), entry.format);
            // A registered name swaps the server's number for the client's fixed one: "HTML
            // Format" sent as 0xC123 becomes 0xD010. A named format not in the table is still
            // passed on under the server's number.
            if (uint32_t named = rdpClipboardChannelFormatNamed(entry.name)) local = named;
            else YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "unknown format %s", entry.name.c_str());
        }
        serverFormatTable_.push_back({local, entry.format});
        if (event->formats) event->formats[count++] = local;
    }
    event->num_formats = event->formats ? count : 0;
    sendEvent(reinterpret_cast<RDP_EVENT*>(event));
    sendFormatListResponse();
}

void RDPClipboardChannel::onDataRequest(const uint8_t* body, uint32_t length)
{
    if (length < 4) {
        YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "data request of %u bytes dropped", length);
        return;
    }
    auto* event = rdpClipboardChannelNewEvent<RDP_CB_DATA_REQUEST_EVENT>(3);
    if (!event) return;
    event->format = rdpClipboardChannelLE32(body);
    sendEvent(reinterpret_cast<RDP_EVENT*>(event));
}

void RDPClipboardChannel::onDataResponse(const uint8_t* body, uint32_t length)
{
    auto* event = rdpClipboardChannelNewEvent<RDP_CB_DATA_RESPONSE_EVENT>(4);
    if (!event) return;
    event->data = rdpClipboardChannelCopy(body, length);
    // An empty body or a failed copy still posts an event, with null data and size 0, so the
    // session gets an answer to its request.
    event->size = event->data ? length : 0;
    sendEvent(reinterpret_cast<RDP_EVENT*>(event));
}

// Takes ownership of the event: it is freed on every path, also for an unknown type, and only
// after the lock is released. The caller must not touch it afterwards.
void RDPClipboardChannel::processEvent(RDP_EVENT* event)
{
    if (!event) return;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        switch (event->eventType) {
        case 2: sendFormatList(reinterpret_cast<RDP_CB_FORMAT_LIST_EVENT*>(event)); break;
        case 3: sendFormatDataRequest(reinterpret_cast<RDP_CB_DATA_REQUEST_EVENT*>(event)); break;
        case 4: sendFormatDataResponse(reinterpret_cast<RDP_CB_DATA_RESPONSE_EVENT*>(event)); break;
        default:
            YLog(kRDPClipboardChannelTag, this, kYLogLevelWarn, "unknown event type %d", int(event->eventType));
            break;
        }
    }
    hrdp_event_free(event);
}

void RDPClipboardChannel::sendMessage(uint16_t type, uint16_t flags, const uint8_t* body, uint64_t length)
{
    // Keeps header and body together within the 32-bit range, so the length field cannot be
    // truncated.
    if (length > UINT32_MAX - kRDPClipboardChannelHeaderBytes) return;
    YSmartPtr<wStream> stream = YMake<wStream>();
    if (!stream->initWithCapacity(length + kRDPClipboardChannelHeaderBytes)) return;
    ws_put_u16(stream.get(), type);
    ws_put_u16(stream.get(), flags);
    // Placeholder, overwritten once the body is in place.
    ws_put_u32(stream.get(), 0);
    if (length) ws_put_bytes(stream.get(), body, length);
    // The length field counts what was actually written behind the header.
    const uint64_t end = ws_position(stream.get());
    ws_move_to(stream.get(), 4);
    ws_put_u32(stream.get(), uint32_t(end - kRDPClipboardChannelHeaderBytes));
    // Patching the length leaves the position at 8, so it is put back behind the body before
    // sending. For a 4-byte body the end is 12 and the field holds 4.
    ws_move_to(stream.get(), end);
    sendPDU(stream);
}

void RDPClipboardChannel::sendFormatListResponse()
{
    YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "Sending Clipboard Format List Response");
    sendMessage(kFormatListResponse, kResponseOK, nullptr, 0);
}

void RDPClipboardChannel::sendCapabilities()
{
    YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "Sending Capabilities");
    // One set and two zero bytes, then set type 1 with length 12: four bytes of type and length,
    // four of version and four of flags. The two values appended below complete those 12 bytes.
    std::vector<uint8_t> body{1, 0, 0, 0, uint8_t(kRDPClipboardChannelGeneralSet), 0, 12, 0};
    rdpClipboardChannelPut32(body, kRDPClipboardChannelCapsVersion);
    rdpClipboardChannelPut32(body, kUseLongFormatNames);
    sendMessage(kClipCaps, 0, body.data(), body.size());
}

void RDPClipboardChannel::sendFormatList(const RDP_CB_FORMAT_LIST_EVENT* event)
{
    YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "Sending Clipboard Format List");
    // Raw data takes precedence over the format array and goes out unchanged, so it must already
    // be in the agreed name layout.
    if (event->raw_format_data && event->raw_format_data_size) {
        sendMessage(kFormatList, 0, event->raw_format_data, event->raw_format_data_size);
        return;
    }
    std::vector<uint8_t> body;
    for (uint16_t i = 0; i < event->num_formats && event->formats; ++i) {
        const uint32_t format = event->formats[i];
        const RDPClipboardChannelName* named = rdpClipboardChannelNameOf(format);
        if (named) YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "%s", named->logName);
        else YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "[unknwn %d]", int(format));
        rdpClipboardChannelPut32(body, format);
        rdpClipboardChannelPutName(body, named ? named->name : nullptr, longFormatNames_);
    }
    // An event without formats still sends a list, with an empty body.
    sendMessage(kFormatList, 0, body.data(), body.size());
}

void RDPClipboardChannel::sendFormatDataRequest(const RDP_CB_DATA_REQUEST_EVENT* event)
{
    uint32_t format = event->format;
    YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "Sending Format Data Request with client format %x", format);
    // Turns the client's number back into the server's. After a list with "HTML Format" as 0xC123,
    // a request for 0xD010 goes out as 0xC123. The first match wins if two entries share a client
    // number, and a format not in the table is requested under the number given.
    for (const ServerFormat& entry : serverFormatTable_) {
        if (entry.localFormat != format) continue;
        format = entry.serverFormat;
        YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "changed to server format %x", format);
        break;
    }
    std::vector<uint8_t> body;
    rdpClipboardChannelPut32(body, format);
    sendMessage(kFormatDataRequest, 0, body.data(), body.size());
}

void RDPClipboardChannel::sendFormatDataResponse(const RDP_CB_DATA_RESPONSE_EVENT* event)
{
    YLog(kRDPClipboardChannelTag, this, kYLogLevelDebug, "Sending Format Data Response (%u bytes)",
         event->data ? event->size : 0);
    // A request is answered even when there is nothing to give: missing or zero-length data
    // becomes a failure response with no body.
    if (event->data && event->size) sendMessage(kFormatDataResponse, kResponseOK, event->data, event->size);
    else sendMessage(kFormatDataResponse, kResponseFail, nullptr, 0);
}
