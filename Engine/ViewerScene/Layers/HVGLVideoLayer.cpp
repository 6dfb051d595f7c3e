/*
 * Carries samples and rectangles from the session to a video sprite in two stages. Until
 * createSprite succeeds, pushSample queues; createSprite then empties the queue into the sprite,
 * and later samples bypass it. Rectangles are only noted when they arrive and reach the sprite in
 * the frame pass, through updateVideo. Where both mutexes are needed, the manager's is locked
 * before the layer's.
 */
#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "RizuDuvadudova/YLog.h"

#include <mutex>

const YClassName HVGLVideoLayer::kClassName = "HVGLVideoLayer";

namespace {

constexpr const char* kHVGLVideoLayerTag = "HVGLVideoLayer";

} // namespace

YSmartPtr<HVGLVideoLayer> HVGLVideoLayer::create() { return YMake<HVGLVideoLayer>(); }

HVGLVideoLayer::HVGLVideoLayer() = default;

HVGLVideoLayer::~HVGLVideoLayer() = default;

void* HVGLVideoLayer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = HVGLLayer::cast(name)) return found;
    // Both names answer with the MHVPVideoLayer base, the layer's path to that interface.
    if (name == MObject::kClassName || name == MHVPVideoLayer::kClassName)
        return const_cast<MHVPVideoLayer*>(static_cast<const MHVPVideoLayer*>(this));
    return nullptr;
}

YSmartPtr<YGLVideoSprite> HVGLVideoLayer::makeVideoSprite(YGLRenderManager* manager)
{
    return YGLVideoSprite::create(manager, manager->context());
}

YSmartPtr<YGLSprite> HVGLVideoLayer::createSprite(YGLRenderManager* manager)
{
    if (!manager) return nullptr;
    std::lock_guard<YMutexInline> scene(manager->mutex());
    std::lock_guard<YMutexInline> guard(mutex_);
    // A repeated call hands back the sprite already made, so callers can use this as a getter.
    if (sprite_) return sprite_;
    YSmartPtr<YGLVideoSprite> sprite = makeVideoSprite(manager);
    // Without a kind for this context the samples keep waiting.
    if (!sprite) return nullptr;
    // Set together with sprite_ under both mutexes: pushSample takes a manager as the sign that
    // the sprite is there.
    renderManager_ = manager;
    sprite_ = sprite;
    sprite_->setAcceptsEvents(false);
    sprite_->setAlphaPlaneDirect(false);
    for (YSmartPtr<YMediaSample>& sample : pending_)
        sprite_->setSample(sample.get());
    pending_.clear();
    pending_.shrink_to_fit();
    // Rectangles that came with queued samples have not reached the new sprite; the flags make the
    // next frame pass apply them.
    contentRectChanged_ = true;
    frameRectChanged_ = true;
    return sprite_;
}

YResult HVGLVideoLayer::pushSample(YMediaSample* sample, YIntRect rect)
{
    if (!sample) return kYResultFail;
    std::unique_lock<YMutexInline> guard(mutex_);
    if (YGLRenderManager* manager = renderManager_) {
        // The manager's mutex comes first.
        guard.unlock();
        // createSprite waits for mutex_ while it holds the manager's mutex, so waiting for the
        // manager with mutex_ held could deadlock.
        std::lock_guard<YMutexInline> scene(manager->mutex());
        guard.lock();
        setContentRect(rect);
        // The picture the drawing thread has not taken yet is replaced, not queued behind.
        manager->cancelTransactions(sprite_.get(), YGLVideoSprite::kSampleKey);
        sprite_->setSample(sample);
        latest_ = sample;
        hasSample_ = true;
        return kYResultOK;
    }
    // Refused before anything is changed, so latestSample and the content rectangle still belong
    // to the twentieth sample.
    if (pending_.size() >= kMaximumPendingSamples) {
        YLog(kHVGLVideoLayerTag, this, kYLogLevelDebug, "sample queue is more than 20 samples, FAILING!");
        return kYResultFail;
    }
    pending_.emplace_back(sample);
    latest_ = sample;
    setContentRect(rect);
    hasSample_ = true;
    return kYResultOK;
}

size_t HVGLVideoLayer::pendingSampleCount() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return pending_.size();
}

YSmartPtr<YMediaSample> HVGLVideoLayer::latestSample() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return latest_;
}

bool HVGLVideoLayer::hasContent()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return hasSample_;
}

bool HVGLVideoLayer::needsUpdate()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return contentRectChanged_ || frameRectChanged_;
}

// Kept apart from updateForFrame so that HVGLVideoAlphaLayer can run it inside a lock it already
// holds.
void HVGLVideoLayer::updateVideo(uint32_t* flags)
{
    HVGLLayer::updateForFrame(flags);
    // Without a sprite contentRectChanged_ stays set, and the rectangle waits.
    if (!sprite_) return;
    applyFrameRectTo(sprite_.get());
    if (contentRectChanged_) {
        sprite_->setVideoRectDirect(contentRect_);
        contentRectChanged_ = false;
    }
}

void HVGLVideoLayer::updateForFrame(uint32_t* flags)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    updateVideo(flags);
}

void HVGLVideoLayer::setAlphaMode(bool alpha)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    // Needs the sprite: createSprite starts it with the plane off, so the mode is set after that
    // call.
    if (sprite_) sprite_->setAlphaPlaneDirect(alpha);
}

void HVGLVideoLayer::reloadResources()
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (sprite_) sprite_->contextWasReset();
}
