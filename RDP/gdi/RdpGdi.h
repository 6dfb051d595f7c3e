#pragma once
// The software GDI of one connection: the remote desktop as a pixel surface in memory, painted by
// bitmap updates, surface bits and the caches' drawing, and read by the session together with
// the rectangles drawing recorded in the screen context's invalid area.

#include "RDP/codec/ColorConversion.h"
#include "RDP/core/RdpCodecs.h"
#include "RDP/gdi/GdiTypes.h"
#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <functional>
#include <vector>

class rdpGdiBitmap;
struct RFX_CONTEXT;
struct _NSC_CONTEXT;
struct rdpInstanceContext;

enum : uint32_t {
    kRdpGdiAlpha = 0x01,
    kRdpGdiSwapRedBlue = 0x02,
    kRdpGdiRgb555 = 0x04,
    kRdpGdiSurface16 = 0x08,
    kRdpGdiSurface24 = 0x10,
    kRdpGdiSurface32 = 0x20,
};

class rdpGdi : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Sides of bitmaps and surface commands beyond this are refused before anything is allocated.
    static constexpr uint32_t kMaximumSide = 16384;

    // Initialised from the context's settings and attached to its update object and caches.
    static YSmartPtr<rdpGdi> create(rdpInstanceContext* context, uint32_t colorFlags);
    // Takes every handler it added out of the update object and the caches and leaves the
    // context's GDI slot, so updates delivered later reach nothing of it. Called when it goes;
    // an owner that frees the context first calls it before.
    void detach();
    rdpGdi();
    ~rdpGdi() override;
    void* cast(YClassName name) const override;

    virtual void init(rdpInstanceContext* context, uint32_t colorFlags);
    // A new, cleared screen surface of that size; the same size changes nothing.
    virtual void resize(int32_t newWidth, int32_t newHeight);
    // The session's new colour depth after a reactivation, with the colour flags for it: pictures
    // and order colours are read at it from now on, and where it needs another pixel size the
    // screen (and the GDI's work surfaces) are made anew, cleared, in that size. The colour
    // converter stays, so a palette sent before the change holds after it.
    virtual void changeDepth(int32_t newSessionBpp, uint32_t colorFlags);
    virtual void noteFrameMarker();

    void applyPalette(const rdpPalette& palette);
    // The 16-bit pixels of each pair of 8-bit palette indexes (the first index in the low byte,
    // its pixel in the low half), as 8-bit pictures converted to 16 bits have them; made at the
    // first call after a palette change (65,536 entries), so an 8-bit picture takes one look-up
    // for two pixels.
    const uint32_t* palettePairs16();
    void drawSurfaceBits(const rdpSurfaceBits& command);

    // The drawing orders, into the drawing surface; the bounds hold for one order.
    void applyBounds(const rdpOrderBounds* bounds);
    void drawDstBlt(const rdpDstBltOrder* order);
    void drawPatBlt(const rdpPatBltOrder* order);
    void drawScrBlt(const rdpScrBltOrder* order);
    void drawOpaqueRect(const rdpOpaqueRectOrder* order);
    void drawMultiOpaqueRect(const rdpMultiOpaqueRectOrder* order);
    void drawLineTo(const rdpLineToOrder* order);
    void drawPolyline(const rdpPolylineOrder* order);
    void drawMemBlt(const rdpMemBltOrder* order);
    void drawMem3Blt(const rdpMem3BltOrder* order);
    void drawPolygonSC(const rdpPolygonSCOrder* order);
    void drawPolygonCB(const rdpPolygonCBOrder* order);
    void drawEllipseSC(const rdpEllipseSCOrder* order);
    void drawEllipseCB(const rdpEllipseCBOrder* order);

    rdpInstanceContext* sessionContext = nullptr;
    int32_t width = 0, height = 0;
    int32_t surfaceBpp = 32;
    int32_t sessionBpp = 0;
    int32_t surfaceBytesPerPixel = 4;
    GDI_DC* baseContext = nullptr;
    CLRCONV* colorConverter = nullptr;
    rdpGdiBitmap* primarySurface = nullptr;
    rdpGdiBitmap* drawingSurface = nullptr;
    uint8_t* primaryPixels = nullptr;
    uint32_t lastTextColor = 0;
    RFX_CONTEXT* remoteFxDecoder = nullptr;
    _NSC_CONTEXT* nsCodecDecoder = nullptr;
    rdpGdiBitmap* tileSurface = nullptr;
    rdpGdiBitmap* imageSurface = nullptr;
    uint32_t surfaceFormat = 0x20010888;
    rdpCodecs codecSet{};

private:
    // Adds the handler to the list and keeps its removal for detach; a list that belongs to a
    // reference-counted object is kept alive by it until then.
    template <class List, class Handler> void addHandler(List& list, Handler handler, YObject* listOwner = nullptr)
    {
        const typename List::Token token = list.add(std::move(handler));
        YSmartPtr<YObject> owner(listOwner);
        removals_.push_back([&list, token, owner] { list.remove(token); });
    }
    void takeDepth(int32_t newSessionBpp, uint32_t flags);
    void createPrimarySurface();
    void registerHandlers();
    void registerOrderHandlers(rdpUpdate* update);
    GDI_DC* drawingContext() const;
    // An order's colour at the session depth as the 32-bit colour the drawing primitives take.
    uint32_t orderColor(uint32_t color) const;
    // New pixels (malloc'ed, at the surface depth) of a side x side brush: a hatch given as one-bit
    // rows, a set bit being the background, or a pattern brush's data at the session depth.
    uint8_t* hatchPixels(const uint8_t* rows, int side, uint32_t back, uint32_t fore) const;
    uint8_t* brushPatternPixels(const rdpOrderBrush& brush, int side, uint32_t back, uint32_t fore) const;
    // The brush of a PatBlt or Mem3Blt, or null (logged with the message) for a style not drawn.
    GDI_BRUSH* makeOrderBrush(const rdpOrderBrush& brush, uint32_t backColor, uint32_t foreColor, bool hatches,
                              const char* unimplemented, GDI_BITMAP** hatchBitmap);
    GDI_BITMAP* makePatternBitmap(const uint8_t* pixels);
    // Draws with the brush selected, then deletes it and selects the context's brush again.
    void withBrush(GDI_DC* dc, GDI_BRUSH* brush, GDI_BITMAP* hatchBitmap, const std::function<void()>& draw);
    void drawRemoteFxBits(const rdpSurfaceBits& command);
    void drawNSCodecBits(const rdpSurfaceBits& command);
    void drawUncompressedBits(const rdpSurfaceBits& command);
    // Gives the image surface the size and a buffer for a top-down picture at the surface depth.
    uint8_t* prepareImage(uint32_t imageWidth, uint32_t imageHeight);
    void copyImageToScreen(const rdpSurfaceBits& command);

    std::vector<std::function<void()>> removals_;
    std::vector<uint32_t> palettePairs16_;
    bool palettePairs16Ready_ = false;
};
