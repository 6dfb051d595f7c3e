#pragma once
// Walks the runs of an attributed string: each step hands out a run's dictionary and range.
//
// The enumerator holds a reference on the attributed string, so it stays valid when everyone
// else has let the string go. Edits during the walk are not meant to happen; if they do, the
// walk reads the current runs and stops at their end.

#include "RizuDuvadudova/YEnumerator.h"
#include "RizuDuvadudova/YRange.h"

#include <cstdint>

class YAttributedString;
class YDictionary;

class YAttributedStringEnumerator : public YEnumerator {
    Y_DECLARE_CLASS_NAME()
public:
    // Null walks nothing.
    explicit YAttributedStringEnumerator(const YAttributedString* string);
    ~YAttributedStringEnumerator() override;

    void* cast(YClassName name) const override;
    // The next run's dictionary, null after the last run.
    YSmartPtr<YObject> nextObject() override;
    // The same, with the run's range stored when a range is given (untouched at the end).
    YSmartPtr<YDictionary> nextObjectWithRange(YRange* range);

private:
    YSmartPtr<YAttributedString> string_;
    uint64_t next_ = 0;
};
