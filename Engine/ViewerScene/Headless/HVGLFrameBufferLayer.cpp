/*
 * Holds a framebuffer and reports its size, using the recursive mutex inherited from HVGLLayer,
 * which lock and unlock open to callers.
 */
#include "Engine/ViewerScene/Headless/HVGLFrameBufferLayer.h"

#include <mutex>

const YClassName HVGLFrameBufferLayer::kClassName = "HVGLFrameBufferLayer";

YSmartPtr<HVGLFrameBufferLayer> HVGLFrameBufferLayer::create(RFBFramebuffer* framebuffer)
{
    return YMake<HVGLFrameBufferLayer>(framebuffer);
}

HVGLFrameBufferLayer::HVGLFrameBufferLayer(RFBFramebuffer* framebuffer) : m_framebuffer(framebuffer) {}

void* HVGLFrameBufferLayer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = HVGLLayer::cast(name)) return found;
    // The interface is a second base with its own place in the object, so these names need a
    // pointer converted to that base; self() would give the wrong address.
    if (name == MObject::kClassName || name == MHVPFrameBufferLayer::kClassName)
        return const_cast<MHVPFrameBufferLayer*>(static_cast<const MHVPFrameBufferLayer*>(this));
    return nullptr;
}

YSmartPtr<RFBFramebuffer> HVGLFrameBufferLayer::framebuffer() const
{
    std::lock_guard<YMutexInline> guard(m_mutex);
    return m_framebuffer;
}

void HVGLFrameBufferLayer::lock()
{
    m_mutex.lock();
}

void HVGLFrameBufferLayer::unlock()
{
    m_mutex.unlock();
}

YIntSize HVGLFrameBufferLayer::size() const
{
    // The local reference keeps the framebuffer alive after the mutex is released. Without a
    // framebuffer the size is empty.
    YSmartPtr<RFBFramebuffer> shown = framebuffer();
    return shown ? shown->size() : YIntSize{};
}
