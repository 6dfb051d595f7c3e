#pragma once
// New server settings from a connection URL that the application is asked to open, or from a
// dictionary of URL properties: the host (cloud computers recognised by their domain suffix),
// the connection type from the scheme or the "type" parameter, then the kind's own parameter
// handling.
//
// A link can come from anyone, so parameters that would share the user's disks or printers,
// send the user's login to a gateway, route the connection through an SSH host or start programs
// on the server are held back: they come back beside the settings, and the caller shows them and
// applies them with `RFBServerSettings::applyURLParameters` only when the user accepts. The
// certificate check is never switched off from a URL.

#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YURL.h"

class HVServerList;

class HVSettingsFromURL {
public:
    // The query's and fragment's parameters, then "urlScheme", "urlHost", "urlUser",
    // "urlPassword", "urlPath" (strings) and "urlPort" (number), each only when the URL has it.
    static YSmartPtr<YMutableDictionary> propertiesFromURL(const YURL* url);

    // Splits parameters into those applied at once and those held back (null out slots allowed);
    // "ignoreCert" lands in neither. Any path that applies a URL's parameters to an entry, a
    // stored one included, passes them through here first.
    static void filterParameters(const YDictionary* parameters, YSmartPtr<YDictionary>* applied,
                                 YSmartPtr<YDictionary>* heldBack);

    // New settings without any parameter applied, or null with the error in the out slot.
    static YSmartPtr<RFBServerSettings> createSettings(const YDictionary* properties,
                                                       YSmartPtr<YError>* error, HVServerList* serverList);
    // createSettings, then the filtered parameters; the held-back ones (possibly empty) go to
    // the out slot when settings were made.
    static YSmartPtr<RFBServerSettings> settingsFromProperties(const YDictionary* properties,
                                                               YSmartPtr<YError>* error,
                                                               HVServerList* serverList,
                                                               YSmartPtr<YDictionary>* heldBack);
    static YSmartPtr<RFBServerSettings> settingsFromURL(const YURL* url, YSmartPtr<YError>* error,
                                                        HVServerList* serverList,
                                                        YSmartPtr<YDictionary>* heldBack);
    // As settingsFromURL; on failure the error's text is appended to the text.
    static YSmartPtr<RFBServerSettings> settingsFromURLWithErrorText(const YURL* url,
                                                                     YMutableString* errorText,
                                                                     HVServerList* serverList,
                                                                     YSmartPtr<YDictionary>* heldBack);

    // The cloud machine UID that the host names (null when it names none, empty when it ends
    // with a suffix but names no machine).
    static YSmartPtr<YString> cloudMachineUID(const YString* host, bool* isCloud);

    HVSettingsFromURL() = delete;
};
