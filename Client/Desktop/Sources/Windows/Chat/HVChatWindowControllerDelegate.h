#pragma once
// What the chat window tells its owner. Every call has a default, so an owner implements only
// what it needs.

#include <string>

class HVChatWindowControllerDelegate {
public:
    virtual ~HVChatWindowControllerDelegate() = default;
    // The chat window is about to close.
    virtual void chatWindowWillClose() {}
    // Whether unread messages exist, after each change of the total.
    virtual void chatWindowDidChangeUnreadMessages(bool hasUnread) { (void)hasUnread; }
    // The window wants the program and itself in front: true when the owner did that; false
    // leaves it to the controller.
    virtual bool chatWindowWantsActivation() { return false; }
    // A click on a web or mail address in a message (a "http://", "https://" or "mailto:" URL).
    virtual void chatWindowOpenLink(const std::string& url) { (void)url; }
};
