#pragma once
// An attributed string that edits its text and its runs together.
//
// After every edit the runs are sorted, disjoint, inside the text, each has a dictionary of its
// own with at least one entry, and no two touching runs have equal dictionaries. Positions and
// lengths are UTF-16 units. An edit whose position lies past the end of the text, or that lacks
// a string, dictionary, key or value it needs, answers kYResultInvalidArguments and changes
// nothing; a length reaching past the end is cut at the end.

#include "RizuDuvadudova/YAttributedString.h"
#include "RizuDuvadudova/YResult.h"

class YMutableDictionary;
class YMutableString;

class YMutableAttributedString : public YAttributedString {
    Y_DECLARE_CLASS_NAME()
public:
    YMutableAttributedString();
    // A mutable copy of the other's text with mutable copies of its dictionaries (null: empty).
    explicit YMutableAttributedString(const YAttributedString* other);
    // A mutable copy of the text, without runs.
    explicit YMutableAttributedString(const YString* text);
    // The same with one run over the whole text holding a mutable copy of the dictionary.
    YMutableAttributedString(const YString* text, const YDictionary* attributes);
    ~YMutableAttributedString() override;

    void* cast(YClassName name) const override;

    // As the base, with the dictionary typed as the mutable one it is.
    YSmartPtr<YMutableDictionary> attributesAtLocation(uint64_t location, YRange* range = nullptr) const;

    // The replacement text has no attributes.
    YResult replaceCharactersInRange(uint64_t location, uint64_t length, const YString* text);
    YResult deleteCharactersInRange(uint64_t location, uint64_t length);
    // The range becomes one run with a copy of the dictionary; a null or empty dictionary
    // leaves the range without attributes.
    YResult setAttributes(const YDictionary* attributes, uint64_t location, uint64_t length);
    YResult addAttribute(YObject* key, YObject* value, uint64_t location, uint64_t length);
    // Every unit of the range gains the entries (equal keys take the new values).
    YResult addAttributes(const YDictionary* attributes, uint64_t location, uint64_t length);
    // A run left without entries is removed.
    YResult removeAttribute(const YObject* key, uint64_t location, uint64_t length);
    YResult appendAttributedString(const YAttributedString* other);
    // The other's text and runs at the position; the runs from there on move behind it.
    YResult insertAttributedString(const YAttributedString* other, uint64_t location);
    YResult replaceCharactersInRangeWithAttributedString(uint64_t location, uint64_t length,
                                                         const YAttributedString* other);
    // Becomes a mutable copy of the other.
    YResult setAttributedString(const YAttributedString* other);

private:
    // Run maintenance, in the order the edits use it.
    void splitRunAtLocation(uint64_t location);
    void shiftRuns(uint64_t location, int64_t delta);
    // Every gap in the range gets a run of its own, with its own copy of the dictionary (an
    // empty one when none is given).
    void coverGaps(uint64_t location, uint64_t length, const YDictionary* attributes);
    void removeRunsInRange(uint64_t location, uint64_t length);
    // Opens a gap of the length at the position; a non-empty dictionary then covers it.
    void openRunsForInsertedText(uint64_t location, uint64_t length, const YDictionary* attributes);
    void removeEmptyRuns();
    void mergeRuns();

    bool insertRun(uint64_t index, YRange range, YMutableDictionary* attributes);
    void removeRun(uint64_t index);
    YMutableDictionary* dictionaryOfRun(uint64_t index) const;
    // Cuts the length at the end of the text; false when the position lies past it.
    bool clip(uint64_t location, uint64_t* length) const;

    YSmartPtr<YMutableString> mutableText_;
};
