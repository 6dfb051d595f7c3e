#include "RDP/encoding/RailHelpers.h"

#include <cstdlib>
#include <cstring>

namespace {

size_t recordSize(uint32_t orderType)
{
    switch (orderType) {
    case 1: case 8: return sizeof(RAIL_SYSPARAM_ORDER);
    case 2: return sizeof(RAIL_EXEC_RESULT_ORDER);
    case 3: return sizeof(RAIL_SERVER_SYSPARAM_ORDER);
    case 4: return sizeof(RAIL_MINMAXINFO_ORDER);
    case 5: return sizeof(RAIL_LOCALMOVESIZE_ORDER);
    case 6: return sizeof(RAIL_GET_APPID_RESP_ORDER);
    case 7: case 16: return sizeof(RAIL_LANGBAR_INFO_ORDER);
    case 9: return sizeof(RAIL_EXEC_ORDER);
    case 10: return sizeof(RAIL_ACTIVATE_ORDER);
    case 11: return sizeof(RAIL_SYSMENU_ORDER);
    case 12: return sizeof(RAIL_SYSCOMMAND_ORDER);
    case 13: return sizeof(RAIL_NOTIFY_EVENT_ORDER);
    case 14: return sizeof(RAIL_WINDOW_MOVE_ORDER);
    case 15: return sizeof(RAIL_GET_APPID_REQ_ORDER);
    default: return 0;
    }
}

// The string of a record that its clone owns, or null.
RAIL_UNICODE_STRING* ownedString(uint32_t orderType, void* order)
{
    if (orderType == 1 || orderType == 8) return &static_cast<RAIL_SYSPARAM_ORDER*>(order)->highContrast.colorScheme;
    if (orderType == 2) return &static_cast<RAIL_EXEC_RESULT_ORDER*>(order)->exeOrFile;
    return nullptr;
}

} // namespace

BOOL rail_unicode_string_alloc(RAIL_UNICODE_STRING* string, uint16_t length)
{
    auto* buffer = static_cast<BYTE*>(calloc(length ? length : 1, 1));
    if (!buffer) return FALSE;
    free(string->string);
    string->string = buffer;
    string->length = length;
    return TRUE;
}

void rail_unicode_string_free(RAIL_UNICODE_STRING* string)
{
    string->length = 0;
    free(string->string);
    string->string = nullptr;
}

BOOL rail_read_unicode_string(wStream* s, RAIL_UNICODE_STRING* string)
{
    if (!ws_has(s, 2)) return FALSE;
    const uint16_t length = ws_peek_u16(s);
    if (!ws_has(s, 2 + uint64_t(length))) return FALSE;
    auto* buffer = static_cast<BYTE*>(realloc(string->string, length ? length : 1));
    if (!buffer) return FALSE;
    ws_advance(s, 2);
    memcpy(buffer, s->cursor, length);
    ws_advance(s, length);
    string->string = buffer;
    string->length = length;
    return TRUE;
}

void rail_write_unicode_string(wStream* s, const RAIL_UNICODE_STRING* string)
{
    if (!s->ensureRemainingCapacity(2 + uint64_t(string->length))) return;
    ws_put_u16(s, string->length);
    rail_write_unicode_string_value(s, string);
}

void rail_write_unicode_string_value(wStream* s, const RAIL_UNICODE_STRING* string)
{
    if (string->length == 0) return;
    memcpy(s->cursor, string->string, string->length);
    ws_advance(s, string->length);
}

BOOL rail_read_rectangle(wStream* s, RECTANGLE_16* rectangle)
{
    if (!ws_has(s, 8)) return FALSE;
    rectangle->left = ws_get_u16(s);
    rectangle->top = ws_get_u16(s);
    rectangle->right = ws_get_u16(s);
    rectangle->bottom = ws_get_u16(s);
    return TRUE;
}

void rail_write_rectangle(wStream* s, const RECTANGLE_16* rectangle)
{
    ws_put_u16(s, rectangle->left);
    ws_put_u16(s, rectangle->top);
    ws_put_u16(s, rectangle->right);
    ws_put_u16(s, rectangle->bottom);
}

void* rail_clone_order(uint32_t orderType, const void* order)
{
    const size_t size = recordSize(orderType);
    if (!size || !order) return nullptr;
    void* copy = malloc(size);
    if (!copy) return nullptr;
    memcpy(copy, order, size);
    if (RAIL_UNICODE_STRING* string = ownedString(orderType, copy)) {
        const RAIL_UNICODE_STRING original = *string;
        string->string = nullptr;
        string->length = 0;
        if (original.length && !rail_unicode_string_alloc(string, original.length)) {
            free(copy);
            return nullptr;
        }
        if (original.length) memcpy(string->string, original.string, original.length);
    }
    if (orderType == 6) {
        auto* response = static_cast<RAIL_GET_APPID_RESP_ORDER*>(copy);
        response->applicationId = response->applicationIdBuffer;
    }
    return copy;
}

void rail_free_cloned_order(uint32_t orderType, void* order)
{
    if (!order) return;
    if (RAIL_UNICODE_STRING* string = ownedString(orderType, order)) rail_unicode_string_free(string);
    free(order);
}
