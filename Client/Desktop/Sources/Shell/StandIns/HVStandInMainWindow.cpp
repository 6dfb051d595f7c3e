/*
 * Keeps a single window that lives from one activate() to the next terminate(), and notes the UIDs
 * of entries whose state changed. The class factory finds it under the main window interface, and
 * shared() leads back from that interface to this class.
 */
#include "Client/Desktop/Sources/Shell/StandIns/HVStandInMainWindow.h"

#include "Client/Desktop/Sources/Models/Settings/HVMasterPasswordController.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

const YClassName HVStandInMainWindow::kClassName = "HVStandInMainWindow";

namespace {
const char* const kHVStandInMainWindowTag = "MainWindowController";
// Behind any real main window.
constexpr int32_t kHVStandInMainWindowPriority = 1000;
}

HVStandInMainWindow::HVStandInMainWindow()
{
    YLog(kHVStandInMainWindowTag, this, kYLogLevelDebug, "constructor.");
}

HVStandInMainWindow::~HVStandInMainWindow()
{
    // Closes a window still open when the object goes away; after an earlier terminate() this does
    // nothing.
    terminate();
}

void* HVStandInMainWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // Both names lead to the same interface part of the object, whose address may differ from the
    // object's own.
    if (name == MHVMainWindow::kClassName || name == MObject::kClassName)
        return const_cast<MHVMainWindow*>(static_cast<const MHVMainWindow*>(this));
    return YObject::cast(name);
}

YObject* HVStandInMainWindow::create()
{
    return new HVStandInMainWindow;
}

void HVStandInMainWindow::registerClass(YClassFactory* factory)
{
    factory->registerImplementation(kClassName, MHVMainWindow::kClassName, &create, kHVStandInMainWindowPriority);
}

YSmartPtr<HVStandInMainWindow> HVStandInMainWindow::shared()
{
    YSmartPtr<MHVMainWindow> main = MHVMainWindow::shared();
    // Null too when another main window won in the factory.
    return main ? YCast<HVStandInMainWindow>(main->object()) : nullptr;
}

void HVStandInMainWindow::activate()
{
    YSmartPtr<HVMasterPasswordController> password = HVMasterPasswordController::sharedController();
    if (password && password->isPasswordSet() && !password->isUnlocked()) {
        password->showRequester();
        // Leaves before a window is made, so window() can stay null after an activation.
        return;
    }
    YLog(kHVStandInMainWindowTag, this, kYLogLevelDebug, "activate.");
    if (!window_) {
        window_ = YMake<HVUIWindow>(YRect{0, 0, 720, 480});
        window_->setTitle(YString::stringWithUTF8String("Halvane"));
    }
    window_->makeKeyAndOrderFront();
}

void HVStandInMainWindow::terminate()
{
    if (!window_) return;
    window_->close();
    // Lets a later activate() make a fresh window.
    window_ = nullptr;
}

void HVStandInMainWindow::connectionStateChanged(const YString* uid)
{
    // Repeated UIDs are kept, one for each notice; null is skipped.
    if (uid) changedStates_->addObject(const_cast<YString*>(uid));
}
