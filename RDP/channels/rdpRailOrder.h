#pragma once
// The orders of the RemoteApp channel "rail": it reads the server's orders and hands each to the
// session as an event of class 3 carrying a copy of its record, answers the handshake, and writes
// the client's orders when the session posts their events (system parameters and the launch of
// the program, window activation, menus, commands, notification-icon events, window moves).
// One record per order kind, reused for every order of its kind. Log tag "RDPRailOrders".

#include "RDP/encoding/HrdpEvent.h"
#include "RDP/encoding/RailOrders.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class railPlugin;
struct rdpClientSettings;

class rdpRailOrder : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Order types of the channel.
    static constexpr uint16_t kExec = 0x0001;
    static constexpr uint16_t kActivate = 0x0002;
    static constexpr uint16_t kSysParam = 0x0003;
    static constexpr uint16_t kSysCommand = 0x0004;
    static constexpr uint16_t kHandshake = 0x0005;
    static constexpr uint16_t kNotifyEvent = 0x0006;
    static constexpr uint16_t kWindowMove = 0x0008;
    static constexpr uint16_t kLocalMoveSize = 0x0009;
    static constexpr uint16_t kMinMaxInfo = 0x000A;
    static constexpr uint16_t kClientStatus = 0x000B;
    static constexpr uint16_t kSysMenu = 0x000C;
    static constexpr uint16_t kLangBarInfo = 0x000D;
    static constexpr uint16_t kGetAppIdRequest = 0x000E;
    static constexpr uint16_t kGetAppIdResponse = 0x000F;
    static constexpr uint16_t kHandshakeEx = 0x0013;
    static constexpr uint16_t kExecResult = 0x0080;

    static constexpr uint32_t kBuildNumber = 7600;
    static constexpr uint32_t kClientStatusFlags = 0x11;
    static constexpr uint32_t kDefaultParams = 0x9F;

    // The plugin carries the orders and keeps the high-definition flag; it outlives the context.
    rdpRailOrder(railPlugin* plugin, rdpClientSettings* settings);
    ~rdpRailOrder() override;
    void* cast(YClassName name) const override;

    // One whole order from the server; short, cut and unknown orders are ignored.
    void receiveOrder(wStream* s);
    // An event of the session (its record is read, the event stays the caller's).
    void processEvent(const RDP_EVENT* event);

    // The order's header and the fields that follow it, sent through the plugin.
    void sendOrder(wStream* s, uint16_t orderType);
    // A copy of the record to the session; nothing is posted when the copy cannot be had.
    void postEvent(uint16_t eventType, const void* record);

    // Record reads for tests.
    const RAIL_SYSPARAM_ORDER& sysparam() const { return sysparam_; }
    const RAIL_EXEC_ORDER& exec() const { return exec_; }

private:
    void answerHandshake();
    void sendClientSysParams(const RAIL_SYSPARAM_ORDER* record);
    void sendSysParam(uint32_t param);
    void sendExec();
    void setExecText(RAIL_UNICODE_STRING* string, const char* text);
    void sendFixed(uint16_t orderType, const uint8_t* fields, uint16_t length);
    bool readExecResult(wStream* s);

    railPlugin* plugin_;
    rdpClientSettings* settings_;
    uint32_t handshakeBuild_ = 0;
    uint32_t clientStatusFlags_ = 0;
    RAIL_EXEC_ORDER exec_{};
    RAIL_EXEC_RESULT_ORDER execResult_{};
    RAIL_SYSPARAM_ORDER sysparam_{};
    RAIL_SERVER_SYSPARAM_ORDER serverSysparam_{};
    RAIL_MINMAXINFO_ORDER minMaxInfo_{};
    RAIL_LOCALMOVESIZE_ORDER localMoveSize_{};
    RAIL_LANGBAR_INFO_ORDER langBarInfo_{};
    RAIL_GET_APPID_RESP_ORDER appIdResponse_{};
};

// An event of class 3 carrying a copy of the record of its type (freed with the event); null when
// the copy cannot be had.
RDP_EVENT* rdp_rail_event_new(uint16_t eventType, const void* record);
