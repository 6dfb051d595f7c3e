/*
 * Keeps a text together with sorted, disjoint runs of attributes. Run i in runs_ belongs to
 * dictionary i in attributes_, and the constructors add to both together so that the indexes
 * match. The text is frozen on the way in, so later changes to the caller's string do not reach
 * it. Location lookups share one binary search, firstRunEndingAfter, and parts of the text outside
 * the runs simply have no attributes.
 */
#include "RizuDuvadudova/YAttributedString.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YMutableAttributedString.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>
#include <cstring>

const YClassName YAttributedString::kClassName = "YAttributedString";

namespace {

// An immutable view of the text: the same object when it already is one, else a copy that
// shares the units until the original changes.
YSmartPtr<YString> frozenText(const YString* text)
{
    if (!text) return YString::string();
    YSmartPtr<YString> frozen = YCast<YString>(text->copy().get());
    return frozen ? frozen : YString::string();
}

// The range cut to [0, length).
YRange clippedRange(YRange range, uint64_t length)
{
    // Cutting the location first keeps the subtraction below from wrapping. With length 10, {8, 5}
    // becomes {8, 2} and {12, 3} becomes {10, 0}.
    uint64_t location = std::min(range.location, length);
    return YMakeRange(location, std::min(range.length, length - location));
}

} // namespace

YAttributedString::YAttributedString() : text_(YString::string()), attributes_(YMutableArray::array()) {}

YAttributedString::YAttributedString(const YString* text)
    : text_(frozenText(text)), attributes_(YMutableArray::array())
{
}

YAttributedString::YAttributedString(const YString* text, YDictionary* attributes) : YAttributedString(text)
{
    if (!attributes || attributes->count() == 0 || text_->length() == 0) return;
    // The dictionary is added only if the run was stored, which keeps the two lists the same
    // length.
    if (runs_.append(YMakeRange(0, text_->length()))) attributes_->addObject(attributes);
}

YAttributedString::YAttributedString(const YAttributedString& other)
    : YObject(), text_(frozenText(other.text_.get())), attributes_(YMutableArray::array())
{
    for (uint64_t i = 0; i < other.runs_.count; ++i) {
        YSmartPtr<YObject> dictionary = other.attributes_->objectAtIndex(i)->copy();
        // Stopping at the first failure leaves a shorter but still matching set of runs and
        // dictionaries.
        if (!dictionary || !runs_.append(other.runs_[i])) break;
        attributes_->addObject(dictionary.get());
    }
}

YAttributedString::YAttributedString(const YAttributedString& other, YRange range)
    : YObject(), attributes_(YMutableArray::array())
{
    range = clippedRange(range, other.length());
    text_ = frozenText(other.text_->substringWithRange(range).get());
    for (uint64_t i = 0; i < other.runs_.count; ++i) {
        // Runs are cut to the range and moved so that they count from its start. For range {4, 4},
        // a run {2, 6} gives the part {4, 4} and is stored as {0, 4}.
        YRange part = YIntersectionRange(other.runs_[i], range);
        if (part.length == 0) continue;
        YSmartPtr<YObject> dictionary = other.attributes_->objectAtIndex(i)->copy();
        if (!dictionary || !runs_.append(YMakeRange(part.location - range.location, part.length))) break;
        attributes_->addObject(dictionary.get());
    }
}

YAttributedString::~YAttributedString() = default;

void* YAttributedString::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YAttributedString::isEqual(const YObject* other) const
{
    const YAttributedString* that = YCastPtr<YAttributedString>(other);
    if (!that) return false;
    if (that == this) return true;
    if (!text_->isEqual(that->text_.get()) || !attributes_->isEqual(that->attributes_.get())) return false;
    if (runs_.count != that->runs_.count) return false;
    // Runs are compared as raw bytes, so the same attributes split into different runs are not
    // equal. The zero test comes first because memcmp may not be given a null pointer, even for no
    // bytes.
    return runs_.count == 0 || std::memcmp(runs_.data, that->runs_.data, runs_.count * sizeof(YRange)) == 0;
}

uint64_t YAttributedString::hash() const
{
    // Run positions are left out; equal strings still hash alike, and isEqual tells the rest
    // apart.
    return text_->hash() ^ attributes_->hash();
}

YSmartPtr<YString> YAttributedString::description() const
{
    YSmartPtr<YMutableString> out = YMutableString::string();
    const uint64_t length = text_->length();
    uint64_t position = 0;
    // Each pass writes either a gap or one run and moves position forward, so the loop ends. For
    // "abcd" with run {1, 2} and an attribute described as k:v, the result is a<r 1:2
    // k:v>bc</r>d[1:2 ].
    while (position < length) {
        uint64_t index = runIndexAroundLocation(position, -1);
        uint64_t gapEnd = index == YNotFound ? length : std::min(runs_[index].location, length);
        if (gapEnd > position) {
            out->appendStringRange(text_.get(), position, gapEnd - position);
            position = gapEnd;
            continue;
        }
        YRange run = runs_[index];
        out->appendCString("<r ", kYStringEncodingUTF8);
        out->appendUInt64(run.location).appendCharacter(u':');
        out->appendUInt64(run.length);
        const YDictionary* dictionary = YCastPtr<YDictionary>(attributes_->objectAtIndex(index));
        YDictionaryIterator keys(dictionary);
        for (YSmartPtr<YObject> key = keys.next(); key; key = keys.next()) {
            out->appendCharacter(u' ');
            out->appendDescription(key.get()).appendCharacter(u':');
            out->appendDescription(dictionary->objectForKey(key.get()).get());
        }
        out->appendCharacter(u'>');
        uint64_t runEnd = std::min(YMaxRange(run), length);
        out->appendStringRange(text_.get(), position, runEnd - position);
        out->appendCString("</r>", kYStringEncodingUTF8);
        position = runEnd;
    }
    out->appendCharacter(u'[');
    for (const YRange& run : runs_) {
        out->appendUInt64(run.location).appendCharacter(u':');
        out->appendUInt64(run.length).appendCharacter(u' ');
    }
    out->appendCharacter(u']');
    return out;
}

YSmartPtr<YObject> YAttributedString::copy() const
{
    return YMake<YAttributedString>(*this);
}

YSmartPtr<YObject> YAttributedString::mutableCopy() const
{
    return YMake<YMutableAttributedString>(this);
}

YSmartPtr<YAttributedString> YAttributedString::attributedSubstringFromRange(YRange range) const
{
    return YMake<YAttributedString>(*this, range);
}

YSmartPtr<YString> YAttributedString::string() const
{
    return text_;
}

uint64_t YAttributedString::length() const
{
    return text_->length();
}

YSmartPtr<YArray> YAttributedString::attributesArray() const
{
    // This is the object's own list, not a copy; entry i belongs to run i.
    return attributes_;
}

uint64_t YAttributedString::firstRunEndingAfter(uint64_t location) const
{
    // Runs are sorted and disjoint, so their ends are sorted too.
    const YRange* found =
        std::upper_bound(runs_.begin(), runs_.end(), location,
                         [](uint64_t at, const YRange& run) { return at < YMaxRange(run); });
    return static_cast<uint64_t>(found - runs_.begin());
}

uint64_t YAttributedString::runIndexAtLocation(uint64_t location) const
{
    uint64_t index = firstRunEndingAfter(location);
    // The run found may start after the location, which then lies in a gap: with runs {0, 3} and
    // {5, 2}, location 4 is in neither.
    if (index < runs_.count && runs_[index].location <= location) return index;
    return YNotFound;
}

uint64_t YAttributedString::runIndexAroundLocation(uint64_t location, int direction) const
{
    uint64_t index = firstRunEndingAfter(location);
    bool contains = index < runs_.count && runs_[index].location <= location;
    // A run containing the location wins either way. In a gap, a negative direction takes the
    // following run and a positive one the preceding: location 4 between {0, 3} and {5, 2} gives 1
    // or 0.
    if (direction < 0) return index < runs_.count ? index : YNotFound;
    if (direction > 0) {
        if (contains) return index;
        return index > 0 ? index - 1 : YNotFound;
    }
    return YNotFound;
}

YSmartPtr<YDictionary> YAttributedString::attributesAtLocation(uint64_t location, YRange* range) const
{
    uint64_t index = runIndexAtLocation(location);
    if (index == YNotFound) return nullptr;
    // Reports the whole run, which may start before location; without a run the caller's range is
    // left untouched.
    if (range) *range = runs_[index];
    return YCast<YDictionary>(attributes_->objectAtIndex(index));
}

YSmartPtr<YAttributedStringEnumerator> YAttributedString::runEnumerator() const
{
    return YMake<YAttributedStringEnumerator>(this);
}
