#pragma once
// RemoteApp helpers: the length-prefixed UTF-16 strings and rectangles of the orders, and the
// copies of order records that channel events carry.

#include "RDP/encoding/RailOrders.h"
#include "RDP/portability/wStream.h"

// A zeroed buffer of `length` bytes; false when it cannot be had.
BOOL rail_unicode_string_alloc(RAIL_UNICODE_STRING* string, uint16_t length);
void rail_unicode_string_free(RAIL_UNICODE_STRING* string);
// A 16-bit length and that many bytes; false (string and stream unchanged) when fewer remain.
BOOL rail_read_unicode_string(wStream* s, RAIL_UNICODE_STRING* string);
// Makes room for 2 + length bytes, then writes the length and the bytes.
void rail_write_unicode_string(wStream* s, const RAIL_UNICODE_STRING* string);
// The bytes only (nothing for an empty string); the caller makes room.
void rail_write_unicode_string_value(wStream* s, const RAIL_UNICODE_STRING* string);
BOOL rail_read_rectangle(wStream* s, RECTANGLE_16* rectangle); // false when fewer than 8 bytes remain
void rail_write_rectangle(wStream* s, const RECTANGLE_16* rectangle);

// A copy of the record of that event type (1 to 16) owning its strings; null for any other type.
void* rail_clone_order(uint32_t orderType, const void* order);
void rail_free_cloned_order(uint32_t orderType, void* order);
