/*
 * Keeps both rectangles under one mutex, so a reader on another thread never sees a half-written
 * one.
 */
#include "Engine/ViewerScene/Headless/HVGLLayer.h"

#include <mutex>

const YClassName HVGLLayer::kClassName = "HVGLLayer";

void* HVGLLayer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVPLayer::cast(name);
}

YIntRect HVGLLayer::contentRect() const
{
    // The mutex is recursive, so a caller that already holds the layer's lock can still read here.
    std::lock_guard<YMutexInline> guard(m_mutex);
    return m_contentRect;
}

void HVGLLayer::setContentRect(YIntRect rect)
{
    std::lock_guard<YMutexInline> guard(m_mutex);
    m_contentRect = rect;
}

YIntRect HVGLLayer::frameRect() const
{
    std::lock_guard<YMutexInline> guard(m_mutex);
    return m_frameRect;
}

void HVGLLayer::setFrameRect(YIntRect rect)
{
    std::lock_guard<YMutexInline> guard(m_mutex);
    m_frameRect = rect;
}

void HVGLLayer::addChangedRect(YIntRect) {}
