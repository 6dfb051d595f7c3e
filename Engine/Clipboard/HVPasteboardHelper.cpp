// The pasteboard bridge. Byte-order flipping of flavours has nothing to do on Linux (no flipper
// accepts any type), so the bytes stay as read and as written.

#include "Engine/Clipboard/HVPasteboardHelper.h"

#include "Engine/Clipboard/HVHTMLTextReader.h"
#include "Engine/Clipboard/HVRTFTextReader.h"
#include "Engine/Clipboard/HVUniformTypes.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

// Carries clipboard contents between the desktop's pasteboards and HVClipboard in both directions,
// and watches the general pasteboard for changes. A read opens its own pasteboard object, walks
// the items and their flavours, and gathers the bytes into one dictionary under a size limit that
// the items share. A write first gives the clipboard a plain text if it lacks one, then clears the
// pasteboard, puts the bytes of a type under the identifiers chosen for it, and commits.
// Monitoring keeps a separate pasteboard object from poll to poll, and without it a poll does
// nothing. A flavour that fails is logged and skipped while the rest goes on.
const YClassName HVPasteboardHelper::kClassName = "HVPasteboardHelper";

namespace {

const char* const kHVPasteboardHelperTag = "PBHelper";

// Gives the log calls something to print for %s when the string is null or has no UTF-8 form, as a
// null pointer there is undefined behaviour.
const char* textOf(const YString* text)
{
    const char* utf8 = text ? text->UTF8String() : nullptr;
    return utf8 ? utf8 : "NULL";
}

// A null type matches nothing, so callers may pass a flavour without checking it first.
bool isType(const YString* type, const char* identifier)
{
    return type && type->compareCString(identifier, kYStringEncodingUTF8) == 0;
}

// The item dictionary of a flavour: its preferred tags and, when read, its bytes.
YSmartPtr<YMutableDictionary> makeItem(const YString* flavor, YData* data)
{
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    YSmartPtr<YMutableArray> tags = HVUniformTypes::preferredTags(flavor);
    // An empty tag list adds no key. A flavour without tags that is listed without its bytes
    // therefore gets an empty dictionary, which still marks the flavour as present.
    if (tags->count()) item->setObjectForKey(tags.get(), YStr("tags").get());
    if (data) item->setObjectForKey(data, YStr("data").get());
    return item;
}

// Characters a path keeps in a file URL; everything else is escaped as UTF-8 bytes.
bool keptInURLPath(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also finds the terminating NUL of its string, so without the second test a zero byte
    // would count as a kept character. '%', '?' and '#' are not in the list: they would change how
    // the URL is parsed, and are escaped.
    return std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr && c != 0;
}

} // namespace

HVPasteboardHelper::HVPasteboardHelper(HVPasteboardManager* manager)
    : manager_(manager ? YSmartPtr<HVPasteboardManager>(manager) : HVPasteboardManager::sharedManager())
{
    YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "constructor.");
}

HVPasteboardHelper::~HVPasteboardHelper()
{
    YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "destructor.");
    // The repeating timer calls back into this object, so it has to end before the object goes.
    // Releasing the helper is thus enough to stop the polling.
    if (pollTimer_) pollTimer_->invalidate();
}

void* HVPasteboardHelper::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<HVPasteboard> HVPasteboardHelper::createPasteboard(const YString* name)
{
    YSmartPtr<HVPasteboard> pasteboard;
    // The manager may still be null here if the shared one was null, and that case takes the same
    // error path as a refused pasteboard.
    YResult status = manager_ ? manager_->createPasteboard(name, &pasteboard) : HVPasteboard::kParameterError;
    if (status != kYResultOK || !pasteboard) {
        // A status of OK with no pasteboard is logged as kYResultFail, so the log never shows 0
        // for a failure.
        YLog(kHVPasteboardHelperTag, this, kYLogLevelWarn, "PasteboardCreate() error: %d.",
             int32_t(status ? status : kYResultFail));
        return nullptr;
    }
    return pasteboard;
}

// ---- change polling ---------------------------------------------------------------------

YResult HVPasteboardHelper::startMonitoring()
{
    YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "starting PBoard monitoring.");
    // A second start must not leave the earlier timer running beside the new one, or the
    // pasteboard would be polled twice in each interval.
    if (pollTimer_) pollTimer_->invalidate();
    // Set before the timer and the first poll are scheduled, since poll() returns at once while
    // this is null. The same object serves all later polls, because synchronize() reports changes
    // on the object it is called on.
    pasteboard_ = createPasteboard(YStr(HVPasteboardManager::kGeneralPasteboardName).get());
    if (!pasteboard_) return kYResultFail;
    // The timer goes through pollTimerFired because its callback takes the timer as argument; the
    // queued first poll calls poll() directly.
    pollTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVPasteboardHelper::pollTimerFired), true,
                                        nullptr, kPollInterval);
    // The first poll at once, on the main run loop like the timer's.
    YPerformOnMainThread(YMakeSelector(this, &HVPasteboardHelper::poll), false);
    return kYResultOK;
}

void HVPasteboardHelper::stopMonitoring()
{
    if (pollTimer_) pollTimer_->invalidate();
    pollTimer_ = nullptr;
    // Invalidating the timer does not take back the first poll that startMonitoring queued.
    // Clearing the pasteboard does the rest: that poll finds null and returns.
    pasteboard_ = nullptr;
}

void HVPasteboardHelper::pollTimerFired(YTimer*)
{
    poll();
}

void HVPasteboardHelper::poll()
{
    if (!pasteboard_) return;
    const uint32_t flags = pasteboard_->synchronize();
    // The flags are a bit set, so the modified bit is tested alone. Flags of 1 and of 3 both lead
    // to an announcement, the second being what the program's own write gives.
    if (!(flags & HVPasteboard::kModified)) return;
    YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "flags: %d, pboard modified.", int32_t(flags));
    // The notification carries no contents: its sender is the YNull object and its user info is
    // null. Observers that want the new contents have to read the pasteboard themselves.
    YNotificationCenter::defaultCenter()->postNotificationName(
        YStr(kLocalPasteboardModifiedNotification).get(), YNull::null().get(), nullptr);
}

// ---- reading ----------------------------------------------------------------------------

YSmartPtr<YMutableDictionary> HVPasteboardHelper::readPasteboard(const YString* name, bool withData)
{
    YLog(kHVPasteboardHelperTag, this, kYLogLevelInfo, "preparing clipboard contents for pasteboard: %s.", textOf(name));
    YSmartPtr<YMutableDictionary> result = YMutableDictionary::dictionary();
    YSmartPtr<HVPasteboard> pasteboard = createPasteboard(name);
    // Failures up to this point and below give an empty dictionary, not null, so callers can use
    // the result without a check but cannot tell a failure from an empty pasteboard.
    if (!pasteboard) return result;
    uint32_t count = 0;
    YResult status = pasteboard->getItemCount(&count);
    if (status != kYResultOK) {
        YLog(kHVPasteboardHelperTag, this, kYLogLevelWarn, "PasteboardGetItemCount() error: %d.", int32_t(status));
        return result;
    }
    YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "pboard items %d", int32_t(count));
    if (count == 0) {
        YLog(kHVPasteboardHelperTag, this, kYLogLevelWarn, "PasteboardGetItemCount() returns 0.");
        return result;
    }
    uint64_t total = 0;
    // Items are numbered from 1. They share one total and one result, so the limit covers the
    // whole read, and a flavour offered by two items ends up with the bytes of the later one.
    for (uint32_t index = 1; index <= count; ++index)
        readItem(pasteboard.get(), index, withData, &total, result.get());
    return result;
}

void HVPasteboardHelper::readItem(HVPasteboard* pasteboard, uint32_t index, bool withData, uint64_t* total,
                                  YMutableDictionary* result)
{
    HVPasteboard::ItemID item = 0;
    // The index is a position and the identifier is a value of the pasteboard's own: the first
    // item may well have identifier 11. The calls for flavours take the identifier.
    YResult status = pasteboard->getItemIdentifier(index, &item);
    if (status != kYResultOK) {
        YLog(kHVPasteboardHelperTag, this, kYLogLevelWarn, "PasteboardGetItemIdentifier() error: %d.", int32_t(status));
        return;
    }
    YSmartPtr<YArray> flavors;
    status = pasteboard->copyItemFlavors(item, &flavors);
    if (status != kYResultOK || !flavors) {
        YLog(kHVPasteboardHelperTag, this, kYLogLevelWarn, "PasteboardCopyItemFlavors() error: %d.", int32_t(status));
        return;
    }
    for (uint64_t i = 0; i < flavors->count(); ++i) {
        YSmartPtr<YString> flavor = flavors->stringAtIndex(i);
        // Dynamic identifiers are left out of the result, with or without data.
        if (!flavor || HVClipboard::isDynamicType(flavor.get())) continue;
        YSmartPtr<YString> osType =
            HVUniformTypes::preferredTag(flavor.get(), HVUniformTypes::kOSTypeTagClass);
        YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "item #%d, flavor: [%s], tag: [%s].", int32_t(index),
             textOf(flavor.get()), textOf(osType.get()));
        // Listing types requests no bytes, so a flavour that is merely promised shows up here
        // although reading its data would fail.
        if (!withData) {
            result->setObjectForKey(makeItem(flavor.get(), nullptr).get(), flavor.get());
            continue;
        }
        YSmartPtr<YData> data = readFlavorData(pasteboard, item, flavor.get());
        if (!data) continue;
        // The length tested is that of the bytes as kept, after a file URL was rewritten. A
        // refused flavour does not end the loop, as a smaller one after it may still fit.
        if (!admitFlavorData(total, data->length(), this)) continue;
        result->setObjectForKey(makeItem(flavor.get(), data.get()).get(), flavor.get());
    }
}

bool HVPasteboardHelper::admitFlavorData(uint64_t* total, uint64_t length, const void* context)
{
    // The message prints 32-bit numbers, so a larger length is capped for the log; the test below
    // uses the full value.
    YLog(kHVPasteboardHelperTag, context, kYLogLevelDebug, "flavorData len %d.", int32_t(std::min<uint64_t>(length, INT32_MAX)));
    // Reaching the limit exactly is allowed. With 7339932 bytes kept, 200 more would make 7340132
    // and are refused, leaving the total as it was; 100 more then make 7340032, which is the
    // limit, and are admitted.
    if (*total + length > kMaximumDataLength) {
        YLog(kHVPasteboardHelperTag, context, kYLogLevelDebug, "data length limit exceeded: now %d overall, will %d overall.",
             int32_t(*total), int32_t(std::min<uint64_t>(*total + length, INT32_MAX)));
        return false;
    }
    *total += length;
    return true;
}

YSmartPtr<YData> HVPasteboardHelper::readFlavorData(HVPasteboard* pasteboard, HVPasteboard::ItemID item,
                                                    const YString* flavor)
{
    YSmartPtr<YData> data;
    YResult status = pasteboard->copyItemFlavorData(item, flavor, &data);
    if (status != kYResultOK || !data) {
        YLog(kHVPasteboardHelperTag, this, kYLogLevelWarn, "PasteboardCopyItemFlavorData() error: %d.",
             int32_t(status ? status : kYResultFail));
        return nullptr;
    }
    // Flavours other than a file URL are passed on byte for byte.
    if (!isType(flavor, HVClipboard::kFileURLType)) return data;
    YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "found file url.");
    YSmartPtr<YData> pathURL = pathURLForFileURL(data.get());
    if (!pathURL) {
        YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "file url kept as copied: no path of a local file.");
        return data;
    }
    YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "make url for path succeeded.");
    return pathURL;
}

YSmartPtr<YData> HVPasteboardHelper::pathURLForFileURL(const YData* bytes)
{
    YSmartPtr<YString> text = bytes ? YString::stringWithData(bytes, kYStringEncodingUTF8) : nullptr;
    YSmartPtr<YURL> url = text ? YURL::URLWithString(text.get()) : nullptr;
    if (!url || !url->scheme() ||
        url->scheme()->compareWithOptions(YStr("file").get(), kYStringCaseInsensitive) != 0)
        return nullptr;
    // A file on another host has no path here.
    YSmartPtr<YString> host = url->host();
    if (host && host->length() &&
        host->compareWithOptions(YStr("localhost").get(), kYStringCaseInsensitive) != 0)
        return nullptr;
    YSmartPtr<YString> escaped = url->path();
    // The path is unescaped and later escaped again, which gives equal paths one spelling.
    // "/tmp/caf%C3%A9%3F" becomes the real characters and then "/tmp/caf%C3%A9%3F" once more.
    YSmartPtr<YString> path = escaped ? escaped->stringByReplacingPercentEscapes() : nullptr;
    if (!path || path->length() == 0 || path->characterAtIndex(0) != u'/') return nullptr;
    // An escaped NUL (%00) would otherwise cut the path short, because the code below treats it as
    // a C string.
    for (uint64_t i = 0; i < path->length(); ++i)
        if (path->characterAtIndex(i) == 0) return nullptr;
    const char* utf8 = path->UTF8String();
    // The limit counts UTF-8 bytes of the unescaped path, leading slash included. The escaped
    // result can be longer, as one byte may turn into three.
    if (!utf8 || std::strlen(utf8) > kMaximumPathLength) return nullptr;
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    // Read as unsigned so that bytes from 0x80 up give a table index of 0 to 15. The byte C3 gives
    // hex[12] and hex[3], written as "%C3".
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
        if (keptInURLPath(*p)) {
            out.push_back(char(*p));
        } else {
            out.push_back('%');
            out.push_back(hex[*p >> 4]);
            out.push_back(hex[*p & 15]);
        }
    }
    return YData::dataWithBytes(out.data(), out.size());
}

YSmartPtr<YMutableDictionary> HVPasteboardHelper::readGeneralPasteboard()
{
    return readPasteboard(YStr(HVPasteboardManager::kGeneralPboardName).get(), true);
}

YSmartPtr<YMutableDictionary> HVPasteboardHelper::readGeneralPasteboardTypes()
{
    return readPasteboard(YStr(HVPasteboardManager::kGeneralPboardName).get(), false);
}

YSmartPtr<YMutableDictionary> HVPasteboardHelper::readGeneralItemData(const YString* type)
{
    if (!type) return nullptr;
    YSmartPtr<HVPasteboard> pasteboard = createPasteboard(YStr(HVPasteboardManager::kGeneralPboardName).get());
    if (!pasteboard) return nullptr;
    HVPasteboard::ItemID item = 0;
    // Just the first item is asked. Its bytes are returned as they are: no file URL rewriting, no
    // size limit and no tags, unlike readPasteboard.
    YResult status = pasteboard->getItemIdentifier(1, &item);
    if (status != kYResultOK) {
        YLog(kHVPasteboardHelperTag, this, kYLogLevelWarn, "PasteboardGetItemIdentifier() error: %d.", int32_t(status));
        return nullptr;
    }
    YSmartPtr<YData> data;
    status = pasteboard->copyItemFlavorData(item, type, &data);
    if (status != kYResultOK || !data) {
        YLog(kHVPasteboardHelperTag, this, kYLogLevelWarn, "PasteboardCopyItemFlavorData() error: %d.",
             int32_t(status ? status : kYResultFail));
        return nullptr;
    }
    YSmartPtr<YMutableDictionary> itemDictionary =
        YMutableDictionary::dictionaryWithObjectForKey(data.get(), YStr("data").get());
    return YMutableDictionary::dictionaryWithObjectForKey(itemDictionary.get(), const_cast<YString*>(type));
}

// ---- writing ----------------------------------------------------------------------------

void HVPasteboardHelper::addPlainTextSupplement(HVClipboard* clipboard)
{
    if (!clipboard || (!clipboard->hasHTML() && !clipboard->hasRTF())) return;
    // A clipboard may list a text type whose bytes do not decode; text() is then null and the
    // supplement is still made.
    if (clipboard->hasText() && clipboard->text()) return;
    YSmartPtr<YString> text;
    // Listed HTML decides the source even when it yields no text; RTF is not tried after it.
    if (clipboard->hasHTML()) {
        text = HVHTMLTextReader::plainText(clipboard->html().get());
    } else {
        YSmartPtr<YString> rtf = clipboard->rtf();
        YSmartPtr<YData> bytes = rtf ? rtf->dataUsingEncoding(kYStringEncodingUTF8) : nullptr;
        text = HVRTFTextReader::plainText(bytes.get());
    }
    if (text) clipboard->setText(text.get());
}

YSmartPtr<YMutableArray> HVPasteboardHelper::pasteboardTypesForType(const YString* type, const YArray* tags)
{
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    if (!type) return types;
    const bool dynamic = HVClipboard::isDynamicType(type);
    // A declared type is written under its own name and its tags are not looked at. A dynamic one
    // goes on to its tags in either case.
    if (!dynamic && HVUniformTypes::isDeclared(type)) {
        types->addObject(const_cast<YString*>(type));
        return types;
    }
    YSmartPtr<YString> classKey = YStr("tagClass");
    YSmartPtr<YString> tagKey = YStr("tag");
    for (uint64_t i = 0; tags && i < tags->count(); ++i) {
        YSmartPtr<YDictionary> tag = tags->objectAtIndexAs<YDictionary>(i);
        if (!tag) continue;
        YSmartPtr<YString> made = HVUniformTypes::preferredIdentifierForTag(
            tag->stringForKey(classKey.get()).get(), tag->stringForKey(tagKey.get()).get());
        if (made) types->addObject(made.get());
    }
    // An undeclared type whose tags gave nothing keeps its own name. A dynamic one does not, so
    // the list stays empty and the type is not written.
    if (types->count() == 0 && !dynamic) types->addObject(const_cast<YString*>(type));
    return types;
}

YResult HVPasteboardHelper::fillPasteboard(const YString* name, HVClipboard* clipboard)
{
    YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "filling pasteboard %s from HVClipboard.", textOf(name));
    if (!clipboard) return kYResultFail;
    // Has to come before types() is taken below, so that the added text types are written too. It
    // changes the caller's clipboard, even if the pasteboard then cannot be opened.
    addPlainTextSupplement(clipboard);
    YSmartPtr<HVPasteboard> pasteboard = createPasteboard(name);
    if (!pasteboard) return kYResultFail;
    YResult status = pasteboard->clear();
    if (status != kYResultOK)
        YLog(kHVPasteboardHelperTag, this, kYLogLevelWarn, "PasteboardClear() error: %d.", int32_t(status));
    // The flavours are put in the order in which the clipboard lists its types.
    YSmartPtr<YMutableArray> types = clipboard->types();
    for (uint64_t i = 0; i < types->count(); ++i) {
        YSmartPtr<YString> type = types->stringAtIndex(i);
        writeType(pasteboard.get(), type.get(), clipboard->itemForType(type.get()).get());
    }
    status = pasteboard->commit();
    if (status != kYResultOK)
        YLog(kHVPasteboardHelperTag, this, kYLogLevelWarn, "pasteboard commit error: %d.", int32_t(status));
    // Errors from clear, put and commit are logged but do not change the result, which tells just
    // that the pasteboard was opened.
    return kYResultOK;
}

void HVPasteboardHelper::writeType(HVPasteboard* pasteboard, const YString* type, YDictionary* item)
{
    YSmartPtr<YData> data = item ? item->dataForKey(YStr("data").get()) : nullptr;
    if (!data) {
        YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "empty data for type %s", textOf(type));
        return;
    }
    YSmartPtr<YArray> tags = item->arrayForKey(YStr("tags").get());
    YSmartPtr<YMutableArray> flavors = pasteboardTypesForType(type, tags.get());
    YSmartPtr<YString> tagsDescription = tags ? tags->description() : nullptr;
    YSmartPtr<YString> flavorsDescription = flavors->description();
    YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "{HVClipboard type: %s, tags: %s} -> UTIs: %s.", textOf(type),
         textOf(tagsDescription.get()), textOf(flavorsDescription.get()));
    for (uint64_t i = 0; i < flavors->count(); ++i) {
        YSmartPtr<YString> flavor = flavors->stringAtIndex(i);
        // This branch only logs; the bytes put below are the same for this flavour as for any
        // other.
        if (HVUniformTypes::preferredTag(flavor.get(), HVUniformTypes::kOSTypeTagClass) &&
            isType(flavor.get(), HVClipboard::kUTF16TextType))
            YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "do not flip UTF16-LE string.");
        if (isType(flavor.get(), HVClipboard::kFileURLType)) {
            YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "putting file promise.");
            // The promise goes in without bytes and ahead of the URL, so it precedes the URL in
            // the item's flavour order.
            put(pasteboard,
                HVUniformTypes::preferredIdentifierForTag(HVUniformTypes::kOSTypeTagClass, kFilePromiseOSType)
                    .get(),
                nullptr);
        }
        put(pasteboard, flavor.get(), data.get());
    }
}

void HVPasteboardHelper::put(HVPasteboard* pasteboard, const YString* flavor, const YData* data)
{
    // All flavours go into item 1, so however many types a clipboard holds, they become one item
    // with several forms.
    YResult status = pasteboard->putItemFlavor(1, flavor, data, 0);
    if (status != kYResultOK)
        YLog(kHVPasteboardHelperTag, this, kYLogLevelDebug, "PasteboardPutItemFlavor() error: %d.", int32_t(status));
}

YResult HVPasteboardHelper::fillGeneralPasteboard(HVClipboard* clipboard)
{
    return fillPasteboard(YStr(HVPasteboardManager::kGeneralPboardName).get(), clipboard);
}
