#pragma once
// The pictures of the settings sheet, drawn here at 16 by 16 points: the section icons
// "SSComputerTemplate", "SSAuthTemplate", "SSSettingsTemplate", "SSPerformanceTemplate",
// "SSStartupTemplate" and "SSGatewayTemplate", the check list's "SSButtonUpTemplate" and
// "SSButtonDownTemplate", the error sign "error" and the application icon
// "NSApplicationIcon". Templates take the appearance's text colour.

#include "Client/Desktop/Sources/Models/UI/HVImage.h"

class HVServerSettingsImages {
public:
    static constexpr const char* kApplicationIconName = "NSApplicationIcon";
    // Null for any other name.
    static YSmartPtr<HVImage> imageNamed(const char* name);
};
