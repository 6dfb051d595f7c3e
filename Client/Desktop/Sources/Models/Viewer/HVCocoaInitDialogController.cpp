/*
 * Links a connection dialog's controller to the window it creates, carrying the window's answer,
 * cancel and close back to that controller. The owner is a plain pointer that is checked before
 * each forward, and the window is told of this object during construction.
 */
#include "Client/Desktop/Sources/Models/Viewer/HVCocoaInitDialogController.h"

#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"
#include "RizuDuvadudova/YLog.h"

const YClassName HVCocoaInitDialogController::kClassName = "HVCocoaInitDialogController";

namespace {

const char* const kHVCocoaInitDialogControllerTag = "InitDlgCtrlCocoa";

} // namespace

HVCocoaInitDialogController::HVCocoaInitDialogController(HVInitDialogController* owner, RFBServerSettings* settings)
    : owner_(owner), window_(HVInitDialogWindowController::create())
{
    YLog(kHVCocoaInitDialogControllerTag, nullptr, kYLogLevelDebug, "constructor {%p}.", static_cast<void*>(this));
    // Runs while the owner is still inside its own constructor and has not stored this bridge yet,
    // so the owner's window() returns null until this returns.
    if (window_) window_->initWithController(this, settings);
}

HVCocoaInitDialogController::~HVCocoaInitDialogController()
{
    YLog(kHVCocoaInitDialogControllerTag, nullptr, kYLogLevelDebug, "destructor {%p}.", static_cast<void*>(this));
}

void* HVCocoaInitDialogController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVCocoaInitDialogController::dialogAction(YDictionary* answer)
{
    if (owner_) owner_->dialogAction(answer);
}

void HVCocoaInitDialogController::cancel()
{
    if (owner_) owner_->cancel();
}

void HVCocoaInitDialogController::close()
{
    if (owner_) owner_->close();
}
