/*
 * Hands the toolkit's abstract class names to a shared helper, which expects each one to find an
 * implementation.
 */
#include "Tests/Support/GraphicsLeakSuppressions.h"
#include "Tests/Support/NamesTest.h"

#include "ZoduDideruz/GLToolkit/YGLFrameBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLShaderCreator.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLVideoSprite.h"

#include <gtest/gtest.h>

TEST(GLToolkitOpenGLNames, EveryAbstractNameFindsTheOpenGLClass)
{
    // The list is kept by hand: a new abstract class is covered only once its kClassName is added
    // here, beside its registerClass call in halvaneRegisterGLToolkitOpenGL.
    const YClassName names[] = {YGLStateManager::kClassName, YGLTexture::kClassName, YGLProgram::kClassName,
                                YGLVertexBuffer::kClassName, YGLFrameBuffer::kClassName,
                                YGLShaderCreator::kClassName, YGLVideoSprite::kClassName};
    halvane::test::expectNamesFindImplementations(names, halvane::test::Obtained::Created);
}
