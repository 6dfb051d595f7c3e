#pragma once
// One conversation of the chat: its participants, its rows (messages newest first, with a day
// separator where two neighbours fall on different days), the own messages the hub has not yet
// confirmed, the acknowledgements owed, the other side's typing and the history requests.
//
// Main thread only. The lists call their subscribers on the firing thread, in order; the row
// indexes they carry refer to the rows at that moment. A row is a message (YMutableDictionary)
// or a separator (the YDate of the older of its two neighbours).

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
    // Inserting (HVChatDialogRows.cpp): each answers the row indexes it inserted.
    YSmartPtr<YMutableIndexSet> addMessage(const YDictionary* message, bool own, uint32_t tmpuid, double now);
    YSmartPtr<YMutableIndexSet> addReceivedMessage(YMutableDictionary* m);
    YSmartPtr<YMutableIndexSet> insertNewest(YMutableDictionary* m);
    YSmartPtr<YMutableIndexSet> insertAfterRow(YMutableDictionary* m, uint64_t k);
    void updateSenderRows(const YDictionary* m, uint64_t index, uint64_t count);
    static bool isDifferentDay(const YObject* a, const YObject* b);
    static void mergeInto(YMutableIndexSet* batch, const YIndexSet* inserted);
    uint64_t indexOfRow(const YObject* row) const;

    // Receiving (HVChatDialogPresence.cpp).
    bool processMessages(const YArray* items);
    void processPresence(const YArray* items);
    void confirmSent(const YDictionary* item);
    void setStatusForUIDs(const YArray* uids, int32_t status);
    void sendDelivered(const YArray* uids);
    void sendRead(const YArray* uids);
    void startTyping();
    void stopTyping();
    void typingTimerFired(YTimer* timer);
    bool processUserStatus(const YDictionary* item);
    void processUnreadCounts(const YDictionary* item);

    int32_t send(const YDictionary* packet);

    MHVChat* owner_;
    YSmartPtr<YString> chatUID_;
    YSmartPtr<YArray> participants_;
    uint64_t unreadCount_ = 0;
    YSmartPtr<YMutableDictionary> senderRows_;
    YSmartPtr<YMutableArray> rows_;
    YSmartPtr<YMutableDictionary> messagesByUID_;
    YSmartPtr<YMutableArray> pendingMessages_;
    YSmartPtr<YMutableDictionary> pendingByTmpUID_;
    YSmartPtr<YMutableArray> unreportedReadUIDs_;
    uint32_t tmpuidCounter_ = 0;
    // Monotonic seconds of the last history request; none until the first, and again none
    // once a message packet has arrived.
    std::optional<double> lastHistoryRequest_;
    YSmartPtr<YTimer> typingTimer_;
    bool active_ = false;
};
