#include "Client/Desktop/Sources/Qt/HVQtImage.h"

#include "Client/Desktop/Sources/Models/UI/HVImage.h"

QImage HVQtImage(const HVImage* image)
{
    YBitmap* bitmap = image ? image->bitmap() : nullptr;
    if (!bitmap || !bitmap->pixels()) return QImage();
    bool premultiplied = bitmap->holdsPremultipliedAlpha();
    // RGBA32 words hold R in the low byte: R, G, B, A in memory; BGRA32 is Qt's ARGB32 on a
    // little-endian machine.
    QImage::Format format = bitmap->pixelFormat() == kYBitmapFormatRGBA32
                                ? (premultiplied ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBA8888)
                                : (premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    YIntSize size = bitmap->size();
    QImage wrapped(bitmap->pixels(), static_cast<int>(size.width), static_cast<int>(size.height),
                   static_cast<qsizetype>(bitmap->bytesPerRow()), format);
    QImage copy = wrapped.copy();
    return bitmap->isFlipped() ? copy.mirrored(false, true) : copy;
}
