/*
 * Carries one queued property change from its first step to its end. A step settles release
 * entries and requested stops first, then sends changes without timing to stepImmediate. Otherwise
 * the object's running list decides: the entry waits, hands its values to the entry that runs the
 * key, or adds itself to the list. From there it sits out its delay and applies interpolated
 * values until the raw progress reaches 1 and the target is applied. Entries of one key meet only
 * through that list, so one that stayed on it would block the later ones.
 */
#include "ZoduDideruz/GLToolkit/YGLStateTransactionEntry.h"

#include "ZoduDideruz/GLToolkit/MGLInterpolatable.h"
#include "ZoduDideruz/GLToolkit/YGLObject.h"

#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include <algorithm>

const YClassName YGLStateTransactionEntry::kClassName = "YGLStateTransactionEntry";

namespace {

// An absent target still travels as a value, so a pending change to no value is found by readers.
YSmartPtr<YObject> targetOrNull(YObject* to)
{
    if (to) return YSmartPtr<YObject>(to);
    return YSmartPtr<YObject>(YNull::null().get());
}

// The index follows the argument order of colorWithRGBA, so results gathered for 0 to 3 can be
// passed straight back to it; 3 is alpha.
float channel(const YColor* color, int index)
{
    switch (index) {
    case 0: return float(color->red());
    case 1: return float(color->green());
    case 2: return float(color->blue());
    default: return float(color->alpha());
    }
}

} // namespace

// Only an absent target is wrapped. An absent start value stays null, and that null is tested
// later: interpolatedValue then answers the target at once, and stepImmediate finishes without
// ending the key on the object.
YGLStateTransactionEntry::YGLStateTransactionEntry(YGLObject* object, YObject* from, YObject* to, int32_t key)
    : object_(object), from_(from), to_(targetOrNull(to)), key_(key)
{
}

YGLStateTransactionEntry::~YGLStateTransactionEntry() = default;

void* YGLStateTransactionEntry::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YGLStateTransactionEntry> YGLStateTransactionEntry::createSet(YGLObject* object, YObject* value, int32_t key)
{
    // Duration, delay and replaceRunning_ keep their defaults, so the entry goes through
    // stepImmediate and waits behind a running animation of its key.
    return YSmartPtr<YGLStateTransactionEntry>(new YGLStateTransactionEntry(object, nullptr, value, key));
}

YSmartPtr<YGLStateTransactionEntry> YGLStateTransactionEntry::createAnimation(YGLObject* object, YObject* from, YObject* to,
                                                                              int32_t key, bool fromCurrent, float duration,
                                                                              float delay, bool replaceRunning)
{
    return createAnimationWithCurve(object, from, to, key, fromCurrent, duration, delay, replaceRunning, YGLAnimationCurve());
}

YSmartPtr<YGLStateTransactionEntry> YGLStateTransactionEntry::createAnimationWithCurve(
    YGLObject* object, YObject* from, YObject* to, int32_t key, bool fromCurrent, float duration, float delay,
    bool replaceRunning, const YGLAnimationCurve& curve)
{
    YSmartPtr<YGLStateTransactionEntry> entry(new YGLStateTransactionEntry(object, from, to, key));
    entry->fromCurrent_ = fromCurrent;
    entry->duration_ = duration;
    entry->delay_ = delay;
    entry->replaceRunning_ = replaceRunning;
    entry->curve_ = curve;
    return entry;
}

YSmartPtr<YGLStateTransactionEntry> YGLStateTransactionEntry::createRelease(YObject* held)
{
    // The constructor turns the null target into a YNull, which the held object then overwrites.
    // Key 0 makes step drop that reference instead of applying it.
    YSmartPtr<YGLStateTransactionEntry> entry(new YGLStateTransactionEntry(nullptr, nullptr, nullptr, 0));
    entry->to_ = held;
    return entry;
}

void YGLStateTransactionEntry::apply(YObject* value)
{
    if (object_) object_->setValueForProperty(value, key_);
}

// Works by key, not by entry, so it also ends an animation that another entry started;
// stepImmediate relies on this when it takes a key over.
void YGLStateTransactionEntry::endRunningAnimation()
{
    if (object_) object_->removeActiveTransaction(key_);
}

bool YGLStateTransactionEntry::step(double now)
{
    if (key_ == 0) {
        to_ = nullptr;
        return true;
    }
    // A stop requested through setState acts here, so until this step the object keeps the value
    // applied last.
    if (state_ != kLive) return finishWithMode(state_);
    // A delayed change without duration also arrives here, one step after its delay has run out
    // and been set to 0.
    if (duration_ == 0 && delay_ == 0) return stepImmediate();

    YSmartPtr<YGLStateTransactionEntry> running = object_ ? object_->activeTransactionForKey(key_) : nullptr;
    // Another entry runs the key. Without replaceRunning_ this one tries again next frame, its own
    // timing not yet started. With it, the running entry takes over the values, keeps its place in
    // the list and is stepped at once, so the new start shows in this frame; this entry is then
    // finished although the animation goes on.
    if (running && running.get() != this) {
        if (!replaceRunning_) return false;
        running->retarget(from_.get(), to_.get(), fromCurrent_, curve_, duration_, delay_);
        running->step(now);
        return true;
    }
    if (!running && object_) object_->addActiveTransaction(this);

    // A start time of 0 means not started. The timing therefore begins at the first step that gets
    // this far, and time spent waiting behind another animation does not count.
    if (startTime_ == 0) startTime_ = now;
    double elapsed = now - startTime_;
    if (delay_ > 0) {
        if (elapsed < delay_) return false;
        // Clearing the start time lets the next step begin the duration from zero, so the frame
        // that ends the delay applies nothing. With a delay of 0.5 s and a duration of 1 s, the
        // step at 0.5 s only switches over and the following one applies the first value.
        delay_ = 0;
        startTime_ = 0;
        if (duration_ == 0) endRunningAnimation();
        return false;
    }
    // Measured after the delay, against what the object holds by then. The flag must be cleared:
    // on later steps the object holds this animation's own values, and measuring them again would
    // count the elapsed time twice.
    if (fromCurrent_) {
        YSmartPtr<YObject> applied = object_ ? object_->valueForProperty(key_) : nullptr;
        timeOffset_ = timeOffset(from_.get(), applied.get(), to_.get(), duration_);
        fromCurrent_ = false;
    }
    if (duration_ > 0) {
        // Going from 0 to 10 in 2 s at an even pace with 5 applied gives an offset of 1 s, so
        // progress starts at 0.5 and is 0.75 half a second later. The clock values are subtracted
        // as doubles before narrowing, which keeps small steps exact enough on a large clock.
        progress_ = (float(elapsed) + timeOffset_) / duration_;
        if (progress_ < 1) {
            YSmartPtr<YObject> value = interpolatedValue(from_.get(), to_.get(), progress_);
            apply(value.get());
            return false;
        }
    }
    // The target itself is applied, not an interpolated value, so neither rounding nor a late
    // frame leaves the object beside it.
    progress_ = 1;
    apply(to_.get());
    state_ = kDone;
    endRunningAnimation();
    return true;
}

// A change without duration or delay lands only after a running animation of its key has ended,
// unless it takes the running one over.
bool YGLStateTransactionEntry::stepImmediate()
{
    YGLStateTransactionEntry* running = object_ ? object_->runningEntryForKey(key_) : nullptr;
    if (running && running != this) {
        if (!replaceRunning_) return false;
        // Marked done first, the other entry falls into the kDone case at its next step and
        // applies nothing over the new value.
        running->setState(kDone);
        apply(to_.get());
        endRunningAnimation();
        return true;
    }
    apply(to_.get());
    // A plain change has no start value and ends silently. An animation of no length that has one
    // still reports the end of its key.
    if (!from_) return true;
    state_ = kDone;
    endRunningAnimation();
    return true;
}

bool YGLStateTransactionEntry::finishWithMode(int32_t mode)
{
    switch (mode) {
    case 1:
        apply(to_.get());
        break;
    case 2:
        apply(from_.get());
        break;
    case 3:
        break;
    case kDone:
        // A dropped entry leaves the object's running list too, silently: left there it would
        // hold every later change of its key back for good.
        if (object_) object_->forgetActiveTransaction(this);
        return true;
    default:
        return false;
    }
    state_ = kDone;
    endRunningAnimation();
    return true;
}

void YGLStateTransactionEntry::retarget(YObject* from, YObject* to, bool fromCurrent, const YGLAnimationCurve& curve,
                                        float duration, float delay)
{
    curve_ = curve;
    retargetKeepingCurve(from, to, fromCurrent, duration, delay);
}

void YGLStateTransactionEntry::retargetKeepingCurve(YObject* from, YObject* to, bool fromCurrent, float duration, float delay)
{
    from_ = from;
    to_ = targetOrNull(to);
    fromCurrent_ = fromCurrent;
    duration_ = duration;
    delay_ = delay;
    startTime_ = 0;
    progress_ = 0;
    // This also revives an entry that was stopping or done; step looks at the state before the
    // timing and would otherwise finish it.
    state_ = kLive;
}

YSmartPtr<YObject> YGLStateTransactionEntry::value() const
{
    if (state_ != kLive) return nullptr;
    return to_;
}

float YGLStateTransactionEntry::progress() const { return std::clamp(progress_, 0.0f, 1.0f); }

bool YGLStateTransactionEntry::isRunning() const { return state_ == kLive && (duration_ > 0 || delay_ > 0); }

YSmartPtr<YObject> YGLStateTransactionEntry::interpolatedValue(const YObject* from, const YObject* to, float t) const
{
    YObject* target = const_cast<YObject*>(to);
    if (!from) return YSmartPtr<YObject>(target);
    if (const YNumber* a = YCastPtr<YNumber>(from)) {
        const YNumber* b = YCastPtr<YNumber>(to);
        // Unlike kinds cannot be mixed, so the target shows from the first frame instead of at the
        // end.
        if (!b) return YSmartPtr<YObject>(target);
        return YNumber::numberWithFloat(YGLAnimationCurve::evaluate(curve_, a->floatValue(), b->floatValue(), t));
    }
    if (const YColor* a = YCastPtr<YColor>(from)) {
        const YColor* b = YCastPtr<YColor>(to);
        if (!b) return YSmartPtr<YObject>(target);
        // Channels are cut to whole numbers, not rounded: halfway from 0 to 255 is 127.5 and
        // becomes 127.
        uint32_t c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = uint32_t(YGLAnimationCurve::evaluate(curve_, channel(a, i), channel(b, i), t));
        return YColor::colorWithRGBA(c[0], c[1], c[2], c[3]);
    }
    if (const MGLInterpolatable* a = YCastPtr<MGLInterpolatable>(from)) return a->interpolate(to, curve_, t);
    return YSmartPtr<YObject>(const_cast<YObject*>(from));
}

float YGLStateTransactionEntry::timeOffset(const YObject* from, const YObject* current, const YObject* to, float duration) const
{
    if (!from || !current || !to) return 0;
    const YNumber* nf = YCastPtr<YNumber>(from);
    const YNumber* nc = YCastPtr<YNumber>(current);
    const YNumber* nt = YCastPtr<YNumber>(to);
    if (nf && nc && nt)
        return YGLAnimationCurve::timeForValue(curve_, nf->floatValue(), nc->floatValue(), nt->floatValue(), duration);
    const YColor* cf = YCastPtr<YColor>(from);
    const YColor* cc = YCastPtr<YColor>(current);
    const YColor* ct = YCastPtr<YColor>(to);
    if (cf && cc && ct) {
        // The channels may lie at different points of the path; the one furthest along decides.
        // Offsets of 0.2 s and 0.5 s give 0.5 s, and the result is never below 0.
        float offset = 0;
        for (int i = 0; i < 4; ++i)
            offset = std::max(offset, YGLAnimationCurve::timeForValue(curve_, channel(cf, i), channel(cc, i), channel(ct, i), duration));
        return offset;
    }
    if (YCastPtr<MGLInterpolatable>(from)) {
        const MGLInterpolatable* c = YCastPtr<MGLInterpolatable>(current);
        return c ? c->timeOffset(from, to, curve_, duration) : 0;
    }
    return 0;
}
