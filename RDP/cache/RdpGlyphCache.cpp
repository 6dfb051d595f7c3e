/*
 * Keeps glyphs and run fragments and draws the glyph orders from them. attach hooks the update's
 * order lists: the cache orders go through cacheGlyphs and makeGlyph into store, and the drawing
 * orders end in drawRun. That walks the bytes of a run, hands glyph indexes to drawGlyph and
 * replays stored fragments through drawFragment, all moving one shared pen position. The cache
 * owns its glyphs and fragment bytes, so a pointer from lookup or fragmentAt lasts only until that
 * slot is stored again or the cache is destroyed.
 */
#include "RDP/cache/RdpGlyphCache.h"

#include "RDP/cache/RdpGlyphObject.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>
#include <cstring>

const YClassName rdpGlyphCache::kClassName = "rdpGlyphCache";

namespace {

const char* const kRdpGlyphCacheTag = "glyphCache";
// This and the next value are operations where a run expects a glyph index, so drawRun never looks
// them up as glyphs.
constexpr uint8_t kRdpGlyphCacheAddFragment = 0xFF;
constexpr uint8_t kRdpGlyphCacheUseFragment = 0xFE;
constexpr uint32_t kRdpGlyphCacheVertical = 0x04;
constexpr uint32_t kRdpGlyphCacheAdvanceByWidth = 0x20;
// The lowest 16-bit value, which also stands in x or y for "start at the background's left or
// top".
constexpr int32_t kRdpGlyphCacheFlagsMarker = -32768;

// Advance bytes follow each glyph index only when the font is neither fixed-pitch nor advanced
// by the glyphs' own widths.
bool rdpGlyphCacheHasAdvance(uint32_t ulCharInc, uint32_t flAccel)
{
    return ulCharInc == 0 && !(flAccel & kRdpGlyphCacheAdvanceByWidth);
}

// Moves the pen down for vertical text and right otherwise. The sum is made unsigned because
// signed overflow would be undefined.
void rdpGlyphCacheMove(int32_t* x, int32_t* y, uint32_t flAccel, uint32_t advance)
{
    if (flAccel & kRdpGlyphCacheVertical)
        *y = int32_t(uint32_t(*y) + advance);
    else
        *x = int32_t(uint32_t(*x) + advance);
}

// Edges to origin and size: left 10 and right 50 give a width of 40. Edges in reverse order give a
// negative size, which drawRun takes as no opaque rectangle.
rdpGlyphRect rdpGlyphCacheRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return {left, top, right - left, bottom - top};
}

// The position fields of FastIndex and FastGlyph as the run is drawn with them.
struct rdpGlyphCacheFastPlace {
    int32_t bkLeft, bkTop, bkRight, bkBottom, opLeft, opTop, opRight, opBottom, x, y;
};

template <class Order>
rdpGlyphCacheFastPlace rdpGlyphCacheFastPlaceOf(const Order* o)
{
    rdpGlyphCacheFastPlace p{o->bkLeft, o->bkTop,    o->bkRight,  o->bkBottom, o->opLeft,
                             o->opTop,  o->opRight,  o->opBottom, o->x,        o->y};
    // An opBottom of -32768 makes opTop a set of flags naming the sides taken from the background.
    if (p.opBottom == kRdpGlyphCacheFlagsMarker) {
        // Copied first, because bit 0x04 overwrites opTop while bit 0x08 is still to be tested.
        // Flags of 0x0F take all four sides from the background; without bit 0x01 opBottom stays
        // at -32768.
        const int32_t flags = p.opTop;
        if (flags & 0x01) p.opBottom = p.bkBottom;
        if (flags & 0x02) p.opRight = p.bkRight;
        if (flags & 0x04) p.opTop = p.bkTop;
        if (flags & 0x08) p.opLeft = p.bkLeft;
    }
    // A zero side means "same as the background", also when no flags were sent.
    if (p.opLeft == 0) p.opLeft = p.bkLeft;
    if (p.opRight == 0) p.opRight = p.bkRight;
    if (p.x == kRdpGlyphCacheFlagsMarker) p.x = p.bkLeft;
    if (p.y == kRdpGlyphCacheFlagsMarker) p.y = p.bkTop;
    return p;
}

} // namespace

YSmartPtr<rdpGlyphCache> rdpGlyphCache::create(rdpInstanceContext* context)
{
    YSmartPtr<rdpGlyphCache> cache = YMake<rdpGlyphCache>();
    cache->context = context;
    cache->settings = context ? context->settings : nullptr;
    for (uint32_t i = 0; i < kCacheCount; ++i) {
        rdpGlyphCacheSlots& c = cache->caches[i];
        const rdpGlyphCacheDefinition* definitions = cache->settings ? cache->settings->glyphCacheDefinitions : nullptr;
        // Without settings every cache has zero entries, so lookups and stores are refused by the
        // index check alone.
        c.entryCount = definitions ? definitions[i].entries : 0;
        c.cellSizeLimit = definitions ? definitions[i].maximumCellSize : 0;
        // At least one element is requested, so that null here means a failed allocation and not
        // an empty cache; a failed cache is then treated as having no entries.
        c.entries = static_cast<rdpGlyphObject**>(std::calloc(c.entryCount ? c.entryCount : 1, sizeof(rdpGlyphObject*)));
        if (!c.entries) c.entryCount = 0;
    }
    return cache;
}

rdpGlyphCache::~rdpGlyphCache()
{
    for (rdpGlyphCacheSlots& c : caches) {
        // Empty slots are null, which delete accepts.
        for (uint32_t i = 0; i < c.entryCount; ++i) delete c.entries[i];
        std::free(c.entries);
    }
    for (rdpGlyphFragment& f : fragments) std::free(f.bytes);
}

void* rdpGlyphCache::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

rdpGlyphObject* rdpGlyphCache::lookup(uint32_t id, uint32_t index)
{
    if (id >= kCacheCount) {
        YLog(kRdpGlyphCacheTag, this, kYLogLevelDebug, "invalid glyph cache id: %d\n", int(id));
        return nullptr;
    }
    if (index >= caches[id].entryCount) {
        YLog(kRdpGlyphCacheTag, this, kYLogLevelDebug, "invalid glyph cache index: %d in cache id: %d\n", int(index),
             int(id));
        return nullptr;
    }
    rdpGlyphObject* glyph = caches[id].entries[index];
    if (!glyph)
        YLog(kRdpGlyphCacheTag, this, kYLogLevelDebug, "invalid glyph at cache index: %d in cache id: %d\n",
             int(index), int(id));
    return glyph;
}

void rdpGlyphCache::store(uint32_t id, uint32_t index, rdpGlyphObject* glyph)
{
    if (id >= kCacheCount) {
        YLog(kRdpGlyphCacheTag, this, kYLogLevelDebug, "invalid glyph cache id: %d\n", int(id));
        delete glyph;
        return;
    }
    if (index >= caches[id].entryCount) {
        YLog(kRdpGlyphCacheTag, this, kYLogLevelDebug, "invalid glyph cache index: %d in cache id: %d\n", int(index),
             int(id));
        delete glyph;
        return;
    }
    // Replacing is by index alone, so a later glyph for the same slot wins.
    delete caches[id].entries[index];
    caches[id].entries[index] = glyph;
}

const uint8_t* rdpGlyphCache::fragmentAt(uint32_t index, uint32_t* size)
{
    // The mask keeps the index within the 256 slots: 261 reads slot 5. storeFragment masks the
    // same way, so both agree.
    const rdpGlyphFragment& f = fragments[index & 0xFF];
    if (!f.bytes) {
        YLog(kRdpGlyphCacheTag, this, kYLogLevelDebug, "invalid glyph fragment at index:%d\n", int(index & 0xFF));
        return nullptr;
    }
    *size = f.size;
    return f.bytes;
}

void rdpGlyphCache::storeFragment(uint32_t index, uint32_t size, const uint8_t* bytes)
{
    // The copy is made before the old bytes are freed, so a failed allocation leaves the slot as
    // it was. One byte is allocated for size 0, which keeps an empty fragment distinct from an
    // unused slot: it replays nothing and logs nothing.
    auto* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!copy) return;
    if (size) std::memcpy(copy, bytes, size);
    rdpGlyphFragment& f = fragments[index & 0xFF];
    std::free(f.bytes);
    f.bytes = copy;
    f.size = size;
}

bool rdpGlyphCache::drawGlyph(const uint8_t* bytes, uint32_t length, uint32_t* position, int32_t* x, int32_t* y,
                              uint32_t cacheId, uint32_t ulCharInc, uint32_t flAccel)
{
    // Works on a copy of the position, so a truncated advance returns false with the caller's
    // position unmoved.
    uint32_t at = *position;
    rdpGlyphObject* glyph = lookup(cacheId, bytes[at]);
    // The advance is applied before the glyph is drawn, so it is the distance from the previous
    // glyph to this one.
    if (rdpGlyphCacheHasAdvance(ulCharInc, flAccel)) {
        if (at + 1 >= length) return false;
        uint32_t advance = bytes[++at];
        // The top bit announces a two-byte distance, low byte first. For 41 80 2C 01 the glyph is
        // 0x41 and the advance 0x012C, or 300; at ends on the last byte, 3, and the caller's
        // increment reaches the next glyph.
        if (advance & 0x80) {
            if (at + 2 >= length) return false;
            advance = uint32_t(bytes[at + 1]) | uint32_t(bytes[at + 2]) << 8;
            at += 2;
        }
        rdpGlyphCacheMove(x, y, flAccel, advance);
    }
    *position = at;
    // A missing glyph is skipped, not an error: its advance has been read, so the rest of the run
    // stays in step.
    if (!glyph) return true;
    // The glyph's own x and y are offsets from the pen and leave the pen where it is.
    glyph->drawAt(context, *x + glyph->x, *y + glyph->y);
    // With this flag no advance bytes were read; the glyph's width moves the pen past it, ready
    // for the next one.
    if (flAccel & kRdpGlyphCacheAdvanceByWidth) *x = int32_t(uint32_t(*x) + glyph->cx);
    return true;
}

void rdpGlyphCache::drawFragment(uint32_t fragmentIndex, int32_t* x, int32_t* y, uint32_t cacheId,
                                 uint32_t ulCharInc, uint32_t flAccel)
{
    uint32_t size = 0;
    const uint8_t* fragment = fragmentAt(fragmentIndex, &size);
    if (!fragment) return;
    // Bytes go straight to drawGlyph, which steps at over any advance, so a fragment never starts
    // another fragment. The pen keeps its new place for the rest of the run.
    for (uint32_t at = 0; at < size; ++at)
        if (!drawGlyph(fragment, size, &at, x, y, cacheId, ulCharInc, flAccel)) return;
}

void rdpGlyphCache::drawRun(const uint8_t* bytes, uint32_t length, uint32_t cacheId, uint32_t ulCharInc,
                            uint32_t flAccel, uint32_t backColor, uint32_t foreColor, int32_t x, int32_t y,
                            rdpGlyphRect background, rdpGlyphRect opaque)
{
    rdpGraphicsRegistry* graphics = context ? context->graphics : nullptr;
    // A rectangle without area doesn't count: beginGlyphs then gets all zeros and endGlyphs the
    // background.
    const bool opaqueCounts = opaque.width > 0 && opaque.height > 0;
    const rdpGlyphRect start = opaqueCounts ? opaque : rdpGlyphRect{};
    if (graphics && graphics->beginGlyphs)
        graphics->beginGlyphs(context, start.x, start.y, start.width, start.height, backColor, foreColor);

    // run and runLength describe what is left after the last fragment operation, and at is the
    // offset within that. Each pass moves forward by at least one byte, and the checks below keep
    // runLength from going under zero.
    const uint8_t* run = bytes;
    uint32_t runLength = length;
    uint32_t at = 0;
    while (at < runLength) {
        const uint8_t op = run[at];
        if (op == kRdpGlyphCacheAddFragment) {
            if (at + 2 >= runLength) break;
            const uint32_t size = run[at + 2];
            // The fragment is the first size bytes of the current run, which must already have
            // been walked. In 10 11 12 FF 05 03 the operation is at offset 3, so size 3 stores 10
            // 11 12 in slot 5 and the run goes on after the sixth byte.
            if (size > at) break;
            storeFragment(run[at + 1], size, run);
            // Starting afresh after the operation keeps its bytes out of the next fragment.
            run += at + 3;
            runLength -= at + 3;
            at = 0;
        } else if (op == kRdpGlyphCacheUseFragment) {
            if (at + 1 >= runLength) break;
            uint32_t used = 2;
            // The distance to the fragment's first glyph, where advances are sent at all.
            if (rdpGlyphCacheHasAdvance(ulCharInc, flAccel) && at + 2 < runLength) {
                rdpGlyphCacheMove(&x, &y, flAccel, run[at + 2]);
                used = 3;
            }
            drawFragment(run[at + 1], &x, &y, cacheId, ulCharInc, flAccel);
            run += at + used;
            runLength -= at + used;
            at = 0;
        } else {
            if (!drawGlyph(run, runLength, &at, &x, &y, cacheId, ulCharInc, flAccel)) break;
            ++at;
        }
    }

    // Reached from each break above as well, so a malformed run still gets the endGlyphs that
    // matches its beginGlyphs.
    const rdpGlyphRect end = opaqueCounts ? opaque : background;
    if (graphics && graphics->endGlyphs)
        graphics->endGlyphs(context, end.x, end.y, end.width, end.height, backColor, foreColor);
}

// The handlers hold a plain this, so the cache must stay alive for as long as these lists can
// fire.
void rdpGlyphCache::attach(rdpUpdate* u)
{
    u->primary.onGlyphIndex.add([this](void*, rdpGlyphIndexOrder* order) { drawGlyphIndex(order); });
    u->primary.onFastIndex.add([this](void*, rdpFastIndexOrder* order) { drawFastIndex(order); });
    u->primary.onFastGlyph.add([this](void*, rdpFastGlyphOrder* order) { drawFastGlyph(order); });
    u->secondary.onCacheGlyph.add(
        [this](void*, rdpCacheGlyphOrder* order) { cacheGlyphs(order->cacheId, order->glyphData, order->cGlyphs); });
    u->secondary.onCacheGlyphV2.add(
        [this](void*, rdpCacheGlyphV2Order* order) { cacheGlyphs(order->cacheId, order->glyphData, order->cGlyphs); });
}

rdpGlyphObject* rdpGlyphCache::makeGlyph(const rdpGlyphEntry& entry)
{
    // Null when the registry has no way to make glyphs or returns none; callers then skip the
    // store and the slot keeps its earlier glyph.
    rdpGraphicsRegistry* graphics = context ? context->graphics : nullptr;
    if (!graphics || !graphics->createGlyph) return nullptr;
    rdpGlyphObject* glyph = graphics->createGlyph(context);
    if (!glyph) return nullptr;
    glyph->x = entry.x;
    glyph->y = entry.y;
    glyph->cx = entry.cx;
    glyph->cy = entry.cy;
    glyph->cb = entry.cb;
    // The order's bits live only while its list fires; the glyph keeps its own.
    glyph->aj = static_cast<uint8_t*>(std::malloc(entry.cb ? entry.cb : 1));
    if (glyph->aj && entry.aj && entry.cb) std::memcpy(glyph->aj, entry.aj, entry.cb);
    // Called last, once the size and bits it may need are set.
    glyph->createMask(context);
    return glyph;
}

void rdpGlyphCache::cacheGlyphs(uint32_t cacheId, const rdpGlyphEntry* glyphs, uint32_t count)
{
    // A glyph that can't be made is passed over and the others are still stored.
    for (uint32_t i = 0; i < count; ++i)
        if (rdpGlyphObject* glyph = makeGlyph(glyphs[i])) store(cacheId, glyphs[i].cacheIndex, glyph);
}

void rdpGlyphCache::drawGlyphIndex(const rdpGlyphIndexOrder* o)
{
    drawRun(o->data, o->cbData, o->cacheId, o->ulCharInc, o->flAccel, o->backColor, o->foreColor, o->x, o->y,
            rdpGlyphCacheRect(o->bkLeft, o->bkTop, o->bkRight, o->bkBottom),
            rdpGlyphCacheRect(o->opLeft, o->opTop, o->opRight, o->opBottom));
}

void rdpGlyphCache::drawFastIndex(const rdpFastIndexOrder* o)
{
    const rdpGlyphCacheFastPlace p = rdpGlyphCacheFastPlaceOf(o);
    drawRun(o->data, o->cbData, o->cacheId, o->ulCharInc, o->flAccel, o->backColor, o->foreColor, p.x, p.y,
            rdpGlyphCacheRect(p.bkLeft, p.bkTop, p.bkRight, p.bkBottom),
            rdpGlyphCacheRect(p.opLeft, p.opTop, p.opRight, p.opBottom));
}

void rdpGlyphCache::drawFastGlyph(const rdpFastGlyphOrder* o)
{
    // The first byte is the glyph's index, so without data there is nothing to draw.
    if (o->cbData == 0) return;
    const rdpGlyphCacheFastPlace p = rdpGlyphCacheFastPlaceOf(o);
    // One byte means the glyph is already cached. With more, the order brings the glyph itself,
    // which must be stored before drawRun looks it up.
    if (o->cbData >= 2)
        if (rdpGlyphObject* glyph = makeGlyph(o->glyph)) store(o->cacheId, o->data[0], glyph);
    // The one glyph with an advance of 0, so that a font that sends advances still draws it.
    const uint8_t run[2] = {o->data[0], 0};
    // The length matches what drawGlyph will read: index 0x41 is sent as 41 00 with advances and
    // as 41 alone without them, where the zero would be taken for a second glyph.
    drawRun(run, rdpGlyphCacheHasAdvance(o->ulCharInc, o->flAccel) ? 2 : 1, o->cacheId, o->ulCharInc, o->flAccel,
            o->backColor, o->foreColor, p.x, p.y, rdpGlyphCacheRect(p.bkLeft, p.bkTop, p.bkRight, p.bkBottom),
            rdpGlyphCacheRect(p.opLeft, p.opTop, p.opRight, p.opBottom));
}
