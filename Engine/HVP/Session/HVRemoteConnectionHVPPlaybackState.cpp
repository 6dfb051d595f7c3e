/*
 * Holds the playback values that outlive a single transport or sound client; unusable headers and
 * rates leave the earlier values standing.
 */
#include "Engine/HVP/Session/HVRemoteConnectionHVPPlaybackState.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

HVRemoteConnectionHVPPlaybackState::HVRemoteConnectionHVPPlaybackState() = default;

HVRemoteConnectionHVPPlaybackState::~HVRemoteConnectionHVPPlaybackState() = default;

void HVRemoteConnectionHVPPlaybackState::setStream(YInputStream* stream)
{
    stream_ = stream;
}

void HVRemoteConnectionHVPPlaybackState::takeInfo(const YDictionary* info)
{
    if (!info) return;
    // A header value of 90500 becomes 90.5 seconds; a value that is no number fails the cast and
    // is skipped.
    if (YSmartPtr<YNumber> duration = YCast<YNumber>(info->objectForKey(YStr("duration").get())))
        durationSeconds_ = duration->doubleValue() / 1000.0;
}

bool HVRemoteConnectionHVPPlaybackState::setRate(int64_t numerator, int64_t denominator)
{
    // Both terms are checked before either is stored, so a refused rate is never half written.
    if (numerator <= 0 || denominator <= 0) return false;
    rateNumerator_ = numerator;
    rateDenominator_ = denominator;
    return true;
}
