#include "Client/Desktop/Sources/Models/UI/HVKeyViewLoop.h"

#include "Client/Desktop/Sources/Models/UI/HVControl.h"

#include <algorithm>

namespace {

// A subview where the reader meets it: its top and left edges from its superview's top-left
// corner, and its height.
struct HVKeyViewPlace {
    HVView* view;
    double top;
    double left;
    double height;
};

// What Tab does not reach, nor anything inside it.
bool HVKeyViewIsClosed(const HVView* view)
{
    if (view->isHidden()) return true;
    const HVControl* control = YCastPtr<HVControl>(view);
    return control && !control->isEnabled();
}

std::vector<HVKeyViewPlace> HVKeyViewPlaces(const HVView* parent)
{
    std::vector<HVKeyViewPlace> places;
    const double height = parent->frame().height;
    for (const YSmartPtr<HVView>& subview : parent->subviews()) {
        const YRect frame = subview->frame();
        places.push_back({subview.get(), height - frame.y - frame.height, frame.x, frame.height});
    }
    std::stable_sort(places.begin(), places.end(), [](const HVKeyViewPlace& a, const HVKeyViewPlace& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    // Row by row: the topmost view left opens a row, the views beside it join it, left to right.
    for (size_t start = 0; start < places.size();) {
        const HVKeyViewPlace& first = places[start];
        const double middle = first.top + first.height / 2;
        size_t end = start + 1;
        while (end < places.size() && (places[end].top < middle || places[end].top == first.top)) ++end;
        std::stable_sort(places.begin() + long(start), places.begin() + long(end),
                         [](const HVKeyViewPlace& a, const HVKeyViewPlace& b) { return a.left < b.left; });
        start = end;
    }
    return places;
}

void HVKeyViewCollect(HVView* view, std::vector<YSmartPtr<HVView>>* loop)
{
    if (HVKeyViewIsClosed(view)) return;
    if (view->canBecomeKeyView()) loop->push_back(view);
    for (const HVKeyViewPlace& place : HVKeyViewPlaces(view)) HVKeyViewCollect(place.view, loop);
}

} // namespace

std::vector<YSmartPtr<HVView>> HVKeyViewLoop::readingOrder(HVView* root)
{
    std::vector<YSmartPtr<HVView>> loop;
    if (root) HVKeyViewCollect(root, &loop);
    return loop;
}

bool HVKeyViewLoop::isValidKeyView(const HVView* view)
{
    if (!view || !view->window() || !view->canBecomeKeyView()) return false;
    for (const HVView* around = view; around; around = around->superview())
        if (HVKeyViewIsClosed(around)) return false;
    return true;
}
