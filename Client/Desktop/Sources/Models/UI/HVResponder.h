#pragma once
// The responder chain: an action message (an AppKit selector name such as "delete:" or
// "selectAll:") goes to the first responder, then to each next responder in turn, until one
// performs it. Menu validation asks the same chain: the first responder that knows the action
// decides whether its item is enabled.

#include "RizuDuvadudova/YObject.h"

#include <string_view>

class HVResponder : public YObject {
public:
    // The next in the chain (a view's superview, a window's controller, ...); null at its end.
    virtual HVResponder* nextResponder() const { return nullptr; }
    // True when this responder performed the action.
    virtual bool performAction(std::string_view selector, YObject* sender);
    // True when this responder knows the action; *enabled then says whether it may run now.
    virtual bool validateAction(std::string_view selector, bool* enabled) const;

    // Walks the chain from this responder; true when one performed the action.
    bool tryToPerform(std::string_view selector, YObject* sender);
    // Whether an item sending the action is enabled: false when nobody in the chain knows it.
    bool validateAlongChain(std::string_view selector) const;
};
