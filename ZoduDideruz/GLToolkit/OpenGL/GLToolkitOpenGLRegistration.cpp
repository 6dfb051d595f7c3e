// Registers the OpenGL back end's classes under their abstract names.
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLFrameBuffer.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLProgram.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLShadersCreator.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLStateManager.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLTexture.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLVertexBuffer.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLYUVVideoSprite.h"

// Each concrete class is registered by its own explicit call, so a new back-end class needs a line
// here as well as its header above. Without that line this function leaves the class unregistered,
// even though it compiles and links.
void halvaneRegisterGLToolkitOpenGL()
{
    YGLOpenGLStateManager::registerClass();
    YGLOpenGLTexture::registerClass();
    YGLOpenGLProgram::registerClass();
    YGLOpenGLVertexBuffer::registerClass();
    YGLOpenGLFrameBuffer::registerClass();
    YGLOpenGLShadersCreator::registerClass();
    YGLYUVVideoSprite::registerClass();
}
