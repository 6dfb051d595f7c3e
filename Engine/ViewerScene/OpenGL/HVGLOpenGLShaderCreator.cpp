/*
 * Supplies the GLSL for the viewer scene's four OpenGL effects and hands them to a shader
 * repository. registerClass files the class in the class factory under the name YGLShaderCreator,
 * so code that knows only the abstract name can make one and call createShaders. That call joins
 * the string constants below into complete vertex and fragment sources and passes each pair
 * through addEffect with its key. The attribute and uniform names in the sources must match what
 * the callers' effects and models set.
 */
#include "Engine/ViewerScene/OpenGL/HVGLOpenGLShaderCreator.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLEffectTypedSourceCode.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <string>

const YClassName HVGLOpenGLShaderCreator::kClassName = "HVGLOpenGLShaderCreator";

namespace {

// Turns the GLSL between the parentheses into one string literal. It is variadic because commas in
// the GLSL would otherwise split it into several arguments. Line breaks inside become single
// spaces, so a # directive can't be written in such a block.
#define HV_GLSL(...) #__VA_ARGS__ "\n"

const char* const kPrecision = "precision highp float;precision lowp int;\n";

const char* const kScreenVertex = HV_GLSL(
    uniform mat4 u_mvpMatrix;
    attribute vec2 a_vertex;
    attribute vec2 a_texCoord;
    varying vec2 v_texCoord;
    void main() {
        v_texCoord = a_texCoord;
        gl_Position = u_mvpMatrix * vec4(a_vertex, 0.0, 1.0);
    });

// The picture's own alpha is replaced, not multiplied: a remote screen is opaque. The clamp
// changes no alpha in [0, 1]; it keeps the program off the fast path of the software renderer
// (llvmpipe), which gives programs that build a colour from parts of a BGRA texel with red and
// blue exchanged.
const char* const kNormalFragment = HV_GLSL(
    uniform sampler2D u_map_0;
    uniform float u_alpha;
    varying vec2 v_texCoord;
    void main() { gl_FragColor = vec4(texture2D(u_map_0, v_texCoord).rgb, clamp(u_alpha, 0.0, 1.0)); });

// Takes no u_alpha, so a layer alpha has no influence on this effect: a texel of alpha 0 comes out
// with alpha 0.
const char* const kAlphaFragment = HV_GLSL(
    uniform sampler2D u_map_0;
    varying vec2 v_texCoord;
    void main() { gl_FragColor = texture2D(u_map_0, v_texCoord); });

// Each vertex carries an offset (z, w) that only the projection moves, scaled by u_color.xy, and
// a texture-coordinate offset scaled by u_color.zw: the ring stretches around any layer size.
const char* const kShadowVertex = HV_GLSL(
    uniform mat4 u_mvpMatrix;
    uniform mat4 u_pMatrix;
    uniform vec4 u_color;
    attribute vec4 a_vertex;
    attribute vec4 a_texCoord;
    varying vec2 v_texCoord;
    void main() {
        v_texCoord = a_texCoord.xy + a_texCoord.zw * u_color.zw;
        // The offset has w 0, so the translation in u_pMatrix does not touch it; only the corner
        // itself, with w 1, is translated. With identity matrices and u_color.x 1, a corner at x
        // -1 with offset 1 lands at x 0.
        gl_Position = u_mvpMatrix * vec4(a_vertex.xy, 0.0, 1.0) +
                      u_pMatrix * vec4(a_vertex.z * u_color.x, a_vertex.w * u_color.y, 0.0, 0.0);
    });

const char* const kShadowFragment = HV_GLSL(
    uniform sampler2D u_map_0;
    uniform float u_alpha;
    varying vec2 v_texCoord;
    void main() { gl_FragColor = texture2D(u_map_0, v_texCoord) * u_alpha; });

// An ordinary literal, since each #define has to end with a real newline.
const char* const kFaceDefines = "#define RADIUS 0.485\n#define BORDER 0.015\n#define EXTENDER 0.015\n";

const char* const kFaceVertex = HV_GLSL(
    uniform mat4 u_mvpMatrix;
    attribute vec3 a_vertex;
    attribute vec2 a_texCoord;
    varying vec2 v_texCoord;
    void main() {
        v_texCoord = a_texCoord;
        gl_Position = u_mvpMatrix * vec4(a_vertex, 1.0);
    });

const char* const kFaceFragment = HV_GLSL(
    uniform sampler2D u_map_0;
    uniform float u_alpha;
    varying vec2 v_texCoord;
    void main() {
        vec2 c = v_texCoord - vec2(0.5, 0.5);
        float l = length(c);
        float a = smoothstep(RADIUS + EXTENDER, RADIUS - EXTENDER, l);
        // b climbs from 0 at radius 0.455 to 1 at 0.485 and drops back to 0 at 0.5. Doubled and
        // clamped below, it gives solid grey from about 0.47 to 0.4925.
        float b = smoothstep(RADIUS - 2.0 * BORDER, RADIUS, l) - smoothstep(RADIUS, RADIUS + BORDER, l);
        vec4 picture = vec4(texture2D(u_map_0, v_texCoord).rgb, 1.0);
        vec4 colour = mix(picture, vec4(0.498, 0.498, 0.498, 1.0), clamp(2.0 * b, 0.0, 1.0));
        gl_FragColor = colour * clamp(2.0 * a, 0.0, 1.0) * u_alpha;
    });

void addEffect(YGLShaderRepo* repo, int32_t key, const std::string& vertex, const std::string& fragment)
{
    YSmartPtr<YGLEffectTypedSourceCode> code = YGLEffectTypedSourceCode::create(vertex.c_str(), fragment.c_str());
    repo->addEffect(YGLEffect::create(key, code.get()).get());
}

} // namespace

void HVGLOpenGLShaderCreator::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YGLShaderCreator::kClassName, &create, 1);
}

YObject* HVGLOpenGLShaderCreator::create() { return new HVGLOpenGLShaderCreator(); }

void* HVGLOpenGLShaderCreator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLShaderCreator::cast(name);
}

void HVGLOpenGLShaderCreator::createShaders(YGLShaderRepo* repo)
{
    if (!repo) return;
    std::string p = kPrecision;
    addEffect(repo, kNormalEffect, p + kScreenVertex, p + kNormalFragment);
    addEffect(repo, kAlphaEffect, p + kScreenVertex, p + kAlphaFragment);
    addEffect(repo, kShadowEffect, p + kShadowVertex, p + kShadowFragment);
    // The defines go ahead of everything that uses RADIUS, BORDER and EXTENDER.
    std::string face = std::string(kFaceDefines) + p;
    addEffect(repo, kFaceEffect, face + kFaceVertex, face + kFaceFragment);
}
