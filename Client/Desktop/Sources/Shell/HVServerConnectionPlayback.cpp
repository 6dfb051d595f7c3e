/*
 * Keeps the playback state and a fixed speed table that is built once, in the constructor, and
 * then only read. The chosen speed is an index into that table: slower and faster move it, while
 * speedEntry and speedName turn it into a row or a label. startPlaying resets the end mark but
 * leaves the index alone, so a chosen speed carries over to the next recording.
 */
#include "Client/Desktop/Sources/Shell/HVServerConnectionPlayback.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <tuple>

namespace {

YSmartPtr<YMutableDictionary> playbackSpeedRow(const char* name, int32_t numerator, int32_t denominator)
{
    YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
    entry->setObjectForKey(YStr(name).get(), YStr("name").get());
    entry->setObjectForKey(YNumber::numberWithInt(numerator).get(), YStr("numer").get());
    entry->setObjectForKey(YNumber::numberWithInt(denominator).get(), YStr("denom").get());
    return entry;
}

YSmartPtr<YArray> playbackSpeedTable()
{
    YSmartPtr<YMutableArray> speeds = YMutableArray::array();
    // The order is part of the contract: the index starts at 2, which has to stay the "1x" row,
    // and a step up must mean a faster row. Naming std::tuple in the first element lets the
    // compiler deduce the list's type for the bare braces after it.
    for (auto [name, numerator, denominator] : {std::tuple{"1/4x", 1, 4}, {"1/2x", 1, 2}, {"1x", 1, 1}, {"2x", 2, 1},
                                                {"3x", 3, 1}, {"4x", 4, 1}, {"8x", 8, 1}, {"16x", 16, 1},
                                                {"32x", 32, 1}, {"64x", 64, 1}})
        speeds->addObject(playbackSpeedRow(name, numerator, denominator).get());
    return speeds;
}

} // namespace

HVServerConnectionPlayback::HVServerConnectionPlayback() : speeds_(playbackSpeedTable()) {}

void HVServerConnectionPlayback::startPlaying(const YString* path)
{
    isPlayback_ = true;
    recordingEnded_ = false;
    recordingPath_ = const_cast<YString*>(path);
}

void HVServerConnectionPlayback::slower()
{
    if (speedIndex_ > 0) --speedIndex_;
}

void HVServerConnectionPlayback::faster()
{
    // Adding before comparing keeps the index on the last row: with ten rows, 9 + 1 < 10 is false,
    // so 9 stays.
    if (speeds_ && uint64_t(speedIndex_) + 1 < speeds_->count()) ++speedIndex_;
}

const YDictionary* HVServerConnectionPlayback::speedEntry() const
{
    if (!speeds_ || speedIndex_ < 0 || uint64_t(speedIndex_) >= speeds_->count()) return nullptr;
    return YCastPtr<YDictionary>(speeds_->objectAtIndex(uint64_t(speedIndex_)));
}

YSmartPtr<YString> HVServerConnectionPlayback::speedName() const
{
    const YDictionary* entry = speedEntry();
    YSmartPtr<YString> name = entry ? entry->stringForKey(YStr("name").get()) : nullptr;
    return name ? name : YStr("N/A");
}
