/*
 * Moves colour identifiers between the free ranges and their users, keeping the holder's
 * registrations in step when there is a holder.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManagerPicking.h"

#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"

#include "RizuDuvadudova/YNumber.h"

#include <algorithm>

void YGLRenderManagerPicking::allocate(YGLRenderersHolder* holder, YObject* object, int32_t count,
                                       std::vector<uint32_t>& ids)
{
    std::vector<uint32_t> taken = freeColorIds_.take(count);
    for (uint32_t id : taken)
        if (holder) holder->registerLookupColor(YNumber::numberWithLongLong(id).get(), object);
    // Asking for 3 with only one identifier left gives {id, 0, 0}.
    ids.assign(size_t(count), 0);
    std::copy(taken.begin(), taken.end(), ids.begin());
}

void YGLRenderManagerPicking::free(YGLRenderersHolder* holder, const std::vector<uint32_t>& ids)
{
    // Zeros from a short allocation are dropped, as they were never taken from the ranges.
    std::vector<uint32_t> taken;
    for (uint32_t id : ids)
        if (id != 0) taken.push_back(id);
    for (uint32_t id : taken)
        if (holder) holder->unregisterLookupColor(YNumber::numberWithLongLong(id).get());
    freeColorIds_.giveBackAll(taken);
}

void YGLRenderManagerPicking::colorForId(uint32_t id, float rgba[4])
{
    // The lowest byte is red: 197121 (0x030201) gives 1, 2 and 3 over 255.
    rgba[0] = float(id & 0xFF) / 255.0f;
    rgba[1] = float((id >> 8) & 0xFF) / 255.0f;
    rgba[2] = float((id >> 16) & 0xFF) / 255.0f;
    rgba[3] = 1.0f;
}
