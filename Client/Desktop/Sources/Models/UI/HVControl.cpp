#include "Client/Desktop/Sources/Models/UI/HVControl.h"

const YClassName HVControl::kClassName = "HVControl";

void* HVControl::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVControl::setEnabled(bool enabled)
{
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (hasPeer()) peer()->setEnabled(enabled);
}

bool HVControl::sendAction()
{
    if (!enabled_ || !action_) return false;
    YSmartPtr<HVControl> keep(this);
    Action action = action_;
    action(this);
    return true;
}

void HVControl::configurePeer() { peer()->setEnabled(enabled_); }
