#pragma once
// A bitmap over the software GDI's screen surface, so that the framebuffer shows the GDI's own
// memory without a copy. Every answer is read from the GDI at the time of the call; the GDI owns
// the memory and its size, so resizing requests and the drawing hooks do nothing.

#include "RDP/gdi/RdpGdi.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

class YBitmapRDPGDI : public YBitmap {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YBitmapRDPGDI(rdpGdi* gdi);
    void* cast(YClassName name) const override;

    void setPixelFormat(YBitmapPixelFormat format) override;
    void beginDrawing() override {}
    void endDrawing() override {}
    YResult setSize(int64_t width, int64_t height) override;
    YResult setSizeWithBytesPerRow(int64_t width, int64_t height, int64_t bytesPerRow) override;
    int64_t bytesPerPixel() const override;
    int64_t bytesPerRow() const override;
    uint8_t* pixelsOfRow(int64_t y) const override;
    uint8_t* pixels() const override;
    YIntSize size() const override;
    int64_t dataSize() const override;

    rdpGdi* gdi() const { return gdi_.get(); }
    // The bitmap format of a GDI format code; -1 for codes without one.
    static YBitmapPixelFormat formatForGdiCode(uint32_t code);

private:
    YSmartPtr<rdpGdi> gdi_;
    bool readable_ = false;
};
