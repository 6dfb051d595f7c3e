#pragma once
// One property change the render manager has not finished applying: a plain change, an
// animation from a start value to a target along a curve, or a release entry (key 0) that keeps
// an object alive until the drawing thread has passed it. The manager queues entries in its
// per-key tables and steps each once a frame; the entry decides when it waits, what it applies
// to its object in this frame and when it is finished. Entries carry no lock: every operation
// runs under the manager's mutex.

#include "ZoduDideruz/GLToolkit/YGLAnimationCurve.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YGLObject;

class YGLStateTransactionEntry : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // m_state: 0 live, 1 to 3 a stop requested with that mode, 4 done.
    static constexpr int32_t kLive = 0;
    static constexpr int32_t kDone = 4;

    static YSmartPtr<YGLStateTransactionEntry> createSet(YGLObject* object, YObject* value, int32_t key);
    static YSmartPtr<YGLStateTransactionEntry> createAnimation(YGLObject* object, YObject* from, YObject* to, int32_t key,
                                                               bool fromCurrent, float duration, float delay,
                                                               bool replaceRunning);
    static YSmartPtr<YGLStateTransactionEntry> createAnimationWithCurve(YGLObject* object, YObject* from, YObject* to,
                                                                        int32_t key, bool fromCurrent, float duration,
                                                                        float delay, bool replaceRunning,
                                                                        const YGLAnimationCurve& curve);
    static YSmartPtr<YGLStateTransactionEntry> createRelease(YObject* held);

    ~YGLStateTransactionEntry() override;
    void* cast(YClassName name) const override;

    // One frame at `now` (seconds on the manager's clock); true when the entry is finished.
    bool step(double now);
    // Mode 1 applies the target, 2 the start value, 3 nothing; these then end the object's
    // running animation of the key and answer true. Mode 4 answers true with nothing applied and
    // no notification; any other mode answers false.
    bool finishWithMode(int32_t mode);
    // Replaces start value, target, timing and (for the first form) curve and starts the timing
    // again at the next step; the time offset stays until a fromCurrent step recomputes it.
    void retarget(YObject* from, YObject* to, bool fromCurrent, const YGLAnimationCurve& curve, float duration,
                  float delay);
    void retargetKeepingCurve(YObject* from, YObject* to, bool fromCurrent, float duration, float delay);

    // The target while the entry is live, else null: a stopping or finished entry no longer
    // counts as a pending value.
    YSmartPtr<YObject> value() const;
    // The progress of the last step, clamped to 0..1.
    float progress() const;
    // Live, with a duration or a delay.
    bool isRunning() const;

    // The value at raw progress t between from and to: numbers and colours through the curve,
    // interpolatable values by themselves, anything else holds `from` until the last frame.
    YSmartPtr<YObject> interpolatedValue(const YObject* from, const YObject* to, float t) const;
    // Seconds into the path from `from` to `to` at which `current` lies (0 unless all three are
    // present and of one kind).
    float timeOffset(const YObject* from, const YObject* current, const YObject* to, float duration) const;

    YGLObject* target() const { return object_.get(); }
    YObject* from() const { return from_.get(); }
    YObject* to() const { return to_.get(); }
    int32_t key() const { return key_; }
    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    float duration() const { return duration_; }
    float delay() const { return delay_; }
    bool replacesRunning() const { return replaceRunning_; }

    // Bookkeeping of the manager's tables: set when the entry has left its table and waits to be
    // swept out of the table's arrays.
    bool isRemoved() const { return removed_; }
    void setRemoved(bool removed) { removed_ = removed; }

private:
    YGLStateTransactionEntry(YGLObject* object, YObject* from, YObject* to, int32_t key);

    void apply(YObject* value);
    void endRunningAnimation();
    bool stepImmediate();

    YSmartPtr<YGLObject> object_;
    YSmartPtr<YObject> from_;
    YSmartPtr<YObject> to_;
    int32_t key_ = 0;
    float duration_ = 0;
    float delay_ = 0;
    float timeOffset_ = 0;
    float progress_ = 0;
    double startTime_ = 0;
    int32_t state_ = kLive;
    bool fromCurrent_ = false;
    YGLAnimationCurve curve_;
    bool replaceRunning_ = false;
    bool removed_ = false;
};
