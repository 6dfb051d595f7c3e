#pragma once
// A control: a view with an enabled state and an action it sends when the user works it.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <functional>

class HVControl : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using Action = std::function<void(HVControl* sender)>;
    using HVView::HVView;
    void* cast(YClassName name) const override;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    void setAction(Action action) { action_ = std::move(action); }
    // Sends the action (when enabled and set).
    bool sendAction();

protected:
    void configurePeer() override;

private:
    bool enabled_ = true;
    Action action_;
};
