/*
 * Builds a shader program from the effect's code when attach is first given a state manager, then
 * caches the locations of the known uniforms so that setting one needs no lookup by name. Setters
 * for those uniforms send nothing and answer false when there is no program or the program lacks
 * the uniform. Cached locations are valid only for the program they were read from, so attach,
 * onResetContext and reloadProgram read them again after a successful build. buildFailed_ keeps
 * attach from repeating a failed build until a context reset clears it.
 */
#include "ZoduDideruz/GLToolkit/YGLEffect.h"

#include "ZoduDideruz/GLToolkit/YGLEffectTypedSourceCode.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include "RizuDuvadudova/YMutableDictionary.h"

#include <cstdio>
#include <string>

const YClassName YGLEffect::kClassName = "YGLEffect";

namespace {

// The position in this list is the Uniform value, because uniforms_[which] holds the location of
// the name at the same index. Reordering only one of the two would send values to the wrong
// uniform.
const char* const kUniformNames[YGLEffect::kUniformCount] = {
    "u_mvpMatrix", "u_mvMatrix", "u_mMatrix", "u_pMatrix", "u_nMatrix", "u_mnMatrix", "u_color",
    "u_borderColor", "u_borderThickness", "u_colorTransition", "u_highlightColor", "u_shiftTransition", "u_shift",
    "u_alpha", "u_pixelSize", "u_time", "u_index", "u_width", "u_polygonOffset"};

// GLSL ES words desktop OpenGL does not take, each replaced by one space, in this order.
const char* const kPrecisionWords[] = {" lowp ", " highp ", " mediump ", "precision int;", "precision float;"};

void replaceAll(std::string& text, const std::string& word)
{
    // The search resumes after the inserted space, so each round moves forward and the loop ends.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        text.replace(at, word.size(), " ");
}

// The inverse transpose of the upper-left 3 x 3 block of a column-major 4 x 4 matrix.
void normalMatrix(const float* m, float* out)
{
    float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    float cofactors[9] = {e * i - f * h, -(d * i - f * g), d * h - e * g, -(b * i - c * h), a * i - c * g,
                          -(a * h - b * g), b * f - c * e, -(a * f - c * d), a * e - b * d};
    // Normals need this matrix to stay perpendicular to a surface that is scaled unevenly.
    // Example: a scale of (2, 1, 1) has the diagonal cofactors 1, 2, 2 and det 2, which gives the
    // diagonal 0.5, 1, 1. A singular matrix gives nine zeros instead of a division by zero.
    float det = a * cofactors[0] + b * cofactors[1] + c * cofactors[2];
    // (A^-1)^T = cofactor matrix / det; stored column-major with rows of A as above.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[column * 3 + row] = det == 0 ? 0 : cofactors[row * 3 + column] / det;
}

} // namespace

YSmartPtr<YGLEffect> YGLEffect::create(int32_t key, YGLEffectCode* code)
{
    YSmartPtr<YGLEffect> effect(new YGLEffect());
    effect->setKey(key);
    effect->code_ = code;
    return effect;
}

YSmartPtr<YGLEffect> YGLEffect::createWithKey(int32_t key) { return create(key, nullptr); }

YGLEffect::~YGLEffect()
{
    // Undoes the registration made in attach; an effect that was never attached has none.
    if (registeredWith_) registeredWith_->unregisterEffect(this);
}

void* YGLEffect::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YGLEffect::desktopSource(const YGLEffectCode* code, const YString* text)
{
    const YGLEffectStringBasedCode* strings = YCastPtr<YGLEffectStringBasedCode>(code);
    YSmartPtr<YString> withDefines = strings ? strings->sourceWithDefines(text) : YSmartPtr<YString>();
    // Null for code that is not string based, or when no text comes back.
    if (!withDefines) return nullptr;
    std::string source = withDefines->UTF8String();
    // The defines are already part of the text, so precision words they bring in are replaced as
    // well.
    for (const char* word : kPrecisionWords) replaceAll(source, word);
    return YString::stringWithUTF8String(source.c_str());
}

void YGLEffect::replaceProgram(YGLProgram* program)
{
    // The previous program's objects go now, not whenever the context ends.
    if (program_ && program_.get() != program) program_->cleanup();
    program_ = program;
}

// Early exits for unsuitable code, a missing manager or another graphics interface leave program_
// and buildFailed_ as they are, so a later attach may try again. Only source that the program
// rejects clears program_ and sets the flag.
bool YGLEffect::buildProgram(YGLStateManager* manager)
{
    if (!code_ || !code_->isSupported() || !manager) return false;
    // Only the OpenGL back end exists on this platform: the code kinds of the other interfaces
    // (effect text, byte code, function names) build nothing.
    if (manager->graphicsAPI() != 0) return false;
    const YGLEffectTypedSourceCode* source = YCastPtr<YGLEffectTypedSourceCode>(code_.get());
    if (!source || !source->isComplete()) return false;
    YSmartPtr<YGLProgram> program = manager->createProgram();
    if (!program) return false;
    program->attach(manager);
    YSmartPtr<YString> vertex = desktopSource(source, source->vertexSource());
    YSmartPtr<YString> fragment = desktopSource(source, source->fragmentSource());
    if (program->initWithVertexAndFragmentCode(vertex.get(), fragment.get()) != kYResultOK) {
        // The program logged why; keeping it would draw nothing, and building it again each
        // frame would log again.
        program->cleanup();
        replaceProgram(nullptr);
        buildFailed_ = true;
        return false;
    }
    buildFailed_ = false;
    replaceProgram(program.get());
    return true;
}

bool YGLEffect::attach(YGLStateManager* manager)
{
    // Cheap to call repeatedly: with a program in place nothing more happens, and after a failed
    // build it answers false without compiling again.
    if (program_) return true;
    if (!manager || buildFailed_ || !buildProgram(manager)) return false;
    // Registers once only; a later build keeps the first registration, which is the one the
    // destructor removes.
    if (!registeredWith_) {
        registeredWith_ = manager;
        manager->registerEffect(this);
    }
    locateUniforms();
    return true;
}

void YGLEffect::locateUniforms()
{
    if (!program_) return;
    for (int i = 0; i < kUniformCount; ++i) uniforms_[i] = program_->uniformLocation(kUniformNames[i]);
    for (int i = 0; i < kMapCount; ++i) {
        // Room for the six characters of the prefix, up to nine digits and the terminator.
        char name[16];
        std::snprintf(name, sizeof name, "u_map_%d", i);
        maps_[i] = program_->uniformLocation(name);
    }
}

// The result has the same key but no program, so it builds its own on its first attach. It works
// on a copy of the code, so that setting defines there does not change this effect.
YSmartPtr<YGLEffect> YGLEffect::effectWithDefines(YDictionary* defines) const
{
    YSmartPtr<YGLEffect> effect = createWithKey(key_);
    if (!code_) return effect;
    YSmartPtr<YGLEffectCode> copy = YCast<YGLEffectCode>(code_->copy().get());
    if (YGLEffectStringBasedCode* strings = YCastPtr<YGLEffectStringBasedCode>(copy.get())) {
        if (strings->defines()) {
            // Merges into a new dictionary, so the one that came with the copied code stays
            // unchanged even if code_ shares it.
            YSmartPtr<YMutableDictionary> merged = YMutableDictionary::dictionaryWithDictionary(strings->defines());
            merged->addEntriesFromDictionary(defines);
            strings->setDefines(merged.get());
        } else {
            strings->setDefines(defines);
        }
    }
    effect->code_ = copy;
    return effect;
}

// --- Uniforms.

bool YGLEffect::setMatrix4(Uniform which, const float* m)
{
    if (!program_ || !uniforms_[which].isPresent()) return false;
    program_->setUniformMatrix4fv(uniforms_[which], m);
    return true;
}

bool YGLEffect::setMatrix3(Uniform which, const float* m)
{
    if (!program_ || !uniforms_[which].isPresent()) return false;
    program_->setUniformMatrix3fv(uniforms_[which], m);
    return true;
}

bool YGLEffect::setVector4(Uniform which, const float* v)
{
    if (!program_ || !uniforms_[which].isPresent()) return false;
    program_->setUniform4fv(uniforms_[which], v);
    return true;
}

bool YGLEffect::setFloat(Uniform which, float v)
{
    if (!program_ || !uniforms_[which].isPresent()) return false;
    program_->setUniform1f(uniforms_[which], v);
    return true;
}

bool YGLEffect::setPixelSize(const float* v)
{
    if (!program_ || !uniforms_[kPixelSize].isPresent()) return false;
    program_->setUniform2fv(uniforms_[kPixelSize], v);
    return true;
}

bool YGLEffect::setMatrixAndNormal(Uniform matrix, Uniform normal, const float* m)
{
    bool sent = setMatrix4(matrix, m);
    float n[9];
    normalMatrix(m, n);
    // setMatrix3 stands to the left of || so that it runs even when the first matrix was sent;
    // with the operands swapped the normal matrix would be skipped. The answer is true if at least
    // one of the two was sent.
    return setMatrix3(normal, n) || sent;
}

bool YGLEffect::setMapTexture(YGLTexture* texture, uint32_t index)
{
    // The index is unsigned, so one comparison covers the whole range, and it comes before maps_
    // is read.
    if (!program_ || index >= kMapCount || !maps_[index].isPresent()) return false;
    return program_->setTexture(maps_[index], texture, index) == kYResultOK;
}

void YGLEffect::setFloatUniform(const YGLUniform& uniform, float value)
{
    // For uniforms outside the fixed table, whose location the caller supplies.
    if (program_ && uniform.isPresent()) program_->setUniform1f(uniform, value);
}

// --- Context events.

void YGLEffect::cleanup()
{
    if (program_) program_->cleanup();
}

int32_t YGLEffect::onLostContext()
{
    YGLStateManager* manager = program_ ? program_->stateManager() : nullptr;
    if (!manager) return kYResultFail;
    int32_t api = manager->graphicsAPI();
    if (api == 1 || api == 2) return program_->onLostContext();
    if (api != 0 && api != 3) return kYResultFail;
    // Only the program's objects go; program_ itself stays, because onResetContext reaches the
    // state manager through it.
    program_->cleanup();
    return kYResultOK;
}

int32_t YGLEffect::onResetContext()
{
    // Held by a smart pointer because buildProgram replaces program_, the object through which the
    // manager was found.
    YSmartPtr<YGLStateManager> manager = program_ ? program_->stateManager() : nullptr;
    if (!manager) return kYResultFail;
    int32_t api = manager->graphicsAPI();
    if (api == 1 || api == 2) return program_->onResetContext();
    if (api != 0 && api != 3) return kYResultFail;
    // Gives attach another chance after a reset, even if the build below exits early; a rejected
    // source sets the flag again.
    buildFailed_ = false;
    if (!buildProgram(manager.get())) return kYResultFail;
    locateUniforms();
    return kYResultOK;
}

int32_t YGLEffect::reloadProgram()
{
    YGLStateManager* manager = program_ ? program_->stateManager() : nullptr;
    if (!code_ || !code_->isComplete() || !manager || manager->graphicsAPI() != 0) return kYResultFail;
    const YGLEffectTypedSourceCode* source = YCastPtr<YGLEffectTypedSourceCode>(code_.get());
    if (!source) return kYResultFail;
    YSmartPtr<YString> vertex = desktopSource(source, source->vertexSource());
    YSmartPtr<YString> fragment = desktopSource(source, source->fragmentSource());
    // Reloads the existing program object in place, so the registration needs no change. On
    // failure the method returns before the cached locations are touched.
    YResult result = program_->reloadWithVertexAndFragmentCode(vertex.get(), fragment.get());
    if (result != kYResultOK) return result;
    locateUniforms();
    return kYResultOK;
}
