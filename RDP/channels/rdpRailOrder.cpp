/*
 * Translates between the RemoteApp channel's wire orders and the session's events. A server order
 * is parsed into the record of its kind, and a copy of that record is posted as an event of type 1
 * to 7; session events of type 8 to 16 come back and are written out as client orders. The launch
 * spans both directions: a handshake is answered and raises event 1, and the program is started
 * when event 8 arrives. Outgoing orders leave room for the header, which is filled in last, once
 * the length is known.
 */
#include "RDP/channels/rdpRailOrder.h"

#include "RDP/channels/railPlugin.h"
#include "RDP/channels/RDPSVCPlugin.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpUnicode.h"
#include "RDP/encoding/RailHelpers.h"

#include "RizuDuvadudova/YLog.h"

#include <cstring>
#include <vector>

const YClassName rdpRailOrder::kClassName = "rdpRailOrder";

namespace {

constexpr const char* kRdpRailOrderTag = "RDPRailOrders";
constexpr const char* kRdpRailOrderChannelTag = "RDPRailChannel";
// Order type and order length, two bytes each. The length counts the header too, so an order with
// four bytes of fields says 8.
constexpr uint16_t kRdpRailOrderHeaderBytes = 4;

// Parameters of the System Parameters Update orders.
constexpr uint32_t kRdpRailSpiSetScreenSaveActive = 0x0011;
constexpr uint32_t kRdpRailSpiSetScreenSaveSecure = 0x0077;
constexpr uint32_t kRdpRailSpiSetHighContrast = 0x0043;
constexpr uint32_t kRdpRailSpiTaskbarPos = 0xF000;
constexpr uint32_t kRdpRailSpiDisplayChange = 0xF001;
constexpr uint32_t kRdpRailSpiSetMouseButtonSwap = 0x0021;
constexpr uint32_t kRdpRailSpiSetKeyboardPref = 0x0045;
constexpr uint32_t kRdpRailSpiSetDragFullWindows = 0x0025;
constexpr uint32_t kRdpRailSpiSetKeyboardCues = 0x100B;
constexpr uint32_t kRdpRailSpiSetWorkArea = 0x002F;

constexpr uint16_t kRdpRailExecFlagFile = 0x4;
constexpr uint16_t kRdpRailExecFlagExpandArguments = 0x8;
constexpr uint32_t kRdpRailHandshakeExHiDef = 0x1;

const char* rdpRailOrderName(uint16_t orderType)
{
    switch (orderType) {
    case rdpRailOrder::kExec: return "Execute";
    case rdpRailOrder::kActivate: return "Activate";
    case rdpRailOrder::kSysParam: return "System Parameters Update";
    case rdpRailOrder::kSysCommand: return "System Command";
    case rdpRailOrder::kHandshake: return "Handshake";
    case rdpRailOrder::kNotifyEvent: return "Notify Event";
    case rdpRailOrder::kWindowMove: return "Window Move";
    case rdpRailOrder::kLocalMoveSize: return "Local Move/Size";
    case rdpRailOrder::kMinMaxInfo: return "Min Max Info";
    case rdpRailOrder::kClientStatus: return "Client Status";
    case rdpRailOrder::kSysMenu: return "System Menu";
    case rdpRailOrder::kLangBarInfo: return "Language Bar Info";
    case rdpRailOrder::kGetAppIdRequest: return "Get Application ID Request";
    case rdpRailOrder::kGetAppIdResponse: return "Get Application ID Response";
    // Shares its name with the plain handshake in the log; a full one has length 12 instead of 8.
    case rdpRailOrder::kHandshakeEx: return "Handshake";
    case rdpRailOrder::kExecResult: return "Execute Result";
    default: return "Unknown";
    }
}

// Runs when the event is freed. The event type tells the helper which kind of record it has to
// release, so the type must still be the one the clone was made with.
void rdpRailOrderFreeEvent(RDP_EVENT* event)
{
    rail_free_cloned_order(event->eventType, event->userData);
    event->userData = nullptr;
}

// The fields of a client order, written little-endian into a fixed buffer.
class RdpRailOrderFields {
public:
    RdpRailOrderFields& u8(uint8_t v) { return put(&v, 1); }
    RdpRailOrderFields& u16(uint16_t v) { return put(&v, 2); }
    RdpRailOrderFields& u32(uint32_t v) { return put(&v, 4); }
    // Points into this object. The one-line uses below pass it from a temporary, which lives until
    // the sendFixed call returns; a pointer kept longer would dangle.
    const uint8_t* data() const { return bytes_; }
    uint16_t length() const { return length_; }

private:
    // Appends without a bounds check, so the fields of one order must stay within 16 bytes. The
    // largest built here take 12: three 32-bit values for a notify event, or a window id and four
    // 16-bit edges for a window move.
    RdpRailOrderFields& put(const void* v, uint16_t n)
    {
        std::memcpy(bytes_ + length_, v, n); // little-endian host, as the wire
        length_ += n;
        return *this;
    }
    uint8_t bytes_[16] = {};
    uint16_t length_ = 0;
};

} // namespace

rdpRailOrder::rdpRailOrder(railPlugin* plugin, rdpClientSettings* settings) : plugin_(plugin), settings_(settings) {}

// Frees the strings that the records own. The application id is not among them, as it points into
// its own record's buffer.
rdpRailOrder::~rdpRailOrder()
{
    for (RAIL_UNICODE_STRING* string : {&exec_.exeOrFile, &exec_.workingDir, &exec_.arguments,
                                        &execResult_.exeOrFile, &sysparam_.highContrast.colorScheme})
        rail_unicode_string_free(string);
}

void* rdpRailOrder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Expects a stream whose first four bytes are reserved and whose position is just past the last
// field; that position becomes the order's length.
void rdpRailOrder::sendOrder(wStream* s, uint16_t orderType)
{
    const uint64_t end = ws_position(s);
    ws_to_start(s);
    ws_put_u16(s, orderType);
    ws_put_u16(s, uint16_t(end));
    // Back to the end, since writing the header left the position at 4.
    ws_move_to(s, end);
    YLog(kRdpRailOrderTag, this, kYLogLevelDebug, "Sending %s PDU, length:%d", rdpRailOrderName(orderType), int(end));
    // The channel keeps the stream until it is written; ours is copied so it can be reused.
    YSmartPtr<wStream> copy = YMake<wStream>();
    if (!copy->initWithCapacity(end)) return;
    ws_put_bytes(copy.get(), s->data, end);
    svc_plugin_send(plugin_, copy);
}

// Sends an order whose fields are already laid out. They are copied into the stream, so the
// caller's buffer is free again on return. If the stream cannot be allocated, nothing is sent.
void rdpRailOrder::sendFixed(uint16_t orderType, const uint8_t* fields, uint16_t length)
{
    YSmartPtr<wStream> s = YMake<wStream>();
    if (!s->initWithCapacity(kRdpRailOrderHeaderBytes + length)) return;
    ws_advance(s.get(), kRdpRailOrderHeaderBytes);
    ws_put_bytes(s.get(), fields, length);
    sendOrder(s.get(), orderType);
}

// Clones the record, so the caller may reuse or drop its own at once. The event owns the clone and
// releases it through rdpRailOrderFreeEvent.
RDP_EVENT* rdp_rail_event_new(uint16_t eventType, const void* record)
{
    void* clone = rail_clone_order(eventType, record);
    if (!clone) return nullptr;
    RDP_EVENT* event = hrdp_event_new(RDP_EVENT_CLASS_RAIL, eventType, rdpRailOrderFreeEvent, clone);
    // Without an event nobody owns the clone, so it is released here.
    if (!event) rail_free_cloned_order(eventType, clone);
    return event;
}

void rdpRailOrder::postEvent(uint16_t eventType, const void* record)
{
    if (RDP_EVENT* event = rdp_rail_event_new(eventType, record)) svc_plugin_send_event(plugin_, event);
}

// Reads the header, limits the stream to the order and fills the record of its kind. Each case
// checks for all its fixed fields before it reads the first, so a cut order neither changes the
// record nor posts an event.
void rdpRailOrder::receiveOrder(wStream* s)
{
    if (!ws_has(s, kRdpRailOrderHeaderBytes)) return;
    const uint16_t orderType = ws_get_u16(s);
    const uint16_t orderLength = ws_get_u16(s);
    YLog(kRdpRailOrderTag, this, kYLogLevelDebug, "Received %s PDU, length:%d", rdpRailOrderName(orderType),
         int(orderLength));
    // The order ends where its length says; one that claims more than came is not read.
    if (orderLength < kRdpRailOrderHeaderBytes || orderLength > ws_length(s)) {
        YLog(kRdpRailOrderTag, this, kYLogLevelDebug, "RAIL PDU length %d does not fit the %d bytes received",
             int(orderLength), int(ws_length(s)));
        return;
    }
    // From here the size checks measure against the end of the order, not of the message: if 20
    // bytes came and the order says 8, a handshake sees 4 bytes of fields.
    ws_set_length(s, orderLength);
    switch (orderType) {
    case kHandshake:
        if (!ws_has(s, 4)) return;
        handshakeBuild_ = ws_get_u32(s);
        answerHandshake();
        return;
    case kHandshakeEx: {
        if (!ws_has(s, 8)) return;
        handshakeBuild_ = ws_get_u32(s);
        const uint32_t flags = ws_get_u32(s);
        // The flag is switched on here but not off: a later handshake without the bit leaves it
        // set.
        if (flags & kRdpRailHandshakeExHiDef) plugin_->setHighDefinition(true);
        answerHandshake();
        return;
    }
    case kSysParam: {
        if (!ws_has(s, 5)) return;
        serverSysparam_.param = ws_get_u32(s);
        serverSysparam_.body = ws_get_u8(s) != 0;
        // The two screen-saver settings are also remembered in sysparam_; a parameter of another
        // kind just goes to the session.
        if (serverSysparam_.param == kRdpRailSpiSetScreenSaveActive)
            sysparam_.setScreenSaveActive = serverSysparam_.body;
        else if (serverSysparam_.param == kRdpRailSpiSetScreenSaveSecure)
            sysparam_.setScreenSaveSecure = serverSysparam_.body;
        postEvent(3, &serverSysparam_);
        return;
    }
    case kLocalMoveSize:
        if (!ws_has(s, 12)) return;
        localMoveSize_.windowId = ws_get_u32(s);
        localMoveSize_.isMoveSizeStart = ws_get_u16(s) != 0;
        localMoveSize_.moveSizeType = ws_get_u16(s);
        localMoveSize_.posX = ws_get_u16(s);
        localMoveSize_.posY = ws_get_u16(s);
        postEvent(5, &localMoveSize_);
        return;
    case kMinMaxInfo:
        if (!ws_has(s, 20)) return;
        minMaxInfo_.windowId = ws_get_u32(s);
        // The list is in wire order and must stay so: eight 16-bit values after the 32-bit window
        // id make up the 20 bytes checked above.
        for (uint16_t* value : {&minMaxInfo_.maxWidth, &minMaxInfo_.maxHeight, &minMaxInfo_.maxPosX, &minMaxInfo_.maxPosY,
                                &minMaxInfo_.minTrackWidth, &minMaxInfo_.minTrackHeight, &minMaxInfo_.maxTrackWidth,
                                &minMaxInfo_.maxTrackHeight})
            *value = ws_get_u16(s);
        postEvent(4, &minMaxInfo_);
        return;
    case kLangBarInfo:
        if (!ws_has(s, 4)) return;
        langBarInfo_.languageBarStatus = ws_get_u32(s);
        postEvent(7, &langBarInfo_);
        return;
    case kGetAppIdResponse:
        if (!ws_has(s, 4 + sizeof appIdResponse_.applicationIdBuffer)) return;
        appIdResponse_.windowId = ws_get_u32(s);
        ws_get_bytes(s, appIdResponse_.applicationIdBuffer, sizeof appIdResponse_.applicationIdBuffer);
        // Points into this same record, so a plain struct copy would still refer to the buffer
        // here, which the next response overwrites.
        appIdResponse_.applicationId = appIdResponse_.applicationIdBuffer;
        postEvent(6, &appIdResponse_);
        return;
    case kExecResult:
        if (readExecResult(s)) postEvent(2, &execResult_);
        return;
    default:
        YLog(kRdpRailOrderTag, this, kYLogLevelDebug, "Unknown RAIL PDU order reveived.");
        return;
    }
}

// Reads into locals first and stores them once the name has been read, so a refused order does not
// mix new codes with an old name. The 12 bytes are 2 + 2 + 4 + 2 and the name's own 2-byte length.
bool rdpRailOrder::readExecResult(wStream* s)
{
    // flags, execResult, rawResult, padding, then the name's length and text.
    if (!ws_has(s, 12)) return false;
    const uint16_t flags = ws_get_u16(s);
    const uint16_t result = ws_get_u16(s);
    const uint32_t raw = ws_get_u32(s);
    ws_advance(s, 2);
    // A name that passes the order leaves the record as it was.
    if (!rail_read_unicode_string(s, &execResult_.exeOrFile)) return false;
    execResult_.flags = flags;
    execResult_.execResult = result;
    execResult_.rawResult = raw;
    return true;
}

// Answers both kinds of handshake: build number, then client status, then default system
// parameters offered to the session as event 1. The program is not launched here; that waits for
// the session to post event 8.
void rdpRailOrder::answerHandshake()
{
    sendFixed(kHandshake, RdpRailOrderFields().u32(kBuildNumber).data(), 4);
    clientStatusFlags_ = kClientStatusFlags;
    sendFixed(kClientStatus, RdpRailOrderFields().u32(clientStatusFlags_).data(), 4);

    sysparam_.params = kDefaultParams;
    sysparam_.dragFullWindows = sysparam_.keyboardCues = sysparam_.keyboardPref = sysparam_.mouseButtonSwap = false;
    sysparam_.workArea = RECTANGLE_16{0, 0, 1024, 768};
    sysparam_.highContrast.flags = 0x7E;
    // A scheme left by an earlier event 8 is released, so a repeated handshake starts again from
    // an empty one.
    rail_unicode_string_free(&sysparam_.highContrast.colorScheme);
    sysparam_.highContrast.colorSchemeLength = 0;
    postEvent(1, &sysparam_);
}

// Turns a session event into its client order. Types 8 and 9 come before the null check because
// they can do their work without a record; the others need one.
void rdpRailOrder::processEvent(const RDP_EVENT* event)
{
    const void* record = event->userData;
    switch (event->eventType) {
    case 8:
        if (record) sendClientSysParams(static_cast<const RAIL_SYSPARAM_ORDER*>(record));
        // The launch follows the system parameters, and goes out even when the event carries none.
        sendExec();
        return;
    case 9:
        YLog(kRdpRailOrderChannelTag, this, kYLogLevelDebug, "rail_recv_exec_remote_app_event");
        return;
    default:
        break;
    }
    if (!record) return;
    switch (event->eventType) {
    case 10: {
        const auto* order = static_cast<const RAIL_ACTIVATE_ORDER*>(record);
        RdpRailOrderFields f;
        f.u32(order->windowId).u8(order->enabled ? 1 : 0);
        sendFixed(kActivate, f.data(), f.length());
        return;
    }
    case 11: {
        const auto* order = static_cast<const RAIL_SYSMENU_ORDER*>(record);
        RdpRailOrderFields f;
        f.u32(order->windowId).u16(order->left).u16(order->top);
        sendFixed(kSysMenu, f.data(), f.length());
        return;
    }
    case 12: {
        const auto* order = static_cast<const RAIL_SYSCOMMAND_ORDER*>(record);
        RdpRailOrderFields f;
        f.u32(order->windowId).u16(order->command);
        sendFixed(kSysCommand, f.data(), f.length());
        return;
    }
    case 13: {
        const auto* order = static_cast<const RAIL_NOTIFY_EVENT_ORDER*>(record);
        RdpRailOrderFields f;
        f.u32(order->windowId).u32(order->notifyIconId).u32(order->message);
        sendFixed(kNotifyEvent, f.data(), f.length());
        return;
    }
    case 14: {
        const auto* order = static_cast<const RAIL_WINDOW_MOVE_ORDER*>(record);
        RdpRailOrderFields f;
        f.u32(order->windowId).u16(order->left).u16(order->top).u16(order->right).u16(order->bottom);
        sendFixed(kWindowMove, f.data(), f.length());
        return;
    }
    case 15: {
        const auto* order = static_cast<const RAIL_GET_APPID_REQ_ORDER*>(record);
        sendFixed(kGetAppIdRequest, RdpRailOrderFields().u32(order->windowId).data(), 4);
        return;
    }
    case 16: {
        const auto* order = static_cast<const RAIL_LANGBAR_INFO_ORDER*>(record);
        sendFixed(kLangBarInfo, RdpRailOrderFields().u32(order->languageBarStatus).data(), 4);
        return;
    }
    default:
        return;
    }
}

// Takes over the session's parameters and sends one order for each bit of params that the table
// below knows.
void rdpRailOrder::sendClientSysParams(const RAIL_SYSPARAM_ORDER* record)
{
    // The record's own colour scheme survives the copy: the event's belongs to the event.
    RAIL_UNICODE_STRING scheme = sysparam_.highContrast.colorScheme;
    const RAIL_UNICODE_STRING& incoming = record->highContrast.colorScheme;
    if (incoming.length && rail_unicode_string_alloc(&scheme, incoming.length))
        std::memcpy(scheme.string, incoming.string, incoming.length);
    else if (!incoming.length)
        rail_unicode_string_free(&scheme);
    // The assignment also copies the event's string pointer, which dies with the event; the next
    // line puts the owned string back before it can be used or freed.
    sysparam_ = *record;
    sysparam_.highContrast.colorScheme = scheme;

    // The table's order is the sending order, not the order of the bits. For 0x9F it gives 0x43,
    // 0x21, 0x45, 0x25, 0x100B and 0x2F; the taskbar position is left out, as 0x40 is not set.
    const struct {
        uint32_t bit;
        uint32_t param;
    } order[] = {{0x80, kRdpRailSpiSetHighContrast}, {0x40, kRdpRailSpiTaskbarPos},
                 {0x08, kRdpRailSpiSetMouseButtonSwap}, {0x04, kRdpRailSpiSetKeyboardPref},
                 {0x01, kRdpRailSpiSetDragFullWindows}, {0x02, kRdpRailSpiSetKeyboardCues},
                 {0x10, kRdpRailSpiSetWorkArea}};
    for (const auto& entry : order)
        if (sysparam_.params & entry.bit) sendSysParam(entry.param);
}

// Writes one parameter from sysparam_, with a body that depends on its kind: one byte for a
// switch, a rectangle of four 16-bit values, or the high-contrast flags and scheme.
void rdpRailOrder::sendSysParam(uint32_t param)
{
    YSmartPtr<wStream> s = YMake<wStream>();
    const RAIL_UNICODE_STRING& scheme = sysparam_.highContrast.colorScheme;
    // Sized for the largest body, high contrast: parameter, flags and length field of 4 bytes
    // each, the string's own 2-byte length, then its text. The other kinds use less, and sendOrder
    // takes the length from the position, not the capacity.
    if (!s->initWithCapacity(kRdpRailOrderHeaderBytes + 14 + uint64_t(scheme.length))) return;
    ws_advance(s.get(), kRdpRailOrderHeaderBytes);
    ws_put_u32(s.get(), param);
    switch (param) {
    case kRdpRailSpiSetHighContrast:
        ws_put_u32(s.get(), sysparam_.highContrast.flags);
        // Counts the string together with its 2-byte length prefix, so a scheme of 4 bytes is
        // announced as 6 and an empty one as 2.
        ws_put_u32(s.get(), uint32_t(scheme.length) + 2);
        rail_write_unicode_string(s.get(), &scheme);
        break;
    case kRdpRailSpiTaskbarPos: rail_write_rectangle(s.get(), &sysparam_.taskbarPos); break;
    case kRdpRailSpiDisplayChange: rail_write_rectangle(s.get(), &sysparam_.displayChange); break;
    case kRdpRailSpiSetWorkArea: rail_write_rectangle(s.get(), &sysparam_.workArea); break;
    case kRdpRailSpiSetMouseButtonSwap: ws_put_u8(s.get(), sysparam_.mouseButtonSwap ? 1 : 0); break;
    case kRdpRailSpiSetKeyboardPref: ws_put_u8(s.get(), sysparam_.keyboardPref ? 1 : 0); break;
    case kRdpRailSpiSetDragFullWindows: ws_put_u8(s.get(), sysparam_.dragFullWindows ? 1 : 0); break;
    case kRdpRailSpiSetKeyboardCues: ws_put_u8(s.get(), sysparam_.keyboardCues ? 1 : 0); break;
    default: return;
    }
    sendOrder(s.get(), kSysParam);
}

// Replaces a launch text with its UTF-16 form. The old text goes first, so an empty, overlong or
// failed new one leaves the string empty instead of stale.
void rdpRailOrder::setExecText(RAIL_UNICODE_STRING* string, const char* text)
{
    rail_unicode_string_free(string);
    std::vector<uint16_t> units = rdp_utf16_of(text);
    // An empty text goes out with length 0, not as a lone terminator.
    if (units.empty()) return;
    units.push_back(0); // the server counts the terminating unit in the length
    const uint64_t bytes = units.size() * 2;
    // The length field has 16 bits and counts bytes, so 32767 units, the terminator included, are
    // the most that fit.
    if (bytes > UINT16_MAX || !rail_unicode_string_alloc(string, uint16_t(bytes))) return;
    std::memcpy(string->string, units.data(), bytes);
}

// Builds the Execute order afresh from the settings at each launch: flags, three lengths, then the
// three texts without separators, so the server splits them by the lengths alone.
void rdpRailOrder::sendExec()
{
    const char* program = settings_ ? settings_->remoteApplicationProgram : nullptr;
    exec_.flags = kRdpRailExecFlagExpandArguments;
    // The file flag is for a program given as a path. A name that starts with "||" does not get
    // it, nor does a text of one character or none: "C:\calc.exe" gives 0xC, "||notepad" gives
    // 0x8.
    if (program && std::strlen(program) > 1 && std::strncmp(program, "||", 2) != 0) exec_.flags |= kRdpRailExecFlagFile;
    setExecText(&exec_.exeOrFile, program);
    setExecText(&exec_.workingDir, settings_ ? settings_->remoteApplicationWorkDir : nullptr);
    setExecText(&exec_.arguments, settings_ ? settings_->remoteApplicationCmdLine : nullptr);

    YSmartPtr<wStream> s = YMake<wStream>();
    const uint64_t texts = uint64_t(exec_.exeOrFile.length) + exec_.workingDir.length + exec_.arguments.length;
    // Each text may fit its own 16-bit length while their sum does not fit the order's, which
    // leaves 65523 bytes for the three together. Nothing is sent then, as a cast length would
    // wrap.
    if (kRdpRailOrderHeaderBytes + 8 + texts > UINT16_MAX) {
        YLog(kRdpRailOrderTag, this, kYLogLevelWarn, "the program, folder and arguments do not fit one Execute order");
        return;
    }
    if (!s->initWithCapacity(kRdpRailOrderHeaderBytes + 8 + texts)) return;
    ws_advance(s.get(), kRdpRailOrderHeaderBytes);
    ws_put_u16(s.get(), exec_.flags);
    ws_put_u16(s.get(), exec_.exeOrFile.length);
    ws_put_u16(s.get(), exec_.workingDir.length);
    ws_put_u16(s.get(), exec_.arguments.length);
    rail_write_unicode_string_value(s.get(), &exec_.exeOrFile);
    rail_write_unicode_string_value(s.get(), &exec_.workingDir);
    rail_write_unicode_string_value(s.get(), &exec_.arguments);
    sendOrder(s.get(), kExec);
}
