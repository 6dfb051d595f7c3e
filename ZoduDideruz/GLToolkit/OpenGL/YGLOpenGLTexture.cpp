/*
 * Uploads pixel data into a single OpenGL texture name and keeps enough state to build it again
 * after a context loss. Byte uploads look up their format in a table, bind the name, let
 * prepareUnpack set the unpack state and repack rows where needed, then specify the image or
 * overwrite it. size_, format_, filled_ and renderTarget_ record what the name holds, and
 * holdsImage reads them to decide whether its storage can be reused. After a reset a kept bitmap
 * is uploaded again, while plain bytes come back as empty storage of the same size.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLTexture.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <epoxy/gl.h>

#include <cstring>

const YClassName YGLOpenGLTexture::kClassName = "YGLOpenGLTexture";

namespace {

struct FormatInfo {
    int64_t bytesPerPixel;
    GLint internalFormat;
    GLenum format;
    GLenum type;
};

// Format 1 (a 16-bit kind without an upload) and unknown values have no entry.
const FormatInfo* formatInfo(YGLTextureFormat format)
{
    // The format value is the index, so row 1 only holds a place. Formats 0 and 2 share their
    // storage format and differ in the byte order read from the caller, RGBA against BGRA.
    static const FormatInfo kFormats[] = {
        {4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
        {0, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {4, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE},
        {2, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {1, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE},
        {2, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
    };
    // Row 1 must not be handed out: its pixel size of 0 would become a divisor in prepareUnpack.
    if (format < 0 || format > 5 || format == 1) return nullptr;
    return &kFormats[format];
}

bool validSize(YIntSize size) { return size.width > 0 && size.height > 0; }

// The whole 2D image: written into the storage the texture has when it is replaced (same size and
// format, bytes given), else specified anew.
void specifyTextureImage(bool replace, const void* pixels, YIntSize size, const FormatInfo* info)
{
    // Null pixels go to glTexImage2D even for a matching image, since that call takes null as
    // storage without contents while glTexSubImage2D needs data to copy.
    if (replace && pixels)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(size.width), GLsizei(size.height), info->format, info->type,
                        pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, info->internalFormat, GLsizei(size.width), GLsizei(size.height), 0,
                     info->format, info->type, pixels);
}

// The negative X face first, then positive X, negative and positive Y, and the sixth pointer
// before the fifth (negative Z, positive Z).
const GLenum kCubeFaces[6] = {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                              GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                              GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

} // namespace

void YGLOpenGLTexture::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YGLTexture::kClassName, &create, 1);
}

YObject* YGLOpenGLTexture::create() { return new YGLOpenGLTexture(); }

YSmartPtr<YGLOpenGLTexture> YGLOpenGLTexture::make() { return YSmartPtr<YGLOpenGLTexture>(new YGLOpenGLTexture()); }

YGLOpenGLTexture::YGLOpenGLTexture() : target_(GL_TEXTURE_2D) {}

YGLOpenGLTexture::~YGLOpenGLTexture() { cleanup(); }

void* YGLOpenGLTexture::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLTexture::cast(name);
}

// Only the name goes. Size, format and the kept bitmap stay for onResetContext to rebuild from,
// and the zeroed name_ makes a second call do nothing.
void YGLOpenGLTexture::cleanup()
{
    if (name_) glDeleteTextures(1, &name_);
    name_ = 0;
}

YResult YGLOpenGLTexture::onLostContext()
{
    cleanup();
    return kYResultOK;
}

YResult YGLOpenGLTexture::onResetContext()
{
    if (bitmap_) {
        // The local reference keeps the bitmap alive while setBitmap assigns bitmap_ anew.
        YSmartPtr<YBitmap> bitmap = bitmap_;
        return setBitmap(bitmap.get());
    }
    // Without a bitmap the pixels can't be restored, so the texture gets storage of its old size,
    // format 0 and the render target mark. That mark makes holdsImage answer false, so a later
    // setBytes specifies the image anew.
    if (filled_) return initRenderTarget(size_);
    return kYResultOK;
}

// Unlike cleanup, this forgets the name without deleting it: in the new context the same number
// could belong to another texture.
YResult YGLOpenGLTexture::reload()
{
    // The old name belongs to a context that is gone.
    name_ = 0;
    if (bitmap_) {
        YSmartPtr<YBitmap> bitmap = bitmap_;
        return setBitmap(bitmap.get());
    }
    if (renderTarget_) return initRenderTarget(size_);
    return kYResultOK;
}

void YGLOpenGLTexture::applyFilters()
{
    // A new texture starts with a minifying filter that expects mipmaps, and only level 0 is
    // uploaded here, so modes 0 and 1 both replace it. Other modes leave both filters alone.
    if (filteringMode_ == 0 || filteringMode_ == 1) {
        GLint filter = filteringMode_ == 0 ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(target_, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(target_, GL_TEXTURE_MAG_FILTER, filter);
    }
    glTexParameteri(target_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    appliedFiltering_ = filteringMode_;
}

void YGLOpenGLTexture::bindForUpload(uint32_t target)
{
    target_ = target;
    // A new name has OpenGL's default parameters whatever appliedFiltering_ says. That field
    // starts at 0, which is also the nearest mode, so comparing modes alone would skip the filters
    // on a first upload in mode 0.
    bool made = name_ == 0;
    if (made) glGenTextures(1, &name_);
    glBindTexture(target_, name_);
    if (made || filteringMode_ != appliedFiltering_) applyFilters();
}

const void* YGLOpenGLTexture::prepareUnpack(const void* bytes, int64_t width, int64_t height,
                                            YGLTextureFormat format, int64_t bytesPerRow, bool flipped)
{
    int64_t pixel = formatInfo(format)->bytesPerPixel;
    glPixelStorei(GL_UNPACK_ALIGNMENT, GLint(pixel));
    // OpenGL counts rows in whole pixels: rows of another length are repacked like flipped ones.
    bool whole = bytesPerRow % pixel == 0;
    // Null bytes stay null and only reserve storage. A 12-byte row of 4-byte pixels gives a row
    // length of 3, but a 13-byte row of 2-byte pixels is no whole number of pixels and has to be
    // copied.
    if (!bytes || (!flipped && whole)) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(bytesPerRow / pixel));
        return bytes;
    }
    // Rows of an odd width of a 2-byte format get one pixel of padding, so each row starts on
    // the alignment; OpenGL reads exactly these rows (row length width + pad).
    int64_t pad = pixel == 2 ? width % 2 : 0;
    // A flipped 3 x 2 image of format 3 has a pad of 1, so a row takes (3 + 1) * 2 = 8 bytes and
    // the buffer 16.
    size_t rowBytes = size_t((width + pad) * pixel);
    size_t needed = rowBytes * size_t(height);
    if (repackSize_ < needed) {
        repack_.reset(new uint8_t[needed]);
        repackSize_ = needed;
    }
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    // When flipped, row 0 of two is copied from source row 1. Only width * pixel bytes are read
    // per row, so a last source row that lacks its stride filler is not overrun.
    for (int64_t i = 0; i < height; ++i)
        std::memcpy(repack_.get() + rowBytes * size_t(i), source + (flipped ? height - 1 - i : i) * bytesPerRow,
                    size_t(width * pixel));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(width + pad));
    return repack_.get();
}

bool YGLOpenGLTexture::holdsImage(YIntSize size, YGLTextureFormat format) const
{
    return name_ && target_ == GL_TEXTURE_2D && filled_ && !renderTarget_ && format_ == format &&
           size_.width == size.width && size_.height == size.height;
}

void YGLOpenGLTexture::emptyRepackBuffer()
{
    repack_.reset();
    repackSize_ = 0;
}

YResult YGLOpenGLTexture::setBytes(const void* bytes, YIntSize size, YGLTextureFormat format, int64_t bytesPerRow,
                                   bool flipped)
{
    const FormatInfo* info = formatInfo(format);
    if (!info || !validSize(size)) return kYResultFail;
    if (bytes && bytesPerRow < size.width * info->bytesPerPixel) return kYResultInvalidArguments;
    // Must be asked before bindForUpload and the assignment to format_, which change the name,
    // target and format it compares.
    const bool replace = holdsImage(size, format);
    bindForUpload(GL_TEXTURE_2D);
    format_ = format;
    specifyTextureImage(replace, prepareUnpack(bytes, size.width, size.height, format, bytesPerRow, flipped), size, info);
    emptyRepackBuffer();
    size_ = size;
    filled_ = true;
    return kYResultOK;
}

YResult YGLOpenGLTexture::updateBytes(const void* bytes, YIntSize size, YGLTextureFormat format,
                                      int64_t bytesPerRow, bool flipped)
{
    if (!name_) return setBytes(bytes, size, format, bytesPerRow, flipped);
    const FormatInfo* info = formatInfo(format);
    if (!info || !validSize(size)) return kYResultFail;
    if (bytes && bytesPerRow < size.width * info->bytesPerPixel) return kYResultInvalidArguments;
    const bool replace = holdsImage(size, format);
    glBindTexture(target_, name_);
    format_ = format;
    specifyTextureImage(replace, prepareUnpack(bytes, size.width, size.height, format, bytesPerRow, flipped), size, info);
    size_ = size;
    return kYResultOK;
}

YResult YGLOpenGLTexture::updateRegion(const void* bytes, YIntRect rect, YGLTextureFormat format,
                                       int64_t bytesPerRow, bool flipped)
{
    if (!name_) return kYResultNotReady;
    if (rect.x < 0 || rect.width <= 0 || rect.x + rect.width > size_.width || rect.y < 0 || rect.height <= 0 ||
        rect.y + rect.height > size_.height)
        return kYResultInvalidArguments;
    const FormatInfo* info = formatInfo(format);
    // A region has to come in the format of the last full image; a texture made by
    // initRenderTarget counts as format 0.
    if (format != format_ || !info) return kYResultFail;
    if (!bytes || bytesPerRow < rect.width * info->bytesPerPixel) return kYResultInvalidArguments;
    glBindTexture(GL_TEXTURE_2D, name_);
    const void* pixels = prepareUnpack(bytes, rect.width, rect.height, format, bytesPerRow, flipped);
    glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(rect.x), GLint(rect.y), GLsizei(rect.width), GLsizei(rect.height),
                    info->format, info->type, pixels);
    return kYResultOK;
}

YResult YGLOpenGLTexture::initRenderTarget(YIntSize size)
{
    if (!validSize(size)) return kYResultFail;
    size_ = size;
    filled_ = true;
    renderTarget_ = true;
    format_ = 0;
    bindForUpload(GL_TEXTURE_2D);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(size.width), GLsizei(size.height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    return kYResultOK;
}

YResult YGLOpenGLTexture::setBitmap(YBitmap* bitmap)
{
    bitmap_ = bitmap;
    if (!bitmap) {
        filled_ = false;
        return kYResultOK;
    }
    bitmap->beginDrawing();
    YResult result = setBytes(bitmap->pixels(), bitmap->size(), bitmap->pixelFormat(), bitmap->bytesPerRow(),
                              bitmap->isFlipped());
    bitmap->endDrawing();
    // What the texture held before is not this bitmap: a refused upload leaves nothing to draw.
    if (result != kYResultOK) filled_ = false;
    return result;
}

YResult YGLOpenGLTexture::setCubicBitmaps(YBitmap* const bitmaps[6])
{
    // All six are checked before the first beginDrawing, so the early return leaves no bitmap with
    // a beginDrawing that lacks its endDrawing.
    for (int i = 0; i < 6; ++i)
        if (!bitmaps || !bitmaps[i]) {
            filled_ = false;
            return kYResultFail;
        }
    const void* pixels[6];
    for (int i = 0; i < 6; ++i) {
        bitmaps[i]->beginDrawing();
        pixels[i] = bitmaps[i]->pixels();
    }
    // The first bitmap's size, format, stride and orientation are applied to all six, so the
    // bitmaps must agree in them.
    YBitmap* first = bitmaps[0];
    YResult result =
        setCubicBytes(pixels, first->size(), first->pixelFormat(), first->bytesPerRow(), first->isFlipped());
    for (int i = 5; i >= 0; --i) bitmaps[i]->endDrawing();
    return result;
}

YResult YGLOpenGLTexture::setCubicBytes(const void* const bytes[6], YIntSize size, YGLTextureFormat format,
                                        int64_t bytesPerRow, bool flipped)
{
    const FormatInfo* info = formatInfo(format);
    if (!info || !validSize(size) || !bytes) return kYResultFail;
    bindForUpload(GL_TEXTURE_CUBE_MAP);
    format_ = format;
    for (int face = 0; face < 6; ++face) {
        // The faces share one repack buffer. This works because glTexImage2D has copied the pixels
        // when it returns, so the next face may overwrite them.
        const void* pixels = prepareUnpack(bytes[face], size.width, size.height, format, bytesPerRow, flipped);
        glTexImage2D(kCubeFaces[face], 0, info->internalFormat, GLsizei(size.width), GLsizei(size.height), 0,
                     info->format, info->type, pixels);
    }
    emptyRepackBuffer();
    size_ = size;
    filled_ = true;
    return kYResultOK;
}

void YGLOpenGLTexture::setFilteringMode(YGLTextureFilteringMode mode)
{
    YGLTexture::setFilteringMode(mode);
    // Without an image nothing is sent to OpenGL; bindForUpload notices the changed mode at the
    // next upload.
    if (filled_ && name_ && mode != appliedFiltering_) {
        glBindTexture(target_, name_);
        applyFilters();
    }
}
