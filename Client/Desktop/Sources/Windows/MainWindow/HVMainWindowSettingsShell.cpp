#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowSettingsShell.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVActionsController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YClassFactory.h"

const YClassName HVMainWindowSettingsShell::kClassName = "HVMainWindowSettingsShell";

void HVMainWindowSettingsShell::registerClass(YClassFactory* factory)
{
    factory->registerImplementation(kClassName, HVSettingsShell::kClassName, &create, 1);
}

YObject* HVMainWindowSettingsShell::create()
{
    return new HVMainWindowSettingsShell;
}

void* HVMainWindowSettingsShell::cast(YClassName name) const
{
    return name == kClassName ? self() : HVSettingsShell::cast(name);
}

YSmartPtr<YString> HVMainWindowSettingsShell::activeKeyMapperProfile()
{
    YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance();
    return dispatcher ? dispatcher->focusedKeyboardProfile() : nullptr;
}

void HVMainWindowSettingsShell::updateAppSettings()
{
    if (YSmartPtr<HVMainWindowController> main = HVMainWindowController::sharedController()) main->updateAppSettings();
}

// Nothing to do on this desktop: the window asking to come forward is made key and raised by
// itself, and the window manager decides about the application; bringing the main window
// forward here would open it before the start-up has let it (the master password asks first).
void HVMainWindowSettingsShell::activateApplication() {}

void HVMainWindowSettingsShell::forgetAllCredentials()
{
    YSmartPtr<HVDispatcher> dispatcher = HVDispatcher::instance();
    if (HVServerList* list = dispatcher ? dispatcher->serverList() : nullptr) list->forgetAllCredentials();
}

void HVMainWindowSettingsShell::performMenuAction(int32_t identifier)
{
    if (YSmartPtr<HVActionsController> actions = HVActionsController::instance()) actions->performMenuAction(identifier);
}
