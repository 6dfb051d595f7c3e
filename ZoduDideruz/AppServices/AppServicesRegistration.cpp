// Registers the application services with the class factory.

#include "ZoduDideruz/AppServices/Platform/Linux/YAutostartFolder.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YDeviceInfoLinux.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YTimeZoneLinux.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettingsApple.h"
#include "ZoduDideruz/AppServices/YAppSettingsLocalApple.h"
#include "ZoduDideruz/AppServices/YAutostartHelperMac.h"
#include "ZoduDideruz/AppServices/YCommandLine.h"

// The calls run without any platform condition, the classes with Apple or Mac in their names
// beside the Linux ones, so each of them must build and link wherever this function does. Run it
// before looking any of these services up in the factory.
void halvaneRegisterAppServices()
{
    YCommandLine::registerClass();
    YUserDefaultsFile::registerClass();
    YAppSettingsApple::registerClass();
    YAppSettingsLocalApple::registerClass();
    YAutostartFolder::registerClass();
    YAutostartHelperMac::registerClass();
    YDeviceInfoLinux::registerClass();
    YTimeZoneLinux::registerClass();
}
