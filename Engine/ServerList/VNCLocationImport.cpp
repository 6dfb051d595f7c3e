/*
 * Turns property list bytes into one VNC server entry: the root must be a dictionary whose URL
 * string parses to a URL with a non-empty host, and the settings factory then creates the entry
 * under the given name. The caller's pointer is written last, so it is unchanged on failure.
 */
#include "Engine/ServerList/VNCLocationImport.h"

#include "Engine/ServerList/HVServerSettingsFactory.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/XML/YPropertyListXML.h"

YResult VNCLocationImport::importData(const YString* name, const YData* data, HVServerList* serverList,
                                      YSmartPtr<RFBServerSettings>* settings)
{
    if (!data || !settings || data->length() == 0 || data->length() > kMaxFileSize) return -1;
    YSmartPtr<YDictionary> root = YCast<YDictionary>(YPropertyListXML::objectWithXMLData(data));
    if (!root) return -1;
    YSmartPtr<YString> text = YCast<YString>(root->objectForKey(YString::stringWithUTF8String("URL")));
    YSmartPtr<YURL> url = YURL::URLWithString(text);
    if (!url || !url->host() || url->host()->length() == 0) return -1;
    YSmartPtr<YString> host = HVServerSettingsFactory::addressFromURLHost(url->host());
    YSmartPtr<RFBServerSettings> created = HVServerSettingsFactory::createServerSettings(
        serverList, YString::stringWithUTF8String("connectionTypeVNC"), name, host);
    if (!created) return -1;
    // Without a port in the URL the created settings keep their own, 5900 in the tests.
    if (YSmartPtr<YNumber> port = url->port()) created->setPort(port->intValue());
    *settings = created;
    return 0;
}
