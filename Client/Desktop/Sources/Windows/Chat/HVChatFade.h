#pragma once
// A fade in of a cell's content: the opacity runs from 0 to 1 over the duration, eased in and
// out, and each step is handed to the cell, which draws its texts at that opacity. A cell
// given to another row stops its fade first, so a reused cell never shows half faded.

#include "RizuDuvadudova/YObject.h"

#include <functional>

class YTimer;

class HVChatFade : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Seconds of a row's fade in.
    static constexpr double kDuration = 0.25;

    explicit HVChatFade(std::function<void(double alpha)> apply);
    ~HVChatFade() override;
    void* cast(YClassName name) const override;

    double alpha() const { return m_alpha; }
    bool isRunning() const { return m_timer != nullptr; }
    // From fully transparent, now.
    void start();
    // Fully opaque at once.
    void stop();

private:
    void tick(YTimer* timer);
    void set(double alpha);
    void invalidateTimer();

    std::function<void(double)> m_apply;
    double m_alpha = 1;
    uint64_t m_started = 0;
    YSmartPtr<YTimer> m_timer;
};
