/*
 * Vertex and fragment source is compiled and linked into one OpenGL program, and the attribute
 * locations are looked up once after linking and kept in a table. Drawing then goes through
 * activate, bindAttribute and the uniform setters, and ends with deactivate. OpenGL applies
 * uniform values to the program in use, so the setters rely on activate having run. A new build
 * replaces the program, after which uniform locations fetched earlier have to be fetched again.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLProgram.h"

#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLTexture.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <vector>

const YClassName YGLOpenGLProgram::kClassName = "YGLOpenGLProgram";

namespace {

constexpr const char* kYGLOpenGLProgramTag = "GLProgram";

// Indexed by attribute kind, so the order has to match the numbering in YGLModelSettings.
const char* const kAttributeNames[YGLModelSettings::kKindCount] = {
    "a_vertex", "a_normal", "a_texCoord", "a_globalCoord", "a_globalTexCoord", "a_diffuse",
    "a_specular", "a_ambient", "a_borderDiffuse", "a_borderSpecular", "a_borderAmbient"};

// The information log of a shader or program, when it holds more than an empty line.
template <class Length, class Read> std::string infoLog(uint32_t object, Length length, Read read)
{
    GLint size = 0;
    length(object, GL_INFO_LOG_LENGTH, &size);
    // OpenGL counts the terminating zero in this length, so 1 means an empty log.
    if (size <= 1) return {};
    std::vector<char> text(size_t(size) + 1, 0);
    read(object, size, nullptr, text.data());
    return text.data();
}

} // namespace

void YGLOpenGLProgram::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YGLProgram::kClassName, &create, 1);
}

YObject* YGLOpenGLProgram::create() { return new YGLOpenGLProgram(); }

YSmartPtr<YGLOpenGLProgram> YGLOpenGLProgram::make() { return YSmartPtr<YGLOpenGLProgram>(new YGLOpenGLProgram()); }

YGLOpenGLProgram::YGLOpenGLProgram()
{
    // 0 is a valid attribute location, so entries without an attribute hold -1, the value
    // glGetAttribLocation gives for an unknown name.
    for (auto& kind : locations_)
        for (int32_t& location : kind) location = -1;
}

YGLOpenGLProgram::~YGLOpenGLProgram() { cleanup(); }

void* YGLOpenGLProgram::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLProgram::cast(name);
}

void YGLOpenGLProgram::cleanup()
{
    if (program_) glDeleteProgram(program_);
    program_ = 0;
    for (auto& kind : locations_)
        for (int32_t& location : kind) location = -1;
}

// The shader is returned even when compiling fails, and the caller has to delete it. ok is only
// ever set to false, so one flag can serve several calls.
uint32_t YGLOpenGLProgram::compile(uint32_t stage, const YString* source, bool* ok)
{
    uint32_t shader = glCreateShader(stage);
    const char* text = source ? source->UTF8String() : "";
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        *ok = false;
        std::string log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        YLog(kYGLOpenGLProgramTag, this, kYLogLevelWarn, "%s shader does not compile: %s",
             stage == GL_VERTEX_SHADER ? "Vertex" : "Fragment", log.c_str());
    }
    return shader;
}

YResult YGLOpenGLProgram::initWithVertexAndFragmentCode(const YString* vertex, const YString* fragment)
{
    // The old program goes first, so after a null argument or a failed build the object holds no
    // program at all.
    cleanup();
    if (!vertex || !fragment) return kYResultInvalidArguments;
    bool ok = true;
    uint32_t vertexShader = compile(GL_VERTEX_SHADER, vertex, &ok);
    // A failed vertex shader skips the fragment stage; 0 then marks that there is no second shader
    // to delete.
    uint32_t fragmentShader = ok ? compile(GL_FRAGMENT_SHADER, fragment, &ok) : 0;
    if (ok) {
        program_ = glCreateProgram();
        glAttachShader(program_, vertexShader);
        glAttachShader(program_, fragmentShader);
        glLinkProgram(program_);
        GLint status = GL_FALSE;
        glGetProgramiv(program_, GL_LINK_STATUS, &status);
        if (status != GL_TRUE) {
            ok = false;
            std::string log = infoLog(program_, glGetProgramiv, glGetProgramInfoLog);
            YLog(kYGLOpenGLProgramTag, this, kYLogLevelWarn, "Program does not link: %s", log.c_str());
        }
    }
    // Deleting an attached shader only flags it; OpenGL frees it once the program that holds it is
    // deleted. After a failed compile nothing is attached and it goes at once.
    glDeleteShader(vertexShader);
    if (fragmentShader) glDeleteShader(fragmentShader);
    if (!ok) {
        cleanup();
        return kYResultFail;
    }
    locateAttributes();
    return kYResultOK;
}

YResult YGLOpenGLProgram::reloadWithVertexAndFragmentCode(const YString* vertex, const YString* fragment)
{
    return initWithVertexAndFragmentCode(vertex, fragment);
}

void YGLOpenGLProgram::locateAttributes()
{
    for (int kind = 0; kind < YGLModelSettings::kKindCount; ++kind)
        for (int set = 0; set < kSetCount; ++set) {
            char name[40];
            std::snprintf(name, sizeof name, "%s_%d", kAttributeNames[kind], set);
            // Set 0 tries the plain name first and then the numbered one, such as a_texCoord and
            // then a_texCoord_0. Higher sets have only the numbered form, so set 1 looks for
            // a_texCoord_1.
            int32_t location = set == 0 ? glGetAttribLocation(program_, kAttributeNames[kind]) : -1;
            if (location < 0) location = glGetAttribLocation(program_, name);
            locations_[kind][set] = location;
        }
}

int32_t YGLOpenGLProgram::attributeLocation(int kind, int set) const
{
    if (kind < 0 || kind >= YGLModelSettings::kKindCount || set < 0 || set >= kSetCount) return -1;
    return locations_[kind][set];
}

// Returns false when the kind or set is out of range or the shader has no such attribute, so the
// caller can skip that data. The vertex buffer has to be bound beforehand, since OpenGL records
// the current one with the pointer.
bool YGLOpenGLProgram::bindAttribute(int kind, int set, int32_t components, int32_t strideFloats,
                                     uint32_t byteOffset)
{
    int32_t location = attributeLocation(kind, set);
    if (location < 0) return false;
    if (uint32_t(location) > highestAttribute_) highestAttribute_ = uint32_t(location);
    glEnableVertexAttribArray(GLuint(location));
    // The stride comes in floats and the offset in bytes: a stride of 8 becomes 32 bytes, and data
    // behind three floats starts at offset 12. The offset travels as a pointer because the OpenGL
    // call is declared that way.
    glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, strideFloats * 4,
                          reinterpret_cast<const void*>(uintptr_t(byteOffset)));
    return true;
}

void YGLOpenGLProgram::activate() { glUseProgram(program_); }

void YGLOpenGLProgram::deactivate()
{
    // highestAttribute_ is the largest location bindAttribute has enabled, so this range covers
    // them all; disabling an array that is already off does no harm.
    for (uint32_t i = 0; i <= highestAttribute_; ++i) glDisableVertexAttribArray(i);
    glUseProgram(0);
}

YGLUniform YGLOpenGLProgram::uniformLocation(const char* name) const
{
    YGLUniform uniform;
    if (program_ && name) uniform.location = glGetUniformLocation(program_, name);
    return uniform;
}

// OpenGL silently ignores a location of -1, so the setters need no check for uniforms the shader
// lacks. GL_FALSE means the matrix is read in column order.
void YGLOpenGLProgram::setUniformMatrix4fv(const YGLUniform& uniform, const float* matrix)
{
    glUniformMatrix4fv(uniform.location, 1, GL_FALSE, matrix);
}

void YGLOpenGLProgram::setUniformMatrix3fv(const YGLUniform& uniform, const float* matrix)
{
    glUniformMatrix3fv(uniform.location, 1, GL_FALSE, matrix);
}

void YGLOpenGLProgram::setUniform4fv(const YGLUniform& uniform, const float* vector, int32_t count)
{
    glUniform4fv(uniform.location, count, vector);
}

void YGLOpenGLProgram::setUniform2fv(const YGLUniform& uniform, const float* vector, int32_t count)
{
    glUniform2fv(uniform.location, count, vector);
}

void YGLOpenGLProgram::setUniform1i(const YGLUniform& uniform, int32_t value) { glUniform1i(uniform.location, value); }

void YGLOpenGLProgram::setUniform1f(const YGLUniform& uniform, float value) { glUniform1f(uniform.location, value); }

void YGLOpenGLProgram::setUniform1fv(const YGLUniform& uniform, const float* values, int32_t count)
{
    glUniform1fv(uniform.location, count, values);
}

YResult YGLOpenGLProgram::setTexture(const YGLUniform& uniform, YGLTexture* texture, uint32_t unit)
{
    YGLOpenGLTexture* glTexture = YCastPtr<YGLOpenGLTexture>(texture);
    // Units 0 to 3 are accepted. A missing uniform is refused here, before any texture binding
    // changes.
    if (uniform.location < 0 || unit > 3 || !glTexture) return kYResultInvalidArguments;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(glTexture->target(), glTexture->name());
    // The sampler takes the unit's index, not the texture's name: for unit 2 the texture is bound
    // at GL_TEXTURE0 + 2 and the uniform is set to 2. That unit stays active afterwards.
    glUniform1i(uniform.location, GLint(unit));
    return kYResultOK;
}
