#pragma once
// Text with attribute dictionaries over ranges of its UTF-16 units.
//
// The runs are sorted by location and never overlap; positions outside every run have no
// attributes. Entry i of the attributes array is the dictionary of run i, so both lists always
// have the same length. YMutableAttributedString edits text and runs together.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRange.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>

class YArray;
class YMutableArray;
class YDictionary;
class YString;
class YAttributedStringEnumerator;

class YAttributedString : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // An empty text without runs.
    YAttributedString();
    // The text without runs; a mutable text is frozen first, so later edits of it cannot leave
    // runs past the end. Null gives an empty text.
    explicit YAttributedString(const YString* text);
    // One run over the whole text with the dictionary itself (not a copy); no run for an empty
    // text or a null or empty dictionary.
    YAttributedString(const YString* text, YDictionary* attributes);
    // The same (frozen) text, the same runs, copies of the dictionaries.
    YAttributedString(const YAttributedString& other);
    // The units of the range (cut at the end of the text) with the parts of the runs inside it,
    // moved to the range's start, each with a copy of its dictionary.
    YAttributedString(const YAttributedString& other, YRange range);
    ~YAttributedString() override;

    void* cast(YClassName name) const override;
    // Another attributed string with an equal text, equal dictionaries and the same runs.
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    // Each run as "<r location:length key:value ...>text</r>", units outside runs as they are,
    // then "[" with "location:length " for every run, then "]".
    YSmartPtr<YString> description() const override;
    // A new YAttributedString.
    YSmartPtr<YObject> copy() const override;
    // A new YMutableAttributedString.
    YSmartPtr<YObject> mutableCopy() const override;

    YSmartPtr<YAttributedString> attributedSubstringFromRange(YRange range) const;

    YSmartPtr<YString> string() const;
    uint64_t length() const;
    // The dictionaries, one per run (read only: edits go through the mutable class).
    YSmartPtr<YArray> attributesArray() const;
    const YTRawArray<YRange>& runRanges() const { return runs_; }
    uint64_t runCount() const { return runs_.count; }

    // The run containing the position, else YNotFound.
    uint64_t runIndexAtLocation(uint64_t location) const;
    // Direction -1: the run containing the position, else the first run after it; +1: the run
    // containing it, else the last run ending at or before it; 0: YNotFound. YNotFound when
    // there is no such run.
    uint64_t runIndexAroundLocation(uint64_t location, int direction) const;
    // The dictionary of the run containing the position and, when asked, that run's range; null
    // (range untouched) outside every run.
    YSmartPtr<YDictionary> attributesAtLocation(uint64_t location, YRange* range = nullptr) const;

    // Walks the runs in order; the enumerator keeps this string alive.
    YSmartPtr<YAttributedStringEnumerator> runEnumerator() const;

protected:
    // The index of the first run that ends after the position (count when none does).
    uint64_t firstRunEndingAfter(uint64_t location) const;

    YSmartPtr<YString> text_;
    YSmartPtr<YMutableArray> attributes_;
    YTRawArray<YRange> runs_;
};

#include "RizuDuvadudova/YAttributedStringEnumerator.h"
