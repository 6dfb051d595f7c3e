/*
 * Walks the runs of an attributed string with one index that both step methods advance, so a
 * caller may mix them without repeating or skipping a run.
 */
#include "RizuDuvadudova/YAttributedStringEnumerator.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YAttributedString.h"
#include "RizuDuvadudova/YDictionary.h"

const YClassName YAttributedStringEnumerator::kClassName = "YAttributedStringEnumerator";

YAttributedStringEnumerator::YAttributedStringEnumerator(const YAttributedString* string)
    : string_(const_cast<YAttributedString*>(string))
{
}

YAttributedStringEnumerator::~YAttributedStringEnumerator() = default;

void* YAttributedStringEnumerator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YEnumerator::cast(name);
}

YSmartPtr<YObject> YAttributedStringEnumerator::nextObject()
{
    return nextObjectWithRange(nullptr);
}

YSmartPtr<YDictionary> YAttributedStringEnumerator::nextObjectWithRange(YRange* range)
{
    if (!string_) return nullptr;
    YSmartPtr<YArray> attributes = string_->attributesArray();
    const YTRawArray<YRange>& runs = string_->runRanges();
    // Testing before the increment leaves the index in place: after two runs it stays 2, and
    // further calls give null again.
    if (next_ >= runs.count || next_ >= attributes->count()) return nullptr;
    if (range) *range = runs[next_];
    return YCast<YDictionary>(attributes->objectAtIndex(next_++));
}
