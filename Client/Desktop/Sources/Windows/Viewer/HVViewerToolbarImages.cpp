#include "Client/Desktop/Sources/Windows/Viewer/HVViewerToolbarImages.h"

#include "Client/Desktop/Sources/Models/UI/HVIconCanvas.h"

#include <cmath>

namespace {

constexpr int kHVViewerToolbarImageSide = 16;

const HVIconDrawing kHVViewerToolbarDrawings[] = {
    {"VTZoomActualTemplate", true, [](const HVIconCanvas& c) {
         c.frame(1, 2, 14, 12);
         c.fill(5, 5, 1, 6);
         c.fill(10, 5, 1, 6);
         c.fill(7, 6, 2, 1);
         c.fill(7, 9, 2, 1);
     }},
    {"VTZoomFitTemplate", true, [](const HVIconCanvas& c) {
         c.frame(1, 2, 14, 12);
         c.fill(4, 5, 8, 6);
     }},
    {"VTControlTemplate", true, [](const HVIconCanvas& c) {
         for (int row = 0; row < 11; ++row) c.fill(4, 2 + row, row / 2 + 1 + (row < 8 ? row / 2 : 0), 1);
         c.fill(8, 11, 2, 4);
     }},
    {"VTObserveTemplate", true, [](const HVIconCanvas& c) {
         for (int column = 1; column < 15; ++column) {
             const int half = int(std::lround(4.5 * std::sin((column - 0.5) * 3.14159 / 14.0)));
             c.dot(column, 8 - half, c.ink);
             c.dot(column, 8 + half, c.ink);
         }
         c.circle(8, 8.5, 2.2, true);
     }},
    {"VTClipboardAutosyncTemplate", true, [](const HVIconCanvas& c) {
         c.frame(2, 3, 12, 12);
         c.fill(5, 1, 6, 3);
         c.fill(5, 7, 6, 1);
         c.fill(5, 10, 6, 1);
     }},
    {"VTLockTemplate", true, [](const HVIconCanvas& c) {
         c.fill(3, 7, 10, 8);
         c.frame(5, 2, 6, 6);
     }},
    {"VTUnlockTemplate", true, [](const HVIconCanvas& c) {
         c.fill(3, 7, 10, 8);
         c.frame(8, 1, 6, 6);
         c.fill(8, 6, 1, 1, 0);
     }},
    {"VTScreenshotTemplate", true, [](const HVIconCanvas& c) {
         c.frame(1, 4, 14, 10);
         c.fill(5, 2, 6, 2);
         c.circle(8, 9, 3, false);
     }},
    {"VTSendCADTemplate", true, [](const HVIconCanvas& c) {
         c.frame(0, 4, 16, 9);
         for (int column = 2; column < 14; column += 3) c.fill(column, 6, 2, 2);
         c.fill(4, 10, 8, 1);
     }},
    {"VTConnectionInfoTemplate", true, [](const HVIconCanvas& c) {
         c.circle(8, 8, 7, false);
         c.fill(7, 4, 2, 2);
         c.fill(7, 7, 2, 5);
     }},
    {"VTFileTransferTemplate", true, [](const HVIconCanvas& c) {
         c.fill(4, 3, 2, 11);
         c.fill(2, 5, 6, 1);
         c.fill(3, 4, 4, 1);
         c.fill(10, 2, 2, 11);
         c.fill(8, 11, 6, 1);
         c.fill(9, 12, 4, 1);
     }},
    {"VTChatTemplate", true, [](const HVIconCanvas& c) {
         c.frame(1, 2, 14, 9);
         c.fill(4, 11, 2, 2);
         c.fill(3, 13, 1, 1);
     }},
    {"VTDisplaysTemplate", true, [](const HVIconCanvas& c) {
         c.frame(1, 2, 14, 10);
         c.fill(7, 12, 2, 2);
         c.fill(4, 14, 8, 1);
     }},
    {"VTOtherTemplate", true, [](const HVIconCanvas& c) {
         for (int column : {3, 8, 13}) c.circle(column, 8, 1.5, true);
     }},
    {"VTScaleTemplate", true, [](const HVIconCanvas& c) {
         c.frame(1, 1, 14, 14);
         c.frame(1, 8, 7, 7);
         for (int i = 0; i < 5; ++i) c.dot(8 + i, 7 - i, c.ink);
         c.fill(10, 3, 3, 1);
         c.fill(12, 3, 1, 3);
     }},
    {"vTemplate", true, [](const HVIconCanvas& c) {
         for (int i = 0; i < 4; ++i) c.fill(4 + i, 6 + i, 8 - 2 * i, 1);
     }},
    {"StatusNone", false, [](const HVIconCanvas& c) { c.circle(8, 8, 5, false, 0x8C8C8CFF); }},
    {"VTQMin", false, [](const HVIconCanvas& c) { c.fill(5, 5, 6, 6, 0xD8D8D8FF); }},
    {"VTQMax", false, [](const HVIconCanvas& c) { c.fill(1, 1, 14, 14, 0xD8D8D8FF); }},
    {"VTQMinLight", false, [](const HVIconCanvas& c) { c.fill(5, 5, 6, 6, 0x4A4A4AFF); }},
    {"VTQMaxLight", false, [](const HVIconCanvas& c) { c.fill(1, 1, 14, 14, 0x4A4A4AFF); }},
    {"VTSSQualityLow", false, [](const HVIconCanvas& c) {
         c.fill(2, 2, 6, 6, 0x303030FF);
         c.fill(8, 8, 6, 6, 0x303030FF);
         c.fill(8, 2, 6, 6, 0xC8C8C8FF);
         c.fill(2, 8, 6, 6, 0xC8C8C8FF);
     }},
    {"VTSSQualityHigh", false, [](const HVIconCanvas& c) {
         const uint32_t colours[] = {0xD9483BFF, 0xF2B632FF, 0x4CAF50FF, 0x3F7FD9FF};
         for (int i = 0; i < 4; ++i) c.fill(2 + (i % 2) * 6, 2 + (i / 2) * 6, 6, 6, colours[i]);
     }},
    {"VTBPPLow", false, [](const HVIconCanvas& c) {
         c.fill(2, 3, 6, 10, 0x3F7FD9FF);
         c.fill(8, 3, 6, 10, 0xD9483BFF);
     }},
    {"VTBPPHigh", false, [](const HVIconCanvas& c) {
         const uint32_t colours[] = {0xD9483BFF, 0xF2B632FF, 0x4CAF50FF, 0x3F7FD9FF};
         for (int i = 0; i < 4; ++i) c.fill(0 + i * 4, 3, 4, 10, colours[i]);
     }},
    {"VTRecIndicator", false, [](const HVIconCanvas& c) { c.circle(8, 8, 5, true, 0xE0302AFF); }},
    {"VTRecStopTemplate", true, [](const HVIconCanvas& c) { c.fill(4, 4, 8, 8); }},
};

} // namespace

YSmartPtr<HVImage> HVViewerToolbarImages::imageNamed(const char* name)
{
    return HVIconDrawing::imageNamed(name, kHVViewerToolbarImageSide, kHVViewerToolbarDrawings);
}

