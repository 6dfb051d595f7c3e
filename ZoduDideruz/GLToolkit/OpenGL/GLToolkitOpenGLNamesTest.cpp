#include "Tests/Support/NamesTest.h"

#include "ZoduDideruz/GLToolkit/YGLFrameBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLShaderCreator.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLVideoSprite.h"

#include <gtest/gtest.h>

// Mesa keeps allocations for the life of the process (its screens, compiled state
// and the like); they are the driver's, not leaks of this program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libEGL_mesa.so\n"
           "leak:libgallium\n"
           "leak:swrast_dri.so\n"
           "leak:libglapi.so\n"
           // fontconfig keeps the configuration it parsed for the life of the process.
           "leak:libfontconfig.so\n";
}

TEST(GLToolkitOpenGLNames, EveryAbstractNameFindsTheOpenGLClass)
{
    const YClassName names[] = {YGLStateManager::kClassName, YGLTexture::kClassName, YGLProgram::kClassName,
                                YGLVertexBuffer::kClassName, YGLFrameBuffer::kClassName,
                                YGLShaderCreator::kClassName, YGLVideoSprite::kClassName};
    halvane::test::expectNamesFindImplementations(names, halvane::test::Obtained::Created);
}
