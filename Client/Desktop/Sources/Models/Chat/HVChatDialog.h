#pragma once
// One conversation of the chat: its participants, its rows (messages newest first, with a day
// separator where two neighbours fall on different days), the own messages the hub has not yet
// confirmed, the acknowledgements owed, the other side's typing and the history requests.
//
// Main thread only. The lists call their subscribers on the firing thread, in order; the row
// indexes they carry refer to the rows at that moment. A row is a message (YMutableDictionary)
// or a separator (the YDate of the older of its two neighbours).

#include "Client/Desktop/Sources/Models/Chat/HVChatDialogOutbox.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatDialogParticipants.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatDialogRows.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatDialogTyping.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <optional>

class MHVChat;
class YArray;
class YDate;
class YDictionary;
class YIndexSet;
class YMutableArray;
class YMutableDictionary;
class YMutableIndexSet;
class YNumber;
class YString;
class YTimer;

class HVChatDialog : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Seconds the typing mark stays on after the other side's last "typing".
    static constexpr double kTypingInterval = 5.0;
    // Seconds an unanswered history request blocks the next one.
    static constexpr double kHistoryRequestInterval = 10.0;

    // The chat is not retained: it outlives the dialogs it holds and clears the owner
    // (detachFromChat) when it lets go of one, so a dialog left in a view sends nothing.
    explicit HVChatDialog(MHVChat* owner);
    ~HVChatDialog() override;
    void* cast(YClassName name) const override;
    YSmartPtr<YString> description() const override;

    // Takes chatuid, unread counter and participants of a "set-chats" entry; fires nothing.
    void updateWithDictionary(const YDictionary* entry);
    void detachFromChat();

    YSmartPtr<YString> chatUID() const { return chatUID_; }
    MHVChat* chat() const { return owner_; }
    YSmartPtr<YArray> participants() const;
    uint64_t unreadCount() const { return unreadCount_; }
    bool isTyping() const;
    bool isOnline() const;
    YSmartPtr<YString> title() const;
    YSmartPtr<YString> subtitle() const;
    uint64_t rowCount() const;
    // The message dictionary or separator date, or null past the end.
    YSmartPtr<YObject> rowAtIndex(uint64_t index) const;
    bool isFirstMessageOfRun(uint64_t row) const;
    bool isActive() const { return active_; }

    void setActive(bool active) { active_ = active; }
    void sendText(const YString* text);
    void sendTyping();
    void markAllRead();
    void requestHistory();

    // Used by the chat: true when new rows came in.
    bool processPacket(const YDictionary* packet);
    // True when the dialog changed.
    bool processQuery(const YDictionary* item);
    bool hasPendingMessages() const;
    YSmartPtr<YDictionary> pendingMessagesPacket() const;

    // "from[username]", or the one of the two the message has; null with neither.
    static YSmartPtr<YString> senderKey(const YDictionary* message);

    YCallback<HVChatDialog*> onStatusUpdated;
    YCallback<HVChatDialog*, YIndexSet*> onRowsInserted;
    // The dictionary maps tmpuid to uid (empty except after "sent").
    YCallback<HVChatDialog*, YIndexSet*, YDictionary*> onRowsUpdated;
    YCallback<HVChatDialog*, unsigned long long> onUnreadCountUpdated;
    YCallback<HVChatDialog*, bool> onTypingUpdated;

private:
    // The messages (HVChatDialogMessages.cpp): own messages sent, received ones and their
    // acknowledgements, the hub's confirmations and status changes, typing and history pages.
    YSmartPtr<YMutableIndexSet> addOwnMessage(const YDictionary* item, uint32_t tmpuid, double now);
    bool processMessages(const YArray* items);
    void processPresence(const YArray* items);
    void confirmSent(const YDictionary* item);
    void setStatusForUIDs(const YArray* uids, int32_t status);
    void sendDelivered(const YArray* uids);
    void sendRead(const YArray* uids);
    void startTyping();
    void stopTyping();
    void typingTimerFired(YTimer* timer);
    int32_t send(const YDictionary* packet);

    // The conversation (HVChatDialog.cpp): its members and unread count.
    bool processUserStatus(const YDictionary* item);
    void processUnreadCounts(const YDictionary* item);

    MHVChat* owner_;
    YSmartPtr<YString> chatUID_;
    uint64_t unreadCount_ = 0;
    bool active_ = false;
    HVChatDialogParticipants participants_;
    HVChatDialogRows rows_;
    HVChatDialogOutbox outbox_;
    YSmartPtr<YMutableArray> unreportedReadUIDs_;
    // Monotonic seconds of the last history request; none until the first, and again none
    // once a message packet has arrived.
    std::optional<double> lastHistoryRequest_;
    HVChatDialogTyping typing_;
};
