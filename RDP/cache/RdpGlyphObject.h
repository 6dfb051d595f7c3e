#pragma once
// A cached glyph as the glyph cache sees it: its 1-bit rows as received and the operations the
// drawing side implements.

#include <cstdint>

struct rdpInstanceContext;

class rdpGlyphObject {
public:
    rdpGlyphObject() = default;
    virtual ~rdpGlyphObject();
    rdpGlyphObject(const rdpGlyphObject&) = delete;
    rdpGlyphObject& operator=(const rdpGlyphObject&) = delete;

    virtual void createMask(rdpInstanceContext* context) = 0;
    virtual void drawAt(rdpInstanceContext* context, int32_t x, int32_t y) = 0;

    uint8_t* aj = nullptr; // rows of (cx + 7) / 8 bytes, most significant bit first; C allocator
    int32_t x = 0, y = 0;
    uint32_t cx = 0, cy = 0, cb = 0;
};
