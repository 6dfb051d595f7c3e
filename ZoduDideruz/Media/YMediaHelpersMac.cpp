/*
 * Gets the picture back from a sample whose buffer is a YMediaSampleBufferIOSurface; a null sample
 * or another buffer class gives null.
 */
#include "ZoduDideruz/Media/YMediaHelpersMac.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBufferIOSurface.h"
#include "ZoduDideruz/Media/YPixelBuffer.h"

YSmartPtr<YPixelBuffer> YMediaHelpersMac::pixelBufferFromSample(const YMediaSample* sample)
{
    auto* buffer = sample ? YCastPtr<YMediaSampleBufferIOSurface>(sample->buffer()) : nullptr;
    if (!buffer) return nullptr;
    return YSmartPtr<YPixelBuffer>(buffer->surface());
}
