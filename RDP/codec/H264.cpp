// The H.264 context, the AVC420 and AVC444 updates over its back end, and the test encoder's
// conversion of pixels to a 4:2:0 picture.

#include "RDP/codec/H264.h"

#include "RDP/codec/Primitives.h"
#include "RizuDuvadudova/YLog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps the life cycle of an H.264 context and turns decoded pictures into 32-bit pixels on a
// destination surface. A decode goes through the context's subsystem table, which fills a frame
// slot with plane pointers, strides and a size. AVC420 draws its rectangles straight from slot 0.
// AVC444 first merges slot 0 or 1 into a 4:4:4 frame that the context owns and keeps between
// calls, then draws from that frame. The surface size given to h264_context_reset must be set
// before a decode, because every rectangle is tested against it.
constexpr const char* kH264Tag = "Codec.H264";

// Gives 1 because h264_context_new takes zero or less as failure.
int h264DummyInit(H264_CONTEXT*)
{
    return 1;
}

void h264DummyUninit(H264_CONTEXT*) {}

// A negative code, which the decompress functions hand back unchanged without drawing.
int h264DummyDecompress(H264_CONTEXT*, const uint8_t*, uint32_t, uint32_t)
{
    return -1;
}

// A rectangle that lies within the surface, the destination and the slot's decoded picture.
bool h264RectFits(const H264_CONTEXT* h264, const RECTANGLE_16& r, uint32_t width, uint32_t height,
                  uint32_t slot)
{
    // Rejecting inverted edges here keeps the later right - left and bottom - top from wrapping.
    // Equal edges pass as an empty rectangle.
    if (r.left > r.right || r.top > r.bottom) return false;
    // Right and bottom are exclusive: on a surface 64 wide, right = 64 fits and 65 does not.
    if (r.right > h264->width || r.bottom > h264->height) return false;
    if (r.right > width || r.bottom > height) return false;
    // The OpenH264 back end zeroes the slot's size before each decode, so after a failed one no
    // rectangle with any area fits.
    return r.right <= h264->iFrameWidth[slot] && r.bottom <= h264->iFrameHeight[slot];
}

// Each rectangle from the slot's 4:2:0 planes (or the 4:4:4 frame) into the destination.
bool h264ConvertRects(H264_CONTEXT* h264, const RECTANGLE_16* rects, uint32_t count, uint8_t* destination,
                      uint32_t step, uint32_t width, uint32_t height, uint32_t slot, bool full)
{
    primitives_table* prims = primitives_get();
    // Source strides and planes are picked together: the 4:4:4 frame has its own stride, unrelated
    // to the slot's chroma stride.
    const uint32_t* strides = full ? h264->iYUV444Stride : h264->iStride[slot];
    uint8_t* const* planes = full ? h264->pYUV444Data : h264->pYUVData[slot];
    for (uint32_t i = 0; i < count; i++) {
        const RECTANGLE_16& r = rects[i];
        // Tested before any pointer is formed, since the offsets below have no bounds of their
        // own.
        if (!h264RectFits(h264, r, width, height, slot)) return false;
        // 4:2:0 chroma has half the columns and rows: left 16, top 8 starts at luma (16, 8) but
        // chroma (8, 4). In the 4:4:4 frame all three planes share the luma position.
        const uint32_t chromaX = full ? r.left : r.left / 2u, chromaY = full ? r.top : r.top / 2u;
        const uint8_t* source[3] = {planes[0] + size_t(r.top) * strides[0] + r.left,
                                    planes[1] + size_t(chromaY) * strides[1] + chromaX,
                                    planes[2] + size_t(chromaY) * strides[2] + chromaX};
        prim_size_t roi{uint32_t(r.right - r.left), uint32_t(r.bottom - r.top)};
        // Four bytes per pixel: top 2, left 10 and a step of 256 give 2 * 256 + 40 = 552. The
        // size_t casts keep the product out of 32-bit arithmetic.
        uint8_t* out = destination + size_t(r.top) * step + size_t(r.left) * 4;
        (full ? prims->yuv444_to_bgrx32 : prims->yuv420_to_bgrx32)(source, strides, out, step, &roi);
    }
    return true;
}

// Leaves null pointers and zero sizes, so it may run again on an empty frame and h264EnsureYuv444
// then sees that it must allocate.
void h264FreeYuv444(H264_CONTEXT* h264)
{
    for (int i = 0; i < 3; i++) {
        std::free(h264->pYUV444Data[i]);
        h264->pYUV444Data[i] = nullptr;
        h264->iYUV444Size[i] = 0;
        h264->iYUV444Stride[i] = 0;
    }
}

// The 4:4:4 frame follows the main picture's luma stride and the destination's height; a new
// geometry gives a new, cleared frame.
bool h264EnsureYuv444(H264_CONTEXT* h264, uint32_t height)
{
    // Taken from slot 0 even when only the auxiliary view arrives. Until a main decode has stored
    // a stride it is 0, and the size test below fails.
    uint32_t stride = h264->iStride[0][0];
    // Computed in 64 bits so that the range test below sees the true size. A stride of 1920 and a
    // height of 1080 give 1920 * 1096 = 2104320 bytes per plane, 16 rows more than the height.
    uint64_t size = uint64_t(stride) * (uint64_t(height) + 16);
    // An unchanged geometry must keep the old contents: codes 1 and 2 bring one view only and
    // merge it into what earlier calls left.
    if (h264->iYUV444Stride[0] == stride && h264->iYUV444Size[0] == size && h264->pYUV444Data[0]) return true;
    h264FreeYuv444(h264);
    if (size == 0 || size > UINT32_MAX) return false;
    for (int i = 0; i < 3; i++) {
        h264->pYUV444Data[i] = static_cast<uint8_t*>(std::calloc(1, size_t(size)));
        // Planes already allocated stay in place here, so the caller must free them. Otherwise the
        // test above, which looks at plane 0 alone, could accept an incomplete frame next time.
        if (!h264->pYUV444Data[i]) return false;
        h264->iYUV444Size[i] = uint32_t(size);
        h264->iYUV444Stride[i] = stride;
    }
    return true;
}

// The smallest rectangle holding them all.
RECTANGLE_16 h264BoundingBox(const RECTANGLE_16* rects, uint32_t count)
{
    // Starts inverted so that the first rectangle replaces every edge. {10, 10, 20, 20} and {30,
    // 5, 40, 15} give {10, 5, 40, 20}; with no rectangles the box stays inverted and h264RectFits
    // refuses it.
    RECTANGLE_16 box{UINT16_MAX, UINT16_MAX, 0, 0};
    for (uint32_t i = 0; i < count; i++) {
        box.left = std::min(box.left, rects[i].left), box.top = std::min(box.top, rects[i].top);
        box.right = std::max(box.right, rects[i].right), box.bottom = std::max(box.bottom, rects[i].bottom);
    }
    return box;
}

// One view's planes into the 4:4:4 frame over the rectangles' box, then its rectangles drawn.
int h264CombineView(H264_CONTEXT* h264, const RECTANGLE_16* rects, uint32_t count, uint32_t slot,
                    uint8_t* destination, uint32_t step, uint32_t width, uint32_t height)
{
    RECTANGLE_16 box = h264BoundingBox(rects, count);
    // -1 means nothing was merged and makes the caller drop the 4:4:4 frame. A result of 0 further
    // down means the merge was done but a single rectangle did not fit.
    if (!h264RectFits(h264, box, width, height, slot)) return -1;
    const uint32_t* stride = h264->iStride[slot];
    const uint8_t* view[3] = {h264->pYUVData[slot][0] + size_t(box.top) * stride[0] + box.left,
                              h264->pYUVData[slot][1] + size_t(box.top / 2u) * stride[1] + box.left / 2u,
                              h264->pYUVData[slot][2] + size_t(box.top / 2u) * stride[2] + box.left / 2u};
    uint8_t* full[3];
    for (int i = 0; i < 3; i++)
        full[i] = h264->pYUV444Data[i] + size_t(box.top) * h264->iYUV444Stride[i] + box.left;
    prim_size_t roi{uint32_t(box.right - box.left), uint32_t(box.bottom - box.top)};
    // One view goes in per call, with null for the other, so an update with both views takes two
    // calls on the same 4:4:4 frame.
    primitives_get()->yuv420_combine_to_yuv444(slot == 0 ? view : nullptr, slot == 0 ? stride : nullptr,
                                               slot == 1 ? view : nullptr, slot == 1 ? stride : nullptr, full,
                                               h264->iYUV444Stride, &roi);
    return h264ConvertRects(h264, rects, count, destination, step, width, height, slot, true) ? 1 : 0;
}

} // namespace

const H264_CONTEXT_SUBSYSTEM g_Subsystem_dummy = {"dummy", h264DummyInit, h264DummyUninit,
                                                  h264DummyDecompress, nullptr};

H264_CONTEXT* h264_context_new(signed char compressor)
{
    // Zeroed memory matters: the plane pointers, sizes and strides must read as empty before the
    // first decode.
    auto* h264 = static_cast<H264_CONTEXT*>(std::calloc(1, sizeof(H264_CONTEXT)));
    if (!h264) return nullptr;
    h264->Compressor = compressor;
    // Gives the context a usable table while the OpenH264 Init below runs.
    h264->subsystem = &g_Subsystem_dummy;
    if (compressor) {
        // Starting values for an encoder. RateControlMode stays 0 from calloc, so this bit rate is
        // the one that applies.
        h264->BitRate = 1000000;
        h264->FrameRate = 30.0f;
    }
    // Compressor must be set by now, because Init reads it to choose an encoder or a decoder. Init
    // releases its own instance when it fails, so only the context is left to free.
    if (g_Subsystem_OpenH264.Init(h264) <= 0) {
        std::free(h264);
        return nullptr;
    }
    h264->subsystem = &g_Subsystem_OpenH264;
    return h264;
}

int h264_context_reset(H264_CONTEXT* h264, unsigned int width, unsigned int height)
{
    if (!h264) return 0;
    // Only records the size: later decodes test rectangles against it, and the encoder compares it
    // with its own at the next compress.
    h264->width = width;
    h264->height = height;
    return 1;
}

void h264_context_free(H264_CONTEXT* h264)
{
    if (!h264) return;
    // Runs while the context is still whole, since the back end finds its instance through it. The
    // slot planes are not freed here: they point into the decoder's buffers.
    h264->subsystem->Uninit(h264);
    h264FreeYuv444(h264);
    std::free(h264);
}

int avc420_decompress(H264_CONTEXT* h264, unsigned char* data, unsigned int length,
                      unsigned char* destination, unsigned int, unsigned int step, unsigned int width,
                      unsigned int height, _RECTANGLE_16* rects, unsigned int numRects)
{
    if (!h264) return -1001;
    int status = h264->subsystem->Decompress(h264, data, length, 0);
    if (status == 0) return 1;
    if (status < 0) return status;
    // Checked after the decode, so a stream with no rectangles still advances the decoder and
    // needs neither pointer.
    if (numRects && (!rects || !destination)) return -1001;
    return h264ConvertRects(h264, rects, numRects, destination, step, width, height, 0, false) ? 1 : -1002;
}

int avc444_decompress(H264_CONTEXT* h264, unsigned char codec, _RECTANGLE_16* mainRects,
                      unsigned int numMainRects, unsigned char* mainData, unsigned int mainLength,
                      _RECTANGLE_16* auxRects, unsigned int numAuxRects, unsigned char* auxData,
                      unsigned int auxLength, unsigned char* destination, unsigned int, unsigned int step,
                      unsigned int width, unsigned int height)
{
    if (!h264 || !mainRects || !mainData || !destination) return -1001;
    int status = 0;
    switch (codec) {
    case 0:
        // Only a negative code stops here. A main stream with no picture yet goes on to the
        // auxiliary one, and the view loop then finds the empty slot.
        if ((status = h264->subsystem->Decompress(h264, mainData, mainLength, 0)) < 0) return status;
        if (numAuxRects && !auxRects) return -1001;
        status = h264->subsystem->Decompress(h264, auxData, auxLength, 1);
        break;
    case 1:
        status = h264->subsystem->Decompress(h264, mainData, mainLength, 0);
        numAuxRects = 0;
        break;
    case 2:
        status = h264->subsystem->Decompress(h264, mainData, mainLength, 1);
        // The given rectangles move to the auxiliary view, and the main count goes to 0 so that
        // the loop below skips slot 0.
        auxRects = mainRects, numAuxRects = numMainRects;
        numMainRects = 0;
        break;
    default:
        return -1;
    }
    if (status < 0) return status;
    if (!h264EnsureYuv444(h264, height)) {
        YLog(kH264Tag, h264, kYLogLevelDebug, "YUV buffer not initialized! check your decoder settings");
        // Clears whatever planes a partly failed allocation left.
        h264FreeYuv444(h264);
        return -1002;
    }
    struct View {
        const RECTANGLE_16* rects;
        uint32_t count, slot;
    };
    for (const View& v : {View{mainRects, numMainRects, 0}, View{auxRects, numAuxRects, 1}}) {
        // A view without rectangles is skipped before its slot is looked at, so a slot that was
        // not decoded in this call does no harm.
        if (!v.count) continue;
        if (!h264->pYUVData[v.slot][0]) return -1002; // that view gave no picture to combine
        int combined = h264CombineView(h264, v.rects, v.count, v.slot, destination, step, width, height);
        // Only a box that does not fit drops the frame. After a single bad rectangle it is kept
        // for the next update.
        if (combined < 0) h264FreeYuv444(h264);
        if (combined <= 0) return -1002;
    }
    return 1;
}

int avc420_compress(H264_CONTEXT* h264, unsigned char* source, unsigned int, unsigned int step,
                    unsigned int width, unsigned int height, unsigned char** data, unsigned int* length)
{
    if (!h264 || !source || !data || !length || !h264->subsystem->Compress) return -1;
    // Rounds up to even: a width of 5 gives a luma stride of 6 and a chroma stride of 3.
    const uint32_t evenWidth = (width + 1) & ~1u, evenHeight = (height + 1) & ~1u;
    h264->iStride[0][0] = evenWidth;
    h264->iStride[0][1] = h264->iStride[0][2] = (width + 1) / 2;
    bool ok = true;
    // The assignment comes before && ok, so all three pointers are set even after one allocation
    // fails, and the loop at the end can free each of them.
    for (int i = 0; i < 3; i++)
        ok = (h264->pYUVData[0][i] = static_cast<uint8_t*>(std::calloc(1, size_t(evenWidth) * evenHeight))) &&
             ok;
    int status = -1;
    if (ok) {
        prim_size_t roi{width, height};
        primitives_get()->bgrx32_to_yuv420(source, step, h264->pYUVData[0], h264->iStride[0], &roi);
        const uint8_t* out = nullptr;
        // The back end takes the picture size from the context, not from these arguments, so
        // h264_context_reset must have been given the same width and height.
        status = h264->subsystem->Compress(h264, 0, &out, length);
        *data = const_cast<unsigned char*>(out);
    }
    for (int i = 0; i < 3; i++) {
        std::free(h264->pYUVData[0][i]);
        // Nulled so that the slot keeps no pointer to freed memory.
        h264->pYUVData[0][i] = nullptr;
    }
    return status;
}

int avc444_compress(H264_CONTEXT*)
{
    return -1;
}
