#pragma once
// A drawable bitmap as the caches see it: decoded pixels and where they go on the screen, with
// the operations the drawing side implements. The caches make it through the graphics registry
// and delete it through its virtual destructor.

#include <cstdint>

struct rdpInstanceContext;

class rdpBitmapObject {
public:
    rdpBitmapObject() = default;
    virtual ~rdpBitmapObject();
    rdpBitmapObject(const rdpBitmapObject&) = delete;
    rdpBitmapObject& operator=(const rdpBitmapObject&) = delete;

    virtual void createSurface(rdpInstanceContext* context) = 0;
    virtual void releaseSurface(rdpInstanceContext* context) = 0;
    virtual void paintToScreen(rdpInstanceContext* context) = 0;
    // False, with the bitmap unusable for drawing, when the data do not decode to its size.
    virtual bool decodeData(rdpInstanceContext* context, const uint8_t* data, uint32_t width, uint32_t height,
                            uint32_t bpp, uint32_t length, bool compressed, uint32_t codecId) = 0;
    virtual void setAsDrawingSurface(rdpInstanceContext* context, bool primary) = 0;
    // Paints the picture of a bitmap update at the rectangle straight onto the screen, when the
    // drawing side can without decoding it into a surface first; false (the default) leaves it to
    // decodeData, createSurface and paintToScreen.
    virtual bool paintDirect(rdpInstanceContext* context, const uint8_t* data, uint32_t width, uint32_t height,
                             uint32_t bpp, uint32_t length, bool compressed);

    void setRectangle(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
    void setDimensions(uint32_t width, uint32_t height);

    uint32_t length = 0;
    // The decoded pixels (C allocator, freed with the object) until the drawing side's surface
    // takes them: a bitmap with a surface may have none.
    uint8_t* data = nullptr;
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t width = 0, height = 0;
    uint32_t bpp = 0;
    bool compressed = false;
    bool ephemeral = false;
};
