/*
 * Keeps one window that the first permitted activate makes, later ones bring forward again and
 * terminate lets go. The object itself is made by the class factory through create, registered
 * under the class name that sharedController asks for.
 */
#include "Client/Desktop/Sources/App/Shell/StandIns/HVMainWindowController.h"

#include "Client/Desktop/Sources/Settings/HVMasterPasswordController.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

const YClassName HVMainWindowController::kClassName = "HVMainWindowController";

namespace {
const char* const kHVMainWindowControllerTag = "MainWindowController";
}

HVMainWindowController::HVMainWindowController()
{
    YLog(kHVMainWindowControllerTag, this, kYLogLevelDebug, "constructor.");
}

HVMainWindowController::~HVMainWindowController()
{
    terminate();
}

void* HVMainWindowController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YObject* HVMainWindowController::create()
{
    return new HVMainWindowController;
}

void HVMainWindowController::registerClass(YClassFactory* factory)
{
    factory->registerClass(kClassName, &create);
}

YSmartPtr<HVMainWindowController> HVMainWindowController::sharedController()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<HVMainWindowController>(factory->sharedInstance(true, kClassName)) : nullptr;
}

void HVMainWindowController::activate()
{
    YSmartPtr<HVMasterPasswordController> password = HVMasterPasswordController::sharedController();
    // While a master password is set and locked, the main window is neither made nor raised.
    if (password && password->isPasswordSet() && !password->isUnlocked()) {
        password->showRequester();
        return;
    }
    YLog(kHVMainWindowControllerTag, this, kYLogLevelDebug, "activate.");
    if (!window_) {
        window_ = YMake<HVUIWindow>(YRect{0, 0, 720, 480});
        window_->setTitle(YString::stringWithUTF8String("Halvane"));
    }
    window_->makeKeyAndOrderFront();
}

void HVMainWindowController::terminate()
{
    // Shut-down and the destructor can both come here; the second call finds no window and does
    // nothing. An activate after this makes a new one.
    if (!window_) return;
    window_->close();
    window_ = nullptr;
}

void HVMainWindowController::connectionStateChanged(const YString* uid)
{
    // A null UID is ignored; a UID told twice is listed twice.
    if (uid) changedStates_->addObject(const_cast<YString*>(uid));
}
