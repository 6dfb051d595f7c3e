/*
 * Deletes one texture name in its destructor, so the last reference must go while the context is
 * current; 0 is skipped.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLYUVVideoTextureDestroyer.h"

#include <epoxy/gl.h>

const YClassName YGLYUVVideoTextureDestroyer::kClassName = "YGLYUVVideoTextureDestroyer";

YGLYUVVideoTextureDestroyer::~YGLYUVVideoTextureDestroyer()
{
    if (name_) glDeleteTextures(1, &name_);
}

void* YGLYUVVideoTextureDestroyer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
