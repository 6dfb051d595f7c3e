// The pointer records of the slow-path pointer PDU and of the fast-path pointer updates.

#include "RDP/update/RdpUpdate.h"

namespace {

constexpr uint16_t kPointerSystem = 1;
constexpr uint16_t kPointerPosition = 3;
constexpr uint16_t kPointerColor = 6;
constexpr uint16_t kPointerCached = 7;
constexpr uint16_t kPointerNew = 8;

bool pointerMask(wStream* s, uint32_t length, std::vector<uint8_t>* mask)
{
    if (length == 0) return true;
    if (!ws_has(s, length)) return false;
    mask->assign(s->cursor, s->cursor + length);
    ws_advance(s, length);
    return true;
}

void callPointer(const rdpUpdate* update, const std::function<void(void*, const rdpUpdatePointer&)>& handler)
{
    if (handler) handler(update->context, update->pointer);
}

} // namespace

bool update_parse_pointer_position(wStream* s, rdpUpdatePointer* pointer)
{
    if (!ws_has(s, 4)) return false;
    pointer->xPos = ws_get_u16(s);
    pointer->yPos = ws_get_u16(s);
    return true;
}

bool update_parse_pointer_color(wStream* s, rdpPointerColor* pointer)
{
    if (!ws_has(s, 14)) return false;
    pointer->cacheIndex = ws_get_u16(s);
    pointer->xPos = ws_get_u16(s);
    pointer->yPos = ws_get_u16(s);
    pointer->width = ws_get_u16(s);
    pointer->height = ws_get_u16(s);
    pointer->lengthAndMask = ws_get_u16(s);
    pointer->lengthXorMask = ws_get_u16(s);
    // A hot spot outside the shape is moved to its corner.
    if (pointer->xPos >= pointer->width) pointer->xPos = 0;
    if (pointer->yPos >= pointer->height) pointer->yPos = 0;
    if (!pointerMask(s, pointer->lengthXorMask, &pointer->xorMaskData)) return false;
    if (!pointerMask(s, pointer->lengthAndMask, &pointer->andMaskData)) return false;
    if (ws_has(s, 1)) ws_advance(s, 1);
    return true;
}

bool update_parse_pointer_new(wStream* s, rdpPointerNew* pointer)
{
    if (!ws_has(s, 2)) return false;
    pointer->xorBpp = ws_get_u16(s);
    return update_parse_pointer_color(s, &pointer->colorPointer);
}

bool update_parse_pointer_cached(wStream* s, rdpUpdatePointer* pointer)
{
    if (!ws_has(s, 2)) return false;
    pointer->cacheIndex = ws_get_u16(s);
    return true;
}

bool update_process_pointer_pdu(rdpUpdate* update, wStream* s)
{
    if (!ws_has(s, 4)) return false;
    const uint16_t type = ws_get_u16(s);
    ws_advance(s, 2);
    rdpUpdatePointer& pointer = update->pointer;
    switch (type) {
    case kPointerSystem:
        if (!ws_has(s, 4)) return false;
        pointer.systemPointerType = ws_get_u32(s);
        callPointer(update, pointer.systemHandler);
        return true;
    case kPointerPosition:
        if (!update_parse_pointer_position(s, &pointer)) return false;
        callPointer(update, pointer.positionHandler);
        return true;
    case kPointerColor:
        if (!update_parse_pointer_color(s, &pointer.colorPointer)) return false;
        callPointer(update, pointer.colorHandler);
        return true;
    case kPointerCached:
        if (!update_parse_pointer_cached(s, &pointer)) return false;
        callPointer(update, pointer.cachedHandler);
        return true;
    case kPointerNew:
        if (!update_parse_pointer_new(s, &pointer.newPointer)) return false;
        callPointer(update, pointer.newHandler);
        return true;
    default: return true;
    }
}
