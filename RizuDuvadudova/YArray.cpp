#include "RizuDuvadudova/YArray.h"

#include "RizuDuvadudova/YArrayEnumerator.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

const YClassName YArray::kClassName = "YArray";

YSmartPtr<YArray> YArray::array() { return YMake<YArray>(); }

YSmartPtr<YArray> YArray::arrayWithObject(YObject* object) { return arrayWithObjects(&object, 1); }

YSmartPtr<YArray> YArray::arrayWithArray(const YArray* array)
{
    if (!array) return YArray::array();
    return arrayWithObjects(array->elements_.data, array->count());
}

YSmartPtr<YArray> YArray::arrayWithObjects(YObject* const* objects, uint64_t count)
{
    YSmartPtr<YArray> result = YMake<YArray>();
    result->appendObjects(objects, count);
    return result;
}

static uint64_t countUpToNull(std::initializer_list<YObject*> objects)
{
    uint64_t count = 0;
    for (YObject* object : objects) {
        if (!object) break;
        ++count;
    }
    return count;
}

YSmartPtr<YArray> YArray::arrayWithObjects(std::initializer_list<YObject*> objects)
{
    return arrayWithObjects(objects.begin(), countUpToNull(objects));
}

YSmartPtr<YArray> YArray::arrayWithList(const YTArray<YSmartPtr<YObject>>& list)
{
    // Sized once: an immutable array's storage is exact, so appending one by one would copy it
    // at every step.
    YSmartPtr<YArray> result = YMake<YArray>();
    uint64_t present = 0;
    for (const YSmartPtr<YObject>& object : list)
        if (object) ++present;
    if (!present || !result->elements_.resize(present)) return result;
    YObject** out = result->elements_.data;
    for (const YSmartPtr<YObject>& object : list) {
        if (!object) continue;
        object->retain();
        *out++ = object.get();
    }
    return result;
}

YSmartPtr<YArray> YArray::copyOf(const YObject* object)
{
    if (!object) return nullptr;
    YSmartPtr<YObject> copied = object->copy();
    return YCast<YArray>(copied.get());
}

YArray::~YArray() { releaseAll(); }

void YArray::appendObjects(YObject* const* objects, uint64_t count)
{
    uint64_t present = 0;
    for (uint64_t i = 0; i < count; ++i)
        if (objects[i]) ++present;
    uint64_t start = elements_.count;
    if (!present || !elements_.resize(start + present)) return;
    YObject** out = elements_.data + start;
    for (uint64_t i = 0; i < count; ++i) {
        if (!objects[i]) continue;
        objects[i]->retain();
        *out++ = objects[i];
    }
}

void YArray::releaseAll()
{
    // Take the elements out first, so that a destructor run by a release sees a consistent
    // (empty) array.
    YTRawArray<YObject*> old;
    old.swap(elements_);
    elements_.flags = old.flags;
    for (YObject* object : old) object->release();
}

void* YArray::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YArray::isEqual(const YObject* other) const
{
    if (other == this) return true;
    const YArray* array = YCastPtr<YArray>(other);
    if (!array || array->count() != count()) return false;
    for (uint64_t i = 0; i < count(); ++i)
        if (!elements_.data[i]->isEqual(array->elements_.data[i])) return false;
    return true;
}

uint64_t YArray::hash() const
{
    uint64_t n = count() < 5 ? count() : 5;
    uint64_t result = 0;
    for (uint64_t i = 0; i < n; ++i) result ^= elements_.data[i]->hash();
    return result ^ n;
}

static void appendDescriptionOf(YMutableString* text, const YObject* object)
{
    YSmartPtr<YString> description = object->description();
    if (description)
        text->appendString(description);
    else
        text->appendCString("(null)", kYStringEncodingUTF8);
}

YSmartPtr<YString> YArray::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::string();
    text->appendFormat("[%s:", className());
    for (uint64_t i = 0; i < count(); ++i) {
        if (i) text->appendCString(", ", kYStringEncodingUTF8);
        appendDescriptionOf(text, elements_.data[i]);
    }
    text->appendCharacter(u']');
    return text;
}

YSmartPtr<YObject> YArray::copy() const { return arrayWithArray(this); }

YSmartPtr<YObject> YArray::mutableCopy() const { return YMutableArray::arrayWithArray(this); }

YSmartPtr<YEnumerator> YArray::objectEnumerator() const { return YMake<YArrayEnumerator>(this); }

YSmartPtr<YObject> YArray::firstObject() const
{
    if (!count()) return nullptr;
    return elements_.data[0];
}

YSmartPtr<YObject> YArray::lastObject() const
{
    if (!count()) return nullptr;
    return elements_.data[count() - 1];
}

uint64_t YArray::indexOfObject(const YObject* object) const
{
    return indexOfObjectInRange(object, 0, count());
}

uint64_t YArray::indexOfObjectInRange(const YObject* object, uint64_t location, uint64_t length) const
{
    if (!object || location >= count()) return YNotFound;
    uint64_t end = length < count() - location ? location + length : count();
    for (uint64_t i = location; i < end; ++i)
        if (elements_.data[i]->isEqual(object)) return i;
    return YNotFound;
}

bool YArray::containsObject(const YObject* object) const
{
    return indexOfObject(object) != uint64_t(YNotFound);
}

YSmartPtr<YMutableString> YArray::componentsJoinedByString(const YString* separator) const
{
    YSmartPtr<YMutableString> text = YMutableString::string();
    for (uint64_t i = 0; i < count(); ++i) {
        if (i && separator) text->appendString(separator);
        appendDescriptionOf(text, elements_.data[i]);
    }
    return text;
}

uint64_t YArray::indexOfObjectInSortedRange(const YObject* object, uint64_t location, uint64_t length,
                                            uint64_t options, const YComparator* comparator) const
{
    if (!comparator || !object) return YNotFound;
    YSmartPtr<const YComparator> held(comparator);
    // The range is cut at the end of the array, so every index below stays inside it.
    if (location > count()) location = count();
    if (length > count() - location) length = count() - location;
    int64_t first = static_cast<int64_t>(location);
    int64_t last = first + static_cast<int64_t>(length) - 1;
    int64_t lo = first, hi = last;
    int64_t hit = -1;
    while (lo <= hi) {
        int64_t mid = lo + (hi - lo) / 2;
        int64_t order = comparator->perform(elements_.data[mid], object);
        if (order < 0) {
            lo = mid + 1;
        } else if (order > 0) {
            hi = mid - 1;
        } else {
            hit = mid;
            break;
        }
    }
    if (options & kYSortedSearchFirstEqual) {
        if (hit < 0) return YNotFound;
        int64_t lowest = hit;
        for (int64_t k = hit - 1; k >= first; --k)
            if (comparator->perform(elements_.data[k], elements_.data[hit]) == 0) lowest = k;
        return static_cast<uint64_t>(lowest);
    }
    if (options & kYSortedSearchLastEqual) {
        if (hit < 0) return YNotFound;
        int64_t highest = hit;
        for (int64_t k = hit + 1; k <= last; ++k)
            if (comparator->perform(elements_.data[k], elements_.data[hit]) == 0) highest = k;
        return static_cast<uint64_t>(highest);
    }
    if (options & kYSortedSearchInsertionIndex) return static_cast<uint64_t>(hit < 0 ? lo : hit + 1);
    return YNotFound;
}

bool YArray::isSorted(const YComparator* comparator) const
{
    if (!comparator) return false;
    YSmartPtr<const YComparator> held(comparator);
    for (uint64_t i = 1; i < count(); ++i)
        if (comparator->perform(elements_.data[i - 1], elements_.data[i]) > 0) return false;
    return true;
}

bool YArray::allObjectsPass(const YPredicate* predicate) const
{
    if (!predicate) return false;
    YSmartPtr<const YPredicate> held(predicate);
    for (uint64_t i = 0; i < count(); ++i)
        if (!predicate->perform(elements_.data[i])) return false;
    return true;
}

YSmartPtr<YString> YArray::stringAtIndex(uint64_t index) const { return objectAtIndexAs<YString>(index); }
YSmartPtr<YArray> YArray::arrayAtIndex(uint64_t index) const { return objectAtIndexAs<YArray>(index); }
YSmartPtr<YString> YArray::firstString() const { return firstObjectAs<YString>(); }
YSmartPtr<YString> YArray::lastString() const { return lastObjectAs<YString>(); }
YSmartPtr<YDictionary> YArray::dictionaryAtIndex(uint64_t index) const
{
    return objectAtIndexAs<YDictionary>(index);
}
YSmartPtr<YMutableDictionary> YArray::mutableDictionaryAtIndex(uint64_t index) const
{
    return objectAtIndexAs<YMutableDictionary>(index);
}
YSmartPtr<YNumber> YArray::numberAtIndex(uint64_t index) const { return objectAtIndexAs<YNumber>(index); }
