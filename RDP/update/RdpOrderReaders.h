#pragma once
// The readers of the drawing orders, each decoding one record from the stream and returning false
// when a byte it needs is missing. update_dispatch_order (RdpUpdate.h) drives them.

#include "RDP/update/RdpUpdate.h"

#include <vector>

// A one- or two-byte field: bit 7 of the first byte says a second byte follows; the signed
// form keeps its sign in bit 6 and a magnitude of 6 or 14 bits.
bool update_read_2byte_signed(wStream* s, int32_t* value);
bool update_read_2byte_unsigned(wStream* s, uint32_t* value);

// bits: the five brush field bits shifted down to bits 0 to 4.
bool update_decode_brush(wStream* s, rdpOrderBrush* brush, uint32_t bits);
// Entries 0 to count (at most 45) of list, entry 0 the origin; the zero bits are laid out for
// all count rectangles.
bool update_decode_delta_rectangles(wStream* s, rdpDeltaRect* list, uint32_t count);
// Relative points: each is the step from the previous one.
bool update_decode_delta_points(wStream* s, rdpDeltaPoint* list, uint32_t count);
bool update_decode_bounds(wStream* s, rdpOrderBounds* bounds);
bool update_decode_field_flags(wStream* s, rdpOrderInfo* info, uint8_t controlFlags);

bool update_read_dstblt_order(wStream* s, const rdpOrderInfo* info, rdpDstBltOrder* o);
bool update_read_patblt_order(wStream* s, const rdpOrderInfo* info, rdpPatBltOrder* o);
bool update_read_scrblt_order(wStream* s, const rdpOrderInfo* info, rdpScrBltOrder* o);
bool update_read_draw_nine_grid_order(wStream* s, const rdpOrderInfo* info, rdpDrawNineGridOrder* o);
bool update_read_multi_draw_nine_grid_order(wStream* s, const rdpOrderInfo* info, rdpMultiDrawNineGridOrder* o);
bool update_read_line_to_order(wStream* s, const rdpOrderInfo* info, rdpLineToOrder* o);
bool update_read_opaque_rect_order(wStream* s, const rdpOrderInfo* info, rdpOpaqueRectOrder* o);
bool update_read_save_bitmap_order(wStream* s, const rdpOrderInfo* info, rdpSaveBitmapOrder* o);
bool update_read_memblt_order(wStream* s, const rdpOrderInfo* info, rdpMemBltOrder* o);
bool update_read_mem3blt_order(wStream* s, const rdpOrderInfo* info, rdpMem3BltOrder* o);
bool update_read_multi_dstblt_order(wStream* s, const rdpOrderInfo* info, rdpMultiDstBltOrder* o);
bool update_read_multi_patblt_order(wStream* s, const rdpOrderInfo* info, rdpMultiPatBltOrder* o);
bool update_read_multi_scrblt_order(wStream* s, const rdpOrderInfo* info, rdpMultiScrBltOrder* o);
bool update_read_multi_opaque_rect_order(wStream* s, const rdpOrderInfo* info, rdpMultiOpaqueRectOrder* o);
bool update_read_fast_index_order(wStream* s, const rdpOrderInfo* info, rdpFastIndexOrder* o);
// The point list goes into storage, which the record's points then refer to.
bool update_read_polygon_sc_order(wStream* s, const rdpOrderInfo* info, rdpPolygonSCOrder* o,
                                  std::vector<rdpDeltaPoint>& storage);
bool update_read_polygon_cb_order(wStream* s, const rdpOrderInfo* info, rdpPolygonCBOrder* o,
                                  std::vector<rdpDeltaPoint>& storage);
bool update_read_polyline_order(wStream* s, const rdpOrderInfo* info, rdpPolylineOrder* o,
                                std::vector<rdpDeltaPoint>& storage);
// The glyph's bits go into bits, which the record's glyph.aj then refers to.
bool update_read_fast_glyph_order(wStream* s, const rdpOrderInfo* info, rdpFastGlyphOrder* o,
                                  std::vector<uint8_t>& bits);
bool update_read_ellipse_sc_order(wStream* s, const rdpOrderInfo* info, rdpEllipseSCOrder* o);
bool update_read_ellipse_cb_order(wStream* s, const rdpOrderInfo* info, rdpEllipseCBOrder* o);
bool update_read_glyph_index_order(wStream* s, const rdpOrderInfo* info, rdpGlyphIndexOrder* o);

bool update_dispatch_secondary(rdpUpdate* update, wStream* s);
bool update_dispatch_altsec(rdpUpdate* update, wStream* s, uint8_t controlFlags);

bool update_decode_cache_bitmap(wStream* s, rdpCacheBitmapOrder* o, bool compressed, uint16_t extraFlags);
// orderEnd: the stream position where the order ends by its orderLength (0: not known).
bool update_decode_cache_bitmap_rev2(wStream* s, rdpCacheBitmapV2Order* o, bool compressed, uint16_t extraFlags,
                                     uint64_t orderEnd = 0);
bool update_decode_cache_bitmap_rev3(wStream* s, rdpCacheBitmapV3Order* o, uint16_t extraFlags,
                                     std::vector<uint8_t>& data);
bool update_decode_cache_color_table(wStream* s, rdpCacheColorTableOrder* o);
// The glyphs' bits go into bits, which each entry's aj then refers to.
bool update_decode_cache_glyph(wStream* s, rdpCacheGlyphOrder* o, uint16_t extraFlags, std::vector<uint8_t>& bits);
bool update_decode_cache_glyph_rev2(wStream* s, rdpCacheGlyphV2Order* o, uint16_t extraFlags,
                                    std::vector<uint8_t>& bits);
bool update_decode_cache_brush(wStream* s, rdpCacheBrushOrder* o);
bool update_expand_brush(wStream* s, uint8_t* data, uint32_t bpp);
// The delete list's ids go into ids, grown when an order brings more than it holds.
bool update_decode_create_offscreen(wStream* s, rdpCreateOffscreenBitmapOrder* o, std::vector<uint16_t>& ids);
