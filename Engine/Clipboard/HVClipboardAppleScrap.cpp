// The Apple scrap of a clipboard: a flavour count, then per flavour its identifier, a reserved
// word, its tags and its bytes, every integer 32-bit big-endian. A reader takes several such
// groups back to back. Every length is checked against the bytes left; a scrap cut short keeps
// the flavours completed before the cut and drops the partial one.

#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/Clipboard/HVUniformTypes.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageDecoder.h"

#include <cstring>

namespace {

const char* const kHVClipboardAppleScrapTag = "HVClipboard";

void appendU32(YMutableData* out, uint32_t value)
{
    // Shifting fixes the byte order whatever the host uses: 1 becomes 00 00 00 01.
    uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    out->appendBytes(bytes, 4);
}

void appendString(YMutableData* out, const char* text)
{
    // The terminating NUL is neither counted nor written: "utxt" becomes 00 00 00 04 and four
    // bytes.
    uint32_t length = uint32_t(std::strlen(text));
    appendU32(out, length);
    out->appendBytes(text, length);
}

void appendTag(YMutableData* out, const char* tagClass, const char* tag)
{
    appendString(out, tagClass);
    appendString(out, tag);
}

// The tags of the type's row in the type table, for a type whose item carries none of its own.
void appendDerivedTags(YMutableData* out, const YString* type)
{
    const HVUniformTypes::Entry* entry = HVUniformTypes::entryForIdentifier(type);
    if (!entry || !entry->scrapTags) {
        // The count is written even when there are no tags, because the reader expects that word
        // in every flavour.
        appendU32(out, 0);
        return;
    }
    // The count precedes the tags, so the row is walked twice. Both loops must skip the same null
    // slots, or the reader would take the following fields for tags.
    uint32_t count = 0;
    for (const char* value : entry->tags)
        count += value ? 1 : 0;
    appendU32(out, count);
    // The row's tags and kTagClasses are matched by index: slot i holds the tag of class i.
    for (size_t i = 0; i < HVUniformTypes::kTagClassCount; ++i)
        if (entry->tags[i]) appendTag(out, HVUniformTypes::kTagClasses[i], entry->tags[i]);
}

void appendTagArray(YMutableData* out, const YArray* tags)
{
    YSmartPtr<YString> classKey = YStr("tagClass");
    YSmartPtr<YString> tagKey = YStr("tag");
    // Unusable entries are skipped below, so the count is known only at the end; the tags are
    // collected here and appended after it.
    YSmartPtr<YMutableData> body = YMutableData::data();
    uint32_t count = 0;
    for (uint64_t i = 0; i < tags->count(); ++i) {
        YSmartPtr<YDictionary> tag = tags->objectAtIndexAs<YDictionary>(i);
        YSmartPtr<YString> tagClass = tag ? tag->stringForKey(classKey.get()) : nullptr;
        YSmartPtr<YString> value = tag ? tag->stringForKey(tagKey.get()) : nullptr;
        if (!tagClass || !value || !tagClass->UTF8String() || !value->UTF8String()) continue;
        appendTag(body.get(), tagClass->UTF8String(), value->UTF8String());
        ++count;
    }
    appendU32(out, count);
    out->appendData(body.get());
}

// Bounds-checked reading of the scrap bytes.
class ScrapReader {
public:
    // The reader borrows the bytes, so the data must outlive it and also the pointers that
    // readBlock hands out.
    explicit ScrapReader(const YData* data)
        : bytes_(static_cast<const uint8_t*>(data->bytes())), length_(data->length())
    {
    }
    bool atEnd() const { return position_ >= length_; }
    bool readU32(uint32_t* value)
    {
        // position_ never passes length_, so the difference cannot wrap. Both reading methods
        // compare against the bytes left before they move on.
        if (length_ - position_ < 4) return false;
        const uint8_t* p = bytes_ + position_;
        *value = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        position_ += 4;
        return true;
    }
    // A length and that many bytes.
    bool readBlock(const uint8_t** bytes, uint32_t* length)
    {
        // With 10 bytes left after the length word, a length of 10 passes and 11 fails. A failure
        // here does not step back over the length already read, so the caller has to stop reading.
        if (!readU32(length) || length_ - position_ < *length) return false;
        *bytes = bytes_ + position_;
        position_ += *length;
        return true;
    }

private:
    const uint8_t* bytes_;
    uint64_t length_;
    uint64_t position_ = 0;
};

// One flavour as read, before it is decided whether it becomes a type, a path or the drag image.
// Null data means a length of 0.
struct Flavour {
    YSmartPtr<YString> identifier; // null: none or not UTF-8
    YSmartPtr<YMutableArray> tags = YMutableArray::array();
    YSmartPtr<YData> data;
};

// Identifiers and tags are text without NUL characters: a block holding one names nothing this side
// could write back.
YSmartPtr<YString> textOfBlock(const uint8_t* bytes, uint32_t length)
{
    // A zero length finds no NUL and goes on to the conversion, so an empty tag is not dropped by
    // this test.
    if (std::memchr(bytes, 0, length)) return nullptr;
    return YString::stringWithBytes(bytes, length, kYStringEncodingUTF8);
}

// Returns false as soon as the bytes run out. The flavour may then be partly filled, and the
// caller throws it away.
bool readFlavour(ScrapReader& reader, int32_t index, Flavour* flavour)
{
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    uint32_t reserved = 0;
    uint32_t tagCount = 0;
    if (!reader.readBlock(&bytes, &length)) return false;
    // A length of 0 leaves the identifier null, which is how the writer marks a dynamic type.
    if (length) flavour->identifier = textOfBlock(bytes, length);
    if (!reader.readU32(&reserved) || !reader.readU32(&tagCount)) return false;
    // The count comes from the scrap and reserves no memory; a count of 0xFFFFFFFF ends at the
    // first block that cannot be read.
    for (uint32_t i = 0; i < tagCount; ++i) {
        const uint8_t* classBytes = nullptr;
        uint32_t classLength = 0;
        // Both blocks are read before either is judged, so a skipped tag still leaves the reader
        // at the next one. Reusing bytes and length is fine because the identifier has already
        // been converted.
        if (!reader.readBlock(&classBytes, &classLength) || !reader.readBlock(&bytes, &length)) return false;
        YSmartPtr<YString> tagClass = textOfBlock(classBytes, classLength);
        YSmartPtr<YString> tag = textOfBlock(bytes, length);
        if (!tagClass || !tag) continue; // a tag that is not text cannot be matched by anyone
        YLog(kHVClipboardAppleScrapTag, nullptr, kYLogLevelDebug, "flavor[%d] tag: %s :: %s.", index, tagClass->UTF8String(),
             tag->UTF8String());
        flavour->tags->addObject(
            YMutableDictionary::dictionaryWithObjectsAndKeys(tagClass.get(), YStr("tagClass").get(), tag.get(),
                                                             YStr("tag").get(), nullptr)
                .get());
    }
    if (!reader.readBlock(&bytes, &length)) return false;
    // Zero bytes leave the data null, so the type is listed as an announcement. Empty data and no
    // data look alike in a scrap.
    if (length) flavour->data = YData::dataWithBytes(bytes, length);
    return true;
}

} // namespace

YSmartPtr<YData> HVClipboard::appleScrapData() const
{
    YSmartPtr<YMutableData> out = YMutableData::data();
    YSmartPtr<YString> dataKey = YStr("data");
    YSmartPtr<YString> tagsKey = YStr("tags");
    // Writes a single group. The count is taken from types_, so each pass below must write one
    // complete flavour, even for a missing type or item.
    appendU32(out.get(), uint32_t(types_->count()));
    for (uint64_t i = 0; i < types_->count(); ++i) {
        YSmartPtr<YString> type = types_->stringAtIndex(i);
        YMutableDictionary* item = itemAt(int64_t(i));
        const char* text = type && type->UTF8String() ? type->UTF8String() : "";
        YLog(kHVClipboardAppleScrapTag, this, kYLogLevelInfo, "[%d] type %s.", int32_t(i), text);
        // A dynamic name goes out as length 0, and the reading side makes up a name of its own.
        if (isDynamicType(type.get()))
            appendU32(out.get(), 0);
        else
            appendString(out.get(), text);
        appendU32(out.get(), 0);
        // Tags held by the item replace the ones from the type table entirely, even when the array
        // is empty.
        YSmartPtr<YArray> tags = item ? item->arrayForKey(tagsKey.get()) : nullptr;
        if (tags)
            appendTagArray(out.get(), tags.get());
        else if (type)
            appendDerivedTags(out.get(), type.get());
        else
            appendU32(out.get(), 0);
        YSmartPtr<YData> data = item ? item->dataForKey(dataKey.get()) : nullptr;
        appendU32(out.get(), data ? uint32_t(data->length()) : 0);
        if (data) out->appendData(data.get());
    }
    return out;
}

YResult HVClipboard::setAppleScrapData(const YData* data)
{
    // Clearing first means that null or empty data gives an empty clipboard, and that local file
    // paths from before are gone too.
    clear();
    if (!data || data->length() == 0) return kYResultOK;
    ScrapReader reader(data);
    while (!reader.atEnd()) {
        uint32_t count = 0;
        // One to three stray bytes after the last group end the reading here.
        if (!reader.readU32(&count)) break;
        YLog(kHVClipboardAppleScrapTag, this, kYLogLevelDebug, "filling with Apple ScrapData, flavorCount %d.", int32_t(count));
        bool complete = true;
        // The count only bounds the loop and nothing is allocated from it; a count that is too
        // large ends at the first incomplete flavour.
        for (uint32_t i = 0; i < count && complete; ++i) {
            Flavour flavour;
            complete = readFlavour(reader, int32_t(i), &flavour);
            if (!complete) {
                YLog(kHVClipboardAppleScrapTag, this, kYLogLevelDebug, "flavor[%d] cut short; the scrap ends here.", int32_t(i));
                break;
            }
            if (!flavour.identifier) {
                // The name is added further down before the next flavour is read, so two nameless
                // flavours become two types instead of one replacing the other.
                flavour.identifier = uniqueDynamicType();
                YLog(kHVClipboardAppleScrapTag, this, kYLogLevelDebug, "flavor[%d] dynamic UTI: %s.", int32_t(i),
                     flavour.identifier->UTF8String());
            } else {
                YLog(kHVClipboardAppleScrapTag, this, kYLogLevelDebug, "flavor[%d] UTI: %s.", int32_t(i),
                     flavour.identifier->UTF8String());
            }
            if (flavour.identifier->compareCString(kDragImageType, kYStringEncodingUTF8) == 0) {
                // A drag image without bytes leaves an earlier one in place, while one that fails
                // to decode drops it.
                if (!flavour.data) continue;
                YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
                // Decoding serves as the test and gives the size for the log; what is kept is the
                // encoded data.
                if (YImageDecoder::decodeImage(flavour.data.get(), bitmap.get()) == kYResultOK) {
                    dragImageData_ = flavour.data;
                    YLog(kHVClipboardAppleScrapTag, this, kYLogLevelDebug, "found dragImage %dx%d.", int32_t(bitmap->size().width),
                         int32_t(bitmap->size().height));
                } else {
                    dragImageData_ = nullptr;
                    YLog(kHVClipboardAppleScrapTag, this, kYLogLevelDebug, "dragImage decoding failed.");
                }
                continue;
            }
            if (flavour.identifier->compareCString(kFileURLType, kYStringEncodingUTF8) == 0) {
                if (!flavour.data) continue;
                YSmartPtr<YString> text = YString::stringWithData(flavour.data.get(), kYStringEncodingUTF8);
                YSmartPtr<YURL> url = text ? YURL::URLWithString(text.get()) : nullptr;
                YSmartPtr<YString> path = url ? url->path() : nullptr;
                if (!path) continue;
                // A file URL escapes what a path may hold (spaces, non-ASCII); the path is plain.
                if (YSmartPtr<YString> plain = path->stringByReplacingPercentEscapes()) path = plain;
                // A peer's name for a file: kept apart from the local files this side offers.
                peerFilePaths_->addObject(path.get());
                YLog(kHVClipboardAppleScrapTag, this, kYLogLevelDebug, "flavor[%d] adding file path: %s", int32_t(i),
                     path->UTF8String());
                continue;
            }
            // A repeated identifier replaces the earlier item but keeps its place in the order, so
            // the last occurrence decides data and tags.
            YSmartPtr<YMutableDictionary> item = setDataForType(flavour.identifier.get(), flavour.data.get());
            // An empty array is not stored, since its presence would keep appleScrapData() from
            // writing the derived tags.
            if (flavour.tags->count()) item->setObjectForKey(flavour.tags.get(), YStr("tags").get());
        }
        // The break above leaves only the inner loop; this one stops the search for further
        // groups, as the position after a cut is no longer a group start.
        if (!complete) break;
    }
    return kYResultOK;
}
