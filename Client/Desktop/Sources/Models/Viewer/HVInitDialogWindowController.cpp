/*
 * Supplies the concrete parts of the abstract dialog window: its class name, the cast by name, and
 * a create() that has the shared class factory build the object registered under that name.
 */
#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogWindowController.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVInitDialogWindowController::kClassName = "HVInitDialogWindowController";

HVInitDialogWindowController::~HVInitDialogWindowController() = default;

void* HVInitDialogWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVInitDialogWindowController> HVInitDialogWindowController::create()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    // Without a shared factory the result is null.
    return factory ? YCast<HVInitDialogWindowController>(factory->createInstance(true, kClassName)) : nullptr;
}
