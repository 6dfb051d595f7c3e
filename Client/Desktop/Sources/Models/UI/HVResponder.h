#pragma once
// The responder chain: an action message (an AppKit selector name such as "delete:" or
// "selectAll:") goes to the first responder, then to each next responder in turn, until one
// performs it. Menu validation asks the same chain: the first responder that knows the action
// decides whether its item is enabled.

#include "RizuDuvadudova/YObject.h"

#include <memory>
#include <string_view>

class HVResponder : public YObject {
public:
    // A reference that does not keep its responder: it reads null from the moment the responder
    // starts to go away. What merely points into the chain (a menu item's target, a window's next
    // responder, its controller) holds one, so a window or controller closed by any path is never
    // reached after it is gone. Main thread only, as the chain.
    class Weak {
    public:
        Weak() = default;
        Weak(HVResponder* responder); // NOLINT: stands in for the plain pointer it replaces
        HVResponder* get() const { return cell_ ? *cell_ : nullptr; }

    private:
        std::shared_ptr<HVResponder*> cell_;
    };

    ~HVResponder() override;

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

protected:
    // Its weak references read null before the destructors run, so nothing the destructors do
    // (a window released, a key window changed, menus validated) can reach it half destroyed.
    void deletingDestructor() const override;

private:
    void forgetWeakReferences() const;

    // Shared with every weak reference made to it; null until the first is made.
    mutable std::shared_ptr<HVResponder*> weakCell_;
};
