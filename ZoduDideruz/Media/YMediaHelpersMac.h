#pragma once
// The shared-surface helper of the platform media code.

#include "RizuDuvadudova/YObject.h"

class YMediaSample;
class YPixelBuffer;

class YMediaHelpersMac {
public:
    // For a sample over a shared surface, a pixel buffer over the same surface, owned by the
    // caller; null for other samples.
    static YSmartPtr<YPixelBuffer> pixelBufferFromSample(const YMediaSample* sample);

    YMediaHelpersMac() = delete;
};
