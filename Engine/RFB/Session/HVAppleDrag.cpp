/*
 * Numbers a drag or drop and decides whether a server's reply may still fill the clipboard.
 * startSession() stores a new id, the started flag and an expiry; processServerDragReply() reads
 * them and then hands the scrap to the clipboard. The mutex covers those three values, not the
 * clipboard. A later start replaces the id and renews the time.
 */
#include "Engine/RFB/Session/HVAppleDrag.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRandom.h"
#include "RizuDuvadudova/YTime.h"

const YClassName HVAppleDrag::kClassName = "HVAppleDrag";

namespace {
constexpr const char* kHVAppleDragTag = "HVAppleDrag";
}

HVAppleDrag::HVAppleDrag() : clipboard_(YMake<HVClipboard>()) {}

HVAppleDrag::~HVAppleDrag() = default;

void* HVAppleDrag::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

uint32_t HVAppleDrag::startSession(const char* kind)
{
    uint32_t id = 0;
    // The generator may return 0, which sessionId() answers before the first start, so 0 is drawn
    // again.
    while (id == 0)
        id = static_cast<uint32_t>(YRandom::pseudoRandom());
    YLog(kHVAppleDragTag, this, kYLogLevelDebug, "starting %s session with ID 0x%x.", kind, id);
    std::lock_guard<std::mutex> guard(mutex_);
    sessionId_ = id;
    started_ = true;
    expiryMicroseconds_ = YMonotonicMicroseconds() + static_cast<uint64_t>(kSessionLifetime * 1e6);
    return id;
}

uint32_t HVAppleDrag::startDragSession()
{
    return startSession("drag");
}

uint32_t HVAppleDrag::startDropSession()
{
    return startSession("drop");
}

uint32_t HVAppleDrag::sessionId() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return sessionId_;
}

YResult HVAppleDrag::processServerDragReply(uint32_t sessionId, const YData* scrap)
{
    double left = -1.0;
    bool started = false;
    uint32_t current = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        started = started_;
        current = sessionId_;
        const uint64_t now = YMonotonicMicroseconds();
        // Both times become doubles first, since an unsigned subtraction would wrap once the
        // expiry has passed: expiry 10,000,000 and now 10,500,000 give -0.5.
        if (started)
            left = (static_cast<double>(expiryMicroseconds_) - static_cast<double>(now)) / 1e6;
    }
    YLog(kHVAppleDragTag, this, kYLogLevelDebug, "processing server drag reply with session ID 0x%x; current session ID 0x%x.",
         sessionId, current);
    if (!started || left < 0) {
        YLog(kHVAppleDragTag, this, kYLogLevelDebug, "session expired by %f seconds!", started ? left : 0.0);
        return kYResultFail;
    }
    return clipboard_->setAppleScrapData(scrap) < 0 ? kYResultFail : kYResultOK;
}

void HVAppleDrag::finishSession()
{
    YLog(kHVAppleDragTag, this, kYLogLevelDebug, "finishing session.");
    clipboard_->clear();
}
