/*
 * Passes an action or a validation query along nextResponder() until one responder answers, and
 * keeps the cell through which weak references learn that their responder is gone. Both walks ask
 * the application last, even when the chain ends without reaching it.
 */
#include "Client/Desktop/Sources/Models/UI/HVResponder.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"

HVResponder::Weak::Weak(HVResponder* responder)
{
    if (!responder) return;
    // One cell serves all weak references to this responder, so a single write of null reaches
    // every copy.
    if (!responder->weakCell_) responder->weakCell_ = std::make_shared<HVResponder*>(responder);
    cell_ = responder->weakCell_;
}

HVResponder::~HVResponder() { forgetWeakReferences(); }

void HVResponder::deletingDestructor() const
{
    forgetWeakReferences();
    YObject::deletingDestructor();
}

void HVResponder::forgetWeakReferences() const
{
    // The references co-own the cell, so it can outlast the responder; repeating this write is
    // harmless.
    if (weakCell_) *weakCell_ = nullptr;
}

bool HVResponder::performAction(std::string_view, YObject*) { return false; }

bool HVResponder::validateAction(std::string_view, bool*) const { return false; }

// Every chain ends with the application, also one whose controller names no next responder.
bool HVResponder::tryToPerform(std::string_view selector, YObject* sender)
{
    HVApplication* application = HVApplication::shared();
    for (HVResponder* responder = this; responder; responder = responder->nextResponder()) {
        if (responder->performAction(selector, sender)) return true;
        if (responder == application) return false;
    }
    return application->performAction(selector, sender);
}

bool HVResponder::validateAlongChain(std::string_view selector) const
{
    const HVApplication* application = HVApplication::shared();
    // Starts true, so a responder that knows the action but leaves the flag alone counts as
    // enabled.
    bool enabled = true;
    for (const HVResponder* responder = this; responder; responder = responder->nextResponder()) {
        if (responder->validateAction(selector, &enabled)) return enabled;
        if (responder == application) return false;
    }
    return application->validateAction(selector, &enabled) && enabled;
}
