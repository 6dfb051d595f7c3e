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

    // Posts a notification with the actions "default" and "View Message"; replaces the one of
    // that id (0: none). Answers the new notification's id, 0 when it could not be posted.
    virtual uint32_t post(const YString* summary, const YString* body, const YString* chatUID, uint32_t replacesId) = 0;
    // Closes every notification this notifier posted that is still shown.
    virtual void closeAll() = 0;
    // The unread label: null for none, else "1" to "99" or "99+".
    virtual void setUnreadLabel(const YString* label) = 0;

    // The user invoked a notification's action; the chatuid it was posted for.
    YCallback<YString*> onActionInvoked;

protected:
    HVChatNotifier() = default;
};
