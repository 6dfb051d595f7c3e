#pragma once
// Holds an OpenGL texture name until it dies, then deletes it: what a video sprite hands the
// render manager when it leaves a mode, so the name goes on the drawing thread with the context
// current.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YGLYUVVideoTextureDestroyer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YGLYUVVideoTextureDestroyer(uint32_t name) : name_(name) {}
    ~YGLYUVVideoTextureDestroyer() override;
    void* cast(YClassName name) const override;
    uint32_t textureName() const { return name_; }

private:
    uint32_t name_;
};
