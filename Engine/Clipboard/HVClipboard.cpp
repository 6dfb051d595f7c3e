/*
 * Keeps clipboard contents in two parallel arrays, where position i of types_ names the type whose
 * item dictionary is at position i of items_. The typed setters and getters go through
 * setDataForType and dataForType, which find the position with indexOfType and keep the bytes
 * under the item's "data" key, with tags beside them under "tags". An item without "data" is an
 * announcement, so being listed and having bytes are separate questions here. The two path lists
 * and the drag image live outside the arrays, and clear() empties them together with the rest.
 */
#include "Engine/Clipboard/HVClipboard.h"

#include "RizuDuvadudova/YDictionaryEnumerator.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YRandom.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstdio>
#include <cstring>
#include <string>

const YClassName HVClipboard::kClassName = "HVClipboard";

namespace {

// A null type matches no identifier, so the static type tests below answer false for null.
bool equals(const YString* type, const char* identifier)
{
    return type && type->compareCString(identifier, kYStringEncodingUTF8) == 0;
}

// UTF-16 units from bytes of the given order; a trailing odd byte is ignored and nothing is
// validated, so every byte sequence gives a string.
YSmartPtr<YString> utf16String(const YData* data, bool littleEndian, uint64_t skip)
{
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    // The subtraction is unsigned, so skip must not exceed the length; the callers here pass 0.
    // Five bytes give 5 / 2 = 2 units and the last byte is dropped.
    uint64_t count = (data->length() - skip) / 2;
    std::u16string units(count, u'\0');
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + skip + i * 2;
        // The bytes 41 00 become 0x0041 in little-endian order and 0x4100 in big-endian order.
        units[i] = littleEndian ? char16_t(p[0] | p[1] << 8) : char16_t(p[0] << 8 | p[1]);
    }
    return YString::stringWithCharacters(reinterpret_cast<const YUniChar*>(units.data()), count);
}

} // namespace

// The four arrays exist from here on and are never null, so the methods use them unchecked; only
// dragImageData_ starts out null.
HVClipboard::HVClipboard()
    : types_(YMutableArray::array()), items_(YMutableArray::array()), filePaths_(YMutableArray::array()),
      peerFilePaths_(YMutableArray::array())
{
}

void* HVClipboard::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> HVClipboard::description() const
{
    // An empty clipboard counts as promise-only too, so it prints just the types line.
    if (isPromiseOnly()) return YString::stringWithFormat("HVClipboard\ntypes: %@", types_.get());
    return YString::stringWithFormat("HVClipboard\ntypes: %@\ncontents: %@", types_.get(), items_.get());
}

void HVClipboard::clear()
{
    // types_ and items_ have to be emptied together or positions would stop matching. The arrays
    // are emptied in place, so a caller still holding one from types() or items() sees it change.
    types_->removeAllObjects();
    items_->removeAllObjects();
    filePaths_->removeAllObjects();
    peerFilePaths_->removeAllObjects();
    dragImageData_ = nullptr;
}

void HVClipboard::setItems(const YDictionary* items)
{
    // Clearing comes before the null check, so a null dictionary leaves an empty clipboard.
    clear();
    if (!items) return;
    YSmartPtr<YDictionaryEnumerator> keys = items->keyEnumerator();
    while (YSmartPtr<YObject> key = keys->nextObject()) {
        auto* type = YCastPtr<YString>(key.get());
        // An entry whose key is not a string or whose value is not a mutable dictionary is skipped
        // whole, which keeps the two arrays the same length.
        YSmartPtr<YMutableDictionary> item = YCast<YMutableDictionary>(items->objectForKey(key.get()).get());
        if (!type || !item) continue;
        int64_t index = indexOfType(type);
        if (index < 0) {
            types_->addObject(type);
            items_->addObject(item.get());
        } else {
            items_->replaceObjectAtIndex(uint64_t(index), item.get());
        }
    }
}

void HVClipboard::setTypes(const YArray* types)
{
    // The argument must not be this clipboard's own types() array, because clear() would empty it
    // before the loop reads it.
    clear();
    if (!types) return;
    for (uint64_t i = 0; i < types->count(); ++i) {
        YSmartPtr<YString> type = types->stringAtIndex(i);
        if (!type) continue;
        types_->addObject(type.get());
        // A fresh dictionary per type, so that data stored for one does not appear under another.
        // Of two equal identifiers, later lookups by name reach the first.
        items_->addObject(YMutableDictionary::dictionary().get());
    }
}

void HVClipboard::setFilePaths(const YArray* paths)
{
    filePaths_->removeAllObjects();
    if (!paths || paths->count() == 0) return;
    for (uint64_t i = 0; i < paths->count(); ++i) {
        YSmartPtr<YString> path = paths->stringAtIndex(i);
        if (!path) continue;
        filePaths_->addObject(path.get());
        // Each pass replaces the item of the same type: after "/a" and "/b", filePaths_ holds both
        // and the type holds the bytes of "/b".
        setDataForType(kFileURLType, path->dataUsingEncoding(kYStringEncodingUTF8).get());
    }
}

int64_t HVClipboard::indexOfType(const YString* type) const
{
    if (!type) return -1;
    for (uint64_t i = 0; i < types_->count(); ++i) {
        auto* listed = YCastPtr<YString>(types_->objectAtIndex(i));
        if (listed && listed->isEqualToString(type)) return int64_t(i);
    }
    return -1;
}

int64_t HVClipboard::indexOfType(const char* type) const
{
    for (uint64_t i = 0; i < types_->count(); ++i)
        if (equals(YCastPtr<YString>(types_->objectAtIndex(i)), type)) return int64_t(i);
    return -1;
}

// Takes the -1 of indexOfType and answers null, so callers can chain the two without a check. The
// pointer is borrowed from items_ and must not be kept past a removal or replacement of that
// entry.
YMutableDictionary* HVClipboard::itemAt(int64_t index) const
{
    if (index < 0 || uint64_t(index) >= items_->count()) return nullptr;
    return YCastPtr<YMutableDictionary>(items_->objectAtIndex(uint64_t(index)));
}

YSmartPtr<YMutableDictionary> HVClipboard::setDataForType(const YString* type, const YData* data)
{
    if (!type) return nullptr;
    YSmartPtr<YMutableDictionary> item = YMutableDictionary::dictionary();
    // Null data leaves the key out, which is what makes the item an announcement; an empty YData
    // is stored and counts as data.
    if (data) item->setObjectForKey(const_cast<YData*>(data), YStr("data").get());
    int64_t index = indexOfType(type);
    if (index < 0) {
        types_->addObject(const_cast<YString*>(type));
        items_->addObject(item.get());
    } else {
        items_->replaceObjectAtIndex(uint64_t(index), item.get());
    }
    // This is the very item held in items_, so tags set on it by the caller become part of the
    // clipboard.
    return item;
}

YSmartPtr<YMutableDictionary> HVClipboard::setDataForType(const char* type, const YData* data)
{
    return setDataForType(YStr(type).get(), data);
}

YSmartPtr<YMutableDictionary> HVClipboard::itemForType(const YString* type) const
{
    return YSmartPtr<YMutableDictionary>(itemAt(indexOfType(type)));
}

YSmartPtr<YData> HVClipboard::dataForType(const YString* type) const
{
    YMutableDictionary* item = itemAt(indexOfType(type));
    // Null means either an unlisted type or one listed without bytes; itemForType tells the two
    // apart.
    return item ? item->dataForKey(YStr("data").get()) : nullptr;
}

YSmartPtr<YData> HVClipboard::dataForType(const char* type) const
{
    YMutableDictionary* item = itemAt(indexOfType(type));
    return item ? item->dataForKey(YStr("data").get()) : nullptr;
}

YSmartPtr<YArray> HVClipboard::tagsForType(const YString* type) const
{
    YMutableDictionary* item = itemAt(indexOfType(type));
    return item ? item->arrayForKey(YStr("tags").get()) : nullptr;
}

void HVClipboard::removeType(const YString* type)
{
    int64_t index = indexOfType(type);
    if (index < 0) return;
    // Both arrays lose the same position, otherwise the later types would be paired with their
    // neighbours' items.
    types_->removeObjectAtIndex(uint64_t(index));
    items_->removeObjectAtIndex(uint64_t(index));
}

void HVClipboard::clearDataForType(const YString* type)
{
    YMutableDictionary* item = itemAt(indexOfType(type));
    // An announcement gains empty data here as well, after which isPromiseOnly() answers false. An
    // unlisted type is not added.
    if (item) item->setObjectForKey(YData::dataWithBytes(nullptr, 0).get(), YStr("data").get());
}

bool HVClipboard::isEmpty() const
{
    return types_->count() == 0;
}

bool HVClipboard::isPromiseOnly() const
{
    YSmartPtr<YString> key = YStr("data");
    for (uint64_t i = 0; i < items_->count(); ++i) {
        YMutableDictionary* item = itemAt(int64_t(i));
        // Presence of the key decides, not the length, so one item with empty data is enough for
        // false.
        if (item && item->dataForKey(key.get())) return false;
    }
    return true;
}

uint64_t HVClipboard::totalDataSize() const
{
    YSmartPtr<YString> key = YStr("data");
    uint64_t total = 0;
    for (uint64_t i = 0; i < items_->count(); ++i) {
        YMutableDictionary* item = itemAt(int64_t(i));
        if (YSmartPtr<YData> data = item ? item->dataForKey(key.get()) : nullptr) total += data->length();
    }
    return total;
}

YSmartPtr<YString> HVClipboard::largestType() const
{
    YSmartPtr<YString> key = YStr("data");
    uint64_t best = 0;
    YSmartPtr<YString> largest;
    for (uint64_t i = 0; i < items_->count() && i < types_->count(); ++i) {
        YMutableDictionary* item = itemAt(int64_t(i));
        YSmartPtr<YData> data = item ? item->dataForKey(key.get()) : nullptr;
        // Starting at 0 with a strict comparison shuts out types without bytes and keeps the first
        // of equals: sizes 3, 5, 5 give the second type.
        if (data && data->length() > best) {
            best = data->length();
            largest = types_->stringAtIndex(i);
        }
    }
    return largest;
}

YSmartPtr<YString> HVClipboard::uniqueDynamicType() const
{
    for (;;) {
        auto a = unsigned(YRandom::pseudoRandom() & 0xFFFF);
        auto b = unsigned(YRandom::pseudoRandom() & 0xFFFF);
        auto c = unsigned(YRandom::pseudoRandom() & 0xFFFF);
        char text[32];
        // The precision pads each number to four digits (0x2a prints as 002a), so the text is 7 +
        // 12 = 19 characters and fits the buffer with its terminator.
        std::snprintf(text, sizeof(text), "dyn.hv-%4.4x%4.4x%4.4x", a, b, c);
        YSmartPtr<YString> type = YStr(text);
        // Checked against this clipboard only. Two calls without adding the first result are not
        // guaranteed to differ.
        if (indexOfType(type.get()) < 0) return type;
    }
}

YResult HVClipboard::setText(const YString* text)
{
    if (!text) {
        setDataForType(kUTF8TextType, nullptr);
        setDataForType(kExternalUTF16TextType, nullptr);
        setDataForType(kUTF16TextType, nullptr);
        return kYResultOK;
    }
    // The three encodings are replaced together, so no getter finds an older text under one of
    // them. The byte orders chosen here are the ones text() assumes when reading.
    setDataForType(kUTF8TextType, text->dataUsingEncoding(kYStringEncodingUTF8).get());
    setDataForType(kExternalUTF16TextType, text->dataUsingEncoding(kYStringEncodingUTF16BE).get());
    setDataForType(kUTF16TextType, text->dataUsingEncoding(kYStringEncodingUTF16LE).get());
    return kYResultOK;
}

YResult HVClipboard::setRTF(const YString* rtf)
{
    if (!rtf) {
        setDataForType(kRTFType, nullptr);
        return kYResultOK;
    }
    YSmartPtr<YData> bytes = rtf->dataUsingEncoding(kYStringEncodingUTF8);
    // When the conversion gives nothing, the RTF entry stays as it was instead of turning into an
    // announcement.
    if (bytes) setDataForType(kRTFType, bytes.get());
    return kYResultOK;
}

YResult HVClipboard::setRTFData(const YData* data)
{
    setDataForType(kRTFType, data);
    return kYResultOK;
}

YResult HVClipboard::setHTML(const YData* data)
{
    setDataForType(kHTMLType, data);
    return kYResultOK;
}

YResult HVClipboard::setBMP(const YData* data)
{
    setDataForType(kBMPType, data);
    return kYResultOK;
}

YResult HVClipboard::setPNG(const YData* data)
{
    setDataForType(kPNGType, data);
    return kYResultOK;
}

YResult HVClipboard::setJPEG(const YData* data)
{
    setDataForType(kJPEGType, data);
    return kYResultOK;
}

YResult HVClipboard::setGIF(const YData* data)
{
    setDataForType(kGIFType, data);
    return kYResultOK;
}

YResult HVClipboard::setTIFF(const YData* data)
{
    setDataForType(kTIFFType, data);
    return kYResultOK;
}

YSmartPtr<YString> HVClipboard::text() const
{
    // The first of the three types that has data wins; one that is merely announced falls through
    // to the next.
    if (YSmartPtr<YData> utf8 = dataForType(kUTF8TextType))
        return YString::stringWithData(utf8.get(), kYStringEncodingUTF8);
    if (YSmartPtr<YData> external = dataForType(kExternalUTF16TextType)) {
        const auto* bytes = static_cast<const uint8_t*>(external->bytes());
        // The bytes FF FE at the start mean little-endian, so FF FE 41 00 is read that way.
        // Anything else is taken as big-endian, the order setText writes for this type.
        bool marked = external->length() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
        return utf16String(external.get(), marked, 0);
    }
    if (YSmartPtr<YData> utf16 = dataForType(kUTF16TextType)) return utf16String(utf16.get(), true, 0);
    return nullptr;
}

YSmartPtr<YString> HVClipboard::rtf() const
{
    YSmartPtr<YData> data = dataForType(kRTFType);
    return data ? YString::stringWithData(data.get(), kYStringEncodingUTF8) : nullptr;
}

YSmartPtr<YString> HVClipboard::url() const
{
    YSmartPtr<YData> data = dataForType(kURLType);
    return data ? YString::stringWithData(data.get(), kYStringEncodingUTF8) : nullptr;
}

bool HVClipboard::hasText() const
{
    // Announcements count, so this can be true while text() still returns null.
    return hasType(kUTF8TextType) || hasType(kUTF16TextType) || hasType(kExternalUTF16TextType);
}

bool HVClipboard::hasType(const char* type) const
{
    return indexOfType(type) >= 0;
}

bool HVClipboard::isTextType(const YString* type)
{
    return equals(type, kUTF8TextType) || equals(type, kExternalUTF16TextType) ||
           equals(type, kUTF16TextType);
}

bool HVClipboard::isRTFType(const YString* type)
{
    return equals(type, kRTFType);
}

bool HVClipboard::isHTMLType(const YString* type)
{
    return equals(type, kHTMLType);
}

bool HVClipboard::isPNGType(const YString* type)
{
    return equals(type, kPNGType);
}

bool HVClipboard::isJPEGType(const YString* type)
{
    return equals(type, kJPEGType);
}

bool HVClipboard::isDynamicType(const YString* type)
{
    // Matches the whole "dyn." family, not only the "dyn.hv-" names made by uniqueDynamicType.
    return type && type->hasPrefix(YStr(kDynamicTypePrefix).get());
}
