#pragma once
// What the chat window tells the desktop: notifications of new messages (a newer one of a
// conversation takes the place of the older one), the closing of those it posted, and the
// unread label of the program's launcher entry and tray icon. The desktop answers with the
// chatuid of a notification whose action the user invoked.

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YString;

class HVChatNotifier : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // Posts a notification whose action reads "View Message", in the place of the one it posted
    // last for that chatuid.
    virtual void post(const YString* summary, const YString* body, const YString* chatUID) = 0;
    // Closes every notification this notifier posted that is still shown.
    virtual void closeAll() = 0;
    // The unread total and its label: null for none, else "1" to "99" or "99+".
    virtual void setUnreadCount(long long count, const YString* label) = 0;

    // The user invoked a notification's action; the chatuid it was posted for.
    YCallback<YString*> onActionInvoked;

protected:
    HVChatNotifier() = default;
};
