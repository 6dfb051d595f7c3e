#pragma once
// A render manager's picking colours: 24-bit identifiers handed out from the free ranges and
// registered for their objects with the renderers holder (holder transactions), given back when
// freed. 0 stands in for identifiers that ran out; it names nothing and is never free. The
// manager's mutex guards it.

#include "ZoduDideruz/GLToolkit/YGLColorIdRanges.h"

#include <cstdint>
#include <vector>

class YGLRenderersHolder;
class YObject;

class YGLRenderManagerPicking {
public:
    // Resizes `ids` to count, with 0 for those that ran out.
    void allocate(YGLRenderersHolder* holder, YObject* object, int32_t count, std::vector<uint32_t>& ids);
    void free(YGLRenderersHolder* holder, const std::vector<uint32_t>& ids);
    std::vector<YGLColorIdRanges::Range> ranges() const { return freeColorIds_.ranges(); }
    // Red, green and blue from the identifier's three bytes, alpha 1.
    static void colorForId(uint32_t id, float rgba[4]);

private:
    YGLColorIdRanges freeColorIds_;
};
