#pragma once
// The chat model, one per process (the class factory's shared "HVChat"): the user's
// conversations, the own user uid and whether chat is usable. It speaks to the cloud hub only
// through its transport: asks for the conversation list when the session comes up, routes each
// incoming packet to its dialog or takes it as queries, keeps the dialogs sorted, totals the
// unread messages and tells the chat window.
//
// Main thread only. Its bindings to the transport post to the main thread; its own lists call
// their subscribers on the firing thread, in order.

#include "Client/Desktop/Sources/Models/Chat/MHVChat.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"

class HVChatDialog;
class YMutableArray;
class YMutableDictionary;

// Keys of the text-message description handed to onTextMessage.
extern const char* const kMessageDescriptionIsNewKey;    // YNumber bool: "status" was 0
extern const char* const kMessageDescriptionFromKey;     // YString: "from"
extern const char* const kMessageDescriptionTextKey;     // YString: "body"
extern const char* const kMessageDescriptionUsernameKey; // YString: "username", when there is one

class HVChat : public YObject, public MHVChat {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static void registerClass();
    // The shared chat, made on first use; null when the class is not registered.
    static YSmartPtr<HVChat> shared();

    HVChat();
    ~HVChat() override;
    void* cast(YClassName name) const override;

    // Leaves the old transport's lists, joins the new one's and looks at its state.
    void setDelegate(MHVChatDelegate* delegate);
    YSmartPtr<MHVChatDelegate> delegate() const override;
    YSmartPtr<YString> selfUID() const override;
    int32_t send(const YDictionary* packet) override;

    bool isLoggedIn() const { return !notLoggedIn_; }
    // In the list's order.
    YSmartPtr<YArray> dialogs() const;
    YSmartPtr<HVChatDialog> dialogForChatUID(const YString* chatUID) const;
    YSmartPtr<HVChatDialog> dialogForMachineUID(const YString* machineUID) const;
    YSmartPtr<HVChatDialog> dialogForUserID(const YString* userUID) const;
    YSmartPtr<HVChatDialog> firstUnreadDialog() const;
    // Dialogs whose title holds the text in any letter case, in the list's order; all of
    // them for a null or empty text.
    YSmartPtr<YMutableArray> dialogsMatchingSearchString(const YString* search) const;

    // Every dialog becomes inactive; the one of the chatuid (if any) becomes the selected one.
    void selectDialog(const YString* chatUID);
    void clearSelectedDialog();
    YSmartPtr<HVChatDialog> selectedDialog() const { return selectedDialog_; }

    // Driven by the transport.
    void updateState();
    void didReceivePacket(YDictionary* packet);

    // Online first, then last seen earliest first, then never online; ties by chatuid.
    static int64_t compareDialogs(const YObject* a, const YObject* b, void* context);

    YCallback<HVChat*> onStateUpdated;
    YCallback<HVChat*, long long> onUnreadCountUpdated;
    YCallback<HVChatDialog*, YDictionary*> onTextMessage;

private:
    void processQueries(const YDictionary* packet);
    void setChats(const YDictionary* item);
    void updateUnreadCount();
    void requestChats();
    void requestUndelivered();
    void resendPendingMessages();
    void postTextMessage(HVChatDialog* dialog, const YDictionary* packet);
    void dropDialogs();
    void leaveDelegate();

    YSmartPtr<MHVChatDelegate> delegate_;
    YSmartPtr<YString> selfUID_;
    bool notLoggedIn_ = true;
    YSmartPtr<YMutableDictionary> dialogsByChatUID_;
    YSmartPtr<YMutableArray> dialogs_;
    YSmartPtr<HVChatDialog> selectedDialog_;
};
