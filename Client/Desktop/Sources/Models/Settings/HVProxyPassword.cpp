/*
 * Looks for the proxy password in the keychain first and falls back to the application settings,
 * using the shared store wherever the caller passes null.
 */
#include "Client/Desktop/Sources/Models/Settings/HVProxyPassword.h"

#include "RizuDuvadudova/YData.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/Keychain/YKeychain.h"

YSmartPtr<YString> HVProxyPassword::storedPassword(YKeychain* keychain, YAppSettings* settings)
{
    YSmartPtr<YKeychain> store = keychain ? YSmartPtr<YKeychain>(keychain) : YKeychain::sharedKeychain();
    YSmartPtr<YString> name = YString::stringWithUTF8String(kKeychainName);
    if (store) {
        // A missing item or bytes that do not decode as UTF-8 are no error; both fall through to
        // the settings.
        if (YSmartPtr<YData> secret = store->passwordForService(name))
            if (YSmartPtr<YString> text = YString::stringWithData(secret, kYStringEncodingUTF8)) return text;
    }
    YSmartPtr<YAppSettings> local =
        settings ? YSmartPtr<YAppSettings>(settings) : YAppSettings::sharedSettings();
    return YAppSettings::stringForKey(local, YString::stringWithUTF8String("proxyPassword"));
}
