/*
 * Supplies the GLSL of six standard effects and hands them to a shader repo under the keys 2 to 7.
 * The class factory knows the class as an implementation of its base; createShaders joins the
 * string pieces into a vertex and a fragment stage per effect. The two textured effects share a
 * vertex stage and a fragment header, and the two line effects share helper functions, so a change
 * to a shared piece reaches both.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLShadersCreator.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLEffectTypedSourceCode.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <string>

const YClassName YGLOpenGLShadersCreator::kClassName = "YGLOpenGLShadersCreator";

namespace {

// Turns its arguments into one string literal; it is variadic because commas in the GLSL split the
// text into several arguments. Line breaks become spaces, so text that needs its own line, such as
// a # directive, has to stay outside.
#define Y_GLSL(...) #__VA_ARGS__ "\n"

const char* const kTexturedVertex = "precision highp float;\nprecision lowp int;\n" Y_GLSL(
    attribute highp vec3 a_vertex;
    attribute highp vec2 a_texCoord;
    uniform mat4 u_mvpMatrix;
    varying vec2 v_texCoord;
    void main() {
        v_texCoord = a_texCoord;
        gl_Position = u_mvpMatrix * vec4(a_vertex, 1.0);
    });

const char* const kTexturedHeader = "precision mediump float;\nprecision lowp int;\n" Y_GLSL(
    uniform sampler2D u_map_0;
    uniform float u_alpha;
    varying vec2 v_texCoord;);

// The clamp changes no product of alphas in [0, 1]; it keeps the program off the fast path of
// the software renderer (llvmpipe), which gives programs that build a colour from parts of a
// BGRA texel with red and blue exchanged.
const char* const kAlphaScaledBody = Y_GLSL(void main() {
    vec4 c = texture2D(u_map_0, v_texCoord);
    c.a = clamp(c.a * u_alpha, 0.0, 1.0);
    gl_FragColor = c;
});

// The colour already carries its alpha, so all four components fade together: (1, 0.25, 0.5, 1) at
// 0.5 gives (0.5, 0.125, 0.25, 0.5).
const char* const kPremultipliedBody = Y_GLSL(void main() { gl_FragColor = texture2D(u_map_0, v_texCoord) * u_alpha; });

const char* const kFlatVertex = "precision highp float;\nprecision lowp int;\n" Y_GLSL(
    attribute highp vec3 a_vertex;
    uniform mat4 u_mvpMatrix;
    void main() { gl_Position = u_mvpMatrix * vec4(a_vertex, 1.0); });

const char* const kFlatFragment = "precision mediump float;\nprecision lowp int;\n" Y_GLSL(
    uniform lowp vec4 u_color;
    void main() { gl_FragColor = u_color; });

const char* const kDiffuseVertex = "precision highp float;\nprecision lowp int;\n" Y_GLSL(
    attribute highp vec3 a_vertex;
    attribute lowp vec4 a_diffuse;
    uniform mat4 u_mvpMatrix;
    varying lowp vec4 v_color;
    void main() {
        v_color = a_diffuse;
        gl_Position = u_mvpMatrix * vec4(a_vertex, 1.0);
    });

const char* const kColorFragment = "precision mediump float;\nprecision lowp int;\n" Y_GLSL(
    varying lowp vec4 v_color;
    void main() { gl_FragColor = v_color; });

// What both wide-line programs share: the side's colour factor, projection to whole window
// pixels (rounded half up), the way back to clip space, and a normalisation that leaves the zero
// vector alone (a vertex on the line, w = 0, has no direction).
const char* const kLineShared = "precision highp float;\nprecision lowp int;\n" Y_GLSL(
    uniform mat4 u_mvpMatrix;
    uniform vec2 u_pixelSize;
    uniform vec4 u_width;
    uniform vec4 u_polygonOffset;
    varying vec4 v_color;
    vec4 lineColor(vec4 color, float offset) { return color * (offset > 0.0 ? u_width.t : u_width.q); }
    vec4 toScreen(vec3 v) {
        vec4 r = u_mvpMatrix * vec4(v, 1.0);
        r.xy = r.xy / r.w;
        // For a width of 100, x = 0.013 gives 50 * 1.013 + 0.5 = 51.15 and so pixel 51. r.w stays
        // as it was, because toClip multiplies by it.
        r.xy = floor(u_pixelSize * 0.5 * (r.xy + vec2(1.0)) + vec2(0.5));
        return r;
    }
    vec4 toClip(vec4 p) {
        p.xy = (p.xy / u_pixelSize) * 2.0 - vec2(1.0);
        // The GPU divides by w again later, so the factor has to be put back here.
        p.xy = p.xy * p.w;
        return p + u_polygonOffset;
    }
    vec2 safeNormalize(vec2 v) {
        float l = length(v);
        return v / (l > 0.0 ? l : 1.0);
    });

const char* const kSegmentsBody = Y_GLSL(
    attribute highp vec4 a_vertex_0;
    attribute highp vec4 a_diffuse_0;
    attribute highp vec4 a_vertex_1;
    void main() {
        vec4 first = toScreen(a_vertex_0.xyz);
        vec4 second = toScreen(a_vertex_1.xyz);
        float o1 = a_vertex_0.w;
        float o2 = a_vertex_1.w;
        // Sides of opposite sign reverse the direction, and a side of 0 makes it zero, so that the
        // vertex is not moved.
        vec2 dir = (second.xy - first.xy) * o1 * o2;
        vec2 n = safeNormalize(vec2(-dir.y, dir.x));
        // From (10, 20) to (40, 20), with u_width.s = 3 and u_width.p = 2, the normal is (0, 1):
        // with both sides 1 the vertex moves to y = 23, with both -1 to y = 18.
        float distance = o1 * (o1 > 0.0 ? u_width.s : u_width.p);
        first.xy = n * distance + first.xy;
        gl_Position = toClip(first);
        v_color = lineColor(a_diffuse_0, o1);
    });

const char* const kStripBody = Y_GLSL(
    attribute highp vec4 a_vertex_0;
    attribute highp vec4 a_vertex_1;
    attribute highp vec4 a_diffuse_1;
    attribute highp vec4 a_vertex_2;
    void main() {
        vec4 prev = toScreen(a_vertex_0.xyz);
        vec4 cur = toScreen(a_vertex_1.xyz);
        vec4 next = toScreen(a_vertex_2.xyz);
        float o = a_vertex_1.w;
        vec2 inEdge = cur.xy - prev.xy;
        vec2 outEdge = next.xy - cur.xy;
        vec2 nIn = safeNormalize(vec2(-inEdge.y, inEdge.x));
        vec2 nOut = safeNormalize(vec2(-outEdge.y, outEdge.x));
        // An incoming edge without length gives no normal, so the outgoing one stands in.
        vec2 n = (nIn == vec2(0.0)) ? nOut : nIn;
        // Past a turn of 120 degrees the two normals largely cancel, and at 180 their sum is zero
        // and cannot be normalised. Negating the outgoing one keeps a usable direction.
        vec2 d = normalize(nIn + (dot(nIn, nOut) < -0.5 ? -nOut : nOut));
        // Dividing by the cosine keeps both edges at full width: a right angle at width 3 gives 3
        // / 0.707 = 4.24 along the diagonal. The switch at -0.5 above holds the lengthening to a
        // factor of 2.
        float distance = o * (o > 0.0 ? u_width.s : u_width.p) / dot(d, n);
        cur.xy = d * distance + cur.xy;
        gl_Position = toClip(cur);
        v_color = lineColor(a_diffuse_1, o);
    });

const char* const kLineFragment = "precision highp float;\nprecision lowp int;\n" Y_GLSL(
    varying vec4 v_color;
    void main() { gl_FragColor = v_color; });

void addEffect(YGLShaderRepo* repo, int32_t key, const std::string& vertex, const std::string& fragment)
{
    YSmartPtr<YGLEffectTypedSourceCode> code = YGLEffectTypedSourceCode::create(vertex.c_str(), fragment.c_str());
    // The smart pointer to the effect is a temporary that ends with this statement, so the repo
    // has to keep a reference of its own.
    repo->addEffect(YGLEffect::create(key, code.get()).get());
}

} // namespace

void YGLOpenGLShadersCreator::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YGLShaderCreator::kClassName, &create, 1);
}

YObject* YGLOpenGLShadersCreator::create() { return new YGLOpenGLShadersCreator(); }

void* YGLOpenGLShadersCreator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLShaderCreator::cast(name);
}

void YGLOpenGLShadersCreator::createShaders(YGLShaderRepo* repo)
{
    if (!repo) return;
    addEffect(repo, 2, kTexturedVertex, std::string(kTexturedHeader) + kAlphaScaledBody);
    addEffect(repo, 3, kTexturedVertex, std::string(kTexturedHeader) + kPremultipliedBody);
    addEffect(repo, 4, kFlatVertex, kFlatFragment);
    addEffect(repo, 5, kDiffuseVertex, kColorFragment);
    addEffect(repo, 6, std::string(kLineShared) + kSegmentsBody, kLineFragment);
    addEffect(repo, 7, std::string(kLineShared) + kStripBody, kLineFragment);
}
