/*
 * Turns the bytes of a feed into one flat dictionary for its first item. firstItem parses the
 * bytes, walks the channels in document order and uses child to find an item, which
 * dictionaryOfItem then copies out. The node pointers passed between these steps are plain ones,
 * used only while firstItem's parser is alive.
 */
#include "ZoduDideruz/AppServices/Updater/YAppcast.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "ZoduDideruz/XML/YXMLDocument.h"
#include "ZoduDideruz/XML/YXMLParser.h"

namespace {

// The comparison is exact, including case and prefix: "Channel" is not "channel".
bool named(const YXMLNode* node, const char* name)
{
    return node && node->name() && node->name()->UTF8String() &&
           std::string_view(node->name()->UTF8String()) == name;
}

// The first child of the name, or null.
YXMLNode* child(const YXMLNode* node, const char* name)
{
    YSmartPtr<YMutableArray> children = node->children();
    for (uint64_t i = 0; children && i < children->count(); ++i) {
        YXMLNode* each = YCastPtr<YXMLNode>(children->objectAtIndex(i));
        if (named(each, name)) return each;
    }
    return nullptr;
}

YSmartPtr<YDictionary> dictionaryOfItem(const YXMLNode* item)
{
    YSmartPtr<YMutableDictionary> values = YMutableDictionary::dictionary();
    YSmartPtr<YMutableArray> children = item->children();
    for (uint64_t i = 0; children && i < children->count(); ++i) {
        YXMLNode* each = YCastPtr<YXMLNode>(children->objectAtIndex(i));
        if (!each || !each->name()) continue;
        if (named(each, "enclosure")) {
            YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
            // An enclosure without attributes still gets an entry, an empty dictionary, so the key
            // tells that the element was there.
            if (each->attributes()) attributes->addEntriesFromDictionary(each->attributes());
            values->setObjectForKey(attributes, each->name());
        } else if (each->text() && each->text()->length() > 0) {
            values->setObjectForKey(each->text(), each->name());
        }
    }
    return values;
}

} // namespace

int32_t YAppcast::firstItem(const YData* feed, YSmartPtr<YDictionary>& item)
{
    YSmartPtr<YXMLParser> parser = YMake<YXMLParser>(feed);
    // On either error the caller's item is left as it was.
    if (parser->parse() != 0 || !parser->document()) return kYAppcastNotXML;
    YSmartPtr<YMutableArray> channels = parser->document()->children();
    for (uint64_t i = 0; channels && i < channels->count(); ++i) {
        YXMLNode* channel = YCastPtr<YXMLNode>(channels->objectAtIndex(i));
        if (!named(channel, "channel")) continue;
        // A channel without an item does not end the search: with an empty first channel, the
        // second one's first item is taken.
        if (YXMLNode* first = child(channel, "item")) {
            item = dictionaryOfItem(first);
            return 0;
        }
    }
    return kYAppcastNoItem;
}
