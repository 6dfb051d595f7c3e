#pragma once
// The graphics back end's state manager, as far as the render manager calls it: a frame is
// bracketed by beginRendering (0 on success) and endRendering, and a stopping manager asks it to
// clean up. The back ends derive from it and add the rest (textures, buffers, programs, states).

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YGLStateManager : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    virtual int32_t beginRendering() = 0;
    virtual void endRendering(bool waitUntilDone) = 0;
    virtual int32_t cleanup() = 0;

protected:
    YGLStateManager() = default;
};
