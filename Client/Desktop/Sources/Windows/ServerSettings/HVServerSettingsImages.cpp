/*
 * Keeps the sheet's pictures as a table that pairs each name with a small drawing function. The
 * functions build their shapes from filled rectangles and frames on a 16 by 16 grid whose rows
 * count downwards. A request by name is answered from this table, so a new picture needs only a
 * new entry.
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsImages.h"

#include "Client/Desktop/Sources/Models/UI/HVIconCanvas.h"

namespace {

constexpr int kHVSSImageSide = 16;

// A triangle pointing up (or down) with its base at the row.
void arrow(const HVIconCanvas& c, bool up)
{
    // Each step adds a row two units wider around the same centre: up runs from x 7, width 2 in
    // row 4 to x 2, width 12 in row 9; down mirrors it from row 11 to row 6.
    for (int i = 0; i < 6; ++i) c.fill(8 - i - 1, up ? 4 + i : 11 - i, 2 * i + 2, 1);
}

const HVIconDrawing kHVSSDrawings[] = {
    {"SSComputerTemplate", true, [](const HVIconCanvas& c) {
         c.frame(1, 2, 14, 9);
         c.fill(6, 12, 4, 1);
         c.fill(4, 13, 8, 1);
     }},
    {"SSAuthTemplate", true, [](const HVIconCanvas& c) {
         c.frame(5, 2, 6, 6);
         c.fill(3, 7, 10, 7);
     }},
    {"SSSettingsTemplate", true, [](const HVIconCanvas& c) {
         c.fill(2, 4, 12, 1);
         c.fill(2, 11, 12, 1);
         c.fill(4, 2, 3, 5);
         c.fill(9, 9, 3, 5);
     }},
    {"SSPerformanceTemplate", true, [](const HVIconCanvas& c) {
         c.fill(2, 10, 3, 4);
         c.fill(6, 7, 3, 7);
         c.fill(10, 3, 3, 11);
     }},
    {"SSStartupTemplate", true, [](const HVIconCanvas& c) {
         // Five columns shrink from height 10 to height 2, which makes a triangle pointing right.
         for (int i = 0; i < 5; ++i) c.fill(4 + i, 3 + i, 1, 10 - 2 * i);
     }},
    {"SSGatewayTemplate", true, [](const HVIconCanvas& c) {
         c.frame(1, 5, 5, 6);
         c.frame(10, 5, 5, 6);
         c.fill(6, 7, 4, 2);
     }},
    {"SSButtonUpTemplate", true, [](const HVIconCanvas& c) { arrow(c, true); }},
    {"SSButtonDownTemplate", true, [](const HVIconCanvas& c) { arrow(c, false); }},
    {"error", false, [](const HVIconCanvas& c) {
         // The background comes first, as the white bar and dot are painted over it.
         c.fill(2, 2, 12, 12, 0xE0302AFF);
         c.fill(7, 4, 2, 5, 0xFFFFFFFF);
         c.fill(7, 10, 2, 2, 0xFFFFFFFF);
     }},
    {HVServerSettingsImages::kApplicationIconName, false, [](const HVIconCanvas& c) {
         c.fill(1, 1, 14, 14, 0x2F6FD0FF);
         c.fill(4, 4, 8, 6, 0xFFFFFFFF);
         c.fill(6, 11, 4, 2, 0xFFFFFFFF);
     }},
};

} // namespace

YSmartPtr<HVImage> HVServerSettingsImages::imageNamed(const char* name)
{
    return HVIconDrawing::imageNamed(name, kHVSSImageSide, kHVSSDrawings);
}

