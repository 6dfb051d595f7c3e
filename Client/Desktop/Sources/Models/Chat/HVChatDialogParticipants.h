#pragma once
// The other members of a conversation, each a dictionary of its "uid", "name", "machineuid" and
// "lastseen" (present while the member is away: a date, or anything else for never online),
// and the title, subtitle and online state shown for them. Whether the transport is connected
// is the caller's to say.

#include "RizuDuvadudova/YObject.h"

class YArray;
class YDictionary;
class YString;

class HVChatDialogParticipants {
public:
    HVChatDialogParticipants();
    ~HVChatDialogParticipants();
    HVChatDialogParticipants(const HVChatDialogParticipants&) = delete;
    HVChatDialogParticipants& operator=(const HVChatDialogParticipants&) = delete;

    // Takes copies of the dictionaries of a "set-chats" entry's list (none for null).
    void takeFrom(const YArray* given);
    YSmartPtr<YArray> array() const;

    bool isOnline(bool connected) const;
    YSmartPtr<YString> title() const;
    YSmartPtr<YString> subtitle(bool connected) const;

    // A "set-user-status" item about the one member of a single dialog: "online" clears its
    // "lastseen", anything else takes the item's. False, changing nothing, when the item is
    // about someone else or the dialog is a group.
    bool updateUserStatus(const YDictionary* item);

private:
    YSmartPtr<YArray> participants_;
};
