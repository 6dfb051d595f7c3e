#pragma once
// The application shell as the settings models reach it: the dispatcher's focused session and
// server list, and the main window, which re-reads the application settings when they change.

#include "Client/Desktop/Sources/Models/Settings/HVSettingsShell.h"

class YClassFactory;

class HVMainWindowSettingsShell : public HVSettingsShell {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass(YClassFactory* factory);
    void* cast(YClassName name) const override;

    YSmartPtr<YString> activeKeyMapperProfile() override;
    void updateAppSettings() override;
    void activateApplication() override;
    void forgetAllCredentials() override;
    void performMenuAction(int32_t identifier) override;

private:
    static YObject* create();
};
