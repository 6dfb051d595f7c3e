/*
 * Implements the concrete string over a shared, reference-counted UTF-16 buffer with copy on
 * write. Apart from formatting, which hands the string to YFormatV, edits here go through
 * replaceUnits or through the pair beginAppend and commitAppend. Both routes first free the cached
 * conversions, then have makeWritable give the string a buffer of its own, and finally restore the
 * terminating zero. Copies only raise the buffer's count, and queries read through units(), which
 * also serves strings that have no buffer yet.
 */
#include "RizuDuvadudova/YMutableStringCFString.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YFormat.h"
#include "RizuDuvadudova/YStringEncoding.h"
#include "RizuDuvadudova/YUTF8.h"

#include <cstring>
#include <mutex>
#include <new>

const YClassName YMutableStringCFString::kClassName = "YMutableStringCFString";

// The units, shared by copies; a mutable string writes only into storage it alone holds.
struct YMutableStringCFString::Storage {
    std::atomic<int32_t> references;
    uint64_t capacity; // units, not counting the terminator
    // Declared with one element but allocated with capacity + 1, so the units follow the header in
    // the same block and the extra one holds the terminator.
    YUniChar units[1];

    static Storage* make(uint64_t capacity)
    {
        // Only the count and capacity are set here; the caller has to write the units and their
        // terminator before anything reads them.
        void* memory = YMalloc(offsetof(Storage, units) + (capacity + 1) * sizeof(YUniChar));
        Storage* s = new (memory) Storage;
        s->references.store(1, std::memory_order_relaxed);
        s->capacity = capacity;
        return s;
    }
    static void release(Storage* s)
    {
        // Acquire-release ordering makes the other holders' accesses finish before the last one
        // frees the block. Null is accepted because a string that never held text has no storage.
        if (s && s->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            s->~Storage();
            YFree(s);
        }
    }
};

// One conversion handed out; it lives until the string is destroyed or edited.
struct YMutableStringCFString::CachedConversion {
    YStringEncoding encoding;
    char* bytes;
    CachedConversion* next;
};

namespace {

// Stands in for the buffer of a string without storage, so that readers get a terminated empty
// text instead of null.
constexpr YUniChar kNoUnits[1] = {0};

// Guards the conversion lists of every string.
std::recursive_mutex& conversionMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace

YMutableStringCFString::YMutableStringCFString(bool isMutable) : isMutable_(isMutable) {}

YMutableStringCFString::~YMutableStringCFString()
{
    discardConversions();
    Storage::release(storage_);
}

void* YMutableStringCFString::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The result travels as void*, which loses the type, so each branch first converts to exactly
    // the class that was asked for.
    if (name == YMutableString::kClassName)
        return const_cast<YMutableString*>(static_cast<const YMutableString*>(this));
    if (name == YString::kClassName) return const_cast<YString*>(static_cast<const YString*>(this));
    return YObject::cast(name);
}

const YUniChar* YMutableStringCFString::units() const
{
    return storage_ ? storage_->units : kNoUnits;
}

YSmartPtr<YMutableStringCFString> YMutableStringCFString::make(const YUniChar* units, uint64_t count,
                                                               bool isMutable)
{
    auto s = YMake<YMutableStringCFString>(isMutable);
    s->appendCharacters(units, count);
    return s;
}

void YMutableStringCFString::makeWritable(uint64_t capacity)
{
    // A count of 1 means that no copy shares the buffer, so it may be changed in place.
    const bool alone = storage_ && storage_->references.load(std::memory_order_acquire) == 1;
    if (alone && storage_->capacity >= capacity) return;
    // Growing by half keeps repeated appends cheap: a full buffer of 8 asked for 9 units gets 12,
    // and one asked for 40 gets 40. The floor of 8 covers the first small append.
    uint64_t grown = storage_ ? storage_->capacity + storage_->capacity / 2 : 0;
    if (grown < capacity) grown = capacity;
    if (grown < 8) grown = 8;
    if (alone) {
        // The block may move, so pointers taken from units() before this call must not be used
        // after it.
        storage_ = static_cast<Storage*>(
            YRealloc(storage_, offsetof(Storage, units) + (grown + 1) * sizeof(YUniChar)));
        storage_->capacity = grown;
        return;
    }
    Storage* fresh = Storage::make(grown);
    // Copies the terminator too. Without storage, length_ is 0 and units() is the static empty
    // text, so just the zero is copied.
    std::memcpy(fresh->units, units(), (length_ + 1) * sizeof(YUniChar));
    Storage::release(storage_);
    storage_ = fresh;
}

void YMutableStringCFString::discardConversions()
{
    // Strings that were never converted leave here without taking the mutex, which all strings
    // share.
    if (!conversions_.load(std::memory_order_acquire)) return;
    std::lock_guard<std::recursive_mutex> lock(conversionMutex());
    CachedConversion* c = conversions_.exchange(nullptr);
    while (c) {
        CachedConversion* next = c->next;
        YFree(c->bytes);
        YFree(c);
        c = next;
    }
}

YUniChar* YMutableStringCFString::beginAppend(uint64_t count)
{
    discardConversions();
    // Reserves for the worst case, and storage_ is non-null afterwards even for a count of 0. The
    // terminator may be overwritten from here on, so commitAppend must follow, with 0 if nothing
    // was written.
    makeWritable(length_ + count);
    return storage_->units + length_;
}

void YMutableStringCFString::commitAppend(uint64_t written)
{
    if (!storage_) return;
    length_ += written;
    storage_->units[length_] = 0;
}

void YMutableStringCFString::replaceUnits(uint64_t location, uint64_t removed, const YUniChar* source,
                                          uint64_t count)
{
    // Location is clamped first so that length_ - location below cannot wrap. A location past the
    // end therefore turns into an append.
    if (location > length_) location = length_;
    if (removed > length_ - location) removed = length_ - location;
    // Moving the tail or reallocating would destroy a source inside this buffer, as when a string
    // is appended to itself. The copy lies outside the buffer, so the nested call does not come
    // back to this branch.
    if (count && storage_ && source >= storage_->units && source <= storage_->units + storage_->capacity) {
        const std::u16string copy(source, count); // the source lies in the buffer about to change
        replaceUnits(location, removed, copy.data(), count);
        return;
    }
    // An edit that changes nothing returns before the conversions are freed, so pointers handed
    // out earlier stay valid.
    if (removed == 0 && count == 0) return;
    discardConversions();
    const uint64_t tail = length_ - location - removed;
    makeWritable(length_ - removed + count);
    YUniChar* u = storage_->units;
    // memmove, since the old and new tail can overlap. Replacing 3 units at 1 of "hello" with "XY"
    // leaves a tail of 1: the "o" moves from index 4 to 3, "XY" goes to 1 and 2, and the length
    // becomes 4, "hXYo".
    std::memmove(u + location + count, u + location + removed, tail * sizeof(YUniChar));
    if (count) std::memcpy(u + location, source, count * sizeof(YUniChar));
    length_ = length_ - removed + count;
    u[length_] = 0;
}

void YMutableStringCFString::adoptUnits(std::u16string&& text)
{
    replaceUnits(0, length_, text.data(), text.size());
}

YResult YMutableStringCFString::setBytes(const void* bytes, uint64_t length, YStringEncoding encoding)
{
    if (!bytes && length) return -1;
    if (encoding == kYStringEncodingUTF8) {
        // One unit per byte is enough: UTF-8 needs at least one byte for each UTF-16 unit, and its
        // four-byte sequences give two units.
        YUniChar* out = beginAppend(length);
        size_t written = 0;
        if (YUTF8DecodeUTF16(bytes, length, out, &written) != kYUTF8Valid) {
            // The decoder may have written over the terminator before it met the bad byte;
            // committing 0 units puts it back and leaves the old text as it was.
            commitAppend(0);
            return -1;
        }
        commitAppend(written);
        return 0;
    }
    std::u16string decoded;
    // Decoding into a separate string means that invalid bytes leave this one untouched.
    if (!YStringDecodeBytes(bytes, length, encoding, decoded)) return -1;
    appendCharacters(decoded.data(), decoded.size());
    return 0;
}

// ---- object operations ----------------------------------------------------------------------

bool YMutableStringCFString::isEqual(const YObject* other) const
{
    const auto* s = YCastPtr<YMutableStringCFString>(other);
    if (!s) return false;
    if (s == this) return true;
    // Compares unit by unit without normalization, so a precomposed "é" and an "e" with a
    // combining accent are different strings. hash() reads the same units, which keeps equal
    // strings on equal hashes.
    return s->length_ == length_ && std::memcmp(s->units(), units(), length_ * sizeof(YUniChar)) == 0;
}

// FNV-1a over the units: the same text gives the same hash in every run.
uint64_t YMutableStringCFString::hash() const
{
    uint64_t h = 0xcbf29ce484222325ull;
    const YUniChar* u = units();
    for (uint64_t i = 0; i < length_; ++i) {
        // Mixes in a whole 16-bit unit per step, so the result differs from a bytewise FNV-1a over
        // the same memory. An empty string hashes to the starting value.
        h ^= u[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

YSmartPtr<YString> YMutableStringCFString::description() const
{
    // Answers the string itself, so later edits to a mutable string show in a description obtained
    // earlier.
    return YSmartPtr<YString>(const_cast<YMutableStringCFString*>(this));
}

YSmartPtr<YObject> YMutableStringCFString::copy() const
{
    // An immutable string serves as its own copy; a mutable one needs a separate object that later
    // edits do not reach.
    if (!isMutable_) return YSmartPtr<YObject>(const_cast<YMutableStringCFString*>(this));
    auto s = YMake<YMutableStringCFString>(false);
    // The new string takes its own reference to the buffer. The next edit of either one finds a
    // count above 1 in makeWritable and moves to a fresh buffer, so the text is duplicated only
    // when needed.
    if (storage_) storage_->references.fetch_add(1, std::memory_order_relaxed);
    s->storage_ = storage_;
    s->length_ = length_;
    return s;
}

YSmartPtr<YObject> YMutableStringCFString::mutableCopy() const
{
    // Creates a new object even for an immutable source, since the result has to be editable on
    // its own.
    auto s = YMake<YMutableStringCFString>(true);
    if (storage_) storage_->references.fetch_add(1, std::memory_order_relaxed);
    s->storage_ = storage_;
    s->length_ = length_;
    return s;
}

// ---- queries --------------------------------------------------------------------------------

YUniChar YMutableStringCFString::characterAtIndex(uint64_t index) const
{
    return index < length_ ? units()[index] : 0;
}

const char* YMutableStringCFString::cStringUsingEncoding(YStringEncoding encoding) const
{
    // The lock spans both the search and the insertion, so threads asking for the same encoding at
    // once end up with one shared entry. The returned bytes belong to the string and must not be
    // freed by the caller.
    std::lock_guard<std::recursive_mutex> lock(conversionMutex());
    for (CachedConversion* c = conversions_.load(std::memory_order_relaxed); c; c = c->next)
        if (c->encoding == encoding) return c->bytes;
    std::string encoded;
    if (!YStringEncodeUnits(units(), length_, encoding, YStringEncodingIsExternalRepresentation(encoding),
                            encoded))
        return nullptr;
    // Four zero bytes end the text in every encoding, UTF-32 included.
    char* bytes = static_cast<char*>(YMalloc(encoded.size() + 4));
    std::memcpy(bytes, encoded.data(), encoded.size());
    std::memset(bytes + encoded.size(), 0, 4);
    auto* entry = static_cast<CachedConversion*>(YMalloc(sizeof(CachedConversion)));
    *entry = CachedConversion{encoding, bytes, conversions_.load(std::memory_order_relaxed)};
    // The release store pairs with the acquire load in discardConversions, so a thread that sees
    // the entry also sees its fields filled in.
    conversions_.store(entry, std::memory_order_release);
    return bytes;
}

const char* YMutableStringCFString::fileSystemRepresentation() const
{
    return cStringUsingEncoding(kYStringEncodingUTF8);
}

bool YMutableStringCFString::isEqualToString(const YString* other) const
{
    return isEqual(other);
}

bool YMutableStringCFString::hasPrefix(const YString* prefix) const
{
    // Checking the length first keeps memcmp inside both buffers. An empty prefix matches every
    // string.
    if (!prefix || prefix->length() > length_) return false;
    return std::memcmp(units(), prefix->UTF16String(), prefix->length() * sizeof(YUniChar)) == 0;
}

bool YMutableStringCFString::hasSuffix(const YString* suffix) const
{
    if (!suffix || suffix->length() > length_) return false;
    return std::memcmp(units() + length_ - suffix->length(), suffix->UTF16String(),
                       suffix->length() * sizeof(YUniChar)) == 0;
}

YSmartPtr<YString> YMutableStringCFString::substringWithRange(YRange range) const
{
    if (range.location > length_) range.location = length_;
    if (range.length > length_ - range.location) range.length = length_ - range.location;
    // The piece gets a buffer of its own rather than a share of this one, because a buffer is
    // always read from its first unit.
    return make(units() + range.location, range.length, false);
}

YSmartPtr<YArray> YMutableStringCFString::componentsSeparatedByString(const YString* separator) const
{
    YSmartPtr<YMutableArray> pieces = YMutableArray::array();
    uint64_t position = 0;
    // For "a,b," split at "," the pieces are "a" and "b": the position reaches the length after
    // the last separator and the loop ends. ",a" gives an empty piece and "a", an empty string
    // gives no pieces, and a null separator gives the whole text as one.
    while (position < length_) {
        const YRange hit =
            separator
                ? rangeOfStringWithOptionsInRange(separator, 0, YMakeRange(position, length_ - position))
                : YRange{uint64_t(YNotFound), 0};
        if (hit.location == uint64_t(YNotFound)) {
            pieces->addObject(substringWithRange(YMakeRange(position, length_ - position)));
            break;
        }
        pieces->addObject(substringWithRange(YMakeRange(position, hit.location - position)));
        position = hit.location + hit.length;
    }
    return pieces;
}

// ---- editing --------------------------------------------------------------------------------

void YMutableStringCFString::appendString(const YString* text)
{
    if (text) appendCharacters(text->UTF16String(), text->length());
}

void YMutableStringCFString::appendCString(const char* text, YStringEncoding encoding)
{
    if (!text) return;
    const uint64_t length = std::strlen(text);
    if (encoding == kYStringEncodingUTF8) {
        // The result can be ignored, because setBytes adds nothing to the text when the bytes are
        // invalid.
        setBytes(text, length, encoding);
        return;
    }
    std::u16string decoded;
    if (YStringDecodeBytes(text, length, encoding, decoded)) appendCharacters(decoded.data(), decoded.size());
}

void YMutableStringCFString::appendCharacter(YUniChar unit)
{
    *beginAppend(1) = unit;
    commitAppend(1);
}

void YMutableStringCFString::appendCharacters(const YUniChar* source, uint64_t count)
{
    if (!source || count == 0) return;
    replaceUnits(length_, 0, source, count);
}

void YMutableStringCFString::appendFormatV(const char* format, va_list arguments)
{
    // Frees the conversions before formatting starts, so a pointer obtained from this string's
    // cStringUsingEncoding must not be passed as the format or as an argument.
    discardConversions();
    YFormatV(this, format, arguments);
}

void YMutableStringCFString::appendFormatV(const YString* format, va_list arguments)
{
    discardConversions();
    YFormatV(this, format, arguments);
}

void YMutableStringCFString::appendStringRange(const YString* text, uint64_t location, uint64_t count)
{
    if (!text || location >= text->length()) return;
    // Subtracting instead of adding avoids overflow for a huge count. From "hello", location 3 and
    // count 10 append "lo".
    if (count > text->length() - location) count = text->length() - location;
    appendCharacters(text->UTF16String() + location, count);
}

void YMutableStringCFString::appendRepeatedCharacter(YUniChar unit, uint64_t count)
{
    if (count == 0) return;
    YUniChar* out = beginAppend(count);
    for (uint64_t i = 0; i < count; ++i)
        out[i] = unit;
    commitAppend(count);
}

void YMutableStringCFString::replaceCharactersInRange(YRange range, const YString* replacement)
{
    replaceUnits(range.location, range.length, replacement ? replacement->UTF16String() : nullptr,
                 replacement ? replacement->length() : 0);
}

uint64_t YMutableStringCFString::replaceOccurrencesOfStringInRange(const YString* target,
                                                                   const YString* replacement,
                                                                   YStringCompareOptions, YRange range)
{
    if (!target || target->length() == 0) return 0;
    if (range.location > length_) range.location = length_;
    if (range.length > length_ - range.location) range.length = length_ - range.location;
    // The end refers to the original text, which stays unchanged during the loop; the new text
    // grows in result. That also allows the replacement to be this very string.
    const uint64_t end = range.location + range.length;
    std::u16string result(units(), range.location);
    uint64_t position = range.location, replaced = 0;
    while (position < end) {
        const YRange hit = rangeOfStringWithOptionsInRange(target, 0, YMakeRange(position, end - position));
        if (hit.location == uint64_t(YNotFound)) break;
        result.append(units() + position, hit.location - position);
        if (replacement) result.append(replacement->UTF16String(), replacement->length());
        // Continues behind the match, so matches do not overlap and inserted text is not searched:
        // "aa" to "b" in "aaa" gives "ba" and a count of 1.
        position = hit.location + hit.length;
        ++replaced;
    }
    // Without a match the buffer and the conversions are left alone.
    if (replaced == 0) return 0;
    // Takes everything after the last match, including the text beyond the searched range.
    result.append(units() + position, length_ - position);
    adoptUnits(std::move(result));
    return replaced;
}

void YMutableStringCFString::setString(const YString* text)
{
    // A null text empties the string. Passing the string itself also works, since replaceUnits
    // copies a source that lies in its own buffer.
    replaceUnits(0, length_, text ? text->UTF16String() : nullptr, text ? text->length() : 0);
}

void YMutableStringCFString::deleteCharactersInRange(YRange range)
{
    replaceUnits(range.location, range.length, nullptr, 0);
}

void YMutableStringCFString::removeAllCharacters()
{
    // An unshared buffer keeps its capacity, so refilling the string up to that size needs no
    // allocation.
    replaceUnits(0, length_, nullptr, 0);
}

void YMutableStringCFString::insertString(const YString* text, uint64_t index)
{
    // An index past the end is clamped in replaceUnits and appends.
    if (text) replaceUnits(index, 0, text->UTF16String(), text->length());
}
