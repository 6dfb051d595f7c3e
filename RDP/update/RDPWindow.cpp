/*
 * Applies windowing orders to a single RemoteApp window and owns the copies that result.
 * applyState copies the fields named by the order's flags and passes the geometric ones on, while
 * the UTF-8 title changes only when rebuildTitle is called afterwards. Titles and icon holders are
 * released when replaced and in the destructor.
 */
#include "RDP/update/RDPWindow.h"

#include "RDP/encoding/RailHelpers.h"
#include "RDP/portability/WinConversion.h"

#include <cstdlib>
#include <cstring>

const YClassName RDPWindow::kClassName = "RDPWindow";

namespace {

constexpr uint32_t kRDPWindowUtf8CodePage = 65001;

} // namespace

void icon_holder_free(rdpIconHolder* holder)
{
    if (!holder) return;
    icon_info_free(holder->icon);
    delete holder;
}

RDPWindow::RDPWindow(rdpRail* owner, uint32_t id) : rail(owner), windowId(id) {}

RDPWindow::~RDPWindow()
{
    std::free(titleUtf8);
    icon_holder_free(bigIcon);
    icon_holder_free(smallIcon);
    rail_unicode_string_free(&title);
}

void* RDPWindow::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void RDPWindow::applyState(const rdpWindowOrderInfo* info, rdpWindowStateOrder* s)
{
    const uint32_t f = info->fieldFlags;
    fieldFlags = f;
    if (f & kRdpWindowOrderFieldOwner) ownerWindowId = s->ownerWindowId;
    if (f & kRdpWindowOrderFieldStyle) style = s->style, extendedStyle = s->extendedStyle;
    if (f & kRdpWindowOrderFieldShow) showState = s->showState;
    // The length is in bytes. The copy is skipped when allocation fails or the title is empty, so
    // memcpy never gets a missing buffer.
    if ((f & kRdpWindowOrderFieldTitle) && rail_unicode_string_alloc(&title, s->titleInfo.length) &&
        s->titleInfo.length)
        std::memcpy(title.string, s->titleInfo.string, s->titleInfo.length);
    if (f & kRdpWindowOrderFieldRPContent) RPContent = s->RPContent;
    if (f & kRdpWindowOrderFieldRootParent) rootParentHandle = s->rootParentHandle;
    geometry.apply(f, s);
}

void RDPWindow::rebuildTitle()
{
    // Cleared before the early return, so an empty title leaves null instead of a freed pointer.
    std::free(titleUtf8);
    titleUtf8 = nullptr;
    if (!title.string || title.length < 2) return;
    ConvertFromUnicode(kRDPWindowUtf8CodePage, 0, reinterpret_cast<LPCWSTR>(title.string), title.length / 2,
                       &titleUtf8, 0, nullptr, nullptr);
}

// The holder must come from new, be non-null and not already sit in the slot, since the slot's old
// holder is freed first.
void RDPWindow::setIcon(rdpIconHolder* holder)
{
    rdpIconHolder*& slot = holder->big ? bigIcon : smallIcon;
    icon_holder_free(slot);
    slot = holder;
}
