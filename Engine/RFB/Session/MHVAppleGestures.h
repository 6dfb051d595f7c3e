#pragma once
// The trackpad gestures of an Apple screen-sharing server, which the user interface takes from a
// session by cast. Each operation sends one Apple GestureEvent with the values the user
// interface read from the local gesture; a server that does not take gestures (command 23)
// gets nothing and the operation answers -1. While the session reconnects every operation
// answers -1504 and writes nothing.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YResult.h"

#include <array>
#include <cstdint>

class MHVAppleGestures : public MObject {
public:
    static const YClassName kClassName; // "MHVAppleGestures"

    // The page swipe's values in the order the writer places them.
    struct AppleSwipe {
        uint32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
        uint16_t x = 0;
        float f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, f6 = 0;
        uint16_t y = 0;
    };
    // A gesture event of five integers and three floats.
    struct AppleGesture8 {
        uint32_t i1 = 0, i2 = 0, i3 = 0;
        uint16_t i4 = 0, i5 = 0;
        float f1 = 0, f2 = 0, f3 = 0;
    };

    // False before the protocol reader exists.
    virtual bool appleGesturesSupported() const = 0;
    virtual YResult sendAppleGestureStart(uint32_t subtype, int64_t x, int64_t y) = 0;
    virtual YResult sendAppleGestureLookup(int64_t x, int64_t y) = 0;
    virtual YResult sendAppleGestureMagnify(int64_t x, int64_t y, double zoom) = 0;
    virtual YResult sendAppleGesturePageSwipe(const AppleSwipe& swipe) = 0;
    virtual YResult sendAppleGestureRotation(int64_t x, int64_t y, double rotation) = 0;
    virtual YResult sendAppleGesture8(const AppleGesture8& values) = 0;
    // a1, a2, a3, a14 and a15 go out as 16-bit fields, the others as 32-bit ones.
    virtual YResult sendAppleGesture11(const std::array<uint32_t, 15>& values) = 0;
    virtual YResult sendAppleGestureSmartMagnify(int64_t x, int64_t y) = 0;
    virtual YResult sendAppleGestureEnd(uint32_t subtype, int64_t x, int64_t y) = 0;

protected:
    MHVAppleGestures() = default;
    ~MHVAppleGestures() = default;
};
