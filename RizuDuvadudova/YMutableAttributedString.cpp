/*
 * Edits a text and the attribute runs laid over it in step. Runs live in two parallel lists, runs_
 * for the ranges and attributes_ for the dictionaries, and one index names the same run in both.
 * The range edits cut their length to the text, split the runs at both ends so that only whole
 * runs are left to change, and then change or remove those; mergeRuns joins touching runs that
 * ended up equal. Where the text length changes, the runs behind the edit shift within the same
 * call.
 */
#include "RizuDuvadudova/YMutableAttributedString.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"

#include <algorithm>

const YClassName YMutableAttributedString::kClassName = "YMutableAttributedString";

YMutableAttributedString::YMutableAttributedString() : mutableText_(YMutableString::string())
{
    // Both pointers name one string object, so an edit through mutableText_ is also seen through
    // text_.
    text_ = mutableText_;
}

YMutableAttributedString::YMutableAttributedString(const YAttributedString* other)
    : YMutableAttributedString(other ? other->string().get() : nullptr)
{
    if (!other) return;
    YSmartPtr<YArray> dictionaries = other->attributesArray();
    const YTRawArray<YRange>& runs = other->runRanges();
    // The shorter list bounds the loop, and adding at runs_.count keeps the other's run order. A
    // failed insertion ends the copy with the runs made so far still matching their dictionaries.
    for (uint64_t i = 0; i < runs.count && i < dictionaries->count(); ++i) {
        auto source = YCastPtr<YDictionary>(dictionaries->objectAtIndex(i));
        if (!insertRun(runs_.count, runs[i], YMutableDictionary::dictionaryWithDictionary(source).get()))
            break;
    }
}

YMutableAttributedString::YMutableAttributedString(const YString* text)
    : mutableText_(text ? YMutableString::stringWithString(text) : YMutableString::string())
{
    // The edits call through mutableText_ without a null check, so a failed copy becomes an empty
    // string.
    if (!mutableText_) mutableText_ = YMutableString::string();
    text_ = mutableText_;
}

YMutableAttributedString::YMutableAttributedString(const YString* text, const YDictionary* attributes)
    : YMutableAttributedString(text)
{
    // A run needs at least one unit and one entry, so an empty text or dictionary gets none.
    if (!attributes || attributes->count() == 0 || length() == 0) return;
    insertRun(0, YMakeRange(0, length()), YMutableDictionary::dictionaryWithDictionary(attributes).get());
}

YMutableAttributedString::~YMutableAttributedString() = default;

void* YMutableAttributedString::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAttributedString::cast(name);
}

YSmartPtr<YMutableDictionary> YMutableAttributedString::attributesAtLocation(uint64_t location,
                                                                             YRange* range) const
{
    return YCast<YMutableDictionary>(YAttributedString::attributesAtLocation(location, range).get());
}

// ---- run maintenance -------------------------------------------------------------------------

bool YMutableAttributedString::insertRun(uint64_t index, YRange range, YMutableDictionary* attributes)
{
    // The range goes in first because that call reports failure; the dictionary insertion is
    // judged by whether the count grew by one.
    if (!attributes || !runs_.insertAtIndex(range, index)) return false;
    uint64_t before = attributes_->count();
    attributes_->insertObjectAtIndex(attributes, index);
    if (attributes_->count() == before + 1) return true;
    runs_.removeAtIndex(index); // keep both lists the same length
    return false;
}

void YMutableAttributedString::removeRun(uint64_t index)
{
    runs_.removeAtIndex(index);
    attributes_->removeObjectAtIndex(index);
}

// Callers use the result without a null check. They can because insertRun takes mutable
// dictionaries only, so the cast succeeds for an index below runs_.count.
YMutableDictionary* YMutableAttributedString::dictionaryOfRun(uint64_t index) const
{
    return YCastPtr<YMutableDictionary>(attributes_->objectAtIndex(index));
}

// A location equal to the text length passes and leaves length 0. Subtracting keeps the later
// location + length from wrapping: with 6 units, location 4 and length UINT64_MAX give 2.
bool YMutableAttributedString::clip(uint64_t location, uint64_t* length) const
{
    uint64_t textLength = this->length();
    if (location > textLength) return false;
    *length = std::min(*length, textLength - location);
    return true;
}

// Puts a run boundary at the location. The lookup uses the unit before it, since a run that only
// starts at the location needs no cut. Run (0, 6) split at 2 becomes (0, 2) and (2, 4).
void YMutableAttributedString::splitRunAtLocation(uint64_t location)
{
    if (location == 0) return;
    uint64_t index = runIndexAtLocation(location - 1);
    if (index == YNotFound) return;
    YRange run = runs_[index];
    uint64_t end = YMaxRange(run);
    if (end <= location) return;
    // The tail gets its own copy, so a later change to one half leaves the other as it was.
    auto tail = YMutableDictionary::dictionaryWithDictionary(dictionaryOfRun(index));
    runs_[index].length = location - run.location;
    // If the tail cannot be stored, the full range is put back and the units behind the location
    // keep their attributes.
    if (!insertRun(index + 1, YMakeRange(location, end - location), tail.get())) runs_[index] = run;
}

// A run that crosses the location would move as a whole, so the callers split or remove runs there
// first.
void YMutableAttributedString::shiftRuns(uint64_t location, int64_t delta)
{
    uint64_t index = runIndexAroundLocation(location, -1);
    if (index == YNotFound) return;
    // A negative delta becomes a huge unsigned value and the sum wraps to the right result: 3 plus
    // the cast of -2 gives 1.
    for (; index < runs_.count; ++index)
        runs_[index].location += static_cast<uint64_t>(delta);
}

void YMutableAttributedString::coverGaps(uint64_t location, uint64_t length, const YDictionary* attributes)
{
    // A dictionary shared by two runs would let a later edit of one change the other, so each
    // gap gets its own. A gap ends at the next run or at the end of the range, whichever comes
    // first: attributes never spread past the range asked for.
    const uint64_t end = location + length;
    // For range (0, 10) with a run (3, 2), position goes 0, 3, 5, 10 and the new runs are (0, 3)
    // and (5, 5).
    uint64_t position = location;
    while (position < end) {
        uint64_t index = runIndexAroundLocation(position, -1);
        if (index != YNotFound && runs_[index].location <= position) {
            position = YMaxRange(runs_[index]);
            continue;
        }
        uint64_t stop = index == YNotFound ? end : std::min(runs_[index].location, end);
        auto fill = YMutableDictionary::dictionaryWithDictionary(attributes);
        // index names the run behind the gap, so inserting there keeps the list sorted; with none
        // behind, the new run goes last.
        if (!insertRun(index == YNotFound ? runs_.count : index, YMakeRange(position, stop - position),
                       fill.get()))
            return;
        position = stop;
    }
}

// Drops the runs of the range and closes the hole; the text is left to the caller. For (1, 2) on
// runs (0, 3) and (3, 3), the split gives (0, 1), (1, 2), (3, 3), the middle one goes and the last
// moves to (1, 3).
void YMutableAttributedString::removeRunsInRange(uint64_t location, uint64_t length)
{
    const uint64_t end = location + length;
    splitRunAtLocation(location);
    splitRunAtLocation(end);
    // Walking from the back keeps the indexes still to visit valid while runs are removed.
    for (uint64_t index = runs_.count; index-- > 0;) {
        YRange run = runs_[index];
        if (run.location >= location && YMaxRange(run) <= end && length != 0) removeRun(index);
    }
    shiftRuns(location, -static_cast<int64_t>(length));
    // With length 0 nothing was removed, and this joins the halves that the split may have made.
    mergeRuns();
}

void YMutableAttributedString::openRunsForInsertedText(uint64_t location, uint64_t length,
                                                       const YDictionary* attributes)
{
    // Needed even right after removeRunsInRange, whose merge may have joined the runs on both
    // sides of the location.
    splitRunAtLocation(location);
    shiftRuns(location, static_cast<int64_t>(length));
    if (attributes && attributes->count() != 0) coverGaps(location, length, attributes);
}

void YMutableAttributedString::removeEmptyRuns()
{
    for (uint64_t index = runs_.count; index-- > 0;)
        if (dictionaryOfRun(index)->count() == 0) removeRun(index);
}

// The earlier dictionary stays and the later one is dropped. The index stands still after a join,
// so equal runs (0, 2), (2, 1), (3, 2) end as (0, 5). next refers into the list, so its length is
// taken before removeRun.
void YMutableAttributedString::mergeRuns()
{
    uint64_t index = 0;
    while (index + 1 < runs_.count) {
        YRange& run = runs_[index];
        const YRange& next = runs_[index + 1];
        if (YMaxRange(run) == next.location && dictionaryOfRun(index)->isEqual(dictionaryOfRun(index + 1))) {
            run.length += next.length;
            removeRun(index + 1);
        } else {
            ++index;
        }
    }
}

// ---- edits -----------------------------------------------------------------------------------

YResult YMutableAttributedString::replaceCharactersInRange(uint64_t location, uint64_t length,
                                                           const YString* text)
{
    if (!text || !clip(location, &length)) return kYResultInvalidArguments;
    // A frozen copy, so that replacing with this string's own text reads the old units.
    YSmartPtr<YString> replacement = YCast<YString>(text->copy().get());
    if (!replacement) return kYResultFail;
    // Replacing (2, 2) by three units in runs (0, 3) and (3, 3) leaves (0, 2) and (2, 2) after the
    // removal, then (0, 2) and (5, 2) once the gap is open.
    removeRunsInRange(location, length);
    openRunsForInsertedText(location, replacement->length(), nullptr);
    mutableText_->replaceCharactersInRange(YMakeRange(location, length), replacement.get());
    return kYResultOK;
}

YResult YMutableAttributedString::deleteCharactersInRange(uint64_t location, uint64_t length)
{
    // The cut must be worked out while the text still has its old length.
    if (!clip(location, &length)) return kYResultInvalidArguments;
    mutableText_->deleteCharactersInRange(YMakeRange(location, length));
    removeRunsInRange(location, length);
    removeEmptyRuns();
    mergeRuns();
    return kYResultOK;
}

YResult YMutableAttributedString::setAttributes(const YDictionary* attributes, uint64_t location,
                                                uint64_t length)
{
    if (!clip(location, &length)) return kYResultInvalidArguments;
    // Copied first: the dictionary may be one of this string's own, which the removal drops.
    YSmartPtr<YMutableDictionary> kept =
        attributes ? YMutableDictionary::dictionaryWithDictionary(attributes) : nullptr;
    // The range is taken out and opened again at the same length, so the runs behind it end where
    // they were and the text is not touched.
    removeRunsInRange(location, length);
    removeEmptyRuns();
    openRunsForInsertedText(location, length, kept.get());
    mergeRuns();
    return kYResultOK;
}

YResult YMutableAttributedString::addAttribute(YObject* key, YObject* value, uint64_t location,
                                               uint64_t length)
{
    if (!key || !value) return kYResultInvalidArguments;
    return addAttributes(YDictionary::dictionaryWithObjectForKey(value, key).get(), location, length);
}

YResult YMutableAttributedString::addAttributes(const YDictionary* attributes, uint64_t location,
                                                uint64_t length)
{
    if (!attributes || !clip(location, &length)) return kYResultInvalidArguments;
    if (length == 0 || attributes->count() == 0) return kYResultOK;
    // The copy stays fixed while the loop writes to the runs, even if the caller passed one of
    // this string's own dictionaries.
    YSmartPtr<YDictionary> added = YDictionary::dictionaryWithDictionary(attributes);
    const uint64_t end = location + length;
    splitRunAtLocation(location);
    splitRunAtLocation(end);
    // Entries can only be added to existing runs, so bare units first get an empty one. The splits
    // come before, so that a run reaching over an end of the range is not changed outside it.
    coverGaps(location, length, nullptr);
    for (uint64_t index = 0; index < runs_.count; ++index) {
        YRange run = runs_[index];
        if (run.location >= location && YMaxRange(run) <= end)
            dictionaryOfRun(index)->addEntriesFromDictionary(added.get());
    }
    mergeRuns();
    return kYResultOK;
}

YResult YMutableAttributedString::removeAttribute(const YObject* key, uint64_t location, uint64_t length)
{
    if (!key || !clip(location, &length)) return kYResultInvalidArguments;
    if (length == 0) return kYResultOK;
    // Gaps are left alone: a run made for one would only be emptied and removed again.
    const uint64_t end = location + length;
    splitRunAtLocation(location);
    splitRunAtLocation(end);
    for (uint64_t index = 0; index < runs_.count; ++index) {
        YRange run = runs_[index];
        if (run.location >= location && YMaxRange(run) <= end)
            dictionaryOfRun(index)->removeObjectForKey(key);
    }
    // Emptied runs go first; then pieces that were split but not changed are joined again.
    removeEmptyRuns();
    mergeRuns();
    return kYResultOK;
}

YResult YMutableAttributedString::appendAttributedString(const YAttributedString* other)
{
    return insertAttributedString(other, length());
}

YResult YMutableAttributedString::insertAttributedString(const YAttributedString* other, uint64_t location)
{
    if (!other || location > length()) return kYResultInvalidArguments;
    // Inserting this string into itself reads a snapshot taken before the edit.
    YSmartPtr<YAttributedString> snapshot;
    if (other == this) {
        snapshot = YMake<YAttributedString>(*other);
        other = snapshot.get();
    }
    YSmartPtr<YString> text = other->string();
    YSmartPtr<YArray> dictionaries = other->attributesArray();
    const YTRawArray<YRange>& runs = other->runRanges();
    splitRunAtLocation(location);
    shiftRuns(location, static_cast<int64_t>(text->length()));
    mutableText_->insertString(text.get(), location);
    // Looked up after the shift, so it finds the first run behind the opened gap, where the new
    // runs belong. A run (1, 1) of the other inserted at 3 lands at (4, 1).
    uint64_t index = runIndexAroundLocation(location, -1);
    if (index == YNotFound) index = runs_.count;
    for (uint64_t i = 0; i < runs.count && i < dictionaries->count(); ++i) {
        YRange run = YMakeRange(runs[i].location + location, runs[i].length);
        auto source = YCastPtr<YDictionary>(dictionaries->objectAtIndex(i));
        if (!insertRun(index, run, YMutableDictionary::dictionaryWithDictionary(source).get())) break;
        ++index;
    }
    mergeRuns();
    return kYResultOK;
}

YResult YMutableAttributedString::replaceCharactersInRangeWithAttributedString(uint64_t location,
                                                                               uint64_t length,
                                                                               const YAttributedString* other)
{
    if (!other || !clip(location, &length)) return kYResultInvalidArguments;
    YSmartPtr<YAttributedString> snapshot;
    // The snapshot must precede the deletion, which would otherwise shorten the text to be
    // inserted. The insertion then sees a different object and takes no second snapshot.
    if (other == this) {
        snapshot = YMake<YAttributedString>(*other);
        other = snapshot.get();
    }
    deleteCharactersInRange(location, length);
    return insertAttributedString(other, location);
}

YResult YMutableAttributedString::setAttributedString(const YAttributedString* other)
{
    if (!other) return kYResultInvalidArguments;
    if (other == this) return kYResultOK;
    // Built in full first, then taken over. text_ has to be set again, or it would go on naming
    // the old string.
    YMutableAttributedString fresh(other);
    mutableText_ = fresh.mutableText_;
    text_ = mutableText_;
    attributes_ = fresh.attributes_;
    runs_.swap(fresh.runs_);
    return kYResultOK;
}
