#pragma once
// One pointer shape sent by the server: both masks copied, the hot spot, the size and the XOR
// mask's depth. Owned by the pointer cache once stored.

#include <cstdint>

class rdpPointerShape {
public:
    rdpPointerShape() = default;
    ~rdpPointerShape();
    rdpPointerShape(const rdpPointerShape&) = delete;
    rdpPointerShape& operator=(const rdpPointerShape&) = delete;

    // Copies the bytes only when both the source and the length are non-zero.
    void setXorMask(const uint8_t* bytes, uint32_t length);
    void setAndMask(const uint8_t* bytes, uint32_t length);
    // Whether both masks hold the rows their size and depth need (each row padded to 2 bytes).
    bool masksFit() const;

    uint32_t lengthXorMask = 0;
    uint8_t* xorMaskData = nullptr;
    uint32_t lengthAndMask = 0;
    uint8_t* andMaskData = nullptr;
    uint32_t xPos = 0, yPos = 0, width = 0, height = 0;
    uint32_t xorBpp = 0;
};
