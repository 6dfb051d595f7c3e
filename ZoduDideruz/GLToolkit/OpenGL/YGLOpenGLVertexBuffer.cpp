/*
 * Holds a model's vertices and optional indices in up to two OpenGL buffers and draws from them.
 * init creates the buffers and records the settings and counts, which the update methods use as
 * bounds and reload as a condition. To draw, the caller binds the buffers, connects the layout to
 * an effect's program and then calls draw, which binds nothing itself. A buffer name of 0 means
 * that part is absent, and without indices the vertices are drawn in order.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLVertexBuffer.h"

#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLEffect.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <epoxy/gl.h>

#include <algorithm>

const YClassName YGLOpenGLVertexBuffer::kClassName = "YGLOpenGLVertexBuffer";

namespace {

GLenum primitive(YGLPolygonType type)
{
    // The order is not that of OpenGL's own constants, where the strip comes before the fan, so
    // the type can't be cast directly. Type 4 gives GL_TRIANGLES, while 0, 7 and other values
    // outside 1 to 6 give points.
    static const GLenum kPrimitives[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP, GL_TRIANGLES,
                                         GL_TRIANGLE_FAN, GL_TRIANGLE_STRIP};
    return type >= 1 && type <= 6 ? kPrimitives[type] : GL_POINTS;
}

} // namespace

void YGLOpenGLVertexBuffer::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YGLVertexBuffer::kClassName, &create, 1);
}

YObject* YGLOpenGLVertexBuffer::create() { return new YGLOpenGLVertexBuffer(); }

YSmartPtr<YGLOpenGLVertexBuffer> YGLOpenGLVertexBuffer::make()
{
    return YSmartPtr<YGLOpenGLVertexBuffer>(new YGLOpenGLVertexBuffer());
}

YGLOpenGLVertexBuffer::~YGLOpenGLVertexBuffer() { cleanup(); }

void* YGLOpenGLVertexBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLVertexBuffer::cast(name);
}

// The counts and settings stay, because reload compares against them; the zeroed names make a
// second call do nothing.
void YGLOpenGLVertexBuffer::cleanup()
{
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    vertexBuffer_ = indexBuffer_ = 0;
}

YResult YGLOpenGLVertexBuffer::init(const YGLModelSettings* settings, const float* vertices, uint32_t floatCount,
                                    const uint32_t* indices, uint32_t indexCount)
{
    cleanup();
    // Only the pointer is kept, so the settings must outlive their use in connectToEffect and
    // reload. Null settings are accepted and make both buffers static.
    settings_ = settings;
    floatCount_ = floatCount;
    indexCount_ = indexCount;
    bool dynamicVertices = settings && settings->dynamicVertices;
    bool dynamicIndices = settings && settings->dynamicIndices;
    if (vertices) {
        glGenBuffers(1, &vertexBuffer_);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floatCount) * 4, vertices,
                     dynamicVertices ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    }
    if (indices) {
        glGenBuffers(1, &indexBuffer_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount) * 4, indices,
                     dynamicIndices ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    }
    return kYResultOK;
}

void YGLOpenGLVertexBuffer::bind()
{
    bindVertices();
    bindIndices();
}

void YGLOpenGLVertexBuffer::bindVertices() { glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_); }

void YGLOpenGLVertexBuffer::bindIndices() { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_); }

void YGLOpenGLVertexBuffer::draw(YGLPolygonType type) { draw(type, indexCount_); }

void YGLOpenGLVertexBuffer::draw(YGLPolygonType type, uint32_t count)
{
    // With an index buffer the null pointer is an offset of 0 into the bound element buffer, so
    // bindIndices must have run before.
    if (indexBuffer_)
        glDrawElements(primitive(type), GLsizei(count), GL_UNSIGNED_INT, nullptr);
    else
        glDrawArrays(primitive(type), 0, GLsizei(count));
}

void YGLOpenGLVertexBuffer::draw(YGLPolygonType type, uint32_t count, uint32_t first)
{
    if (!indexBuffer_) return draw(type, count);
    glDrawElements(primitive(type), GLsizei(count), GL_UNSIGNED_INT, reinterpret_cast<const void*>(uintptr_t(first)));
}

void YGLOpenGLVertexBuffer::connectToEffect(YGLEffect* effect, uint32_t firstFloat)
{
    YGLOpenGLProgram* program = effect ? YCastPtr<YGLOpenGLProgram>(effect->program()) : nullptr;
    if (!program || !settings_) return;
    // The program's location table has three sets; a layout that claims more binds only those.
    int sets = std::min<int>(settings_->attributeSets, YGLOpenGLProgram::kSetCount);
    // The offset counts floats and is multiplied by 4 for bytes. With component counts of 3 and 2,
    // a padding of 1 and firstFloat 0, the first set's attributes start at bytes 0 and 12, and the
    // second set's at 24 and 36.
    uint32_t offset = firstFloat;
    for (int set = 0; set < sets; ++set) {
        for (int kind = 0; kind < YGLModelSettings::kKindCount; ++kind) {
            int32_t components = settings_->componentCounts[kind];
            if (components == 0) continue;
            program->bindAttribute(kind, set, components, settings_->stride(), offset * 4);
            offset += uint32_t(components);
        }
        offset += uint32_t(settings_->setPadding);
    }
}

void YGLOpenGLVertexBuffer::updateVertices(const float* floats, uint32_t first, uint32_t count)
{
    // The sum is taken in 64 bits because first 4294967295 plus count 2 would wrap to 1 in 32 bits
    // and pass. A range beyond the count given to init is ignored without a report.
    if (!vertexBuffer_ || !floats || uint64_t(first) + count > floatCount_) return;
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first) * 4, GLsizeiptr(count) * 4, floats);
}

void YGLOpenGLVertexBuffer::updateIndices(const uint32_t* indices, uint32_t first, uint32_t count)
{
    if (!indexBuffer_ || !indices || uint64_t(first) + count > indexCount_) return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(first) * 4, GLsizeiptr(count) * 4, indices);
}

YResult YGLOpenGLVertexBuffer::reload(const float* vertices, uint32_t floatCount, const uint32_t* indices,
                                      uint32_t indexCount)
{
    // The counts must equal those of the last init. The check comes before the names are cleared,
    // so a refused reload changes nothing; after it, the zeroed names keep init's cleanup from
    // deleting buffers with the same numbers in the new context.
    if (!settings_ || floatCount != floatCount_ || indexCount != indexCount_) return kYResultFail;
    // The old names belong to a context that is gone.
    vertexBuffer_ = indexBuffer_ = 0;
    return init(settings_, vertices, floatCount, indices, indexCount);
}
