/*
 * Draws YUV video frames as a textured quad and converts them to RGB in the fragment shader. A
 * sample is parsed into planes and uploaded to rectangle textures, one for packed frames or two
 * for luma and chroma, and mode_ records which set is in use. That mode and the presence of an
 * alpha plane choose one of four effects, shared through the shader repo. render() binds the
 * textures and draws; a sample that comes before the manager is ready waits in pending_ until
 * then. Uploads and drawing call GL directly, so they need the context to be current.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLYUVVideoSprite.h"

#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLContext.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLYUVVideoTextureDestroyer.h"
#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLEffectTypedSourceCode.h"
#include "ZoduDideruz/GLToolkit/YGLModel.h"
#include "ZoduDideruz/GLToolkit/YGLProgram.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLVertexBuffer.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"
#include "ZoduDideruz/Media/YMediaSampleBufferCVPB.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

#include <epoxy/gl.h>

#include <mutex>
#include <string>

const YClassName YGLYUVVideoSprite::kClassName = "YGLYUVVideoSprite";

namespace {

constexpr const char* kYGLYUVVideoSpriteTag = "YGLYUVVideoSprite";
constexpr int32_t kQuadModel = 2;

// Turns its arguments into one line of text; being variadic, it lets the commas of GLSL through. A
// #extension line needs a line of its own, so the headers are plain strings instead.
#define Y_VIDEO_GLSL(...) #__VA_ARGS__ "\n"

const char* const kVertexHeader = "#extension GL_ARB_texture_rectangle : enable\n"
                                  "precision highp float;\nprecision lowp int;\n";
const char* const kFragmentHeader = "#extension GL_ARB_texture_rectangle : enable\n"
                                    "precision mediump float;\nprecision lowp int;\n";

// The texture coordinate runs over the video rectangle in texels; the alpha coordinate over the
// whole alpha plane.
const char* const kVertex = Y_VIDEO_GLSL(
    uniform mat4 u_mvpMatrix;
    uniform vec4 u_rect;
    attribute vec3 a_vertex;
    attribute vec2 a_texCoord;
    varying vec2 v_texCoord;
    varying vec2 v_alphaCoord;
    void main() {
        // Rectangle textures are addressed in texels, not from 0 to 1. With u_rect = (8, 0, 640,
        // 480), the coordinate 0.5, 0.5 becomes texel 328, 240.
        v_texCoord = u_rect.xy + a_texCoord * u_rect.zw;
        v_alphaCoord = a_texCoord;
        gl_Position = u_mvpMatrix * vec4(a_vertex, 1.0);
    });

// Y with (Cb, Cr) shifted to zero, Y unchanged (no black level or range scaling).
const char* const kConvert = Y_VIDEO_GLSL(
    vec3 convert(float y, float cb, float cr) {
        // Neutral chroma is stored as 0.5. With cb and cr both 0.5 the three results equal y, so
        // the pixel is grey.
        cb = cb - 0.5;
        cr = cr - 0.5;
        return vec3(y + 1.57481 * cr, y - 0.18732 * cb - 0.46813 * cr, y + 1.8556 * cb);
    });

// Texel x / 2 holds (Cb, Y0, Cr, Y1) of pixels x and x + 1.
const char* const kPackedColour = Y_VIDEO_GLSL(
    uniform sampler2DRect u_map_0;
    varying vec2 v_texCoord;
    vec3 colour() {
        // Pixel centres tell the two halves of a texel apart. Pixel 6 is sampled at 6.5, so at.x =
        // 3.25 picks texel 3 and its Y0; pixel 7 gives 3.75, the same texel and its Y1. This
        // relies on point sampling: linear filtering would mix the Y values of neighbouring
        // pixels.
        vec2 at = vec2(v_texCoord.x * 0.5, v_texCoord.y);
        vec4 t = texture2DRect(u_map_0, at);
        float y = fract(at.x) < 0.5 ? t.g : t.a;
        return convert(y, t.r, t.b);
    });

const char* const kBiPlanarColour = Y_VIDEO_GLSL(
    uniform sampler2DRect u_map_0;
    uniform sampler2DRect u_map_1;
    varying vec2 v_texCoord;
    vec3 colour() {
        float y = texture2DRect(u_map_0, v_texCoord).r;
        // The chroma plane has half the size both ways, so luma pixels 6 and 7, at 3.25 and 3.75,
        // share chroma texel 3.
        vec2 c = texture2DRect(u_map_1, v_texCoord * 0.5).rg;
        return convert(y, c.r, c.g);
    });

const char* const kOwnAlpha = Y_VIDEO_GLSL(
    uniform float u_alpha;
    void main() { gl_FragColor = vec4(colour(), u_alpha); });

const char* const kPlaneAlpha = Y_VIDEO_GLSL(
    uniform sampler2D u_map_2;
    varying vec2 v_alphaCoord;
    void main() { gl_FragColor = vec4(colour(), texture2D(u_map_2, v_alphaCoord).a); });

// Joins the shader from parts in the order GLSL needs, where a function must be declared before it
// is called: convert(), then colour(), then main(). Two choices of colour() and two of main() give
// the four effects.
YSmartPtr<YGLEffect> makeEffect(int32_t key)
{
    std::string vertex = std::string(kVertexHeader) + kVertex;
    std::string fragment = std::string(kFragmentHeader) + kConvert;
    bool packed = key == YGLYUVVideoSprite::kPackedEffect || key == YGLYUVVideoSprite::kPackedAlphaEffect;
    bool alpha = key == YGLYUVVideoSprite::kPackedAlphaEffect || key == YGLYUVVideoSprite::kBiPlanarAlphaEffect;
    fragment += packed ? kPackedColour : kBiPlanarColour;
    fragment += alpha ? kPlaneAlpha : kOwnAlpha;
    YSmartPtr<YGLEffectTypedSourceCode> code = YGLEffectTypedSourceCode::create(vertex.c_str(), fragment.c_str());
    return YGLEffect::create(key, code.get());
}

// A rectangle texture with point sampling, clamped; made on first use, else bound again.
void bindRectangleTexture(uint32_t& name)
{
    if (name) {
        glBindTexture(GL_TEXTURE_RECTANGLE, name);
        return;
    }
    // These settings belong to the texture object, so they are made once and come back with each
    // later bind.
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_RECTANGLE, name);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// A plane of the size the texture already has only replaces its texels.
void uploadPlane(uint32_t& name, YIntSize& stored, GLint internalFormat, GLenum format, int64_t rowLength,
                 int64_t width, int64_t height, const uint8_t* bytes)
{
    // Has to be worked out before the bind, which fills in a missing name. The name is tested as
    // well as the size because clearTextures() resets names but not sizes: after a change of
    // format and back, the old size may match while the new texture has no storage yet.
    bool reuse = name && stored == YIntSize{width, height};
    bindRectangleTexture(name);
    // GL expects rows to start at multiples of 4 bytes by default, which would skew planes whose
    // rows don't. The row length lets it skip padding and counts pixels, not bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowLength));
    if (reuse)
        glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, GLsizei(width), GLsizei(height), format, GL_UNSIGNED_BYTE,
                        bytes);
    else
        glTexImage2D(GL_TEXTURE_RECTANGLE, 0, internalFormat, GLsizei(width), GLsizei(height), 0, format,
                     GL_UNSIGNED_BYTE, bytes);
    // Row length is state of the whole context. Left set, it would make later uploads elsewhere
    // step through their bytes with this plane's stride.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    stored = {width, height};
}

} // namespace

void YGLYUVVideoSprite::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YGLVideoSprite::kClassName, &create, 1);
}

YObject* YGLYUVVideoSprite::create() { return new YGLYUVVideoSprite(); }

// Runs while the base part still exists, so clearTextures() can reach the manager through it.
YGLYUVVideoSprite::~YGLYUVVideoSprite() { clearTextures(); }

void* YGLYUVVideoSprite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLVideoSprite::cast(name);
}

void YGLYUVVideoSprite::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    setRenderManager(manager);
    setModelByKey(kQuadModel);
}

bool YGLYUVVideoSprite::acceptsContext(YGLContext* context) const
{
    return YCastPtr<YGLOSXOpenGLContext>(context) != nullptr;
}

YIntSize YGLYUVVideoSprite::physicalBitmapSize() const { return videoRect().size(); }

void YGLYUVVideoSprite::applyEffect(YGLEffect* effect)
{
    YGLVideoSprite::applyEffect(effect);
    // Uniform locations hold for one program, so they are looked up again with each effect.
    // Without a program they are reset, and none of the old program's locations is kept.
    YGLProgram* program = effect ? effect->program() : nullptr;
    map0_ = program ? program->uniformLocation("u_map_0") : YGLUniform{};
    map1_ = program ? program->uniformLocation("u_map_1") : YGLUniform{};
    rect_ = program ? program->uniformLocation("u_rect") : YGLUniform{};
}

bool YGLYUVVideoSprite::contextReady() const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return false;
    // The manager's lock is held for both questions, so its state manager and its stopped flag are
    // read as of the same moment.
    std::lock_guard<YMutexInline> guard(manager->mutex());
    return manager->stateManager() && !manager->isStoppedLocked();
}

void YGLYUVVideoSprite::setSampleNonatomic(YMediaSample* sample)
{
    if (!sample) return;
    if (!contextReady()) {
        // A single sample waits here: a newer one replaces it, so the sprite starts with the
        // latest frame and not with a backlog.
        pending_ = sample;
        return;
    }
    if (YCastPtr<YMediaSampleBufferCVPB>(sample->buffer())) {
        YLog(kYGLYUVVideoSpriteTag, this, kYLogLevelDebug, "pixel-buffer samples have no path here; frame dropped.");
        return;
    }
    YGLVideoSpriteVideoInfo info;
    if (!YGLVideoSpriteVideoInfo::fromSample(sample, info)) {
        YLog(kYGLYUVVideoSpriteTag, this, kYLogLevelDebug, "frame dropped: no planes of a known format inside its bytes.");
        return;
    }
    setSampleBytesNonatomic(info, sample->buffer()->bytes(), sample->buffer()->length());
}

bool YGLYUVVideoSprite::setSampleBytesNonatomic(const YGLVideoSpriteVideoInfo& info, const uint8_t* bytes,
                                                uint64_t length)
{
    // All checks come before the first GL call. GL reads the planes without knowing where the
    // buffer ends, so the layout must fit the length beforehand; on false the textures keep their
    // last frame.
    if (!bytes || !info.fitsIn(length) || !renderManager() || !renderManager()->stateManager()) return false;
    if (info.format == YGLVideoSpriteVideoInfo::kBiPlanar420) {
        // Must precede the uploads: on a change of format it drops all textures, new ones
        // included.
        switchMode(2);
        uploadPlane(luma_, lumaSize_, GL_R8, GL_RED, info.pitch0, info.width, info.height, bytes + info.offset0);
        uploadPlane(chroma_, chromaSize_, GL_RG8, GL_RG, info.pitch1, info.chromaWidth(), info.chromaHeight(),
                    bytes + info.offset1);
    } else {
        switchMode(1);
        // One RGBA texel holds the four bytes of two pixels. A frame 640 wide with a pitch of 1280
        // bytes becomes 320 texels with a row length of 320.
        uploadPlane(packed_, packedSize_, GL_RGBA8, GL_RGBA, info.pitch0 / 4, info.width / 2, info.height, bytes);
    }
    updateEffectIfNeeded();
    return true;
}

void YGLYUVVideoSprite::switchMode(int32_t mode)
{
    // Frames of the same format keep their textures, which lets uploadPlane() replace the texels
    // without new storage.
    if (mode_ != mode) clearTextures();
    mode_ = mode;
}

void YGLYUVVideoSprite::clearTextures()
{
    YGLRenderManager* manager = renderManager();
    for (uint32_t* name : {&luma_, &chroma_, &packed_}) {
        if (!*name) continue;
        // The destroyer takes over the texture name, and the manager can then release it later.
        // The name here is set to 0, so a second call does nothing.
        YSmartPtr<YGLYUVVideoTextureDestroyer> destroyer = YMake<YGLYUVVideoTextureDestroyer>(*name);
        // Released here when the manager takes nothing.
        if (manager) manager->releaseLater(destroyer.get());
        *name = 0;
    }
}

bool YGLYUVVideoSprite::videoReady() const
{
    return mode_ == 2 ? luma_ && chroma_ : mode_ == 1 && packed_;
}

void YGLYUVVideoSprite::updateEffectIfNeeded()
{
    int32_t key = mode_ == 1 ? (appliedAlphaPlane() ? kPackedAlphaEffect : kPackedEffect)
                             : (appliedAlphaPlane() ? kBiPlanarAlphaEffect : kBiPlanarEffect);
    // This runs for each uploaded frame, so the usual case of an unchanged format and alpha plane
    // ends here.
    if (appliedEffect() && appliedEffect()->key() == key) return;
    YGLShaderRepo* repo = renderManager()->shaderRepo();
    // Sprites with the same repo share one effect per key. With no repo, this sprite makes and
    // keeps its own.
    YSmartPtr<YGLEffect> effect = repo ? repo->effectForKey(key) : nullptr;
    if (!effect) {
        effect = makeEffect(key);
        if (repo) repo->addEffect(effect.get());
    }
    applyEffect(effect.get());
}

YResult YGLYUVVideoSprite::setAlphaPlaneNonatomic(const void* bytes, YIntSize size, YGLTextureFormat format,
                                                 int64_t bytesPerRow, bool flipped)
{
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    // Each call makes a new texture; changes within the present plane go through
    // updateAlphaPlaneNonatomic(), which fails when there is none.
    YSmartPtr<YGLTexture> texture = states ? states->newTexture(0) : nullptr;
    if (!texture) return kYResultFail;
    // Applied at once: this runs on the drawing thread, where the old texture may go.
    setValueForProperty(texture.get(), kTextureKey);
    return texture->setBytes(bytes, size, format, bytesPerRow, flipped);
}

YResult YGLYUVVideoSprite::updateAlphaPlaneNonatomic(const void* bytes, YIntRect region, YGLTextureFormat format,
                                                    int64_t bytesPerRow, bool flipped)
{
    YGLTexture* texture = appliedTexture();
    return texture ? texture->updateRegion(bytes, region, format, bytesPerRow, flipped) : kYResultFail;
}

YIntSize YGLYUVVideoSprite::alphaPlaneSizeNonatomic() const
{
    YGLTexture* texture = appliedTexture();
    return texture ? texture->size() : YIntSize{};
}

void YGLYUVVideoSprite::render(YGLRenderInfo* info)
{
    // The waiting sample is handed on before the checks below, so it can be drawn in this same
    // pass.
    if (pending_ && contextReady()) {
        setSample(pending_.get());
        pending_ = nullptr;
    }
    YGLEffect* effect = appliedEffect();
    YGLModel* model = appliedModel();
    if (!info || !videoReady() || !effect || !effect->program() || !model || !model->vertexBuffer()) return;
    YRect f = appliedFrame();
    YPoint offset = frameOffset();
    // Stretches the model to the frame's size and moves it to the frame's origin plus the offset.
    // For a frame of 100 x 50 at 10, 20 without offset, the model point (1, 1) lands at (110, 70).
    YGLMatrix4 quad = YGLMatrix4::makeScaleTranslate(float(f.width), float(f.height), 1, float(f.x + offset.x),
                                                     float(f.y + offset.y), 0);
    // The shader multiplies matrix by vertex, so the factors work from right to left: frame,
    // world, projection, context.
    YGLMatrix4 mvp = YGLMatrix4::product(YGLMatrix4::product(info->contextTransform, treeProjection()),
                                         YGLMatrix4::product(worldMatrix(), quad));
    YGLProgram* program = effect->program();
    // Comes before the uniforms, since GL sets them on the program in use.
    program->activate();
    effect->setMVPMatrix(mvp.m);
    effect->setAlpha(appliedAlpha());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_RECTANGLE, mode_ == 2 ? luma_ : packed_);
    program->setUniform1i(map0_, 0);
    if (mode_ == 2) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_RECTANGLE, chroma_);
        program->setUniform1i(map1_, 1);
        // Unit 0 is made active again, so a later bind that doesn't choose a unit can't replace
        // the chroma texture on unit 1. The alpha plane goes to unit 2, clear of both.
        glActiveTexture(GL_TEXTURE0);
    }
    if (appliedAlphaPlane() && appliedTexture()) effect->setMapTexture(appliedTexture(), 2);
    YIntRect r = appliedVideoRect();
    // The visible part of the video in texels, which the vertex shader spreads over the quad. It
    // can change without a new upload.
    const float rect[4] = {float(r.x), float(r.y), float(r.width), float(r.height)};
    program->setUniform4fv(rect_, rect);
    YGLVertexBuffer* buffer = model->vertexBuffer();
    buffer->bind();
    buffer->connectToEffect(effect, 0);
    program->willDraw();
    buffer->draw(4);
    program->didDraw();
    program->deactivate();
}
