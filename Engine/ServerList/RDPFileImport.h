#pragma once
// New RDP entries from RDP connection files: the text form of lines "key:type:value" (UTF-16
// with a byte-order mark, or UTF-8) and an XML property-list form with capitalised keys.
//
// A received file can come from anyone, so what would share the user's disks or printers,
// record the microphone, send the login to a gateway or start a program on the server is held
// back: those settings come back beside the new entry (entry keys to values) and stay off until
// the caller has shown them and the user accepts (`applyHeldBack`).

#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableDictionary.h"

#include <cstdint>

class HVServerList;

class RDPFileImport {
public:
    // Real connection files are a few kilobytes; larger data is refused before it is read.
    static constexpr uint64_t kMaxFileSize = 1024 * 1024;

    // 0 and the new settings (and the held-back settings, possibly empty), or -1 with nothing
    // created when no form of the data yields settings; a file naming a port that is none is
    // refused, the sentence saying so in `refusal` (null otherwise).
    static YResult importData(const YString* name, const YData* data, YSmartPtr<RFBServerSettings>* settings,
                              HVServerList* serverList, YSmartPtr<YDictionary>* heldBack,
                              YSmartPtr<YString>* refusal = nullptr);
    // The text form as a dictionary of lower-cased keys to numbers ("i") and strings ("s").
    static YSmartPtr<YMutableDictionary> parseText(const YString* text);
    // 0 after creating and filling the settings, or -1 without creating anything.
    static YResult applyProperties(const YString* name, const YDictionary* properties,
                                   YSmartPtr<RFBServerSettings>* settings, bool propertyList,
                                   HVServerList* serverList, YMutableDictionary* heldBack,
                                   YSmartPtr<YString>* refusal = nullptr);
    static void applyDesktopSize(int64_t width, int64_t height, RFBServerSettings* settings);
    // Host and port of "host", "host:port", "[v6]" or "[v6]:port"; a bare IPv6 address (more
    // than one ":") stays whole. The port is -1 when there is none or it is no port.
    static void splitHostPort(const YString* text, YSmartPtr<YString>* host, int64_t* port);
    // "user@domain" or "domain\user" into its parts; other names are left as they are.
    static void splitUserDomain(YSmartPtr<YString>* domain, YSmartPtr<YString>* user);
    // Stores the held-back settings once the user has accepted them.
    static void applyHeldBack(RFBServerSettings* settings, const YDictionary* heldBack);
    // Lower case by the locale-independent Unicode rules (an "I" is always an "i").
    static YSmartPtr<YString> lowercaseKey(const YString* key);

    RDPFileImport() = delete;
};
