#pragma once
// Fills a render manager's shader repository with the effects of one graphics interface. Each
// back end (and the viewer) registers its creators in the class factory under this name.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YGLShaderRepo;

class YGLShaderCreator : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    virtual void createShaders(YGLShaderRepo* repo) = 0;
    virtual int32_t graphicsAPI() const = 0;

protected:
    YGLShaderCreator() = default;
};
