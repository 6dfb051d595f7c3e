// The viewer renderer on Mesa's llvmpipe (EGL without a display, on this thread), each against a
// reference in the same program:
// - a whole 1920 x 1080 frame with every tile dirty through the renderer (the layer takes the
//   changed rectangle, uploads its tiles, the scene is drawn, finished), against one
//   glTexSubImage2D of the same bytes into one texture, also finished (target: at least 0.3 of
//   its rate);
// - a frame with one changed 256 x 256 tile, against one glTexSubImage2D of that tile (target: at
//   least 0.3 of its rate);
// - the framebuffer-to-texture part of that frame (the holder's step that takes the changed
//   rectangle and uploads the tiles under it, no drawing), against a memcpy of the same bytes
//   (target: at least 0.5 of its rate) and against the same bytes copied row by row as the
//   software renderer copies the tiles;
// - the scene drawn again without uploads, against the same tile grid drawn with plain OpenGL:
//   on llvmpipe drawing the frame's two million pixels is most of the first pair's time, which
//   this pair shows apart from what the scene adds.

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "bench/main/BenchGLContext.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kRendererBenchWidth = 1920;
constexpr int64_t kRendererBenchHeight = 1080;
constexpr size_t kRendererBenchBytes = size_t(kRendererBenchWidth * kRendererBenchHeight * 4);

// One renderer for the program over a 1080p framebuffer, attached to a context of that size.
struct RendererBenchScene {
    RendererBenchScene()
    {
        YGLOSXOpenGLContext* context =
            halvane::bench::benchGLContext(int32_t(kRendererBenchWidth), int32_t(kRendererBenchHeight)).context.get();
        if (!context) return;
        renderer = YMake<HVGLRenderer>();
        if (!renderer->attach(context)) {
            renderer = nullptr;
            return;
        }
        // The target keeps its pixels between frames, as the viewer's frame buffer object does.
        renderer->renderManager()->setKeepsTarget(true);
        // Nor does it show alpha, as the viewer's window does not.
        renderer->renderManager()->setTargetOpaque(true);
        renderer->setBackground(YColor::colorWithRGBA(0, 0, 0, 255).get());
        renderer->setFrame(1, 1, 1, {0, 0, double(kRendererBenchWidth), double(kRendererBenchHeight)});
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
        framebuffer->setPhysicalSize(kRendererBenchWidth, kRendererBenchHeight);
        framebuffer->fillRectRGBA(0xFF336699u, {0, 0, kRendererBenchWidth, kRendererBenchHeight});
        framebuffer->setComplete(true);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        layer->setContentRect({0, 0, kRendererBenchWidth, kRendererBenchHeight});
        layer->setFrameRect({0, 0, kRendererBenchWidth, kRendererBenchHeight});
        renderer->addLayer(layer.get());
        renderer->setDesktopRect({0, 0, kRendererBenchWidth, kRendererBenchHeight});
        for (int i = 0; i < 3; ++i) frame();
    }
    // What the main loop's frame step and the view's frame do, without a main loop.
    void frame()
    {
        renderer->renderManager()->processPendingTransactions();
        renderer->render();
        glFinish();
    }
    // The frame's first step alone: the holder asks its layers whether they changed (which marks
    // the framebuffer layer for an upload, as the frame's start does), then each takes its
    // changed rectangle and uploads the tiles under it. True when the whole dirty rectangle was
    // taken, so the step did upload.
    bool upload()
    {
        HVGLLayerHolder* holder = renderer->layerHolder();
        if (!holder->hasPendingContent()) return false;
        uint32_t flags = 0;
        holder->updateLayers(&flags);
        return framebuffer->dirtyRect().width == 0;
    }
    void dirtyEverything() { framebuffer->addDirtyRect({0, 0, kRendererBenchWidth, kRendererBenchHeight}); }

    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
};

RendererBenchScene& rendererBenchScene()
{
    static RendererBenchScene scene;
    return scene;
}

bool rendererBenchReady(benchmark::State& state)
{
    if (rendererBenchScene().renderer) return true;
    state.SkipWithError("no OpenGL context (EGL surfaceless on Mesa)");
    return false;
}

void BM_RendererFullFrame(benchmark::State& state)
{
    if (!rendererBenchReady(state)) return;
    RendererBenchScene& scene = rendererBenchScene();
    for (auto _ : state) {
        scene.dirtyEverything();
        scene.frame();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRendererBenchBytes));
}
BENCHMARK(BM_RendererFullFrame)->Unit(benchmark::kMillisecond);

void BM_TexSubImageFullFrame(benchmark::State& state)
{
    if (!rendererBenchReady(state)) return;
    std::vector<uint8_t> bytes(kRendererBenchBytes, 0x66);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(kRendererBenchWidth), GLsizei(kRendererBenchHeight), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    for (auto _ : state) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(kRendererBenchWidth), GLsizei(kRendererBenchHeight), GL_BGRA,
                        GL_UNSIGNED_BYTE, bytes.data());
        glFinish();
    }
    glDeleteTextures(1, &texture);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRendererBenchBytes));
}
BENCHMARK(BM_TexSubImageFullFrame)->Unit(benchmark::kMillisecond);

// One changed 256 x 256 tile of the frame through the renderer (the layer takes the changed
// rectangle, uploads that tile, the scene is drawn, finished), against one glTexSubImage2D of the
// tile's bytes into a texture of its size, also finished (target: at least 0.3 of its rate, once
// a frame draws only what changed).
void BM_RendererOneTileFrame(benchmark::State& state)
{
    if (!rendererBenchReady(state)) return;
    RendererBenchScene& scene = rendererBenchScene();
    for (auto _ : state) {
        scene.framebuffer->addDirtyRect({512, 256, 256, 256});
        scene.frame();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}
BENCHMARK(BM_RendererOneTileFrame)->Unit(benchmark::kMicrosecond);

void BM_TexSubImageOneTile(benchmark::State& state)
{
    if (!rendererBenchReady(state)) return;
    std::vector<uint8_t> bytes(size_t(256) * 256 * 4, 0x66);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // The renderer's uploads leave the framebuffer's row length set; the tile's bytes are its own
    // rows, and the renderer gets its setting back after.
    GLint rowLength = 0;
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (auto _ : state) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 256, GL_BGRA, GL_UNSIGNED_BYTE, bytes.data());
        glFinish();
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glDeleteTextures(1, &texture);
    state.SetBytesProcessed(int64_t(state.iterations()) * 256 * 256 * 4);
}
BENCHMARK(BM_TexSubImageOneTile)->Unit(benchmark::kMicrosecond);

void BM_RendererTileUploads(benchmark::State& state)
{
    if (!rendererBenchReady(state)) return;
    RendererBenchScene& scene = rendererBenchScene();
    for (auto _ : state) {
        scene.dirtyEverything();
        if (!scene.upload()) {
            state.SkipWithError("the layer took no changed rectangle: nothing was uploaded");
            return;
        }
        glFinish();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRendererBenchBytes));
}
BENCHMARK(BM_RendererTileUploads)->Unit(benchmark::kMillisecond);

void BM_FullFrameMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> from(kRendererBenchBytes, 0x66), to(kRendererBenchBytes);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRendererBenchBytes));
}
BENCHMARK(BM_FullFrameMemcpy)->Unit(benchmark::kMillisecond);

// The same bytes copied as the upload's tiles are (256 pixels of a framebuffer row at a time, tile
// after tile, each into storage of its own), which is what the software renderer does with each
// tile's glTexSubImage2D: the tile uploads make no copy of their own (no staging, no conversion,
// the framebuffer's rows read in place through GL_UNPACK_ROW_LENGTH), so against this reference
// the pair shows what the renderer's texture update adds to that copy.
void BM_TileRowsMemcpy(benchmark::State& state)
{
    constexpr int64_t kTile = 256;
    std::vector<uint8_t> from(kRendererBenchBytes, 0x66);
    std::vector<std::vector<uint8_t>> tiles;
    for (int64_t y = 0; y < kRendererBenchHeight; y += kTile)
        for (int64_t x = 0; x < kRendererBenchWidth; x += kTile)
            tiles.emplace_back(
                size_t(std::min(kTile, kRendererBenchWidth - x) * std::min(kTile, kRendererBenchHeight - y) * 4));
    for (auto _ : state) {
        size_t tile = 0;
        for (int64_t y = 0; y < kRendererBenchHeight; y += kTile)
            for (int64_t x = 0; x < kRendererBenchWidth; x += kTile, ++tile) {
                const size_t row = size_t(std::min(kTile, kRendererBenchWidth - x) * 4);
                const int64_t rows = std::min(kTile, kRendererBenchHeight - y);
                for (int64_t i = 0; i < rows; ++i)
                    memcpy(tiles[tile].data() + row * size_t(i),
                           from.data() + (size_t(y + i) * size_t(kRendererBenchWidth) + size_t(x)) * 4, row);
            }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kRendererBenchBytes));
}
BENCHMARK(BM_TileRowsMemcpy)->Unit(benchmark::kMillisecond);


// The scene drawn again without an upload (every layer's textures as they are), against the same
// 256-pixel tile grid of the same frame drawn with plain OpenGL (one texture and one quad a tile,
// the simplest sampling program), also finished: what the scene costs over the drawing itself.
void BM_RendererRedraw(benchmark::State& state)
{
    if (!rendererBenchReady(state)) return;
    RendererBenchScene& scene = rendererBenchScene();
    for (auto _ : state) {
        scene.renderer->renderManager()->setNeedsRedraw();
        scene.frame();
    }
}
BENCHMARK(BM_RendererRedraw)->Unit(benchmark::kMillisecond);

GLuint rendererBenchShader(GLenum kind, const char* text)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The tile grid of the renderer's framebuffer sprite drawn with plain OpenGL.
struct RendererBenchPlainGrid {
    static constexpr int kTile = 256;

    RendererBenchPlainGrid()
    {
        std::vector<uint8_t> bytes(kRendererBenchBytes, 0x66);
        std::vector<float> corners;
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(kRendererBenchWidth));
        for (int y = 0; y < kRendererBenchHeight; y += kTile)
            for (int x = 0; x < kRendererBenchWidth; x += kTile) {
                const int w = std::min<int>(kTile, int(kRendererBenchWidth) - x);
                const int h = std::min<int>(kTile, int(kRendererBenchHeight) - y);
                GLuint texture = 0;
                glGenTextures(1, &texture);
                glBindTexture(GL_TEXTURE_2D, texture);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                             bytes.data() + (size_t(y) * size_t(kRendererBenchWidth) + size_t(x)) * 4);
                textures.push_back(texture);
                const float x0 = float(2.0 * x / double(kRendererBenchWidth) - 1);
                const float x1 = float(2.0 * (x + w) / double(kRendererBenchWidth) - 1);
                const float y0 = float(2.0 * y / double(kRendererBenchHeight) - 1);
                const float y1 = float(2.0 * (y + h) / double(kRendererBenchHeight) - 1);
                for (float value : {x0, y0, 0.f, 0.f, x1, y0, 1.f, 0.f, x1, y1, 1.f, 1.f,
                                    x0, y0, 0.f, 0.f, x1, y1, 1.f, 1.f, x0, y1, 0.f, 1.f})
                    corners.push_back(value);
            }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        program = glCreateProgram();
        glAttachShader(program, rendererBenchShader(GL_VERTEX_SHADER,
                                                    "#version 120\nattribute vec4 p; varying vec2 c;\n"
                                                    "void main() { c = p.zw; gl_Position = vec4(p.xy, 0, 1); }"));
        glAttachShader(program, rendererBenchShader(GL_FRAGMENT_SHADER,
                                                    "#version 120\nuniform sampler2D t; varying vec2 c;\n"
                                                    "void main() { gl_FragColor = texture2D(t, c); }"));
        glBindAttribLocation(program, 0, "p");
        glLinkProgram(program);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(corners.size() * sizeof(float)), corners.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    ~RendererBenchPlainGrid()
    {
        glDeleteBuffers(1, &buffer);
        glDeleteProgram(program);
        glDeleteTextures(GLsizei(textures.size()), textures.data());
    }
    void draw()
    {
        glViewport(0, 0, GLsizei(kRendererBenchWidth), GLsizei(kRendererBenchHeight));
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        for (size_t i = 0; i < textures.size(); ++i) {
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glDrawArrays(GL_TRIANGLES, GLint(6 * i), 6);
        }
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glUseProgram(0);
        glFinish();
    }

    std::vector<GLuint> textures;
    GLuint program = 0;
    GLuint buffer = 0;
};

void BM_PlainGLTileGridDraw(benchmark::State& state)
{
    if (!rendererBenchReady(state)) return;
    RendererBenchPlainGrid grid;
    for (auto _ : state)
        grid.draw();
}
BENCHMARK(BM_PlainGLTileGridDraw)->Unit(benchmark::kMillisecond);

} // namespace
