#pragma once
// The sidebar's cloud account: the user's computers registered with the cloud service. While the
// cloud session is connected and signed in it fetches the machine list, then keeps one long poll
// open through which the service pushes new machine lists, chat packets and unread counters; it
// sends machine removals, group lists, machine renames and chat packets; it builds the addresses
// of the cloud's web pages; and it condenses the session's two states into one code with a
// status text. It is the chat model's transport too.
//
// Every reply handler is a posted binding, so a reply whose request was cancelled meanwhile can
// still be delivered: each handler first checks that its message is still one of ours. Main
// thread only; no lock is taken.

#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/MHVChatDelegate.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNotification.h"

#include <cstdint>

class HVServerList;

class HVNetScannerInet : public YObject, public MHVChatDelegate {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // The answer of the operations that need a signed-in account while there is none.
    static constexpr YResult kNotLoggedIn = -30001;

    // The cloud state codes (cloudState).
    enum CloudState : int32_t {
        kCloudStateNoLogin = 0,
        kCloudStateWrongLogin = 1,
        kCloudStateLoadingList = 2,
        kCloudStateListed = 3,
        kCloudStateLoggingOut = 4,
        kCloudStateConnectingLogin = 5,
        kCloudStateConnecting = 6,
        kCloudStateUpgradeRequired = 7,
        kCloudStateServerError = 8,
        kCloudStateSSLError = 9,
        kCloudStateProxyError = 10,
        kCloudStateLoggingIn = 11,
        kCloudStateWaiting = 12,
    };

    // Over the shared cloud session.
    static YSmartPtr<HVNetScannerInet> create(HVServerList* owner);
    // The class factory's maker: the shared session, no owner yet.
    static YObject* createInstance();
    static void registerClass();

    // Observes the session's state notifications; the owner is not retained.
    HVNetScannerInet(HVServerList* owner, HVGSConnection* session);
    ~HVNetScannerInet() override;
    void* cast(YClassName name) const override;

    HVServerList* owner() const { return owner_; }
    void setOwner(HVServerList* owner) { owner_ = owner; }
    HVGSConnection* session() const { return session_; }

    // Start asks for the list when the session is signed in; stop cancels every request.
    virtual void start();
    virtual void stop();
    bool isStarted() const { return started_; }
    bool isConnected() const override;
    // Connected and signed in.
    bool isLoggedIn() const override;
    // -1 for no message; else sends "chat" with "action" "send" and the message's keys, and 0.
    int32_t sendChat(const YDictionary* message) override;

    int32_t cloudState() const;
    // The code of a pair of session states, with or without a machine list received.
    static int32_t cloudStateFor(HVGSConnectionState connection, HVGSLoginState login, bool listReceived);
    // The codes under which the list is being or has been loaded, or the network awaited.
    bool isCloudBusy() const { return isCloudBusyCode(cloudState()); }
    static bool isCloudBusyCode(int32_t code);
    // The localised status text of a code, or null where it has none.
    static YSmartPtr<YString> cloudStateText(int32_t code);

    // Signs the session out and announces that there is no list.
    void performLogout();
    // Requests that need a signed-in account: 0 once sent, kNotLoggedIn (nothing sent) without.
    // The server list's edits reach the account through these.
    virtual YResult removeMachines(const YArray* machineUIDs);
    virtual YResult updateUserGroups(const YArray* groups);
    virtual YResult updateMachine(const YString* machineUID, const YString* name, const YArray* groups);

    // The cloud's web pages, from the session's hub and token information; each is its base,
    // "?" and the query of its parameters with the extra ones (which replace same-named ones);
    // null without the base.
    YSmartPtr<YString> startPageURL(const YDictionary* extra) const;
    YSmartPtr<YString> hubURL(const YDictionary* extra) const;
    YSmartPtr<YString> actionURL(const YString* machineUID, const YString* action, const YDictionary* extra) const;
    // The sign-in page, for the authorisation-code flow: the caller gives the loopback
    // "redirect_uri", the "state" nonce and the PKCE "code_challenge" with its method.
    YSmartPtr<YString> signInURL(const YDictionary* extra) const;

    // One machine record of the service, or null when it names no machine (no text
    // "machineuid"); fields of the wrong kind count as absent.
    static YSmartPtr<HVServerInfo> machineFromRecord(const YDictionary* record);
    // The records of the dictionary elements of the array that give one, in order.
    static YSmartPtr<YMutableArray> machinesFromRecords(const YArray* records);

    // The requests sent and not yet answered (removals, groups, machines, chat).
    const YMutableArray* pendingRequests() const { return pendingRequests_; }
    HVGSMessage* updateRequest() const { return updateRequest_; }
    double updateTimestamp() const { return updateTimestamp_; }
    int64_t lastGroupsUpdate() const { return lastGroupsUpdate_; }

    // The account's groups with their time stamp.
    YCallback<YArray*, int64_t> onGroups;
    // The machine list; false with an empty array means there is none (signed out, offline,
    // reloading).
    YCallback<HVNetScannerInet*, bool, YArray*> onMachines;

private:
    void handleSessionStateChange(YNotification* notification);
    void reload();
    void cancelRequests();
    void announceNoList();
    bool isSignedIn() const;
    void handleMachineList(HVGSMessage* message, YDictionary* reply);
    void refuseMachineList(HVGSMessage* message, YDictionary* reply);
    void requestMachineListUpdate(bool newTimestamp);
    void handleMachineListUpdate(HVGSMessage* message, YDictionary* reply);
    void refuseMachineListUpdate(HVGSMessage* message, YDictionary* reply);
    void handleUpdateTimeout(HVGSMessage* message);
    void handlePush(YDictionary* reply);
    void takeMachineListUpdate(YDictionary* reply);
    void takeGroups(YDictionary* reply, bool always);
    void sendPending(const char* name, YDictionary* body);
    void pendingFinished(HVGSMessage* message, YDictionary* reply);
    void pendingRefused(HVGSMessage* message, YDictionary* reply);
    bool takePending(HVGSMessage* message);
    void logPendingOutcome(HVGSMessage* message, bool ok) const;
    YSmartPtr<YString> pageURL(const YString* base, YDictionary* parameters, const YDictionary* extra,
                               const char* logFormat) const;
    static double wallClockNow();

    HVServerList* owner_;
    YSmartPtr<HVGSConnection> session_;
    HVGSConnectionState lastConnectionState_;
    bool started_ = false;
    YSmartPtr<HVGSMessage> machineListRequest_;
    YSmartPtr<HVGSMessage> updateRequest_;
    double updateTimestamp_;
    YSmartPtr<YMutableArray> pendingRequests_;
    int64_t lastGroupsUpdate_ = 0;
    bool machineListReceived_ = false;
};
