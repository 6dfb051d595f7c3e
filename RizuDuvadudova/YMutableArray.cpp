#include "RizuDuvadudova/YMutableArray.h"

#include "RizuDuvadudova/YMutableArrayEnumerator.h"

#include <utility>

const YClassName YMutableArray::kClassName = "YMutableArray";

YSmartPtr<YMutableArray> YMutableArray::array() { return YMake<YMutableArray>(); }

YSmartPtr<YMutableArray> YMutableArray::arrayWithCapacity(uint64_t) { return YMake<YMutableArray>(); }

YSmartPtr<YMutableArray> YMutableArray::arrayWithObject(YObject* object)
{
    return arrayWithObjects(&object, 1);
}

YSmartPtr<YMutableArray> YMutableArray::arrayWithArray(const YArray* array)
{
    if (!array) return YMutableArray::array();
    return arrayWithObjects(elementsOf(array), array->count());
}

YSmartPtr<YMutableArray> YMutableArray::arrayWithObjects(YObject* const* objects, uint64_t count)
{
    YSmartPtr<YMutableArray> result = YMake<YMutableArray>();
    result->appendObjects(objects, count);
    return result;
}

YSmartPtr<YMutableArray> YMutableArray::arrayWithObjects(std::initializer_list<YObject*> objects)
{
    YSmartPtr<YMutableArray> result = YMake<YMutableArray>();
    for (YObject* object : objects) {
        if (!object) break;
        result->addObject(object);
    }
    return result;
}

YSmartPtr<YMutableArray> YMutableArray::mutableCopyOf(const YObject* object)
{
    if (!object) return nullptr;
    YSmartPtr<YObject> copied = object->mutableCopy();
    return YCast<YMutableArray>(copied.get());
}

YMutableArray::YMutableArray() { elements_.flags = YTRawArray<YObject*>::kGrowable; }

// Every live enumerator retains this array, so none is left when it goes.
YMutableArray::~YMutableArray() = default;

void* YMutableArray::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YArray::cast(name);
}

YSmartPtr<YEnumerator> YMutableArray::objectEnumerator() const
{
    YSmartPtr<YMutableArrayEnumerator> enumerator = YMake<YMutableArrayEnumerator>(this);
    enumerators_.append(enumerator.get());
    enumerator->registered_ = true;
    return enumerator;
}

void YMutableArray::unregisterEnumerator(YMutableArrayEnumerator* enumerator) const
{
    enumerators_.removeValue(enumerator);
}

void YMutableArray::addObjectsFromArray(const YArray* array)
{
    if (!array) return;
    // Holding the source keeps it alive (and lets it be this very array: its count is read once).
    YSmartPtr<const YArray> source(array);
    uint64_t n = array->count();
    for (uint64_t i = 0; i < n; ++i) addObject(array->objectAtIndex(i));
}

void YMutableArray::insertObjectAtIndex(YObject* object, uint64_t index)
{
    enumerators_.setCount(0);
    if (object && elements_.insertAtIndex(object, index)) object->retain();
}

void YMutableArray::removeObjectAtIndex(uint64_t index)
{
    YObject* removed = elements_.data[index];
    elements_.removeAtIndex(index);
    removed->release();
}

void YMutableArray::removeObject(const YObject* object)
{
    if (!object) return;
    // The object may be one of the elements, held by nothing but this array.
    YSmartPtr<const YObject> held(object);
    for (uint64_t i = count(); i-- > 0;)
        if (i < count() && elements_.data[i]->isEqual(object)) removeObjectAtIndex(i);
}

void YMutableArray::removeAllObjects() { releaseAll(); }

void YMutableArray::removeFirstObject()
{
    if (count()) removeObjectAtIndex(0);
}

void YMutableArray::removeLastObject()
{
    if (count()) removeObjectAtIndex(count() - 1);
}

void YMutableArray::removeObjectsInRange(uint64_t location, uint64_t length)
{
    if (!length) return;
    YTRawArray<YObject*> removed;
    if (!removed.replaceRange(0, 0, elements_.data + location, length)) return;
    elements_.replaceRange(location, length, nullptr, 0);
    for (YObject* object : removed) object->release();
}

void YMutableArray::replaceObjectAtIndex(uint64_t index, YObject* object)
{
    if (!object) return;
    object->retain();
    YObject* old = std::exchange(elements_.data[index], object);
    old->release();
}

void YMutableArray::exchangeObjectAtIndex(uint64_t first, uint64_t second)
{
    std::swap(elements_.data[first], elements_.data[second]);
}

namespace {

// Hoare-partition quicksort with the middle element as pivot. Both scans are bounded by the
// range, so a comparator that never answers 0 (or contradicts itself) cannot move them outside
// it; every partition leaves both parts strictly smaller than the range, and the smaller part
// is sorted by recursion, the larger by the loop, so the depth stays logarithmic.
template <class Compare> void quicksort(YObject** items, int64_t left, int64_t right, const Compare& compare)
{
    while (left < right) {
        YObject* pivot = items[left + (right - left) / 2];
        int64_t i = left, j = right;
        do {
            while (i < right && compare(items[i], pivot) < 0) ++i;
            while (j > left && compare(items[j], pivot) > 0) --j;
            if (i <= j) {
                std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - left < right - i) {
            if (left < j) quicksort(items, left, j, compare);
            left = i;
        } else {
            if (i < right) quicksort(items, i, right, compare);
            right = j;
        }
    }
}

} // namespace

void YMutableArray::sortUsingFunction(YSortFunction function)
{
    if (!function || count() < 2) return;
    quicksort(elements_.data, 0, static_cast<int64_t>(count()) - 1,
              [function](const YObject* a, const YObject* b) { return function(a, b, nullptr); });
}

void YMutableArray::sortUsingComparator(const YComparator* comparator)
{
    if (!comparator || count() < 2) return;
    YSmartPtr<const YComparator> held(comparator);
    quicksort(elements_.data, 0, static_cast<int64_t>(count()) - 1,
              [comparator](const YObject* a, const YObject* b) { return comparator->perform(a, b); });
}

uint64_t YMutableArray::filterUsingPredicate(const YPredicate* predicate)
{
    if (!predicate) return count();
    YSmartPtr<const YPredicate> held(predicate);
    // Compact in one pass; the dropped elements are released once the array is consistent again.
    YTRawArray<YObject*> dropped(YTRawArray<YObject*>::kGrowable);
    uint64_t kept = 0;
    for (uint64_t i = 0; i < count(); ++i) {
        YObject* object = elements_.data[i];
        if (predicate->perform(object))
            elements_.data[kept++] = object;
        else if (!dropped.append(object))
            object->release();
    }
    elements_.resize(kept);
    for (YObject* object : dropped) object->release();
    return kept;
}
