// Registers the keychain's back end with the class factory.

#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

void halvaneRegisterKeychain()
{
    YKeychainLinux::registerClass();
}
