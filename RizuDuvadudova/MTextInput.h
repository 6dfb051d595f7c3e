#pragma once
// The interface of everything that hands out text one character at a time.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class MTextInput : public MObject {
public:
    static const YClassName kClassName; // "MTextInput"

    // The next UTF-16 unit (the out pointer may be null).
    virtual YResult readCharacter(YUniChar* unit) = 0;
    // The next code point (the out pointer may be null).
    virtual YResult readCodePoint(uint32_t* codePoint) = 0;

protected:
    MTextInput() = default;
    ~MTextInput() = default;
};
